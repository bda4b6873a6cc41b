// One reader per display, between real processes on a private Xvfb display
// with openbox: a second start hands over to the first (with the book it
// was given, when it was given one) and ends without a window of its own; a
// killed reader leaves no claim behind; `--send` reaches the running reader
// or says that none runs.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/reader_process.h"
#include "support/window_manager.h"
#include "support/x11_windows.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using tavrel::test::ActiveWindow;
using tavrel::test::WindowManager;
using tavrel::test::XvfbServer;

constexpr char Title[] = "Tavrel (Selvandor)";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string xvfb = tavrel::test::FindXvfb();
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
        std::string error;
        ASSERT_TRUE(server_.start(xvfb, error)) << error;
        if (!manager_.start(server_.name(), error)) GTEST_SKIP() << error;
        char dir[] = "/tmp/tavrel-instance-x11-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        runtime_ = dir_ + "/runtime";
        ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
        registry_ = dir_ + "/registry.reg";
        // A face is stored, so no font chooser opens at start.
        std::ofstream(registry_) << "Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
                                    "\"FontName\"=\"Test Fixed\"\n"
                                    "\"FontSize\"=dword:0000000c\n";
        display_ = XOpenDisplay(server_.name().c_str());
        ASSERT_NE(display_, nullptr);
        // Windows of a killed reader may still be listed for a moment.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // The window manager's readiness probe may still be listed for a moment.
        ASSERT_TRUE(waitUntil([&] { return clientList().empty(); }));
    }
    void TearDown() override
    {
        // Each reader and whatever it started, by its process group.
        for (pid_t p : running_) tavrel::test::EndChild(p, 0ms, SIGKILL);
        if (display_) XCloseDisplay(display_);
        manager_.stop();
        server_.stop();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Starts tavrel with args on the test's display and runtime folder.
    pid_t start(const std::vector<std::string>& args)
    {
        const pid_t pid = tavrel::test::StartReader(args, server_.name(), runtime_);
        if (pid > 0) running_.push_back(pid);
        return pid;
    }
    // Waits for pid to end; its exit code, or -1 when it did not end in time.
    int wait(pid_t pid, std::chrono::milliseconds within = 10s)
    {
        int status = 0;
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                tavrel::test::ForgetChild(pid);
                std::erase(running_, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }
    int run(const std::vector<std::string>& args) { return wait(start(args)); }

    // The managed top-level windows (_NET_CLIENT_LIST).
    std::vector<Window> clientList()
    {
        std::vector<Window> found;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom list = XInternAtom(display_, "_NET_CLIENT_LIST", False);
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), list, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i)
                found.push_back(static_cast<Window>(reinterpret_cast<unsigned long*>(data)[i]));
        }
        if (data) XFree(data);
        return found;
    }
    // The managed windows of the reader's class.
    std::vector<Window> readerWindows()
    {
        std::vector<Window> found;
        for (Window w : clientList()) {
            XClassHint hint{};
            if (XGetClassHint(display_, w, &hint)) {
                if (hint.res_class && std::string(hint.res_class) == Title) found.push_back(w);
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        }
        return found;
    }
    // The window's title as the desktop shows it (_NET_WM_NAME).
    std::string windowName(Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string name;
        if (XGetWindowProperty(display_, w, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(display_, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
            data)
            name.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        return name;
    }
    template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds within = 10s)
    {
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;) {
            if (condition()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return condition();
    }
    // Starts the first reader and waits until its window is the active one.
    Window startFirstReader(const std::string& log)
    {
        first_ = start({"--registry", registry_, "--log", log});
        Window w = 0;
        waitUntil([&] {
            const auto windows = readerWindows();
            w = windows.empty() ? 0 : windows.front();
            return w && ActiveWindow(display_) == w;
        });
        if (!w) ADD_FAILURE() << "the reader's window was not managed";
        if (w && ActiveWindow(display_) != w)
            ADD_FAILURE() << "the reader's window " << w << " is not the active one (" << ActiveWindow(display_) << ")";
        return w;
    }

    // How many pixels of the window are of the colour (0xRRGGBB).
    int pixelsOf(Window w, unsigned long colour)
    {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, w, &a)) return -1;
        XImage* image =
            XGetImage(display_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (!image) return -1;
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if ((XGetPixel(image, x, y) & 0xFFFFFF) == colour) ++count;
        XDestroyImage(image);
        return count;
    }
    size_t countIn(const std::string& text, const std::string& what)
    {
        size_t count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
        return count;
    }

    XvfbServer server_;
    WindowManager manager_;
    Display* display_ = nullptr;
    std::string dir_, runtime_, registry_;
    pid_t first_ = -1;
    std::vector<pid_t> running_;
};

TEST_F(InstanceTest, ASecondStartWhileTheReaderIsInFrontOpensItsIndex)
{
    const std::string log = dir_ + "/first.log";
    const Window reader = startFirstReader(log);
    ASSERT_NE(reader, 0u) << "the first reader's window did not become active";
    const std::string before = ReadFile(registry_);
    struct stat beforeStat { };
    ASSERT_EQ(stat(registry_.c_str(), &beforeStat), 0);

    EXPECT_EQ(run({"--registry", registry_, "--log", dir_ + "/second.log"}), 0);
    EXPECT_TRUE(waitUntil([&] { return ReadFile(log).find("dialog \"Choose Section\"") != std::string::npos; }, 5s))
        << "the first reader's log:\n"
        << ReadFile(log);
    EXPECT_EQ(readerWindows().size(), 1u) << "the second start made no window";
    EXPECT_EQ(ReadFile(registry_), before) << "the second start wrote no setting";
    struct stat afterStat { };
    ASSERT_EQ(stat(registry_.c_str(), &afterStat), 0);
    EXPECT_EQ(afterStat.st_mtim.tv_nsec, beforeStat.st_mtim.tv_nsec);
    EXPECT_EQ(afterStat.st_ino, beforeStat.st_ino);

    // With the Index (a dialog of the reader's) in front, a further start
    // does nothing: still one Index.
    EXPECT_EQ(run({"--registry", registry_}), 0);
    std::this_thread::sleep_for(200ms);
    const std::string text = ReadFile(log);
    size_t count = 0;
    for (size_t at = text.find("dialog \"Choose Section\""); at != std::string::npos;
         at = text.find("dialog \"Choose Section\"", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << text;
}

TEST_F(InstanceTest, ASecondStartWhileAnotherProgramIsInFrontBringsTheReaderForward)
{
    const Window reader = startFirstReader("/dev/null");
    ASSERT_NE(reader, 0u);
    // Another program's window takes the front.
    const Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0xFFFFFF);
    XMapRaised(display_, other);
    XFlush(display_);
    ASSERT_TRUE(waitUntil([&] { return ActiveWindow(display_) == other; })) << "the other window did not become active";

    EXPECT_EQ(run({"--registry", registry_, "--log", dir_ + "/second.log"}), 0);
    EXPECT_TRUE(waitUntil([&] { return ActiveWindow(display_) == reader; }, 5s)) << "the reader did not come to the front";
}

// A pack opened while the reader runs (what a file manager runs) is handed
// over: the running reader switches to that book at its own place, names it
// in its title and comes forward, and the second start ends with 0. A file
// that is not a pack is refused by the second start as a first start
// refuses it (its message, exit code 2), and the running reader stays as it
// was.
TEST_F(InstanceTest, APackOpenedWhileTheReaderRunsIsHandedOverAndAFileThatIsNoPackIsRefused)
{
    const Window reader = startFirstReader(dir_ + "/first.log");
    ASSERT_NE(reader, 0u);
    const Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0xFFFFFF);
    XMapRaised(display_, other);
    XFlush(display_);
    ASSERT_TRUE(waitUntil([&] { return ActiveWindow(display_) == other; })) << "the other window did not become active";
    ASSERT_EQ(windowName(reader), Title);

    const std::string notes = dir_ + "/notes.tvb";
    std::ofstream(notes) << "not a book\n";
    const std::string firstErrors = dir_ + "/alone.stderr", secondErrors = dir_ + "/second.stderr";
    // What a first start says of the file: the same as the second start.
    EXPECT_EQ(wait(tavrel::test::StartReader({"--registry", registry_, notes}, "", runtime_, -1, firstErrors)), 2);
    EXPECT_EQ(wait(tavrel::test::StartReader({"--registry", registry_, notes}, server_.name(), runtime_, -1, secondErrors)), 2);
    EXPECT_NE(ReadFile(firstErrors).find("wrong magic"), std::string::npos) << ReadFile(firstErrors);
    EXPECT_EQ(ReadFile(secondErrors), ReadFile(firstErrors));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(windowName(reader), Title) << "the running reader kept its book";
    EXPECT_EQ(ActiveWindow(display_), other) << "and stayed behind";

    EXPECT_EQ(run({"--registry", registry_, OTHER_BOOK_PACK}), 0);
    EXPECT_TRUE(waitUntil(
        [&] {
            return windowName(reader) == "\u05E1\u05E4\u05E8 \u05D4\u05D3\u05D5\u05D2\u05DE\u05D4 \u2013 " + std::string(Title);
        },
        5s))
        << "the title names the book: " << windowName(reader);
    EXPECT_TRUE(waitUntil([&] { return ActiveWindow(display_) == reader; }, 5s)) << "the reader came forward";
    EXPECT_EQ(readerWindows().size(), 1u);

    // One article on in the book handed over, then the end: the place is
    // that book's, and the built-in book's stays at its first lesson.
    EXPECT_EQ(run({"--send", "273", "109", "0"}), 0);
    EXPECT_EQ(run({"--send", "1023", "0", "0"}), 0);
    EXPECT_EQ(wait(first_), 0);
    const std::string stored = ReadFile(registry_);
    const size_t books = stored.find("\\Books\\");
    ASSERT_NE(books, std::string::npos) << stored;
    EXPECT_NE(stored.find("\"Lesson\"=dword:00000003", books), std::string::npos) << stored;
    EXPECT_NE(stored.substr(0, books).find("\"Lesson\"=dword:00000001"), std::string::npos) << stored;
}

TEST_F(InstanceTest, HeadlessRunsNeverTakePart)
{
    // Tests and automation run many headless readers at once, beside a
    // reader on the desktop: none of them hands over or is handed over to.
    const std::string log = dir_ + "/first.log";
    ASSERT_NE(startFirstReader(log), 0u);
    const std::string script = dir_ + "/next.script";
    // A first start: Escape cancels its font chooser first, as a command
    // under a dialog is refused.
    std::ofstream(script) << "key ESCAPE\ncommand 109\nquit\n";
    const std::string headlessRegistry = dir_ + "/headless.reg";
    EXPECT_EQ(run({"--headless", "--registry", headlessRegistry, "--script", script, "--log", "/dev/null"}), 0);
    EXPECT_NE(ReadFile(headlessRegistry).find("\"Lesson\"=dword:00000003"), std::string::npos)
        << "the headless run read on its own and saved its own settings";
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ReadFile(log).find("dialog"), std::string::npos) << "the desktop reader heard nothing:\n" << ReadFile(log);
    EXPECT_EQ(wait(first_, 100ms), -1) << "and keeps running";
}

