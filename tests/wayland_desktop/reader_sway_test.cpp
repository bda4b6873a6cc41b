// The reader on a wlroots compositor (sway nested in Xvfb), which tells
// through its IPC what weston cannot: the window sway lists has the
// reader's application id and title, and holds the focus; keys and the
// pointer sent through the X server reach it; a passage selected with the
// pointer is the primary selection wl-paste reads, byte for byte as a
// headless run selects it, and another program taking the primary
// selection leaves the reader's selection alone; a second start brings
// the running reader forward over another program's window, with the
// token a launcher handed it or without one, and a start with a
// launcher's token comes forward where sway does not focus new windows;
// Copy reads back through wl-paste as on weston; a client flooding the
// primary selection while an Append waits for its data does not get the
// reader cut off.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/reader_process.h"
#include "support/sway_server.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"
#include "wayland_desktop/wayland_clients.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using tavrel::test::Xdotool;
using tavrel::test::wayland::ReadFile;
using tavrel::test::wayland::RunOnWayland;
using tavrel::test::wayland::WaitFor;

constexpr char ReaderAppId[] = "org.example.tavrel.Tavrel";
constexpr char OtherAppId[] = "org.freedesktop.weston.flower";
constexpr int OutputWidth = 1024;
constexpr int OutputHeight = 768;
constexpr char XvfbScreen[] = "1280x1024x24";

// A window as sway lists it: where it is on the output (which is at the
// top left of the X server's root), and its state.
struct View {
    bool found = false;
    std::string title;
    bool focused = false;
    bool urgent = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The tools the tests drive sway and its clients with.
bool ToolsInstalled()
{
    for (const char* tool :
         {"/usr/bin/xdotool", "/usr/bin/wl-paste", "/usr/bin/wl-copy", "/usr/bin/jq", "/usr/bin/weston-flower"})
        if (access(tool, X_OK) != 0) return false;
    return true;
}

class ReaderOnSway : public testing::Test {
protected:
    // Xvfb, sway on it (activation says what it does for a window that
    // asks to come forward), and the reader's folder with its settings.
    void start(const std::string& activation = "focus", const std::string& extraConfig = {})
    {
        const std::string xvfb = tavrel::test::FindXvfb();
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
        if (!tavrel::test::SwayServer::Installed()) GTEST_SKIP() << "sway is not installed (scripts/deps installs it)";
        if (!ToolsInstalled())
            GTEST_SKIP() << "xdotool, wl-clipboard, jq or weston is not installed (scripts/deps installs them)";
        std::string error;
        ASSERT_TRUE(xvfb_.start(xvfb, error, XvfbScreen)) << error;
        ASSERT_TRUE(sway_.start(xvfb_.name(), OutputWidth, OutputHeight, error, activation, extraConfig)) << error;
        const tavrel::test::wayland::ReaderFiles files = tavrel::test::wayland::MakeReaderFiles("tavrel-sway-test");
        dir_ = files.dir;
        registry_ = files.registry;
        log_ = files.log;
        errors_ = files.errors;
    }

