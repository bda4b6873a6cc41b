// Start-up and the end of the run, in-process on a headless screen whose
// input ends at once (so the main window is closed as soon as it shows).
#include "platform/entry.h"
#include "platform/runtime.h"
#include "registry_fixture.h"
#include "state/app_state.h"
#include "state/registry_values.h"

namespace {

std::vector<WPARAM> g_commands;

LRESULT Recorder(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND) g_commands.push_back(wp);
    return DefWindowProcW(w, m, wp, lp);
}

class Startup : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        g_commands.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Recorder;
        wc.lpszClassName = u"Stand-in";
        RegisterClassW(&wc);
    }
    void TearDown() override
    {
        UnregisterClassW(u"Stand-in", nullptr);
        UnregisterClassW(AppTitle, nullptr);
        RegistryFixture::TearDown();
    }
    static int Run(const char16_t* commandLine = u"")
    {
        std::u16string line = commandLine;
        return WinMain(Platform_ModuleInstance(), nullptr, line.data(), SW_SHOW);
    }
    // A window standing in for a reader that runs already.
    static HWND RunningReader()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Recorder;
        wc.lpszClassName = AppTitle;
        RegisterClassW(&wc);
        return CreateWindowExW(0, AppTitle, AppTitle, WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(Startup, FirstStartAndSecondStartKeepTheSettings)
{
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(GetDword(u"Lesson"), 1u);
    EXPECT_EQ(GetDword(u"Flags"), DefaultFlags);
    EXPECT_EQ(GetDword(u"FontAsciiBase"), 1488u);
    EXPECT_EQ(GetDword(u"BottomSection"), 12u);

    PutDword(u"Lesson", 7);
    PutDword(u"Flags", DefaultFlags | FlagReverse);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(GetDword(u"Lesson"), 7u);
    EXPECT_EQ(GetDword(u"Flags"), DefaultFlags | FlagReverse);
}

TEST_F(Startup, ASecondStartWhileTheReaderIsInFrontOpensItsIndex)
{
    HWND reader = RunningReader();
    ASSERT_EQ(GetForegroundWindow(), reader);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{119}));
    std::vector<uint8_t> data;
    EXPECT_FALSE(Get(u"Program Path", data)) << "a hand-over start writes nothing";
    EXPECT_TRUE(IsWindow(reader));
}

TEST_F(Startup, ASecondStartWhileAnotherProgramIsInFrontBringsTheReaderForward)
{
    HWND reader = RunningReader();
    HWND other = CreateWindowExW(0, u"Stand-in", u"Other", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(GetForegroundWindow(), other);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(g_commands.empty());
    EXPECT_EQ(GetForegroundWindow(), reader);
}

TEST_F(Startup, ASecondStartWhileOneOfTheReadersOwnWindowsIsInFrontDoesNothing)
{
    HWND reader = RunningReader();
    HWND child = CreateWindowExW(0, u"Stand-in", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, reader, nullptr, nullptr, nullptr);
    HWND dialog =
        CreateWindowExW(0, u"Stand-in", u"Dialog", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, reader, nullptr, nullptr, nullptr);
    ASSERT_TRUE(child && dialog);
    ASSERT_EQ(GetForegroundWindow(), dialog);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(g_commands.empty());
    EXPECT_EQ(GetForegroundWindow(), dialog);
}

TEST_F(Startup, FullScreenHidesTheTaskBarAndGivesItBackAtTheEnd)
{
    HWND bar = CreateWindowExW(0, u"Stand-in", u"", WS_POPUP | WS_VISIBLE, 0, 300, 240, 20, nullptr, nullptr, nullptr, nullptr);
    // The task bar's class is the shell's.
    UnregisterClassW(u"Stand-in", nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Recorder;
    wc.lpszClassName = u"HHTaskBar";
    RegisterClassW(&wc);
    HWND shellBar =
        CreateWindowExW(0, u"HHTaskBar", u"", WS_POPUP | WS_VISIBLE, 0, 300, 240, 20, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(bar);

    EXPECT_EQ(Run(), 0) << "FullScreen 0";
    EXPECT_TRUE(IsWindowVisible(shellBar)) << "never touched without FullScreen";

    PutDword(u"FullScreen", 1, SharedKey);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(IsWindowVisible(shellBar)) << "shown again at the end";

    ShowWindow(shellBar, SW_HIDE);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(IsWindowVisible(shellBar)) << "hidden before the start, so not shown at the end";
    UnregisterClassW(u"HHTaskBar", nullptr);
}

TEST_F(Startup, TodayIsRecognisedWithoutRegardToCase)
{
    for (auto [line, expected] :
         {std::pair{u"/today", 1}, std::pair{u"/TODAY", 1}, std::pair{u"/today x", 0}, std::pair{u"", 0}}) {
        Run(line);
        EXPECT_EQ(appState.startedForToday, expected);
    }
}

}  // namespace
