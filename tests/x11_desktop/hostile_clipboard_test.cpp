// The reader's desktop clipboard against hostile X clients, on a private Xvfb
// server: owners that drip INCR for ever, never answer, or answer with wrong
// types and formats; requestors that name the reader's own window, send
// MULTIPLE with thousands of pairs, never read, or name windows that are
// gone; and a client that floods the desktop's resources. The reader is the tavrel
// process; the other clients are hostile_clipboard_peer processes. Through
// all of it the reader stays responsive (a --send is answered within a
// second), bounded in memory (its RSS before and after), and ends on SIGTERM
// with its settings saved.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/reader_process.h"
#include "support/x11_windows.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The bridge's one deadline for reading another owner's data (see
// x11_clipboard.h), and what the tests allow on top for the rest.
constexpr auto FetchDeadline = 2000ms;
constexpr auto Slack = 1500ms;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    for (auto deadline = Clock::now() + limit;;) {
        if (condition()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The resident size of a process, in kB.
long RssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// A hostile_clipboard_peer process and the lines it prints.
class Peer {
public:
    Peer(const std::vector<std::string>& args, const std::string& display)
    {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            setenv("DISPLAY", display.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>("hostile_clipboard_peer")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(HOSTILE_PEER, argv.data());
            _exit(127);
        }
        close(out[1]);
        output_ = out[0];
    }
    ~Peer()
    {
        stop();
        if (output_ >= 0) close(output_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // The next line it prints, or "" when none comes in time.
    std::string line(std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string first = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return first;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return {};
            pollfd readable{output_, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[256];
            const ssize_t got = read(output_, chunk, sizeof chunk);
            if (got <= 0) return {};
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    void stop()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Waits for a peer that ends by itself; its exit status, or -1.
    int wait(std::chrono::milliseconds limit = 10s)
    {
        int status = -1;
        if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit)) return -1;
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffer_;
};

class HostileClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string xvfb = tavrel::test::FindXvfb();
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
        std::string error;
        ASSERT_TRUE(server_.start(xvfb, error)) << error;
        display_ = XOpenDisplay(server_.name().c_str());
        ASSERT_NE(display_, nullptr);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        dir_ = fs::temp_directory_path() / ("tavrel-hostile-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        registry_ = (dir_ / "registry.reg").string();
        log_ = (dir_ / "log.txt").string();
        errors_ = (dir_ / "stderr.txt").string();
        // A font chosen before: no font dialog at start.
        std::ofstream(registry_) << "Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
                                    "\"FontName\"=\"Test Fixed\"\n";
    }

    void TearDown() override
    {
        peers_.clear();
        if (reader_ > 0) {
            kill(reader_, SIGKILL);
            waitpid(reader_, nullptr, 0);
        }
        if (display_) XCloseDisplay(display_);
        server_.stop();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void startReader()
    {
        reader_ = tavrel::test::StartReader({"--registry", registry_, "--log", log_}, server_.name(), {}, -1, errors_);
        ASSERT_GT(reader_, 0);
        ASSERT_TRUE(WaitFor([&] { return tavrel::test::ShowsWindow(display_, reader_); }))
            << "the reader's window did not appear";
        // The reader serves its socket once its window is up; a send proves it.
        ASSERT_TRUE(WaitFor([&] { return send(273, 9999).first == 0; })) << "the reader does not answer";
    }

    Peer& peer(const std::vector<std::string>& args)
    {
        peers_.push_back(std::make_unique<Peer>(args, server_.name()));
        return *peers_.back();
    }

    // `tavrel --send MSG WPARAM 0`: its exit code (-1 when it did not end in
    // 10 s) and how long it took.
    std::pair<int, std::chrono::milliseconds> send(int message, int wParam)
    {
        const auto start = Clock::now();
        const pid_t pid =
            tavrel::test::StartReader({"--send", std::to_string(message), std::to_string(wParam), "0"}, server_.name());
        int status = -1;
        if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return {-1, 10s};
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)};
    }

    // A send the reader must answer within a second, whatever it is doing.
    void expectResponsive(const char* when)
    {
        const auto [code, took] = send(273, 9999);  // a command nobody knows: posted and dropped
        EXPECT_EQ(code, 0) << when << ": --send failed";
        EXPECT_LT(took, 1000ms) << when << ": --send took " << took.count() << " ms";
    }

    // Append (Ctrl+E) through the socket, as another program may ask it.
    void append() { ASSERT_EQ(send(273, 40009).first, 0); }

    // The clipboard lines of the log.
    size_t clipboardLines() { return CountOf(ReadFile(log_), "clipboard "); }

    // SIGTERM: the reader ends within limit, exits 0 and has saved.
    void expectEndsOnSigtermWithSettingsSaved(std::chrono::milliseconds limit = 3000ms)
    {
        const auto start = Clock::now();
        kill(reader_, SIGTERM);
        int status = -1;
        const bool ended = WaitFor([&] { return waitpid(reader_, &status, WNOHANG) == reader_; }, limit);
        ASSERT_TRUE(ended) << "the reader did not end within " << limit.count() << " ms of SIGTERM";
        reader_ = -1;
        EXPECT_LT(Clock::now() - start, limit);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(ReadFile(registry_).find("\"Lesson\"=dword:00000001"), std::string::npos) << "settings saved at exit:\n"
                                                                                            << ReadFile(registry_);
    }

    // Makes the reader hold an RTF document larger than size (and larger than
    // one chunk of the bridge): a peer owns a document of that size, the
    // reader appends a lesson to it and owns the clipboard. The RTF's size.
    size_t makeReaderHoldALargeDocument(size_t size)
    {
        Peer& owner = peer({"owner", std::to_string(size)});
        EXPECT_EQ(owner.line(), "owner");
        const Window peerWindow = XGetSelectionOwner(display_, clipboard_);
        const size_t before = clipboardLines();
        append();
        EXPECT_TRUE(WaitFor([&] { return clipboardLines() > before; })) << ReadFile(log_);
        // The reader takes the clipboard once the Append is done.
        EXPECT_TRUE(WaitFor([&] { return XGetSelectionOwner(display_, clipboard_) != peerWindow; }));
        const std::string log = ReadFile(log_);
        const size_t at = log.rfind("clipboard \"Rich Text Format\" ");
        EXPECT_NE(at, std::string::npos) << log;
        const size_t bytes = at == std::string::npos ? 0 : std::strtoul(log.c_str() + at + 29, nullptr, 10);
        EXPECT_GT(bytes, size) << log;
        // The reader owns the clipboard now: it stays owned when the peer goes.
        owner.stop();
        EXPECT_NE(XGetSelectionOwner(display_, clipboard_), static_cast<Window>(None));
        return bytes;
    }

    tavrel::test::XvfbServer server_;
    Display* display_ = nullptr;
    Atom clipboard_ = 0;
    fs::path dir_;
    std::string registry_;
    std::string log_;
    std::string errors_;  // the reader's standard error
    pid_t reader_ = -1;
    std::vector<std::unique_ptr<Peer>> peers_;
};

// Item 1: an owner that answers with INCR and then drips a byte every half
// second could keep the reader inside its read for ever.
TEST_F(HostileClipboard, AnOwnerThatDripsForeverCannotHoldAnAppendPastItsDeadline)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    ASSERT_EQ(peer({"drip-owner"}).line(), "owner");
    const long rssBefore = RssKb(reader_);
    const size_t lines = clipboardLines();
    const auto start = Clock::now();
    append();
    std::this_thread::sleep_for(300ms);
    expectResponsive("while the reader reads a dripping owner's data");
    ASSERT_TRUE(WaitFor([&] { return clipboardLines() > lines; }, FetchDeadline + Slack + 2000ms)) << "the Append never ended:\n"
                                                                                                   << ReadFile(log_);
    EXPECT_LT(Clock::now() - start, FetchDeadline + Slack) << "the Append outlived the deadline";
    EXPECT_LT(RssKb(reader_) - rssBefore, 16 * 1024) << "kB grown";
    expectResponsive("after the Append");
    expectEndsOnSigtermWithSettingsSaved();
}

TEST_F(HostileClipboard, ASignalEndsTheWaitForADrippingOwnerAtOnceAndTheSettingsAreSaved)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    ASSERT_EQ(peer({"drip-owner"}).line(), "owner");
    append();
    std::this_thread::sleep_for(300ms);
    // Well inside the deadline: only the signal can end the wait this soon.
    expectEndsOnSigtermWithSettingsSaved(1000ms);
}

TEST_F(HostileClipboard, OwnersThatNeverAnswerOrAnswerWronglyCannotStallAnAppend)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    const long rssBefore = RssKb(reader_);
    // The wrong owner answers each request in another wrong way, from the
    // one its argument names; an Append asks twice (text/rtf, then
    // application/rtf), so these four see every way.
    const std::vector<std::vector<std::string>> owners = {
        {"silent-owner"}, {"wrong-owner", "0"}, {"wrong-owner", "2"}, {"wrong-owner", "4"}, {"wrong-owner", "6"}};
    for (const auto& args : owners) {
        SCOPED_TRACE(args.back());
        Peer& owner = peer(args);
        ASSERT_EQ(owner.line(), "owner");
        const size_t lines = clipboardLines();
        const auto start = Clock::now();
        append();
        std::this_thread::sleep_for(200ms);
        expectResponsive("while the reader asks a hostile owner");
        ASSERT_TRUE(WaitFor([&] { return clipboardLines() > lines; }, FetchDeadline + Slack + 2000ms))
            << "the Append never ended:\n"
            << ReadFile(log_);
        EXPECT_LT(Clock::now() - start, FetchDeadline + Slack);
        // The reader owns the clipboard after the Append; the next owner takes it.
        owner.stop();
    }
    EXPECT_LT(RssKb(reader_) - rssBefore, 16 * 1024) << "kB grown";
    expectEndsOnSigtermWithSettingsSaved();
}