    void TearDown() override
    {
        if (other_ > 0) tavrel::test::EndChild(other_, 0ms, SIGKILL);
        if (copier_ > 0) tavrel::test::EndChild(copier_, 0ms, SIGKILL);
        if (reader_ > 0) tavrel::test::EndChild(reader_, 0ms, SIGKILL);
        sway_.stop();
        xvfb_.stop();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::string run(const std::vector<std::string>& args, int* status = nullptr, const std::string& input = {})
    {
        return RunOnWayland(sway_.runtime(), sway_.socket(), args, status, input);
    }

    // The window of the application id as sway lists it.
    View view(const std::string& appId)
    {
        const std::string tree = run({"swaymsg", "-s", sway_.ipc(), "-r", "-t", "get_tree"});
        const std::string line =
            run({"jq", "-r", "--arg", "id", appId,
                 ".. | objects | select(.app_id? == $id) | "
                 "\"\\(.focused) \\(.urgent) \\(.rect.x) \\(.rect.y) \\(.rect.width) \\(.rect.height) \\(.name)\""},
                nullptr, tree);
        View seen;
        std::istringstream in(line);
        std::string focused, urgent;
        if (!(in >> focused >> urgent >> seen.x >> seen.y >> seen.width >> seen.height)) return seen;
        in.get();
        std::getline(in, seen.title);
        seen.found = true;
        seen.focused = focused == "true";
        seen.urgent = urgent == "true";
        return seen;
    }

    // The reader on sway, its protocol requests on its standard error
    // unless protocolLog is false (a line for each event slows it down);
    // its window once sway lists it at the size, focused or not.
    View startReader(std::vector<std::string> args = {"--size", "240x320"}, bool focused = true, bool protocolLog = true)
    {
        args.insert(args.end(), {"--registry", registry_, "--log", log_});
        if (protocolLog) setenv("WAYLAND_DEBUG", "client", 1);
        reader_ = tavrel::test::StartReader(args, "", sway_.runtime(), -1, errors_, sway_.socket());
        unsetenv("WAYLAND_DEBUG");
        View seen;
        EXPECT_TRUE(WaitFor([&] {
            seen = view(ReaderAppId);
            return seen.found && seen.focused == focused && seen.width == 240 && seen.height == 320;
        })) << "sway lists no "
            << (focused ? "focused " : "unfocused ") << "reader window of 240x320:\n"
            << ReadFile(log_) << ReadFile(errors_).substr(0, 4000);
        return seen;
    }

    // Moves the pointer to x, y of the window, from outside the output
    // first, so that sway sees it come in.
    bool pointerTo(const View& window, int x, int y)
    {
        Xdotool(xvfb_.name(), {"mousemove", std::to_string(OutputWidth + 100), std::to_string(OutputHeight + 100)});
        return Xdotool(xvfb_.name(), {"mousemove", std::to_string(window.x + x), std::to_string(window.y + y)});
    }

    // Sends keys (again while nothing shows) until the condition holds.
    bool keysUntil(const std::vector<std::string>& keys, const std::function<bool()>& condition)
    {
        std::vector<std::string> args{"key"};
        args.insert(args.end(), keys.begin(), keys.end());
        return WaitFor([&] {
            Xdotool(xvfb_.name(), args);
            return WaitFor(condition, 1s);
        });
    }

    bool logHas(const std::string& text) const { return ReadFile(log_).find(text) != std::string::npos; }

    // For a failure's message: the input events the reader was sent.
    std::string inputSeen() const
    {
        std::string lines;
        std::istringstream in(ReadFile(errors_));
        for (std::string line; std::getline(in, line);)
            if ((line.find("wl_pointer@") != std::string::npos || line.find("wl_keyboard@") != std::string::npos) &&
                line.find(" -> ") == std::string::npos && line.find(".motion(") == std::string::npos)
                lines += line + "\n";
        return "the reader's input events:\n" + lines;
    }

    // Another program's window, which sway focuses as it maps it; true once
    // it has.
    bool startOther()
    {
        other_ = tavrel::test::SpawnChild([&] {
            setenv("XDG_RUNTIME_DIR", sway_.runtime().c_str(), 1);
            setenv("WAYLAND_DISPLAY", sway_.socket().c_str(), 1);
            execlp("weston-flower", "weston-flower", static_cast<char*>(nullptr));
            _exit(127);
        });
        return other_ > 0 && WaitFor([&] { return view(OtherAppId).focused; });
    }

    // A token for the reader from sway, as a launcher asks for one before
    // it starts a program; empty when sway gave none.
    std::string launcherToken()
    {
        int status = -1;
        const std::string token = run({ACTIVATION_TOKEN_TOOL, ReaderAppId}, &status);
        return status == 0 ? token.substr(0, token.find('\n')) : std::string();
    }

    // For a failure's message: the lines of sway's log that have the word.
    std::string swayLogAbout(const std::string& word) const
    {
        std::string lines;
        std::istringstream in(sway_.log());
        for (std::string line; std::getline(in, line);)
            if (line.find(word) != std::string::npos) lines += line + "\n";
        return lines;
    }

    // Waits for a child to end; its exit status, or -1 when it did not.
    static int waitForExit(pid_t& pid)
    {
        int status = -1;
        pid_t done = 0;
        WaitFor([&] { return (done = waitpid(pid, &status, WNOHANG)) != 0; });
        if (done != pid) return -1;
        tavrel::test::ForgetChild(pid);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    tavrel::test::XvfbServer xvfb_;
    tavrel::test::SwayServer sway_;
    fs::path dir_;
    std::string registry_;
    std::string log_;
    std::string errors_;
    pid_t reader_ = -1;
    pid_t other_ = -1;   // another program's window
    pid_t copier_ = -1;  // wl-copy, serving what it took
};

TEST_F(ReaderOnSway, ListsItsWindowWithTitleAndApplicationIdAndTakesKeysAndClicks)
{
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    const View window = startReader();
    ASSERT_TRUE(window.found);
    EXPECT_EQ(window.title, "Tavrel (Selvandor)");
    EXPECT_EQ(window.width, 240);
    EXPECT_EQ(window.height, 320);

    ASSERT_TRUE(pointerTo(window, 120, 100));
    EXPECT_TRUE(keysUntil({"ctrl+d"}, [&] { return logHas("dialog \"Choose Section\"\n"); })) << "Ctrl+D opened no Index:\n"
                                                                                              << ReadFile(log_);
    EXPECT_TRUE(keysUntil({"Escape"}, [&] { return logHas("dialog \"Choose Section\" -> 2"); })) << ReadFile(log_);
    // A click on the bar's Index button opens it again.
    const std::string before = ReadFile(log_);
    EXPECT_TRUE(
        Xdotool(xvfb_.name(), {"mousemove", std::to_string(window.x + 131), std::to_string(window.y + 13), "click", "1"}));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log_).find("dialog \"Choose Section\"\n", before.size()) != std::string::npos; }))
        << "the click opened no Index:\n"
        << ReadFile(log_);
    EXPECT_TRUE(keysUntil({"Escape"}, [&] {
        const std::string log = ReadFile(log_);
        return log.find("dialog \"Choose Section\" -> 2", before.size()) != std::string::npos;
    }));
    EXPECT_TRUE(keysUntil({"ctrl+q"}, [&] { return waitpid(reader_, nullptr, WNOHANG) == reader_; }))
        << "Ctrl+Q did not end the reader";
    tavrel::test::ForgetChild(reader_);
    reader_ = -1;
}

