// Start-up and the end of the run, in-process on a headless screen whose
// input ends at once (so the main window is closed as soon as it shows).
#include <unistd.h>

#include <fstream>

#include "platform/entry.h"
#include "platform/runtime.h"
#include "registry_fixture.h"
#include "shell/books.h"
#include "state/app_state.h"
#include "state/registry_values.h"
#include "support/palmdoc_writer.h"

namespace {

std::vector<WPARAM> g_commands;
// The file names handed over, and whether the stand-in reader takes them.
std::vector<std::string> g_handedOver;
bool g_takesBooks = true;

LRESULT Recorder(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND) g_commands.push_back(wp);
    if (m == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        std::string path;
        // Only hand-overs that parse are recorded, but the reply is g_takesBooks either way.
        if (Books_ParseHandOver(data->dwData, data->lpData, data->cbData, path)) g_handedOver.push_back(path);
        return g_takesBooks;
    }
    return DefWindowProcW(w, m, wp, lp);
}

class Startup : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        g_commands.clear();
        g_handedOver.clear();
        g_takesBooks = true;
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
    // WinMain takes a writable command line, so the text is copied into a local string and its
    // buffer is passed.
    static int Run(const char16_t* commandLine = u"")
    {
        std::u16string line = commandLine;
        return WinMain(Platform_ModuleInstance(), nullptr, line.data(), SW_SHOW);
    }
    // A window standing in for a reader that runs already.
    static HWND RunningReader()
    {
        // This uses the program's own class name and title with Recorder behind them, so the start
        // finds what looks like its running reader.
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Recorder;
        wc.lpszClassName = AppTitle;
        RegisterClassW(&wc);
        return CreateWindowExW(0, AppTitle, AppTitle, WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    }
};

// After a first start the defaults are stored with Lesson at 1. A second start reads back what was
// stored and saves it unchanged.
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
    // With the reader in front, the start sends it exactly one command, 119, and nothing else.
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{119}));
    std::vector<uint8_t> data;
    EXPECT_FALSE(Get(u"Program Path", data)) << "a hand-over start writes nothing";
    EXPECT_TRUE(IsWindow(reader));
}

// A second start given a book (a file manager's `tavrel FILE`) hands the
// file's resolved name to the running reader, opens no Index and brings the
// reader forward, even from in front; a reader that does not take it makes
// the start end with 2, writing nothing.
TEST_F(Startup, ASecondStartWithABookHandsItsFileOverAndEndsWith2WhenRefused)
{
    const std::vector<uint8_t> pack = MakeBookPack({{1001, MakeLessonResource(1, {0x21, 0, 'a', 0, 0})}});
    const std::string real = directory_ + "/some book.tvb", link = directory_ + "/link.tvb";
    std::ofstream(real, std::ios::binary).write(reinterpret_cast<const char*>(pack.data()), static_cast<long>(pack.size()));
    // The book is installed through a symlink, so the check below shows that the handed-over name
    // is the resolved real path.
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    char error[256];
    ASSERT_TRUE(Platform_InstallBookPackFile(link.c_str(), error, sizeof error)) << error;

    HWND reader = RunningReader();
    ASSERT_EQ(GetForegroundWindow(), reader);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_handedOver, std::vector<std::string>{real}) << "the link resolved to the file";
    EXPECT_TRUE(g_commands.empty()) << "no Index";

    HWND other = CreateWindowExW(0, u"Stand-in", u"Other", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(GetForegroundWindow(), other);
    g_takesBooks = false;
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(g_handedOver.size(), 2u);
    EXPECT_EQ(GetForegroundWindow(), other) << "a refused book brings nothing forward";
    std::vector<uint8_t> data;
    EXPECT_FALSE(Get(u"Program Path", data)) << "a hand-over start writes nothing";

    // The next tests read a book of no file again.
    ASSERT_TRUE(Platform_InstallBookPack(pack.data(), pack.size(), error, sizeof error)) << error;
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

// A child window and a popup owned by the reader count as the reader's own. With the popup in
// front, no command is sent and the front window stays the same.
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

    // FullScreen is read from SharedKey, and with no value stored the start leaves the task bar
    // alone.
    EXPECT_EQ(Run(), 0) << "FullScreen 0";
    EXPECT_TRUE(IsWindowVisible(shellBar)) << "never touched without FullScreen";

    PutDword(u"FullScreen", 1, SharedKey);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(IsWindowVisible(shellBar)) << "shown again at the end";

    ShowWindow(shellBar, SW_HIDE);
    // A bar that was already hidden before the start stays hidden at the end.
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(IsWindowVisible(shellBar)) << "hidden before the start, so not shown at the end";
    UnregisterClassW(u"HHTaskBar", nullptr);
}

}  // namespace