// Item 2: a requestor naming the reader's own window must not change that
// window's event mask (the old bridge replaced it with PropertyChangeMask:
// no keys, taps or exposes reached the reader again).
TEST_F(HostileClipboard, ARequestorNamingTheReadersOwnWindowsChangesNothingOfThem)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    makeReaderHoldALargeDocument(1 << 20);
    const Window main = tavrel::test::WindowFromPid(display_, DefaultRootWindow(display_), reader_);
    ASSERT_NE(main, 0u);
    const Window bridge = XGetSelectionOwner(display_, clipboard_);
    ASSERT_NE(bridge, 0u);
    ASSERT_NE(bridge, main);
    XWindowAttributes before{};
    ASSERT_TRUE(XGetWindowAttributes(display_, main, &before));
    ASSERT_TRUE(before.all_event_masks & KeyPressMask);

    char window[32];
    for (Window target : {main, bridge}) {
        for (const char* format : {"text/rtf", "application/rtf", "UTF8_STRING", "TARGETS"}) {
            std::snprintf(window, sizeof window, "0x%lx", target);
            EXPECT_EQ(peer({"request", window, format}).wait(), 0);
        }
    }
    // The requests are in; a send afterwards is served after them.
    std::this_thread::sleep_for(300ms);
    expectResponsive("after requests naming the reader's windows");

    XWindowAttributes after{};
    ASSERT_TRUE(XGetWindowAttributes(display_, main, &after));
    EXPECT_EQ(after.all_event_masks, before.all_event_masks) << "the main window's event mask changed";
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, main, XInternAtom(display_, "_HOSTILE_PROPERTY", False), 0, 4, False, AnyPropertyType, &type,
                       &format, &count, &left, &data);
    if (data) XFree(data);
    EXPECT_EQ(type, static_cast<Atom>(None)) << "nothing is written on the reader's own window";

    // The window still hears the desktop: a close button's request (as the
    // window manager sends it) closes the reader with its settings saved.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = main;
    close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    XSendEvent(display_, main, False, NoEventMask, &close);
    XFlush(display_);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return waitpid(reader_, &status, WNOHANG) == reader_; }, 5s)) << "the reader did not close";
    reader_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(ReadFile(registry_).find("\"Lesson\"=dword:00000001"), std::string::npos);
}