// A drag over the top pane, as the headless run below makes it: from the
// right of the first lines to the left of a line further down.
constexpr int DragPath[][2] = {{200, 80}, {150, 84}, {40, 110}};

TEST_F(ReaderOnSway, APassageSelectedWithThePointerIsThePrimarySelection)
{
#if defined(__SANITIZE_ADDRESS__)
    // FIXME: in the sanitizers' build, sway passes none of xdotool's drag to
    // the reader in about a third of the runs (the pointer's enter comes,
    // then no motion or press, and a later click goes elsewhere), with the
    // screen of this change and the one before it alike. The plain build
    // runs it.
    GTEST_SKIP() << "sway drops the drag in the sanitizers' build (see the FIXME)";
#endif
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    // What the reader selects with the same drag headless, and what Copy
    // then puts on the clipboard.
    std::string script = "drag-path";
    for (const auto& point : DragPath) script += " " + std::to_string(point[0]) + " " + std::to_string(point[1]);
    const std::string expectedFile = (dir_ / "primary.txt").string(), rtfFile = (dir_ / "selection.rtf").string();
    script += "\nprimary-get " + expectedFile + "\nkey CTRL+C\nclip-get \"Rich Text Format\" " + rtfFile + "\n";
    ASSERT_TRUE(tavrel::test::wayland::RunHeadless(dir_, registry_, script));
    // The program's text, as the desktop gets it: LF line ends.
    std::string expected;
    for (char c : ReadFile(expectedFile))
        if (c != '\r') expected += c;
    ASSERT_GT(expected.size(), 20u) << "the headless drag selected nothing";
    std::string rtf = ReadFile(rtfFile);
    rtf = rtf.substr(0, rtf.find('\0'));
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;

    const View window = startReader();
    ASSERT_TRUE(window.found);
    const std::string display = xvfb_.name();
    auto primary = [&](const std::string& type = "text/plain;charset=utf-8") {
        return run({"wl-paste", "--primary", "--no-newline", "--type", type});
    };
    // The drag, again until its selection shows (the first press may come
    // before sway has seen the pointer come in).
    auto select = [&] {
        return WaitFor([&] {
            std::vector<std::string> drag{"mousemove",
                                          std::to_string(window.x + DragPath[0][0]),
                                          std::to_string(window.y + DragPath[0][1]),
                                          "sleep",
                                          "0.1",
                                          "mousedown",
                                          "1"};
            for (size_t i = 1; i < std::size(DragPath); ++i)
                drag.insert(drag.end(), {"sleep", "0.1", "mousemove", std::to_string(window.x + DragPath[i][0]),
                                         std::to_string(window.y + DragPath[i][1])});
            drag.insert(drag.end(), {"sleep", "0.1", "mouseup", "1"});
            Xdotool(display, drag);
            return WaitFor([&] { return primary() == expected; }, 2s);
        });
    };
    ASSERT_TRUE(pointerTo(window, DragPath[0][0], DragPath[0][1]));
    EXPECT_TRUE(select()) << "wl-paste --primary reads \"" << primary() << "\", the headless drag selected \"" << expected
                          << "\"\n"
                          << inputSeen();
    const std::string types = run({"wl-paste", "--primary", "--list-types"});
    for (const char* type : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"}) {
        EXPECT_NE(types.find(std::string(type) + "\n"), std::string::npos) << type << " in\n" << types;
        EXPECT_EQ(primary(type), expected) << type;
    }

    // Another program takes the primary selection and keeps it: it is
    // theirs now, and the reader's selection stays, as Copy shows.
    copier_ = tavrel::test::SpawnChild([&] {
        setenv("XDG_RUNTIME_DIR", sway_.runtime().c_str(), 1);
        setenv("WAYLAND_DISPLAY", sway_.socket().c_str(), 1);
        execlp("wl-copy", "wl-copy", "--foreground", "--primary", "other text", static_cast<char*>(nullptr));
        _exit(127);
    });
    ASSERT_GT(copier_, 0);
    EXPECT_TRUE(WaitFor([&] { return primary() == "other text"; })) << primary();
    EXPECT_TRUE(keysUntil({"ctrl+c"}, [&] { return logHas("clipboard \"Rich Text Format\""); })) << ReadFile(log_);
    EXPECT_EQ(run({"wl-paste", "--no-newline", "--type", "text/rtf"}), rtf) << "Copy did not take the selected passage";
    // The text Copy gives programs that paste plain text is the primary
    // selection's, byte for byte.
    EXPECT_EQ(run({"wl-paste", "--no-newline", "--type", "text/plain;charset=utf-8"}), expected);
    EXPECT_EQ(primary(), "other text") << "the reader took the primary selection back";
    // A new drag in the reader makes the primary selection its own again.
    EXPECT_TRUE(select()) << "a drag after the other program's did not take the primary selection: \"" << primary() << "\"";
    EXPECT_EQ(waitpid(reader_, nullptr, WNOHANG), 0) << "the reader ended";
}

