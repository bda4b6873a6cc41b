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
#include <cstdlib>
#include <memory>
#include <thread>

#include "instance/claim.h"
#include "instance/server.h"
#include "instance_fixture.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"

namespace {

using namespace platform::instance;
using namespace std::chrono_literals;

constexpr char16_t Title[] = u"Server Test Reader";

LRESULT QuietProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

class ServerTest : public instancetest::PrivateRuntimeDir {
protected:
    void SetUp() override
    {
        PrivateRuntimeDir::SetUp();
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
        if (!line.empty() && send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return "";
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