TEST_F(InstanceTest, AfterTheFirstReaderIsKilledANewStartIsAFirstStart)
{
    ASSERT_NE(startFirstReader("/dev/null"), 0u);
    kill(first_, SIGKILL);
    ASSERT_NE(wait(first_), -1);
    ASSERT_TRUE(waitUntil([&] { return readerWindows().empty(); }));

    const pid_t next = start({"--registry", registry_, "--log", "/dev/null"});
    EXPECT_TRUE(waitUntil([&] { return readerWindows().size() == 1; })) << "the new start mapped its own window";
    EXPECT_EQ(wait(next, 300ms), -1) << "and keeps running";
}

TEST_F(InstanceTest, SendTurnsThePageAndClosesTheReader)
{
    ASSERT_NE(startFirstReader("/dev/null"), 0u);
    EXPECT_EQ(run({"--send", "273", "109", "0"}), 0);
    EXPECT_EQ(run({"--send", "0x3FF", "0", "0"}), 0);
    EXPECT_EQ(wait(first_), 0) << "message 1023 ends the reader";
    EXPECT_NE(ReadFile(registry_).find("\"Lesson\"=dword:00000003"), std::string::npos) << "the turned page was saved:\n"
                                                                                        << ReadFile(registry_);
    // Nobody listens now: the socket is gone.
    EXPECT_EQ(run({"--send", "1023", "0", "0"}), 1);
}