// A second start brings the running reader forward over another program's
// window that has the focus. The reader asks with the token a launcher
// handed the second start, or without one with a token of its own, which
// wlroots gives only for a surface that has the keyboard, so the reader
// names its surface only then. sway then does what its configuration
// says: focuses the reader, or marks it urgent and leaves the focus.
struct Activation {
    const char* name;
    bool launcherToken;
    const char* configured;
    bool focused;
    bool urgent;
};

void PrintTo(const Activation& c, std::ostream* out) { *out << c.name; }

class ReaderOnSwayActivation : public ReaderOnSway, public testing::WithParamInterface<Activation> { };

TEST_P(ReaderOnSwayActivation, ASecondStartBringsTheReaderForward)
{
    const Activation& c = GetParam();
    start(c.configured);
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(startReader().found);
    ASSERT_TRUE(startOther()) << "the other window took no focus";
    ASSERT_FALSE(view(ReaderAppId).focused);
    std::string token;
    if (c.launcherToken) {
        token = launcherToken();
        ASSERT_FALSE(token.empty()) << "sway gave the launcher no token";
        setenv("XDG_ACTIVATION_TOKEN", token.c_str(), 1);
    }
    unsetenv("DESKTOP_STARTUP_ID");
    const std::string second = (dir_ / "second.log").string();
    pid_t peer =
        tavrel::test::StartReader({"--registry", registry_, "--log", second}, "", sway_.runtime(), -1, {}, sway_.socket());
    unsetenv("XDG_ACTIVATION_TOKEN");
    ASSERT_GT(peer, 0);
    EXPECT_EQ(waitForExit(peer), 0) << "the second start did not hand over";
    if (peer > 0) tavrel::test::EndChild(peer, 0ms, SIGKILL);
    EXPECT_EQ(ReadFile(second).find("screen "), std::string::npos) << "the second start opened a screen";

    View reader;
    const bool reached = WaitFor([&] {
        reader = view(ReaderAppId);
        return reader.focused == c.focused && reader.urgent == c.urgent && (c.focused || c.urgent);
    });
    EXPECT_TRUE(reached) << "the reader is " << (reader.focused ? "" : "not ") << "focused and " << (reader.urgent ? "" : "not ")
                         << "urgent; sway's log:\n"
                         << swayLogAbout("ctivat");
    EXPECT_EQ(view(OtherAppId).focused, !c.focused);
    if (c.launcherToken) {
        EXPECT_NE(ReadFile(errors_).find(".activate(\"" + token + "\""), std::string::npos)
            << "the reader did not use the launcher's token";
    }
}

