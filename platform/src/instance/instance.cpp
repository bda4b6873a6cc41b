/*
 * Decides at start whether this process owns the display's claim, runs alone, or hands over to the
 * program that already holds the claim. Instance_Claim takes the claim or connects, under one
 * PeerBudget deadline that every later exchange of the peer shares. A peer installs Peer as the
 * remote-windows layer, so the window calls the hand-over makes travel over the socket. The owner
 * calls Instance_Serve once its screen runs and Instance_End before the screen stops.
 * Instance_Send opens its own short connection, asks MAIN, and sends one message.
 */
#include "instance/instance.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "instance/claim.h"
#include "instance/connection.h"
#include "instance/server.h"
#include "kernel/program.h"
#include "startup/runtime.h"
#include "user/remote_windows.h"
#include "user/window_manager.h"

namespace platform::instance {
namespace {

// The peer's whole conversation, from the claim to the last answer.
constexpr auto PeerBudget = std::chrono::milliseconds(350);
// Used between connection retries and between MAIN requests while the owner has no window yet.
// Against the 350 ms budget this allows at most about seventy tries.
constexpr auto RetryPause = std::chrono::milliseconds(5);

// Each message is one stderr line, prefixed with the program's name.
void Say(const std::string& text) { std::fprintf(stderr, "%s: %s\n", platform::kernel::Program().name.c_str(), text.c_str()); }

enum class Reach { Owner, Lone, Unusable, Connected, Late };

// Takes the display's claim, or connects to the program that holds it. The
// holder may be between its lock and its listen, so a refused connection is
// tried again until deadline. An owner that cannot listen gives the claim up
// and runs on its own (Lone, said on stderr); Unusable leaves why for the
// caller to say.
Reach ClaimOrConnect(Claim& claim, Clock::time_point deadline, int& fd, std::string& why)
{
    for (;;) {
        // Each turn tries the lock first, so a holder that ended between tries hands the claim to
        // this process.
        switch (claim.lock(why)) {
        case ClaimState::Owner:
            if (claim.listen(why)) return Reach::Owner;
            Say(why + "; running without single-instance");
            // Keeping the lock without a socket would leave later starts seeing Taken and failing
            // to connect until their deadline.
            claim.release();
            return Reach::Lone;
        case ClaimState::None: return Reach::Unusable;
        case ClaimState::Taken: break;
        }
        // Taken: the holder may not be listening yet, so a refused connect is not final.
        fd = ConnectToSocket(claim.socketPath());
        if (fd >= 0) return Reach::Connected;
        // Tested after a failed connect, so at least one connect is tried even when the deadline
        // has already passed.
        if (Clock::now() >= deadline) return Reach::Late;
        std::this_thread::sleep_for(RetryPause);
    }
}

// The first program's windows as this process sees them: handles that stand
// for the numbers its server gave out.
class Peer : public user::RemoteWindows {
public:
    // claim_ is a reference, not an owned claim. Instance_Claim passes g_instance.claim, which is
    // destroyed after the peer.
    Peer(Claim& claim, std::u16string title, Clock::time_point deadline, InstanceTakeOverProc takeOver, void* context)
        : claim_(claim), title_(std::move(title)), deadline_(deadline), takeOver_(takeOver), context_(context)
    { }
    ~Peer() override
    {
        // Uninstalls itself only if it is still the installed layer, so a layer set later is left
        // in place.
        if (user::CurrentRemoteWindows() == this) user::SetRemoteWindows(nullptr);
    }

    // Takes ownership of fd. The new Connection gets the peer's one deadline, so reconnecting
    // grants no extra time.
    void adopt(int fd) { connection_ = std::make_unique<Connection>(fd, deadline_); }