// Item 3: every request for a large target started an INCR transfer with a
// copy of its own, kept for good when the requestor never read.
TEST_F(HostileClipboard, RequestsThatNeverReadStayBoundedAndAreDroppedWhenSilent)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    const size_t size = makeReaderHoldALargeDocument(1 << 20);
    std::this_thread::sleep_for(200ms);
    const long rssBefore = RssKb(reader_);

    // MULTIPLE with 2000 pairs for the document: a few transfers, the rest refused.
    Peer& multiple = peer({"multiple", "2000", "text/rtf"});
    const std::string answer = multiple.line();
    int served = -1, incr = -1;
    ASSERT_EQ(std::sscanf(answer.c_str(), "served %d incr %d", &served, &incr), 2) << answer;
    EXPECT_GE(incr, 1);
    EXPECT_LE(incr, 4) << "transfers for one requestor";
    EXPECT_EQ(served, incr);
    expectResponsive("after MULTIPLE with 2000 pairs");

    // Forty requestors that never read: a few dozen transfers in all.
    int started = 0, refused = 0;
    for (int i = 0; i < 40; ++i) {
        const std::string line = peer({"silent", "text/rtf"}).line();
        if (line == "incr") ++started;
        else if (line == "refused") ++refused;
        else ADD_FAILURE() << "silent requestor " << i << ": " << line;
    }
    EXPECT_LE(started + incr, 32) << "transfers in all";
    EXPECT_GE(refused, 40 + incr - 32);
    expectResponsive("with every transfer slot taken");
    const long rssAfter = RssKb(reader_);
    EXPECT_LT(rssAfter - rssBefore, 16 * 1024) << "kB grown (" << rssBefore << " kB before)";

    // Silent for a few seconds, they are dropped: a requestor that reads is
    // served in full again, while the silent ones still live.
    std::this_thread::sleep_for(3500ms);
    Peer& reader = peer({"read", "text/rtf"});
    const std::string data = reader.line();
    size_t got = 0;
    ASSERT_EQ(std::sscanf(data.c_str(), "data %zu", &got), 1) << data;
    // The log counts the whole block; the desktop gets the document up to its 0.
    EXPECT_GT(got, size_t{1} << 20);
    EXPECT_LE(got, size);
    expectEndsOnSigtermWithSettingsSaved();
}

