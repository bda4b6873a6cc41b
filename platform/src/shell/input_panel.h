// The shell's side of the input panel, for the full-screen control.
#pragma once

#include "platform/types.h"

namespace platform::shell {

// Shows or hides the input panel button after SHFS_SHOWSIPBUTTON or
// SHFS_HIDESIPBUTTON in state (other flags are left alone); logs a change.
void SetSipButton(DWORD state);
bool SipButtonShown();
// Back to the state at start (hidden), for tests.
void ResetSipButton();

}  // namespace platform::shell
