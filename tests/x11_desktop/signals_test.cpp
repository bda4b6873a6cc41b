// The desktop ends the reader with a signal (logging out, Ctrl+C, a closed
// terminal): the reader closes as by its close box, saves its settings and
// exits 0, on a display, inside its first-start font dialog, and headless
// while its script on a pipe has nothing more to say, or has sent a blank
// line, a comment or the start of a line and nothing after it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/reader_process.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char Title[] = "Tavrel (Selvandor)";

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    for (auto deadline = std::chrono::steady_clock::now() + limit;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A viewable top-level window of the reader's class.
bool ReaderShown(Display* display)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(display, children[i], &hint)) continue;
        XWindowAttributes attributes{};
        found = hint.res_class && std::string(hint.res_class) == Title &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children) XFree(children);
    return found;
}

class ReaderProcess {
public:
    ~ReaderProcess()
    {
        // The reader and whatever it started, by its process group.
        if (pid_ > 0) tavrel::test::EndChild(pid_, std::chrono::milliseconds(0), SIGKILL);
        if (input_ >= 0) close(input_);
    }

    // Starts tavrel with the arguments; with a display, on it; with pipeInput,
    // its standard input is a pipe the test holds open.
    void start(const std::vector<std::string>& arguments, const std::string& display, bool pipeInput)
    {
        int fds[2] = {-1, -1};
        if (pipeInput) {
            ASSERT_EQ(pipe(fds), 0);
        }
        if (pipeInput) fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        pid_ = tavrel::test::StartReader(arguments, display, {}, fds[0]);
        ASSERT_GE(pid_, 0);
        if (pipeInput) {
            close(fds[0]);
            input_ = fds[1];
        }
    }

    void write(const std::string& text) const
    {
        ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void signal(int number) const { kill(pid_, number); }

    // The exit status, or -1 when the process did not end in time.
    int wait(std::chrono::milliseconds limit = 10s)
    {
        int status = 0;
        if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit)) return -1;
        tavrel::test::ForgetChild(pid_);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

class Signals : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("tavrel-signals-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        registry_ = (dir_ / "registry.reg").string();
        log_ = (dir_ / "log.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    bool startDisplay()
    {
        const std::string xvfb = tavrel::test::FindXvfb();
        if (xvfb.empty()) return false;
        std::string error;
        EXPECT_TRUE(server_.start(xvfb, error)) << error;
        display_ = XOpenDisplay(server_.name().c_str());
        EXPECT_NE(display_, nullptr);
        return display_ != nullptr;
    }
    void TearDownDisplay()
    {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
    }

    // A registry where a font was chosen before: no font dialog at start.
    void writeRegistryWithFont()
    {
        std::ofstream out(registry_);
        out << "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
               "\"FontName\"=\"Test Fixed\"\n";
    }

    void expectSavedAndEndedWell(int status, const char* what)
    {
        ASSERT_NE(status, -1) << what << ": the reader did not end";
        ASSERT_TRUE(WIFEXITED(status)) << what << ": ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << what;
        EXPECT_NE(ReadFile(registry_).find("\"Lesson\"=dword:00000001"), std::string::npos)
            << what << ": settings saved at exit:\n"
            << ReadFile(registry_);
    }

    fs::path dir_;
    std::string registry_;
    std::string log_;
    tavrel::test::XvfbServer server_;
    Display* display_ = nullptr;
};

TEST_F(Signals, EachEndingSignalClosesTheReaderOnADisplayAndSavesTheSettings)
{
    if (!startDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    for (const auto& [number, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}, std::pair{SIGHUP, "SIGHUP"}}) {
        writeRegistryWithFont();
        ReaderProcess reader;
        reader.start({"--registry", registry_, "--log", log_}, server_.name(), false);
        ASSERT_TRUE(WaitFor([&] { return ReaderShown(display_); })) << name << ": the reader's window did not appear";
        reader.signal(number);
        expectSavedAndEndedWell(reader.wait(), name);
        EXPECT_EQ(ReadFile(log_).find("dialog"), std::string::npos) << name << ": no dialog was opened:\n" << ReadFile(log_);
        ASSERT_TRUE(WaitFor([&] { return !ReaderShown(display_); }));
    }
    TearDownDisplay();
}

TEST_F(Signals, ASignalCancelsTheFirstStartFontDialogAndASecondOneDoesNoHarm)
{
    if (!startDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    ReaderProcess reader;
    reader.start({"--registry", registry_, "--log", log_}, server_.name(), false);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log_).find("dialog \"Choose Font\"\n") != std::string::npos; }))
        << "the font dialog did not open";
    reader.signal(SIGTERM);
    reader.signal(SIGINT);
    expectSavedAndEndedWell(reader.wait(), "SIGTERM in the font dialog");
    EXPECT_NE(ReadFile(log_).find("dialog \"Choose Font\" -> 2"), std::string::npos) << "cancelled:\n" << ReadFile(log_);
    TearDownDisplay();
}

TEST_F(Signals, AHeadlessRunWaitingForItsScriptOnAPipeEndsWithTheSettingsSaved)
{
    writeRegistryWithFont();
    ReaderProcess reader;
    reader.start({"--headless", "--registry", registry_, "--log", log_, "--script", "-"}, "", true);
    // The About dialog's line in the log proves the run read its script; it
    // now waits for the next line inside the dialog.
    reader.write("command 40004\n");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log_).find("dialog") != std::string::npos; })) << "the script was not read:\n"
                                                                                             << ReadFile(log_);
    reader.signal(SIGTERM);
    expectSavedAndEndedWell(reader.wait(), "SIGTERM headless");
    EXPECT_NE(ReadFile(log_).find("\" -> "), std::string::npos) << "the dialog ended:\n" << ReadFile(log_);
}

TEST_F(Signals, AHeadlessRunOnAPipeHearsSignalsAfterABlankLineACommentOrAHalfLine)
{
    // Each of these leaves the script reader wanting more input: it must
    // wait for it in the pump, which hears the signals, not in a read.
    for (const char* rest : {"\n", "# a comment\n", "tap 1", "\n# a comment\n\ntap 12"}) {
        SCOPED_TRACE(::testing::Message() << "after " << ::testing::PrintToString(std::string(rest)));
        writeRegistryWithFont();
        fs::remove(log_);
        ReaderProcess reader;
        reader.start({"--headless", "--registry", registry_, "--log", log_, "--script", "-"}, "", true);
        reader.write("dump\n");
        ASSERT_TRUE(WaitFor([&] { return ReadFile(log_).find("window \"") != std::string::npos; }))
            << "the script was not read:\n"
            << ReadFile(log_);
        reader.write(rest);
        // Time to read what was written and to go back to waiting.
        std::this_thread::sleep_for(200ms);
        reader.signal(SIGTERM);
        expectSavedAndEndedWell(reader.wait(3s), "SIGTERM headless");
    }
}

}  // namespace