// While the reader has a dialog open it takes no command from outside:
// --send says it is busy and exits 3, and nothing happens; 1023 still closes
// it, cancelling the dialog first and saving the settings.
TEST_F(InstanceTest, SendUnderADialogIsRefusedAsBusyAndOnly1023GetsThrough)
{
    const std::string log = dir_ + "/first.log";
    ASSERT_NE(startFirstReader(log), 0u);
    EXPECT_EQ(run({"--send", "83", "0", "0"}), 0);
    ASSERT_TRUE(waitUntil([&] { return ReadFile(log).find("dialog \"Tavrel (Selvandor)\"\n") != std::string::npos; }, 5s))
        << "About did not open:\n"
        << ReadFile(log);
    const struct {
        std::vector<std::string> args;
        const char* logged;
    } refused[] = {
        {{"--send", "273", "116", "0"}, "busy 273 116 0"},      // Search
        {{"--send", "273", "119", "0"}, "busy 273 119 0"},      // the Index
        {{"--send", "83", "0", "0"}, "busy 83 0 0"},            // About again
        {{"--send", "273", "109", "0"}, "busy 273 109 0"},      // Next Article
        {{"--send", "273", "40005", "0"}, "busy 273 40005 0"},  // Exit is a command too
    };
    for (const auto& r : refused) {
        EXPECT_EQ(run(r.args), 3) << r.logged;
        EXPECT_TRUE(waitUntil([&] { return ReadFile(log).find(r.logged) != std::string::npos; }, 2s)) << r.logged;
    }
    // A second start under the dialog hands over without opening anything.
    EXPECT_EQ(run({"--registry", registry_}), 0);
    std::this_thread::sleep_for(200ms);
    const std::string text = ReadFile(log);
    EXPECT_EQ(countIn(text, "dialog \""), 1u) << "no dialog opened over About:\n" << text;
    EXPECT_EQ(wait(first_, 100ms), -1) << "the reader runs on";

    EXPECT_EQ(run({"--send", "1023", "0", "0"}), 0);
    EXPECT_EQ(wait(first_), 0) << "1023 closes the reader under the dialog";
    EXPECT_NE(ReadFile(log).find("dialog \"Tavrel (Selvandor)\" -> 2"), std::string::npos) << "About was cancelled first";
    EXPECT_NE(ReadFile(registry_).find("\"Lesson\"=dword:00000001"), std::string::npos) << "saved, and no page was turned:\n"
                                                                                        << ReadFile(registry_);
}

