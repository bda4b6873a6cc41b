// Full screen reaching the screen, the dialog set-up, and the setting
// change helper's checks.
#include "scripted_screen.h"

namespace {

using uitest::ScriptedScreen;

using ShellServices = ScriptedScreen;

TEST_F(ShellServices, HidingTheTaskBarMakesTheScreenFullScreen)
{
    HWND main = makeMainWindow();
    struct Step {
        DWORD flags;
        bool fullScreen;
    };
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
        EXPECT_FALSE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN);
        DestroyWindow(dialog);
    }

    HWND dialog = CreateWindowExW(0, u"Recorder", u"Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 40, 100, 100, main,
                                  nullptr, nullptr, nullptr);
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, 0x1E | SHIDIF_DONEBUTTON};
    ASSERT_TRUE(SHInitDialog(&info));
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN);
    drain();
    uitest::Seen().clear();
    tap(240 - 8, 8);  // the caption's OK button at the right end
    drain();
    const auto got = seen(WM_COMMAND, dialog);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(LOWORD(got[0].wParam), IDOK);

    SHINITDLGINFO noMask{0, dialog, SHIDIF_DONEBUTTON};
    EXPECT_FALSE(SHInitDialog(&noMask));
}

TEST_F(ShellServices, SettingChangesNeedTheActivationRecordOfTheRightSize)
{
    HWND main = makeMainWindow();
    SHACTIVATEINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(SHHandleWMSettingChange(main, 0, 0, &info));
    info.cbSize = 4;
    EXPECT_FALSE(SHHandleWMSettingChange(main, 0, 0, &info));
    EXPECT_FALSE(SHHandleWMSettingChange(main, 0, 0, nullptr));
}

}  // namespace
