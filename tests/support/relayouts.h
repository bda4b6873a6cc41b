// The ways the reading window lays a lesson out again without changing it,
// as a table for tests that check what must hold through every one of them:
// a window one pixel taller, a bigger text, the points hidden or shown,
// Justify turned on or off and a new split; each can run again and lays the lesson out anew again. Each runs inside a
// ReaderSession step; as a run stores what they change, a test puts the settings back (PutBackRelayoutSettings) before each run.
#pragma once

#include <functional>

#include "platform/platform.h"
#include "startup/runtime.h"
#include "state/pane_state.h"
#include "state/resource_ids.h"
#include "support/reader_run.h"
#include "user/window_manager.h"

struct Relayout {
    const char* what;
    std::function<void()> run;
};

inline const Relayout Relayouts[] = {
    {"a window one pixel taller",
     [] {
         auto* screen = platform::startup::RunningScreen();
         screen->resize(screen->width(), screen->height() + 1);
     }},
    {"a bigger text", [] { SendMessageW(platform::user::MainWindow(), WM_COMMAND, CommandTextBigger, 0); }},
    {"the points hidden", [] { SendMessageW(platform::user::MainWindow(), WM_COMMAND, CommandPoints, 0); }},
    {"justified lines", [] { SendMessageW(platform::user::MainWindow(), WM_COMMAND, CommandJustify, 0); }},
    {"a new split",
     [] {
         const int split =
             paneState.BottomSection == CommandSplitQuarter - CommandSplitBase ? CommandSplitThird : CommandSplitQuarter;
         SendMessageW(platform::user::MainWindow(), WM_COMMAND, static_cast<WPARAM>(split), 0);
     }},
};

// The text size 12 with no step, the points shown, Justify off and the half
// split.
inline void PutBackRelayoutSettings()
{
    PutSettingDword(u"FontSize", 12);
    PutSettingDword(u"SteppedFontSize", 0);
    PutSettingDword(u"Points", 1);
    PutSettingDword(u"Justify", 0);
    PutSettingDword(u"BottomSection", 12);
}
