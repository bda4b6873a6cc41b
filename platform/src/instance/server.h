// The running reader's side of the socket. The listening socket and every
// client are watched by the screen, so requests are served by the reader's
// own message loop (modal loops included) and never block it: reads and
// writes do not wait, a line has a length limit, only so many clients are
// served at once, and a client that stays silent past its deadline, sends
// garbage or does not take its answers is dropped.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "backend/screen.h"
#include "instance/protocol.h"
#include "platform/types.h"

namespace platform::instance {

struct ServerLimits {
    size_t maxClients = 8;
    // How long a client may stay silent before it is dropped.
    int idleMs = 2000;
    // Window numbers one connection may hold.
    size_t maxWindows = 16;
};

class Server {
public:
    // Serves listenFd (which stays the caller's) through screen's watches;
    // title names the main window (its class and its text).
    Server(backend::Screen& screen, int listenFd, std::u16string title, ServerLimits limits = {});
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    size_t clientCount() const { return clients_.size(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        std::string input;
        std::vector<HWND> windows;  // number n is windows[n - 1]
        Clock::time_point deadline;
    };

    void acceptClients();
    void serve(int fd);
    void drop(int fd);
    int wakeAfter(int fd) const;
    // The answer line to a parsed request.
    std::string answer(Client& client, const Request& request);
    bool numberFor(Client& client, HWND window, uint32_t& number);
    HWND windowFor(const Client& client, uint32_t number) const;

    backend::Screen& screen_;
    int listenFd_;
    std::u16string title_;
    ServerLimits limits_;
    std::map<int, Client> clients_;
};

}  // namespace platform::instance
