// The running reader's server on a headless screen: requests are answered
// from the screen's pump without waiting, messages are posted (never run
// under the request), and clients that are silent, rude or gone are dropped
// without blocking the reader or ending it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "instance/claim.h"
#include "instance/server.h"
#include "instance_fixture.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "user/window_manager.h"

namespace {

using namespace platform::instance;
using namespace std::chrono_literals;

constexpr char16_t Title[] = u"Server Test Reader";

// What WM_COPYDATA brought the main window: tag and bytes, in order.
std::vector<std::pair<ULONG_PTR, std::string>> g_copied;
// The tag the main window takes (returns TRUE for).
constexpr ULONG_PTR TakenTag = 7;

LRESULT QuietProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        g_copied.emplace_back(data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData));
        return data->dwData == TakenTag;
    }
    return DefWindowProcW(w, m, wp, lp);
}

class ServerTest : public instancetest::PrivateRuntimeDir {
protected:
    void SetUp() override
    {
        PrivateRuntimeDir::SetUp();
        g_copied.clear();
        std::string folder, why;
        ASSERT_TRUE(ClaimFolder(true, folder, why)) << why;
        ASSERT_TRUE(claim_.prepare(folder, ":42", why)) << why;
        ASSERT_EQ(claim_.lock(why), ClaimState::Owner) << why;
        ASSERT_TRUE(claim_.listen(why)) << why;
        ASSERT_TRUE(Platform_StartHeadless(240, 320));
        WNDCLASSW wc{};
        wc.lpfnWndProc = &QuietProc;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = Title;
        RegisterClassW(&wc);
        main_ = CreateWindowExW(0, Title, Title, WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main_, nullptr);
        drainMessages();
    }
    void startServer(ServerLimits limits = {})
    {
        server_ = std::make_unique<Server>(*platform::startup::RunningScreen(), claim_.listenFd(), Title, limits);
    }
    void TearDown() override
    {
        server_.reset();
        Platform_Stop();
        UnregisterClassW(Title, nullptr);
        claim_.release();
        PrivateRuntimeDir::TearDown();
    }

    static void drainMessages()
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    // Runs the screen's pump, which serves the socket, without waiting.
    static void pump(int times = 1)
    {
        for (int i = 0; i < times; ++i) platform::startup::RunningScreen()->pump(false);
    }
    int connectClient()
    {
        const int fd = ConnectToSocket(claim_.socketPath());
        EXPECT_GE(fd, 0);
        pump();
        return fd;
    }
    // Writes a line and pumps until the answer line is there; "" when the
    // connection was closed instead, "(none)" when nothing came.
    static std::string ask(int fd, const std::string& line)
    {
        if (!line.empty() && send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return "";
        std::string answer;
        for (auto deadline = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < deadline;) {
            pump();
            char c;
            const ssize_t got = recv(fd, &c, 1, MSG_DONTWAIT);
            if (got == 0) return "";
            if (got < 0) {
                if (errno != EAGAIN) return "";
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (c == '\n') return answer;
            answer += c;
        }
        return "(none)";
    }
    // Whether the server has closed fd (pumping meanwhile).
    static bool closedByServer(int fd, std::chrono::milliseconds within = 2000ms)
    {
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;) {
            pump();
            char buffer[64];
            const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN)) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    Claim claim_;
    std::unique_ptr<Server> server_;
    HWND main_ = nullptr;
};

TEST_F(ServerTest, AnswersTheHandOverAndPostsTheMessage)
{
    startServer();
    const int fd = connectClient();
    EXPECT_EQ(ask(fd, "MAIN\n"), "WINDOW 1");
    EXPECT_EQ(ask(fd, "FOREGROUND\n"), "WINDOW 1") << "the same window, the same number";
    EXPECT_EQ(ask(fd, "PARENT 1\n"), "WINDOW 0");
    EXPECT_EQ(ask(fd, "ACTIVATE 1\n"), "OK 1");
    EXPECT_EQ(ask(fd, "SEND 1 273 119 0\n"), "OK 0");
    // Posted, so the reader's loop handles it after the answer.
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, main_);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(m.wParam, 119u);
    EXPECT_EQ(m.lParam, 0);
    close(fd);
}

