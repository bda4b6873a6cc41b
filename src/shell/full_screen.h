// Full screen: the main window covers the screen, the shell's task bar is
// hidden and, with the command bar at the top, the bar carries a close box.
// A start in full screen and the Full Screen command (F11, the menu) go
// through the same steps, so that the two agree, and leaving full screen
// takes all three back.
#pragma once

#include "platform/platform.h"

// Looks the shell's task bar up, once a spell of full screen, and notes
// whether it is visible; the caller hides it.
void FullScreen_FindTaskBar();
// Shows the task bar again when it was visible when it was looked up, and
// forgets it: dialogs hide it only while full screen lasts.
void FullScreen_GiveBackTaskBar();
// Puts the close box on the command bar (not on a bar at the bottom), or
// takes the one put there away.
void FullScreen_AddCloseBox();
void FullScreen_RemoveCloseBox();
// The Full Screen command's two halves; FullScreen is already set.
void FullScreen_Enter(HWND window);
void FullScreen_Leave(HWND window);