    HWND find(const std::u16string& className, const std::u16string& title) override;
    HWND foreground() override
    {
        Answer a;
        // Foreground is the only request that ask lets through with window number 0.
        if (!ask(Request{RequestKind::Foreground}, a, AnswerKind::Window)) return nullptr;
        return proxy(a.value);
    }
    bool owns(HWND window) const override
    {
        if (!window) return false;
        // dead_ counts as this peer's window, so calls with it come back here. number() gives it
        // 0, so ask refuses them without contacting the owner.
        if (window == &dead_) return true;
        for (const auto& p : proxies_)
            if (p.get() == window) return true;
        return false;
    }
    HWND parent(HWND window) override
    {
        Answer a;
        if (!ask(Request{RequestKind::Parent, number(window)}, a, AnswerKind::Window)) return nullptr;
        return proxy(a.value);
    }
    BOOL activate(HWND window) override
    {
        Answer a;
        // The token the desktop started this process with passes to the
        // running program, which the desktop then lets come forward.
        Request request{RequestKind::Activate, number(window)};
        // XDG_ACTIVATION_TOKEN is tried first. The first value that passes IsActivationToken is
        // carried; otherwise the request goes without a token.
        for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
            const char* token = std::getenv(name);
            if (token && IsActivationToken(token)) {
                request.token = token;
                break;
            }
        }
        // TRUE only for OK with a nonzero value, which the server sends when SetForegroundWindow
        // succeeded there.
        return ask(request, a, AnswerKind::Ok) && a.value ? TRUE : FALSE;
    }
    LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Answer a;
        // WM_COPYDATA's lParam is a pointer, so its bytes travel as a COPY request rather than a
        // SEND.
        if (message == WM_COPYDATA) return copy(window, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        // Anything the owner would refuse returns 0 without contacting it. Example: wParam
        // 0x100000000, or any nonzero lParam.
        if (wParam > 0xFFFFFFFFu || !AcceptedFromOutside(message, static_cast<uint32_t>(lParam)) || lParam != 0) return 0;
        ask(Request{RequestKind::Send, number(window), message, static_cast<uint32_t>(wParam), 0}, a, AnswerKind::Ok);
        // A delivered SEND is answered OK 0, so 0 is returned whether or not the message got
        // through.
        return 0;
    }

private:
    // WM_COPYDATA: the bytes travel with the request, and the window's
    // answer comes back. Data that cannot travel is not sent.
    LRESULT copy(HWND window, const COPYDATASTRUCT* data)
    {
        // Refuses what FormatRequest or ParseHexBytes would refuse, such as cbData 4097 or a tag
        // above 32 bits.
        if (!data || !data->lpData || data->cbData == 0 || data->cbData > MaxCopyDataSize || data->dwData > 0xFFFFFFFFu) return 0;
        Request request{RequestKind::Copy, number(window), static_cast<uint32_t>(data->dwData)};
        request.data.assign(static_cast<const char*>(data->lpData), data->cbData);
        Answer a;
        // a.value is the server's 0 or 1, standing for whether the window returned nonzero.
        if (ask(request, a, AnswerKind::Ok)) return a.value;
        // An ERR answer leaves the connection open, and only "busy" is reported to the user.
        if (a.kind == AnswerKind::Error && a.text == "busy")
            Say("the running reader is busy (a dialog, a message box or a menu is open)");
        return 0;
    }
    // The number a proxy stands for; 0 for the dead proxy and strangers.
    uint32_t number(HWND window) const
    {
        // proxies_ and numbers_ are kept parallel: index i of one belongs to index i of the other.
        for (size_t i = 0; i < proxies_.size(); ++i)
            if (proxies_[i].get() == window) return numbers_[i];
        return 0;
    }
    HWND proxy(uint32_t n)
    {
        // 0 is the server's answer for "no window".
        if (n == 0) return nullptr;
        for (size_t i = 0; i < numbers_.size(); ++i)
            if (numbers_[i] == n) return proxies_[i].get();
        // An unseen number gets a fresh PlatformWindow whose address stands for it. Proxies are
        // kept for the peer's life, so handles given out keep meaning the same number.
        proxies_.push_back(std::make_unique<PlatformWindow>());
        numbers_.push_back(n);
        return proxies_.back().get();
    }
    // One request after the main window was found; any failure ends the
    // conversation, said once.
    bool ask(const Request& request, Answer& answer, AnswerKind expected)
    {
        // Window 0 means dead_ or an unknown handle, so nothing is sent. Once connection_ is
        // dropped, every later ask fails quietly.
        if (!connection_ || (request.window == 0 && request.kind != RequestKind::Foreground)) return false;
        const ExchangeResult r = connection_->exchange(request, answer);
        if (r == ExchangeResult::Answered && answer.kind == expected) return true;
        // ERR refuses only this call; the server keeps the connection open after refusing.
        if (r == ExchangeResult::Answered && answer.kind == AnswerKind::Error) return false;
        // Late, Closed, Garbage, or an answer of the wrong kind drops the connection.
        giveUp(r == ExchangeResult::Late     ? "the running reader does not answer"
               : r == ExchangeResult::Closed ? "the running reader went away during the hand-over"
                                             : "the running reader gave an answer this reader does not understand");
        return false;
    }
    void giveUp(const std::string& why)
    {
        // Said only while a connection existed, so repeated failures print one line.
        if (connection_) Say(why);
        connection_.reset();
    }
    bool late() const { return Clock::now() >= deadline_; }