INSTANTIATE_TEST_SUITE_P(Tokens, ReaderOnSwayActivation,
                         testing::Values(Activation{"LauncherTokenFocuses", true, "focus", true, false},
                                         Activation{"OwnTokenFocuses", false, "focus", true, false},
                                         Activation{"OwnTokenMarksUrgent", false, "urgent", false, true}),
                         [](const testing::TestParamInfo<Activation>& info) { return std::string(info.param.name); });

// A start from a launcher that handed the reader a token comes forward
// over the window in front, where sway does not focus the reader's window
// by itself as it maps it (as a desktop that prevents stealing the focus):
// sway takes an activation only for a window it shows, so the reader asks
// once its window is on the screen. Without a token it stays behind.
TEST_F(ReaderOnSway, AStartWithALaunchersTokenComesForward)
{
    start("focus", std::string("no_focus [app_id=\"") + ReaderAppId + "\"]\n");
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(startOther()) << "the other window took no focus";
    const std::string token = launcherToken();
    ASSERT_FALSE(token.empty()) << "sway gave the launcher no token";
    setenv("XDG_ACTIVATION_TOKEN", token.c_str(), 1);
    const View window = startReader();
    unsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_TRUE(window.focused) << swayLogAbout("ctivat");
    EXPECT_FALSE(view(OtherAppId).focused);

    // The same start without a token: the focus stays where it is.
    kill(reader_, SIGTERM);
    EXPECT_EQ(waitForExit(reader_), 0);
    ASSERT_TRUE(WaitFor([&] { return !view(ReaderAppId).found && view(OtherAppId).focused; }))
        << "the other window did not take the focus back";
    ASSERT_TRUE(startReader({"--size", "240x320"}, false).found);
    EXPECT_TRUE(view(OtherAppId).focused);
}

// Copy reads back through wl-paste as on weston.
TEST_F(ReaderOnSway, CopyReadsBackThroughWlPasteByteForByte)
{
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string rtf = tavrel::test::wayland::HeadlessCopy(dir_, registry_);
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    const View window = startReader();
    ASSERT_TRUE(window.found);
    ASSERT_TRUE(pointerTo(window, 120, 100));
    EXPECT_TRUE(keysUntil({"ctrl+a", "ctrl+c"}, [&] { return logHas("clipboard \"Rich Text Format\""); })) << ReadFile(log_);
    tavrel::test::wayland::ExpectCopyReadsBack(sway_.runtime(), sway_.socket(), rtf);
}