// A second start hands data over (a book's file name) as WM_COPYDATA: the
// window is found by its class whatever its text says, gets the bytes whole
// (up to the limit, over many reads) during the request, and its answer
// comes back. Data past the limit is not a request.
TEST_F(ServerTest, CopyDataReachesTheMainWindowFoundByItsClassAndItsAnswerComesBack)
{
    SetWindowTextW(main_, u"Another Book \u2013 Server Test Reader");
    startServer();
    const int fd = connectClient();
    ASSERT_EQ(ask(fd, "MAIN\n"), "WINDOW 1");
    EXPECT_EQ(ask(fd, "COPY 1 7 2f612062\n"), "OK 1");
    EXPECT_EQ(ask(fd, "COPY 1 8 00ff\n"), "OK 0") << "a tag the window does not take";
    EXPECT_EQ(ask(fd, "COPY 2 7 2f\n"), "ERR no such window");
    std::string longest = "COPY 1 7 ";
    for (size_t i = 0; i < MaxCopyDataSize; ++i) longest += "41";
    EXPECT_EQ(ask(fd, longest + "\n"), "OK 1");
    const std::vector<std::pair<ULONG_PTR, std::string>> expected{
        {7, "/a b"}, {8, std::string("\0\xff", 2)}, {7, std::string(MaxCopyDataSize, 'A')}};
    EXPECT_EQ(g_copied, expected);
    MSG m{};
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_COPYDATA, WM_COPYDATA, PM_REMOVE)) << "sent during the request, never posted";
    EXPECT_EQ(ask(fd, longest + "41\n"), "") << "one byte too many closes the connection";
    EXPECT_EQ(g_copied.size(), expected.size());
    close(fd);
}

TEST_F(ServerTest, RefusesOtherMessagesPointersAndUnknownWindows)
{
    startServer();
    const int fd = connectClient();
    ASSERT_EQ(ask(fd, "MAIN\n"), "WINDOW 1");
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"SEND 1 12 0 0\n", "ERR message not accepted"},       // WM_SETTEXT
        {"SEND 1 2 0 0\n", "ERR message not accepted"},        // WM_DESTROY
        {"SEND 1 16 0 0\n", "ERR message not accepted"},       // WM_CLOSE is not on the list either
        {"SEND 1 273 119 4096\n", "ERR lParam must be 0"},     // a control handle or pointer
        {"SEND 1 83 0 0x7fff0000\n", "ERR lParam must be 0"},  // WM_HELP's info pointer
        {"SEND 2 273 119 0\n", "ERR no such window"},
        {"SEND 0 273 119 0\n", "ERR no such window"},
        {"PARENT 77\n", "ERR no such window"},
        {"ACTIVATE 0\n", "ERR no such window"},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(fd, c.line), c.answer) << c.line;
    MSG m{};
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "nothing was posted";

    // A window that is gone is not reached through its old number.
    DestroyWindow(main_);
    EXPECT_EQ(ask(fd, "SEND 1 1023 0 0\n"), "ERR no such window");
    EXPECT_EQ(ask(fd, "MAIN\n"), "WINDOW 0");
    close(fd);
}

TEST_F(ServerTest, GarbageAHugeLineOrASilentClientIsDroppedWithoutBlocking)
{
    ServerLimits limits;
    limits.idleMs = 100;
    startServer(limits);

    const int garbage = connectClient();
    EXPECT_EQ(ask(garbage, "HELLO\n"), "");
    const int binary = connectClient();
    EXPECT_EQ(ask(binary, std::string("\x01\xff\0MAIN\n", 8)), "");

    const int huge = connectClient();
    const std::string line(64 * 1024, 'A');
    // The server reads a bounded amount and closes; the rest may not fit.
    send(huge, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    EXPECT_TRUE(closedByServer(huge));

    const int silent = connectClient();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(closedByServer(silent, 2000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 80ms) << "dropped at its deadline, not before";

    // A client that keeps talking is kept past the idle time.
    const int talker = connectClient();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ask(talker, "MAIN\n"), "WINDOW 1");
        std::this_thread::sleep_for(40ms);
    }
    EXPECT_EQ(server_->clientCount(), 1u);
    for (int fd : {garbage, binary, huge, silent, talker}) close(fd);
}