// A client changing the desktop's resources without pause kept the reader's
// loop busy with X events (each read the whole database again), and the
// socket and the signal pipe were served only when none was queued.
TEST_F(HostileClipboard, AFloodOfResourceChangesStarvesNeitherTheSocketNorTheSignals)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    ASSERT_EQ(peer({"dpi-flood"}).line(), "flooding");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log_).find("scale 2 from Xft.dpi") != std::string::npos; }))
        << "the reader does not follow the resources:\n"
        << ReadFile(log_);
    for (int i = 0; i < 20; ++i) expectResponsive("under a flood of resource changes");
    expectEndsOnSigtermWithSettingsSaved();
}

// Every request naming a window that does not exist gave two lines on
// standard error (the answer's property and its notice both fail), so any
// client could fill the session's log.
TEST_F(HostileClipboard, ErrorsOtherProgramsCauseAreCountedNotEachGivenALine)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    ASSERT_EQ(send(273, 40007).first, 0);  // Copy: the reader owns CLIPBOARD
    ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(display_, clipboard_) != None; }));
    ASSERT_EQ(peer({"dead-requests", "20000"}).line(60s), "sent 20000");
    // The reader answers requests in order: once a well-behaved one is
    // served, every dead one before it was too.
    EXPECT_EQ(peer({"read", "UTF8_STRING"}).line(60s).rfind("data ", 0), 0u);
    expectResponsive("after 20 000 requests for a window that is gone");
    const std::string errors = ReadFile(errors_);
    EXPECT_NE(errors.find("BadWindow"), std::string::npos) << "the first error is reported:\n" << errors;
    EXPECT_LE(CountOf(errors, "X11 screen:"), 2u) << errors.substr(0, 1000);
    EXPECT_LT(errors.size(), 2048u) << errors.substr(0, 1000);
    expectEndsOnSigtermWithSettingsSaved();
}

}  // namespace
