// Full screen reaching the screen, the dialog set-up, the input panel's log
// lines, and the setting change helper's checks.
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "scripted_screen.h"

namespace {

// Lines handed to the log sink; cleared before each test that reads it.
std::vector<std::string> g_log;

// Keeps each line in order and ignores the sink's context pointer.
void Collect(const char* line, void*) { g_log.emplace_back(line); }

using uitest::ScriptedScreen;

using ShellServices = ScriptedScreen;

TEST_F(ShellServices, HidingTheTaskBarMakesTheScreenFullScreen)
{
    HWND main = makeMainWindow();
    struct Step {
        DWORD flags;
        bool fullScreen;
    };
    // Full screen is set only by a hide-taskbar flag and cleared only by SHFS_SHOWTASKBAR; flags
    // naming neither leave the state as it was.
    const Step steps[] = {
        {SHFS_HIDESIPBUTTON, false},  // neither task bar flag: no change
        {SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON, true},
        {SHFS_HIDESIPBUTTON, true},
        {SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON, true},
        {SHFS_SHOWTASKBAR, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.flags);
        EXPECT_TRUE(SHFullScreen(main, s.flags));
        EXPECT_EQ(screen_->fullScreen(), s.fullScreen);
    }
    // A null window fails and leaves the screen out of full screen, as the last step set it.
    EXPECT_FALSE(SHFullScreen(nullptr, SHFS_HIDETASKBAR));
    EXPECT_FALSE(screen_->fullScreen());
}

TEST_F(ShellServices, DialogsAreSizedToTheScreenAndGetTheDoneButton)
{
    HWND main = makeMainWindow();
    struct Case {
        DWORD flags;
        RECT expected;
    };
    // Full screen without a menu bar fills 240 × 320; SHIDIF_SIZEDLG alone leaves 26 pixels for
    // the bar; SHIDIF_SIPDOWN alone keeps the created rectangle 30, 40, 130, 140.
    const Case cases[] = {
        {SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_FULLSCREENNOMENUBAR, {0, 0, 240, 320}},
        {SHIDIF_SIZEDLG, {0, 0, 240, 320 - 26}},
        {SHIDIF_SIPDOWN, {30, 40, 130, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        HWND dialog = CreateWindowExW(0, u"Recorder", u"Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 40, 100, 100, main,
                                      nullptr, nullptr, nullptr);
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog, c.flags};
        EXPECT_TRUE(SHInitDialog(&info));
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // None of these flag sets asks for the OK button, so the caption style stays off.
        EXPECT_FALSE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN);
        DestroyWindow(dialog);
    }

    HWND dialog = CreateWindowExW(0, u"Recorder", u"Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 40, 100, 100, main, nullptr,
                                  nullptr, nullptr);
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, 0x1E | SHIDIF_DONEBUTTON};
    ASSERT_TRUE(SHInitDialog(&info));
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN);
    drain();
    uitest::Seen().clear();
    // Point (232, 8) lies at the right end of the caption, where the OK button sits.
    tap(240 - 8, 8);  // the caption's OK button at the right end
    drain();
    const auto got = seen(WM_COMMAND, dialog);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(LOWORD(got[0].wParam), IDOK);

    // A mask of 0 refuses the call even though the flags name the done button.
    SHINITDLGINFO noMask{0, dialog, SHIDIF_DONEBUTTON};
    EXPECT_FALSE(SHInitDialog(&noMask));
}

TEST_F(ShellServices, SettingChangesNeedTheActivationRecordOfTheRightSize)
{
    HWND main = makeMainWindow();
    SHACTIVATEINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(SHHandleWMSettingChange(main, 0, 0, &info));
    // Any cbSize other than the structure's size is refused, as is a null record.
    info.cbSize = 4;
    EXPECT_FALSE(SHHandleWMSettingChange(main, 0, 0, &info));
    EXPECT_FALSE(SHHandleWMSettingChange(main, 0, 0, nullptr));
}

TEST_F(ShellServices, InputPanelRequestsAreLoggedAndTheButtonOnlyWhenItChanges)
{
    HWND main = makeMainWindow();
    g_log.clear();
    Platform_SetLogSink(&Collect, nullptr);
    // The button starts hidden: hiding it again says nothing.
    EXPECT_TRUE(SHFullScreen(main, SHFS_HIDESIPBUTTON));
    EXPECT_TRUE(SHFullScreen(main, SHFS_SHOWSIPBUTTON));
    // Showing the button while it is already shown adds no line, even with another flag present.
    EXPECT_TRUE(SHFullScreen(main, SHFS_SHOWSIPBUTTON | SHFS_HIDETASKBAR));
    EXPECT_TRUE(SHSipPreference(main, SIP_FORCEDOWN));
    EXPECT_TRUE(SipShowIM(SIPF_OFF));
    EXPECT_TRUE(SHFullScreen(main, SHFS_HIDESIPBUTTON));
    EXPECT_TRUE(SHFullScreen(main, SHFS_HIDESIPBUTTON | SHFS_SHOWTASKBAR));
    EXPECT_TRUE(SipShowIM(SIPF_ON));
    EXPECT_TRUE(SHSipPreference(main, SIP_UP));
    // Values the shell does not know, and no window: refused, not logged.
    EXPECT_FALSE(SHSipPreference(main, static_cast<SIPSTATE>(7)));
    EXPECT_FALSE(SHSipPreference(nullptr, SIP_DOWN));
    EXPECT_FALSE(SipShowIM(2));
    EXPECT_FALSE(SHFullScreen(nullptr, SHFS_SHOWSIPBUTTON));
    // The sink is removed before comparing, so later calls cannot add lines.
    Platform_SetLogSink(nullptr, nullptr);
    // Six lines from nine accepted calls: the three button requests that changed nothing left no
    // trace.
    const std::vector<std::string> expected = {
        "sip button shown", "sip preference SIP_FORCEDOWN", "sip show SIPF_OFF", "sip button hidden",
        "sip show SIPF_ON", "sip preference SIP_UP",
    };
    EXPECT_EQ(g_log, expected);
}

}  // namespace