TEST_F(ServerTest, ClientsOverTheCapAreClosedAtOnceAndAVanishedClientRaisesNoSignal)
{
    ServerLimits limits;
    limits.maxClients = 3;
    startServer(limits);
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) fds.push_back(connectClient());
    pump(3);
    EXPECT_EQ(server_->clientCount(), 3u);
    const int extra = connectClient();
    EXPECT_TRUE(closedByServer(extra, 500ms));
    EXPECT_EQ(server_->clientCount(), 3u);

    // Requests and then gone before the answers: the answer's write must not
    // end the process with SIGPIPE.
    const std::string many = "MAIN\nMAIN\nMAIN\nFOREGROUND\n";
    ASSERT_EQ(send(fds[0], many.data(), many.size(), MSG_NOSIGNAL), static_cast<ssize_t>(many.size()));
    shutdown(fds[0], SHUT_RDWR);
    close(fds[0]);
    pump(5);
    EXPECT_EQ(server_->clientCount(), 2u);

    // A slot is free again.
    const int next = connectClient();
    EXPECT_EQ(ask(next, "MAIN\n"), "WINDOW 1");
    for (size_t i = 1; i < fds.size(); ++i) close(fds[i]);
    close(extra);
    close(next);
}

TEST_F(ServerTest, OnlySoManyWindowNumbersPerConnection)
{
    ServerLimits limits;
    limits.maxWindows = 1;
    startServer(limits);
    HWND dialog = CreateWindowExW(0, Title, u"Owned", WS_VISIBLE | WS_POPUP, 0, 0, 100, 100, main_, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    drainMessages();
    const int fd = connectClient();
    EXPECT_EQ(ask(fd, "FOREGROUND\n"), "WINDOW 1");
    EXPECT_EQ(ask(fd, "PARENT 1\n"), "ERR too many windows");
    close(fd);
}

// A number names the window it was handed out for and no other, for the
// connection's whole life: once the window is gone the number names none,
// even when a later window is made at the gone one's address (which the
// allocator of a release build does at once here).
TEST_F(ServerTest, AWindowNumberIsNeverReusedForAnotherWindowOnAConnection)
{
    startServer();
    const int fd = connectClient();
    std::vector<uint32_t> dialogNumbers;
    HWND previous = nullptr;
    int reusedAddresses = 0;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("dialog " + std::to_string(i));
        // The About box, then the font chooser, ...: one dialog at a time.
        HWND dialog =
            CreateWindowExW(0, Title, u"Dialog", WS_VISIBLE | WS_POPUP, 0, 0, 100, 100, main_, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        drainMessages();
        if (dialog == previous) ++reusedAddresses;
        // The dialog is the foreground; its owner, the main window, gets
        // number 2 the first time and keeps it.
        const uint32_t expected = i == 0 ? 1 : static_cast<uint32_t>(i + 2);
        EXPECT_EQ(ask(fd, "FOREGROUND\n"), "WINDOW " + std::to_string(expected)) << "a new window, a new number";
        EXPECT_EQ(ask(fd, "PARENT " + std::to_string(expected) + "\n"), "WINDOW 2");
        // The numbers of the dialogs before it name nothing: not this one.
        for (uint32_t n : dialogNumbers)
            EXPECT_EQ(ask(fd, "SEND " + std::to_string(n) + " 273 2 0\n"), "ERR no such window") << "number " << n;
        dialogNumbers.push_back(expected);
        previous = dialog;
        DestroyWindow(dialog);
        drainMessages();
        EXPECT_EQ(ask(fd, "ACTIVATE " + std::to_string(expected) + "\n"), "ERR no such window");
    }
    EXPECT_EQ(ask(fd, "MAIN\n"), "WINDOW 2");
    MSG m{};
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "no command reached any window";
    std::printf("(%d of 5 dialogs were made at the address of the one before)\n", reusedAddresses);
    close(fd);
}

// While a dialog, a message box or a menu runs its modal loop, a SEND is
// refused with "ERR busy" (nothing is posted) unless it closes the reader
// (1023) or is for the innermost modal window itself.
TEST_F(ServerTest, UnderAModalLoopOnlyClosingIsTakenAndTheSenderHearsBusy)
{
    startServer();
    const int fd = connectClient();
    ASSERT_EQ(ask(fd, "MAIN\n"), "WINDOW 1");
    EXPECT_EQ(ask(fd, "SEND 1 273 119 0\n"), "OK 0") << "with nothing open, a command goes through";
    drainMessages();

    static std::function<void()> inLoop;
    static bool done = false;
    done = false;
    std::vector<std::string> answers;
    std::vector<MSG> posted;
    inLoop = [&] {
        for (const char* line : {"SEND 1 273 119 0\n", "SEND 1 83 0 0\n", "COPY 1 7 2f61\n", "FOREGROUND\n", "SEND 2 273 2 0\n",
                                 "SEND 1 1023 0 0\n"})
            answers.push_back(ask(fd, line));
        MSG m{};
        while (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_PAINT) {
            PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
            posted.push_back(m);
        }
        done = true;
    };
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 9) {
            inLoop();
            return 0;
        }
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.lpszClassName = u"ServerTestModal";
    RegisterClassW(&wc);
    HWND modal =
        CreateWindowExW(0, u"ServerTestModal", u"Modal", WS_VISIBLE | WS_POPUP, 0, 0, 100, 100, main_, nullptr, nullptr, nullptr);
    ASSERT_NE(modal, nullptr);
    PostMessageW(modal, WM_USER + 9, 0, 0);
    platform::user::RunModalLoop(modal, done);
    DestroyWindow(modal);
    UnregisterClassW(u"ServerTestModal", nullptr);
    inLoop = nullptr;

    EXPECT_EQ(answers, (std::vector<std::string>{"ERR busy", "ERR busy", "ERR busy", "WINDOW 2", "OK 0", "OK 0"}));
    EXPECT_TRUE(g_copied.empty()) << "handed-over data is refused too";
    std::vector<UINT> messages;
    for (const MSG& m : posted) messages.push_back(m.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_COMMAND, 1023})) << "only the modal window's command and the close were posted";
    close(fd);
}

