// One reader per display, between real processes on a private Xvfb display
// with openbox: a second start hands over to the first and ends without a
// window of its own; a killed reader leaves no claim behind; `--send`
// reaches the running reader or says that none runs.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/reader_process.h"
#include "support/window_manager.h"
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
        for (pid_t p : running_) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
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
            for (unsigned long i = 0; i < count; ++i) found.push_back(static_cast<Window>(reinterpret_cast<unsigned long*>(data)[i]));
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
    template <typename Condition>
    bool waitUntil(Condition condition, std::chrono::milliseconds within = 10s)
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

TEST_F(InstanceTest, HeadlessRunsNeverTakePart)
{
    // Tests and automation run many headless readers at once, beside a
    // reader on the desktop: none of them hands over or is handed over to.
    const std::string log = dir_ + "/first.log";
    ASSERT_NE(startFirstReader(log), 0u);
    const std::string script = dir_ + "/next.script";
    std::ofstream(script) << "command 109\nquit\n";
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
    EXPECT_NE(ReadFile(registry_).find("\"Lesson\"=dword:00000003"), std::string::npos)
        << "the turned page was saved:\n"
        << ReadFile(registry_);
    // Nobody listens now: the socket is gone.
    EXPECT_EQ(run({"--send", "1023", "0", "0"}), 1);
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