// A second start while another program is in front brings forward the
// window the user can act on: the reader's open dialog, not its disabled
// main window drawn over the dialog.
TEST_F(InstanceTest, AHandOverUnderADialogBringsTheDialogForward)
{
    const Window reader = startFirstReader("/dev/null");
    ASSERT_NE(reader, 0u);
    EXPECT_EQ(run({"--send", "83", "0", "0"}), 0);
    // The About box's caption bar is the one thing of that dark blue.
    constexpr unsigned long CaptionBlue = 0x0A246A;
    ASSERT_TRUE(waitUntil([&] { return pixelsOf(reader, CaptionBlue) > 1000; }, 5s)) << "About did not show";
    const Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0xFFFFFF);
    XMapRaised(display_, other);
    XFlush(display_);
    ASSERT_TRUE(waitUntil([&] { return ActiveWindow(display_) == other; })) << "the other window did not become active";

    EXPECT_EQ(run({"--registry", registry_, "--log", dir_ + "/second.log"}), 0);
    EXPECT_TRUE(waitUntil([&] { return ActiveWindow(display_) == reader; }, 5s)) << "the reader did not come to the front";
    // Give a main window drawn over the box the time to show.
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(pixelsOf(reader, CaptionBlue), 1000) << "the About box is still in front of the main window";
}

