// The reader's shortcuts and the wheel on a real X window under a window
// manager, typed and turned through XTest (xdotool) as a user would: Ctrl+D
// opens the Index, F3 searches again, the wheel scrolls the text, Ctrl+Q
// ends the run with the settings saved.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/reader_process.h"
#include "support/window_manager.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using tavrel::test::Xdotool;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits up to ten seconds for the log to hold line; does again() between
// looks when given.
bool WaitForLog(const std::string& log, const std::string& line, const std::function<void()>& again = {})
{
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
        if (ReadFile(log).find(line) != std::string::npos) return true;
        if (again) again();
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

TEST(ReaderShortcuts, CtrlDF3TheWheelAndCtrlQOnTheRealWindow)
{
    const std::string xvfb = tavrel::test::FindXvfb();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
    tavrel::test::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.start(xvfb, error)) << error;
    tavrel::test::WindowManager manager;
    if (!manager.start(server.name(), error)) GTEST_SKIP() << error;

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavrel-keys-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string registry = (dir / "registry.reg").string(), log = (dir / "log.txt").string();
    {
        // A search string the book does not hold, so that F3 shows "Not Found!".
        std::ofstream out(registry);
        out << "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
               "\"FontName\"=\"Test Fixed\"\n"
               "\"FontSize\"=dword:00000010\n"
               "\"Lesson\"=dword:00000001\n"
               "\"LastPosition\"=dword:00000000\n"
               "\"SearchString\"=hex:71,71,71,71,71,71,71,71,00\n";
    }
    const pid_t reader = tavrel::test::StartReader({"--registry", registry, "--log", log}, server.name());
    ASSERT_GE(reader, 0);
    const std::string display = server.name();
    std::string found;
    ASSERT_TRUE(Xdotool(display, {"search", "--sync", "--pid", std::to_string(reader)}, &found)) << "no window of the reader";
    const std::string window = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(Xdotool(display, {"windowactivate", "--sync", window}));

    EXPECT_TRUE(Xdotool(display, {"key", "ctrl+d"}));
    // On a loaded machine the window manager may give the reader the keys
    // only after the first Ctrl+D went by: it is sent again every two
    // seconds until the Index opens.
    int looks = 0;
    EXPECT_TRUE(WaitForLog(log, "dialog \"Choose Section\"\n",
                           [&] {
                               if (++looks % 10 == 0) Xdotool(display, {"key", "ctrl+d"});
                           }))
        << "Ctrl+D opened no Index:\n"
        << ReadFile(log);
    EXPECT_TRUE(Xdotool(display, {"key", "Escape"}));
    EXPECT_TRUE(WaitForLog(log, "dialog \"Choose Section\" -> 2")) << ReadFile(log);

    EXPECT_TRUE(Xdotool(display, {"key", "F3"}));
    // The box is drawn inside the reader's window; Escape until it has gone
    // (an Escape that comes before it reaches the reading window, which
    // does nothing with it outside full screen).
    EXPECT_TRUE(WaitForLog(log, "messagebox \"Not Found!\"",
                           [&] {
                               Xdotool(display, {"key", "Escape"});
                           }))
        << "F3 showed no \"Not Found!\":\n"
        << ReadFile(log);

    // Two notches towards the user over the text: six rows.
    EXPECT_TRUE(Xdotool(display, {"mousemove", "--window", window, "240", "150", "click", "--repeat", "2", "5"}));
    std::this_thread::sleep_for(300ms);

    EXPECT_TRUE(Xdotool(display, {"key", "ctrl+q"}));
    int status = -1;
    pid_t done = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !done && std::chrono::steady_clock::now() < deadline;) {
        done = waitpid(reader, &status, WNOHANG);
        if (!done) std::this_thread::sleep_for(20ms);
    }
    if (!done) tavrel::test::EndChild(reader, 0ms, SIGKILL);
    else tavrel::test::ForgetChild(reader);
    ASSERT_TRUE(done) << "Ctrl+Q did not end the reader";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string stored = ReadFile(registry);
    EXPECT_NE(stored.find("\"LastPosition\"=dword:00000006"), std::string::npos) << "the wheel's six rows:\n" << stored;
    std::filesystem::remove_all(dir);
}

}  // namespace