    Claim& claim_;
    std::u16string title_;
    Clock::time_point deadline_;
    InstanceTakeOverProc takeOver_;
    void* context_;
    std::unique_ptr<Connection> connection_;
    std::vector<std::unique_ptr<PlatformWindow>> proxies_;
    std::vector<uint32_t> numbers_;
    // Stands for a program that holds the display but could not be reached:
    // the hand-over then does nothing, and the start ends.
    PlatformWindow dead_;
};

// The claim is declared first so it is destroyed last, after the server and peer that use it.
struct Instance {
    Claim claim;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<Server> server;
    std::u16string title;
};
Instance g_instance;

HWND Peer::find(const std::u16string& className, const std::u16string& title)
{
    // The main window is found by its class; its text may name what it shows.
    if (className != title_ || (!title.empty() && title != title_)) return nullptr;
    // Loops until it can return a proxy for the main window, dead_, or nullptr after taking over.
    // A closed connection may mean the owner is ending, so the claim is tried again.
    for (;;) {
        if (!connection_) {
            int fd = -1;
            std::string why;
            // Uses the same deadline as the first claim, so reconnecting spends the same budget.
            switch (ClaimOrConnect(claim_, deadline_, fd, why)) {
            case Reach::Owner:
            case Reach::Lone:
                // The first program ended before it answered: this start is a
                // first start now.
                user::SetRemoteWindows(nullptr);
                // For Lone the claim has no listening socket, so Instance_Serve does nothing.
                // nullptr tells the hand-over there is no running program's window.
                if (takeOver_ && !takeOver_(context_)) return nullptr;
                Instance_Serve();
                return nullptr;
            // dead_ stops the hand-over: later calls with it come back to this peer and do
            // nothing.
            case Reach::Unusable: Say(why); return &dead_;
            case Reach::Late: Say("a reader runs on this display but does not answer"); return &dead_;
            case Reach::Connected: adopt(fd); break;
            }
        }
        Answer a;
        const ExchangeResult r = connection_->exchange(Request{RequestKind::Main}, a);
        // Closed: reconnect, or take the claim if the owner has gone.
        if (r == ExchangeResult::Closed) {
            connection_.reset();
            continue;
        }
        if (r == ExchangeResult::Answered && a.kind == AnswerKind::Window) {
            if (a.value != 0) return proxy(a.value);
            // The program is starting and has no window yet.
            if (!late()) {
                std::this_thread::sleep_for(RetryPause);
                continue;
            }
        }
        giveUp(r == ExchangeResult::Garbage ? "the running reader gave an answer this reader does not understand"
                                            : "the running reader does not answer");
        return &dead_;
    }
}

}  // namespace
}  // namespace platform::instance

using namespace platform::instance;