// A hostile client owns the clipboard and never writes what the reader
// asks of it; while an Append waits for those data (up to its 2 s), the
// client changes the primary selection thousands of times, each change an
// offer sway sends the reader. The reader reads its connection all the
// while: sway does not cut it off for a full socket, and it still answers
// --send at once.
TEST_F(ReaderOnSway, AFloodOfPrimarySelectionsWhileAnAppendWaitsDoesNotCutTheReaderOff)
{
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(startReader({"--size", "240x320"}, true, false).found);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    other_ = tavrel::test::SpawnChild([&] {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        setenv("XDG_RUNTIME_DIR", sway_.runtime().c_str(), 1);
        setenv("WAYLAND_DISPLAY", sway_.socket().c_str(), 1);
        // A change every 0.4 ms over 1.2 s: 750 kB of events, many times
        // what a socket holds for a reader that does not read, at a pace
        // one that reads keeps up with on a busy machine.
        execl(SELECTION_FLOOD_TOOL, "selection_flood", "3000", "40", static_cast<char*>(nullptr));
        _exit(127);
    });
    close(out[1]);
    ASSERT_GT(other_, 0);
    std::string said;
    auto says = [&](const std::string& line) {
        return WaitFor([&] {
            pollfd readable{out[0], POLLIN, 0};
            char chunk[64];
            ssize_t got = 0;
            if (poll(&readable, 1, 0) > 0 && (got = read(out[0], chunk, sizeof chunk)) > 0)
                said.append(chunk, static_cast<size_t>(got));
            return said.find(line + "\n") != std::string::npos;
        });
    };
    EXPECT_TRUE(says("owner")) << "the hostile client took no clipboard";
    // The reader gets the keyboard back, and the clipboard's offer with it.
    run({"swaymsg", "-s", sway_.ipc(), std::string("[app_id=\"") + ReaderAppId + "\"] focus"});
    ASSERT_TRUE(WaitFor([&] { return view(ReaderAppId).focused; })) << "the reader did not get the focus back";

    auto send = [&](const std::string& wParam, std::chrono::milliseconds& took) {
        const auto begun = std::chrono::steady_clock::now();
        pid_t sender = tavrel::test::StartReader({"--send", "273", wParam, "0"}, "", sway_.runtime(), -1, {}, sway_.socket());
        const int code = waitForExit(sender);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
        if (sender > 0) tavrel::test::EndChild(sender, 0ms, SIGKILL);
        return code;
    };
    std::chrono::milliseconds took{};
    ASSERT_EQ(send("40009", took), 0) << "Append was not delivered";  // Append to ClipBoard
    EXPECT_TRUE(says("flooded")) << "the reader never asked for the clipboard's data";
    close(out[0]);
    // While the Append still waits, and past its deadline, the reader is
    // there and answers a command nobody knows (delivered and dropped).
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after the Append" : "while the Append waits");
        if (after) {
            EXPECT_TRUE(WaitFor([&] { return logHas("clipboard "); })) << ReadFile(log_);
        }
        EXPECT_EQ(send("9999", took), 0);
        EXPECT_LT(took, 1000ms) << "--send took " << took.count() << " ms";
        EXPECT_EQ(waitpid(reader_, nullptr, WNOHANG), 0) << "the reader ended";
        EXPECT_TRUE(view(ReaderAppId).found) << swayLogAbout("client communication");
    }
}

}  // namespace

// The desktop's display settings give the output another scale while the
// reader runs: the window keeps its size on the desktop, the reader draws
// again at the new scale into a buffer of as many more pixels, and keys
// still reach it.
TEST_F(ReaderOnSway, DrawsAgainAtTheScaleTheOutputIsGivenWhileItRuns)
{
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    const View window = startReader();
    ASSERT_TRUE(window.found);
    const std::string output = "swaymsg -s " + sway_.ipc() + " output '*' scale ";

    run({"sh", "-c", output + "2"});
    EXPECT_TRUE(WaitFor([&] { return logHas("scale 2 from the Wayland output: screen 240x320 device 480x640\n"); }))
        << ReadFile(log_);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(errors_).find("set_buffer_scale(2)") != std::string::npos; }));
    EXPECT_NE(ReadFile(errors_).find(", 480, 640, 1920, "), std::string::npos) << "no buffer of 480 x 640 pixels";
    // sway keeps the window where it was, now partly beyond the smaller
    // output: it is moved to the output's corner.
    run({"sh", "-c", "swaymsg -s " + sway_.ipc() + " '[app_id=\"" + ReaderAppId + "\"] move position 0 0'"});
    View scaled;
    EXPECT_TRUE(WaitFor([&] {
        scaled = view(ReaderAppId);
        return scaled.found && scaled.x == 0 && scaled.y == 0 && scaled.width == 240 && scaled.height == 320;
    })) << "sway lists the window at "
        << scaled.x << "," << scaled.y << " " << scaled.width << "x" << scaled.height;

    // The reader still answers: Ctrl+D opens the Index, drawn at the new
    // scale.
    const std::string before = ReadFile(log_);
    EXPECT_TRUE(keysUntil({"ctrl+d"},
                          [&] { return ReadFile(log_).find("dialog \"Choose Section\"\n", before.size()) != std::string::npos; }))
        << "Ctrl+D opened no Index:\n"
        << ReadFile(log_) << inputSeen();
    EXPECT_TRUE(keysUntil(
        {"Escape"}, [&] { return ReadFile(log_).find("dialog \"Choose Section\" -> 2", before.size()) != std::string::npos; }));

    run({"sh", "-c", output + "1"});
    EXPECT_TRUE(WaitFor([&] { return logHas("scale 1 from the Wayland output: screen 240x320 device 240x320\n"); }))
        << ReadFile(log_);
}
