#include "instance/server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/user.h"
#include "user/window_manager.h"

namespace platform::instance {

Server::Server(backend::Screen& screen, int listenFd, std::u16string title, ServerLimits limits)
    : screen_(screen), listenFd_(listenFd), title_(std::move(title)), limits_(limits)
{
    screen_.watch(listenFd_, [this] { acceptClients(); });
}

Server::~Server()
{
    screen_.unwatch(listenFd_);
    for (auto& [fd, client] : clients_) {
        screen_.unwatch(fd);
        ::close(fd);
    }
}

void Server::acceptClients()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // EAGAIN: no more waiting. Anything else (a client that gave up
            // before it was taken, no descriptors left) is tried again later.
            return;
        }
        ucred credentials{};
        socklen_t size = sizeof credentials;
        const bool sameUser = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
                              credentials.uid == ::geteuid();
        // Slots held by clients that have had their time are freed first; a
        // client over the limit then is closed at once rather than left
        // waiting.
        if (sameUser && clients_.size() >= limits_.maxClients) dropExpired();
        if (!sameUser || clients_.size() >= limits_.maxClients) {
            ::close(fd);
            continue;
        }
        Client& client = clients_[fd];
        const Clock::time_point now = Clock::now();
        client.deadline = now + std::chrono::milliseconds(limits_.idleMs);
        client.end = now + std::chrono::milliseconds(limits_.lifeMs);
        screen_.watch(
            fd, [this, fd] { serve(fd); }, [this, fd] { return wakeAfter(fd); });
    }
}

int Server::wakeAfter(int fd) const
{
    auto it = clients_.find(fd);
    if (it == clients_.end()) return -1;
    const Clock::time_point due = std::min(it->second.deadline, it->second.end);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    // Rounded up, so that the wake-up finds the time over.
    return left < 0 ? 0 : static_cast<int>(left) + 1;
}

void Server::dropExpired()
{
    const Clock::time_point now = Clock::now();
    std::vector<int> over;
    for (const auto& [fd, client] : clients_)
        if (expired(client, now)) over.push_back(fd);
    for (int fd : over) drop(fd);
}

void Server::drop(int fd)
{
    screen_.unwatch(fd);
    clients_.erase(fd);
    ::close(fd);
}

void Server::serve(int fd)
{
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    if (expired(it->second, Clock::now())) {
        drop(fd);
        return;
    }
    char buffer[256];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        drop(fd);
        return;
    }
    if (got < 0) return;
    it->second.input.append(buffer, static_cast<size_t>(got));
    for (;;) {
        Client& client = it->second;
        const size_t end = client.input.find('\n');
        if (end == std::string::npos) break;
        const Request request = ParseRequest(std::string_view(client.input).substr(0, end));
        client.input.erase(0, end + 1);
        if (request.kind == RequestKind::Invalid) {
            drop(fd);
            return;
        }
        const std::string line = answer(client, request) + "\n";
        // The window procedures a request runs could, in principle, pump
        // messages and serve this client again: look it up afresh.
        it = clients_.find(fd);
        if (it == clients_.end()) return;
        const ssize_t sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent != static_cast<ssize_t>(line.size())) {
            drop(fd);
            return;
        }
        it->second.deadline = Clock::now() + std::chrono::milliseconds(limits_.idleMs);
    }
    if (it->second.input.size() >= MaxRequestLength) drop(fd);
}

bool Server::numberFor(Client& client, HWND window, uint32_t& number)
{
    number = 0;
    if (!window) return true;
    const uint64_t serial = user::WindowSerial(window);
    for (size_t i = 0; i < client.windows.size(); ++i) {
        if (client.windows[i].window == window && client.windows[i].serial == serial) {
            number = static_cast<uint32_t>(i + 1);
            return true;
        }
    }
    // A new window gets a new number, even at a gone window's address: the
    // table only grows for the connection's life.
    if (client.windows.size() >= limits_.maxWindows) return false;
    client.windows.push_back(Numbered{window, serial});
    number = static_cast<uint32_t>(client.windows.size());
    return true;
}

HWND Server::windowFor(const Client& client, uint32_t number) const
{
    if (number == 0 || number > client.windows.size()) return nullptr;
    const Numbered& n = client.windows[number - 1];
    return IsWindow(n.window) && user::WindowSerial(n.window) == n.serial ? n.window : nullptr;
}

std::string Server::answer(Client& client, const Request& request)
{
    HWND window = nullptr;
    switch (request.kind) {
    // By its class: the window's text may name what it shows.
    case RequestKind::Main: window = FindWindowW(title_.c_str(), nullptr); break;
    case RequestKind::Foreground: window = GetForegroundWindow(); break;
    case RequestKind::Parent: {
        HWND child = windowFor(client, request.window);
        if (!child) return "ERR no such window";
        window = GetParent(child);
        break;
    }
    case RequestKind::Activate: {
        HWND target = windowFor(client, request.window);
        if (!target) return "ERR no such window";
        // The second start's token lets the desktop bring the window forward.
        screen_.setActivationToken(request.token);
        return SetForegroundWindow(target) ? "OK 1" : "OK 0";
    }
    case RequestKind::Send: {
        HWND target = windowFor(client, request.window);
        if (!target) return "ERR no such window";
        if (!MessageAcceptedFromOutside(request.message)) return "ERR message not accepted";
        if (request.lParam != 0) return "ERR lParam must be 0";
        // Posted, not sent: the program's loop handles it, and the answer does
        // not wait for whatever the message opens (the Index, About). While
        // a dialog, a message box or a menu is open only closing goes
        // through.
        switch (user::PostFromOutside(target, request.message, request.wParam, 0)) {
        case user::OutsideDelivery::Posted: return "OK 0";
        case user::OutsideDelivery::Busy: return "ERR busy";
        case user::OutsideDelivery::NoWindow: return "ERR no such window";
        }
        return "ERR no such window";
    }
    case RequestKind::Copy: {
        HWND target = windowFor(client, request.window);
        if (!target) return "ERR no such window";
        // Sent, not posted: the second start learns whether the window
        // took the data. The bytes live in this frame for the call only.
        COPYDATASTRUCT data{request.message, static_cast<DWORD>(request.data.size()), const_cast<char*>(request.data.data())};
        LRESULT result = 0;
        switch (user::SendFromOutside(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), result)) {
        case user::OutsideDelivery::Posted: return result ? "OK 1" : "OK 0";
        case user::OutsideDelivery::Busy: return "ERR busy";
        case user::OutsideDelivery::NoWindow: return "ERR no such window";
        }
        return "ERR no such window";
    }
    case RequestKind::Invalid: break;
    }
    uint32_t number = 0;
    if (!numberFor(client, window, number)) return "ERR too many windows";
    return "WINDOW " + std::to_string(number);
}

}  // namespace platform::instance