// A connection's whole life is bounded: clients that talk all the time are
// dropped when it is over, and a new client is never refused while a slot
// is held by a client that has had its time, even before that client was
// dropped.
TEST_F(ServerTest, ChattyClientsHaveABoundedLifeAndNeverLockOthersOut)
{
    {
        SCOPED_TRACE("chatty clients, talking all the time");
        ServerLimits limits;
        limits.maxClients = 2;
        limits.lifeMs = 300;
        startServer(limits);
        const int a = connectClient(), b = connectClient();
        bool aDropped = false, bDropped = false;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < 1500ms && !(aDropped && bDropped)) {
            if (!aDropped) aDropped = ask(a, "MAIN\n") != "WINDOW 1";
            if (!bDropped) bDropped = ask(b, "MAIN\n") != "WINDOW 1";
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(aDropped && bDropped) << "dropped at the end of their life however much they talk";
        EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms) << "not before";
        const int c = connectClient();
        EXPECT_EQ(ask(c, "MAIN\n"), "WINDOW 1") << "a new client is served";
        for (int fd : {a, b, c}) close(fd);
        server_.reset();
    }
    {
        // The reader's own limits: eight clients that asked once and were
        // not yet dropped (the reader did not look at the socket since)
        // give their slots to a new one once their time is over.
        SCOPED_TRACE("the default limits");
        const ServerLimits limits;
        ASSERT_LE(limits.lifeMs, 1000) << "a hand-over needs well under a second";
        startServer();
        std::vector<int> fds;
        for (size_t i = 0; i < limits.maxClients; ++i) {
            fds.push_back(connectClient());
            EXPECT_EQ(ask(fds.back(), "MAIN\n"), "WINDOW 1");
        }
        EXPECT_EQ(server_->clientCount(), limits.maxClients);
        std::this_thread::sleep_for(std::chrono::milliseconds(limits.lifeMs + 50));
        const int late = ConnectToSocket(claim_.socketPath());
        ASSERT_GE(late, 0);
        EXPECT_EQ(ask(late, "MAIN\n"), "WINDOW 1") << "the late client got a slot";
        fds.push_back(late);
        for (int fd : fds) close(fd);
    }
}

TEST_F(ServerTest, AnotherUserIsTurnedAwayEvenWhenTheFolderLetsThemIn)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    startServer();
    // The folder is the first wall; open it up to reach the second: the
    // server asks the kernel who connected and serves only its own user.
    const std::string folder = claim_.socketPath().substr(0, claim_.socketPath().rfind('/'));
    ASSERT_EQ(chmod(std::getenv("XDG_RUNTIME_DIR"), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(claim_.socketPath().c_str(), 0777), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 0: closed without an answer; 1: answered; 2: no connection.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const int fd = ConnectToSocket(claim_.socketPath());
        if (fd < 0) _exit(2);
        if (send(fd, "MAIN\n", 5, MSG_NOSIGNAL) != 5) _exit(0);
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, 3000) <= 0) _exit(4);
        char c;
        _exit(recv(fd, &c, 1, 0) > 0 ? 1 : 0);
    }
    int status = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline;) {
        pump();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: served another user; 2: could not connect; 3: could not switch user";
    EXPECT_EQ(server_->clientCount(), 0u);
    chmod(folder.c_str(), 0700);
    chmod(std::getenv("XDG_RUNTIME_DIR"), 0700);
}

}  // namespace
