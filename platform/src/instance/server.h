// The running program's side of the socket. The listening socket and every
// client are watched by the screen, so requests are served by the program's
// own message loop (modal loops included) and never block it: reads and
// writes do not wait, a line has a length limit, only so many clients are
// served at once, and a client that stays silent past its deadline, has
// been connected for its whole life, sends garbage or does not take its
// answers is dropped. A client that comes while every slot is taken is
// refused only when none of the slots is held by a client that has had its
// time. Window numbers are never reused on a connection: a number names the
// one window it was given for, and once that window is gone it names none.
#pragma once

#include <chrono>
#include <cstdint>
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
    // How long a connection may last however much it talks: a hand-over or
    // a --send is done in well under a second (the peer gives up after
    // 350 ms), so a client still there after this is dropped.
    int lifeMs = 1000;
    // Window numbers one connection may hold.
    size_t maxWindows = 16;
};

class Server {
public:
    // Serves listenFd (which stays the caller's) through screen's watches;
    // title is the main window's class.
    Server(backend::Screen& screen, int listenFd, std::u16string title, ServerLimits limits = {});
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    size_t clientCount() const { return clients_.size(); }

private:
    using Clock = std::chrono::steady_clock;
    // A window as numbered for a client: its handle and its serial, so that
    // a later window at the same address is not taken for it.
    struct Numbered {
        HWND window = nullptr;
        uint64_t serial = 0;
    };
    struct Client {
        std::string input;
        std::vector<Numbered> windows;  // number n is windows[n - 1]; only grows
        Clock::time_point deadline;     // of silence
        Clock::time_point end;          // of the connection's life
    };

    void acceptClients();
    void serve(int fd);
    void drop(int fd);
    // Drops the clients whose silence or life is over.
    void dropExpired();
    static bool expired(const Client& client, Clock::time_point now) { return now >= client.deadline || now >= client.end; }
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