// The take-over: a second start that finds the first reader gone in the
// middle of the hand-over becomes a first start. The state it opens its
// screen with must live for the whole run (under the sanitizers a stale one
// is a stack-use-after-scope). First with a stand-in for the first reader
// that ends exactly there, then with real readers killed at random moments
// of a second start.
TEST_F(InstanceTest, ASecondStartWhoseFirstReaderEndsMidHandOverTakesOver)
{
    // The claim's files for the test's display (DisplayKey of ":N" is ":N").
    const std::string folder = runtime_ + "/tavrel";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string lockPath = folder + "/" + server_.name() + ".lock";
    const std::string socketPath = folder + "/" + server_.name() + ".socket";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    const std::string errors = dir_ + "/second.stderr";
    const pid_t second =
        tavrel::test::StartReader({"--registry", registry_, "--log", "/dev/null"}, server_.name(), runtime_, -1, errors);
    running_.push_back(second);
    // The second start connects and asks for the main window...
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 5000), 1) << "the second start did not connect";
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);
    std::string request;
    for (char c = 0; request.find('\n') == std::string::npos;) {
        pollfd readable{connection, POLLIN, 0};
        ASSERT_EQ(poll(&readable, 1, 5000), 1) << "no request";
        ASSERT_EQ(read(connection, &c, 1), 1);
        request += c;
    }
    EXPECT_EQ(request, "MAIN\n");
    // ... and the "first reader" ends before it answers: claim given up,
    // then the connection closed.
    close(listener);
    unlink(socketPath.c_str());
    close(lock);
    close(connection);
    EXPECT_TRUE(waitUntil([&] { return readerWindows().size() == 1; })) << "the second start took over with a window of its own";
    EXPECT_EQ(wait(second, 300ms), -1) << "and keeps running";
    const int status = tavrel::test::EndChild(second, 10s);
    std::erase(running_, second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended well by SIGTERM:\n" << ReadFile(errors);
    EXPECT_EQ(ReadFile(errors).find("Sanitizer"), std::string::npos) << ReadFile(errors);
    EXPECT_EQ(ReadFile(errors).find("runtime error"), std::string::npos) << ReadFile(errors);

    // The real race, repeated: the first reader killed while a second start
    // hands over to it. Whatever the moment, the second one either handed
    // over and ended, or took over and runs; never a crash.
    // How long a whole hand-over takes here (much longer under the
    // sanitizers): the kills are spread over that time.
    ASSERT_TRUE(waitUntil([&] { return readerWindows().empty(); }));
    const pid_t timed = start({"--registry", registry_, "--log", "/dev/null"});
    ASSERT_TRUE(waitUntil([&] { return readerWindows().size() == 1; }));
    const auto handOverStart = std::chrono::steady_clock::now();
    ASSERT_EQ(run({"--registry", registry_, "--log", "/dev/null"}), 0);
    const auto handOverTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - handOverStart).count();
    kill(timed, SIGKILL);
    ASSERT_NE(wait(timed), -1);

    unsigned seed = 12345;
    int tookOver = 0, handedOver = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(waitUntil([&] { return readerWindows().empty(); }));
        const pid_t first = start({"--registry", registry_, "--log", "/dev/null"});
        ASSERT_TRUE(waitUntil([&] { return readerWindows().size() == 1; })) << "the first reader's window";
        const std::string roundErrors = dir_ + "/round" + std::to_string(round) + ".stderr";
        const pid_t next =
            tavrel::test::StartReader({"--registry", registry_, "--log", "/dev/null"}, server_.name(), runtime_, -1, roundErrors);
        running_.push_back(next);
        seed = seed * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::microseconds((seed >> 8) % static_cast<unsigned>(handOverTime + 1)));
        kill(first, round % 2 ? SIGKILL : SIGTERM);
        ASSERT_NE(wait(first), -1);
        // It either handed over and ends, or took over and shows its window.
        int handed = -1;
        waitUntil([&] {
            int status = 0;
            if (waitpid(next, &status, WNOHANG) == next) {
                tavrel::test::ForgetChild(next);
                std::erase(running_, next);
                handed = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            return tavrel::test::ShowsWindow(display_, next);
        });
        if (handed == -1) {
            EXPECT_TRUE(tavrel::test::ShowsWindow(display_, next)) << "it took over with a window of its own";
            const int code = tavrel::test::EndChild(next, 10s);
            std::erase(running_, next);
            EXPECT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0) << ReadFile(roundErrors);
            ++tookOver;
        } else {
            EXPECT_EQ(handed, 0) << ReadFile(roundErrors);
            ++handedOver;
        }
        EXPECT_EQ(ReadFile(roundErrors).find("Sanitizer"), std::string::npos) << ReadFile(roundErrors);
        EXPECT_EQ(ReadFile(roundErrors).find("runtime error"), std::string::npos) << ReadFile(roundErrors);
    }
    std::printf("(the second start took over %d times and handed over %d times)\n", tookOver, handedOver);
}

TEST_F(InstanceTest, SendWithNobodyListeningExitsOne)
{
    EXPECT_EQ(run({"--send", "273", "109", "0"}), 1);
    // A socket file left behind by a reader that did not end cleanly.
    ASSERT_NE(startFirstReader("/dev/null"), 0u);
    kill(first_, SIGKILL);
    ASSERT_NE(wait(first_), -1);
    EXPECT_EQ(run({"--send", "273", "109", "0"}), 1);
}

}  // namespace