// in.title is the class name the peer and the server match. Each WCHAR is widened one by one; a
// null title gives an empty name.
InstanceRole Instance_Claim(const char* display, const WCHAR* title, InstanceTakeOverProc takeOver, void* context)
{
    Instance& in = g_instance;
    // The deadline is set before the folder work, so the whole peer conversation, later find calls
    // included, fits within PeerBudget.
    const Clock::time_point deadline = Clock::now() + PeerBudget;
    in.title.clear();
    for (const WCHAR* t = title; t && *t; ++t) in.title += static_cast<char16_t>(*t);

    std::string folder, why;
    // A folder or socket-path problem makes the program run alone rather than stop.
    if (!ClaimFolder(true, folder, why) || !in.claim.prepare(folder, display ? display : "", why)) {
        Say(why + "; running without single-instance");
        return InstanceLone;
    }
    int fd = -1;
    switch (ClaimOrConnect(in.claim, deadline, fd, why)) {
    case Reach::Owner: return InstanceOwner;
    case Reach::Lone: return InstanceLone;
    case Reach::Unusable: Say(why + "; running without single-instance"); return InstanceLone;
    case Reach::Late: Say("a reader runs on this display but does not answer"); return InstanceUnanswered;
    case Reach::Connected: break;
    }
    // The peer is built only once a connection exists. Installing it makes the window functions
    // reach the owner.
    in.peer = std::make_unique<Peer>(in.claim, in.title, deadline, takeOver, context);
    in.peer->adopt(fd);
    platform::user::SetRemoteWindows(in.peer.get());
    return InstancePeer;
}

// Does nothing if already serving, if no screen runs yet, or if there is no listening socket (peer
// or lone). The server watches the claim's listening descriptor through the screen.
void Instance_Serve()
{
    Instance& in = g_instance;
    platform::backend::Screen* screen = platform::startup::RunningScreen();
    if (in.server || !screen || in.claim.listenFd() < 0) return;
    in.server = std::make_unique<Server>(*screen, in.claim.listenFd(), in.title);
}

void Instance_End()
{
    Instance& in = g_instance;
    // The server goes first because it watches the claim's descriptor. The claim is released last,
    // which closes the socket, removes its file, and gives up the lock.
    in.server.reset();
    in.peer.reset();
    in.claim.release();
}

// Every failure except busy returns fail's 1, copying the reason into why, truncated to whySize.
int Instance_Send(const char* display, UINT message, WPARAM wParam, LPARAM lParam, char* why, size_t whySize)
{
    std::string folder, reason;
    auto fail = [&](const std::string& text) {
        if (why && whySize) std::snprintf(why, whySize, "%s", text.c_str());
        return 1;
    };
    const std::string name = display && *display ? display : "";
    if (name.empty()) return fail("no display (DISPLAY is not set), so no reader to send to");
    // With create false, a missing folder is reported instead of made.
    if (!ClaimFolder(false, folder, reason)) return fail("no reader runs on display " + name + " (" + reason + ")");
    // Only the socket path is needed: lock is never called, so this works while the owner holds
    // the lock.
    Claim claim;
    if (!claim.prepare(folder, name, reason)) return fail(reason);
    const int fd = ConnectToSocket(claim.socketPath());
    if (fd < 0) return fail("no reader runs on display " + name + " (" + std::strerror(errno) + ")");
    Connection connection(fd, Clock::now() + PeerBudget);
    Answer a;
    // MAIN comes first because window numbers are handed out per connection; a number is only good
    // on the connection that got it.
    ExchangeResult r = connection.exchange(Request{RequestKind::Main}, a);
    if (r == ExchangeResult::Answered && a.kind == AnswerKind::Window && a.value != 0) {
        // The owner answers ERR for a message or lParam it does not take from outside; that case
        // is reported below.
        r = connection.exchange(
            Request{RequestKind::Send, a.value, message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)}, a);
        if (r == ExchangeResult::Answered && a.kind == AnswerKind::Ok) return 0;
    }
    if (r == ExchangeResult::Answered && a.kind == AnswerKind::Error && a.text == "busy") {
        fail("the reader on display " + name + " is busy (a dialog, a message box or a menu is open); nothing was done");
        return 2;
    }
    if (r == ExchangeResult::Answered && a.kind == AnswerKind::Error) return fail("the reader refused: " + a.text);
    // Any other answer, such as WINDOW 0 from MAIN.
    if (r == ExchangeResult::Answered) return fail("the reader on display " + name + " has no window");
    if (r == ExchangeResult::Late) return fail("the reader on display " + name + " does not answer");
    // Closed and Garbage both end here.
    return fail("no reader runs on display " + name + " (it went away)");
}
