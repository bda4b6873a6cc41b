// The clipboard and the primary selection of the Wayland screen.
//
// Owning: whenever the program's clipboard changes, the screen keeps one
// immutable copy of what the desktop should see and sets a data source
// offering Unicode text as text/plain;charset=utf-8 and UTF8_STRING and the
// RTF document as text/rtf and application/rtf (or sets none when nothing
// is left), and the text as plain text/plain as well. Each program that asks gets the data through its pipe, written
// without blocking as the pipe takes it, a few dozen transfers at once; one
// whose reader takes nothing for a few seconds is dropped. Another program
// taking the selection cancels the source, which empties the program's
// clipboard. The primary selection serves the offered text the same way.
//
// Reading: for an append the screen asks the selection's owner for the
// type through a pipe and reads it within the deadline it is given (at
// most FetchDeadline) and one size limit, as on X11; while it waits the
// screen's other sources (the socket, the signal pipe) are served, the
// compositor's events are read and queued for the next pump (a client
// flooding the primary selection meanwhile cannot fill the connection until
// the compositor cuts the reader off), and a signal ends the wait at once.
// It reads nothing while it owns the selection itself. The offer's types and its
// data are kept within limits (wayland_offers.cpp).
//
// The compositor sends a client the selection only while one of its
// surfaces has the keyboard, and takes a selection only with the serial of
// recent input: the screen keeps the newest one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "backend/wayland/wayland_screen_window.h"

namespace platform::backend::wayland {
namespace {

// How often a transfer the pipe could not take at once is tried again.
constexpr int SendRetryMs = 10;
constexpr size_t ReadChunk = 65536;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Writes to a pipe whose reader may be gone without the process getting
// SIGPIPE: the signal is blocked for the write and taken back if it came.
ssize_t WriteQuietly(int fd, const char* bytes, size_t size)
{
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t written = write(fd, bytes, size);
    const int error = errno;
    if (written < 0 && error == EPIPE && !wasPending) {
        const timespec none{};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

OfferTypes* TypesOf(void* proxy) { return static_cast<OfferTypes*>(wl_proxy_get_user_data(static_cast<wl_proxy*>(proxy))); }

void DestroyOffer(wl_data_offer* offer)
{
    if (!offer) return;
    delete TypesOf(offer);
    wl_data_offer_destroy(offer);
}

void DestroyPrimaryOffer(zwp_primary_selection_offer_v1* offer)
{
    if (!offer) return;
    delete TypesOf(offer);
    zwp_primary_selection_offer_v1_destroy(offer);
}

}  // namespace

const wl_data_offer_listener WaylandScreen::DataOfferListener = {
    [](void*, wl_data_offer* offer, const char* type) { TypesOf(offer)->add(type); },
    [](void*, wl_data_offer*, uint32_t) {},
    [](void*, wl_data_offer*, uint32_t) {},
};

const zwp_primary_selection_offer_v1_listener WaylandScreen::PrimaryOfferListener = {
    [](void*, zwp_primary_selection_offer_v1* offer, const char* type) { TypesOf(offer)->add(type); },
};

const wl_data_device_listener WaylandScreen::DataDeviceListener = {
    // data_offer: its types follow, then the selection or a drag names it
    [](void* self, wl_data_device*, wl_data_offer* offer) {
        wl_data_offer_add_listener(offer, &DataOfferListener, self);
        wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(offer), new OfferTypes);
    },
    // enter: the program takes no drops; the drag's offer goes at leave
    [](void* self, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* offer) {
        auto* screen = static_cast<WaylandScreen*>(self);
        DestroyOffer(screen->dragOffer_);
        screen->dragOffer_ = offer;
    },
    [](void* self, wl_data_device*) {
        auto* screen = static_cast<WaylandScreen*>(self);
        DestroyOffer(screen->dragOffer_);
        screen->dragOffer_ = nullptr;
    },
    [](void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_data_device*) {},
    // selection
    [](void* self, wl_data_device*, wl_data_offer* offer) {
        auto* screen = static_cast<WaylandScreen*>(self);
        if (screen->selectionOffer_ != offer) DestroyOffer(screen->selectionOffer_);
        screen->selectionOffer_ = offer;
    },
};

const zwp_primary_selection_device_v1_listener WaylandScreen::PrimaryDeviceListener = {
    [](void* self, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
        zwp_primary_selection_offer_v1_add_listener(offer, &PrimaryOfferListener, self);
        wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(offer), new OfferTypes);
    },
    [](void* self, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
        auto* screen = static_cast<WaylandScreen*>(self);
        if (screen->primaryOffer_ != offer) DestroyPrimaryOffer(screen->primaryOffer_);
        screen->primaryOffer_ = offer;
    },
};

const wl_data_source_listener WaylandScreen::DataSourceListener = {
    [](void*, wl_data_source*, const char*) {},
    // send
    [](void* self, wl_data_source*, const char* type, int32_t fd) {
        auto* screen = static_cast<WaylandScreen*>(self);
        const std::string_view wanted(type);
        auto served = [&](const auto& types) { return std::find(std::begin(types), std::end(types), wanted) != std::end(types); };
        if (served(ServedTextTypes) && screen->text_) screen->send(fd, screen->text_);
        else if (served(RtfTypes) && screen->rtf_) screen->send(fd, screen->rtf_);
        else close(fd);
    },
    // cancelled: another program took the clipboard
    [](void* self, wl_data_source* source) {
        auto* screen = static_cast<WaylandScreen*>(self);
        wl_data_source_destroy(source);
        if (screen->source_ != source) return;
        screen->source_ = nullptr;
        screen->text_.reset();
        screen->rtf_.reset();
        screen->later([screen] {
            if (screen->clipboardLost_) screen->clipboardLost_();
        });
    },
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*, uint32_t) {},
};

const zwp_primary_selection_source_v1_listener WaylandScreen::PrimarySourceListener = {
    [](void* self, zwp_primary_selection_source_v1*, const char* type, int32_t fd) {
        auto* screen = static_cast<WaylandScreen*>(self);
        const std::string_view wanted(type);
        const bool text = std::find(std::begin(ServedTextTypes), std::end(ServedTextTypes), wanted) != std::end(ServedTextTypes);
        if (text && screen->primaryText_) screen->send(fd, screen->primaryText_);
        else close(fd);
    },
    [](void* self, zwp_primary_selection_source_v1* source) {
        auto* screen = static_cast<WaylandScreen*>(self);
        zwp_primary_selection_source_v1_destroy(source);
        if (screen->primarySource_ != source) return;
        screen->primarySource_ = nullptr;
        screen->primaryText_.reset();
    },
};

void WaylandScreen::createSelectionDevices()
{
    if (!seat_) return;
    if (dataManager_ && !dataDevice_) {
        dataDevice_ = wl_data_device_manager_get_data_device(dataManager_, seat_);
        wl_data_device_add_listener(dataDevice_, &DataDeviceListener, this);
    }
    if (primaryManager_ && !primaryDevice_) {
        primaryDevice_ = zwp_primary_selection_device_manager_v1_get_device(primaryManager_, seat_);
        zwp_primary_selection_device_v1_add_listener(primaryDevice_, &PrimaryDeviceListener, this);
    }
}

void WaylandScreen::destroyClipboard()
{
    for (Sending& sending : sends_) {
        unwatch(sending.fd);
        close(sending.fd);
    }
    sends_.clear();
    DestroyOffer(selectionOffer_);
    DestroyOffer(dragOffer_);
    DestroyPrimaryOffer(primaryOffer_);
    selectionOffer_ = dragOffer_ = nullptr;
    primaryOffer_ = nullptr;
    if (source_) wl_data_source_destroy(source_);
    if (primarySource_) zwp_primary_selection_source_v1_destroy(primarySource_);
    if (dataDevice_) wl_data_device_destroy(dataDevice_);
    if (primaryDevice_) zwp_primary_selection_device_v1_destroy(primaryDevice_);
    if (dataManager_) wl_data_device_manager_destroy(dataManager_);
    if (primaryManager_) zwp_primary_selection_device_manager_v1_destroy(primaryManager_);
    source_ = nullptr;
    primarySource_ = nullptr;
    dataDevice_ = nullptr;
    primaryDevice_ = nullptr;
    dataManager_ = nullptr;
    primaryManager_ = nullptr;
}

void WaylandScreen::send(int fd, std::shared_ptr<const std::string> data)
{
    if (sends_.size() >= MaxSends) {
        close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sends_.push_back(Sending{fd, std::move(data), 0, NowMs(), 0});
    continueSend(fd);
    if (std::none_of(sends_.begin(), sends_.end(), [fd](const Sending& s) { return s.fd == fd; })) return;
    // The pipe is full: the reader is slow or large data is on its way.
    watch(
        fd, [this, fd] { continueSend(fd); },
        [this, fd] {
            auto it = std::find_if(sends_.begin(), sends_.end(), [fd](const Sending& s) { return s.fd == fd; });
            if (it == sends_.end()) return -1;
            return static_cast<int>(std::clamp<int64_t>(it->nextTryMs - NowMs(), 0, SendRetryMs));
        });
}

void WaylandScreen::continueSend(int fd)
{
    auto it = std::find_if(sends_.begin(), sends_.end(), [fd](const Sending& s) { return s.fd == fd; });
    if (it == sends_.end()) return;
    bool finished = false;
    while (it->offset < it->data->size()) {
        const ssize_t written = WriteQuietly(fd, it->data->data() + it->offset, it->data->size() - it->offset);
        if (written > 0) {
            it->offset += static_cast<size_t>(written);
            it->lastActiveMs = NowMs();
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EINTR)) break;
        finished = true;  // the reader went away
        break;
    }
    if (it->offset >= it->data->size()) finished = true;
    // A reader that has taken nothing for long is dropped.
    if (!finished && NowMs() - it->lastActiveMs > SendSilenceMs) finished = true;
    if (!finished) {
        it->nextTryMs = NowMs() + SendRetryMs;
        return;
    }
    unwatch(fd);
    close(fd);
    sends_.erase(it);
}

void WaylandScreen::publishClipboard(const ClipboardContents& contents)
{
    if (lost_ || !dataDevice_) return;
    // Transfers under way keep the copy they started with.
    text_ = contents.hasText ? std::make_shared<const std::string>(contents.text) : nullptr;
    rtf_ = contents.hasRtf ? std::make_shared<const std::string>(contents.rtf) : nullptr;
    const bool owned = source_ != nullptr;
    if (source_) wl_data_source_destroy(source_);
    source_ = nullptr;
    if (contents.empty()) {
        if (owned) wl_data_device_set_selection(dataDevice_, nullptr, inputSerial_);
        wl_display_flush(display_);
        return;
    }
    source_ = wl_data_device_manager_create_data_source(dataManager_);
    wl_data_source_add_listener(source_, &DataSourceListener, this);
    if (text_) {
        for (const char* type : ServedTextTypes) wl_data_source_offer(source_, type);
    }
    if (rtf_) {
        for (const char* type : RtfTypes) wl_data_source_offer(source_, type);
    }
    wl_data_device_set_selection(dataDevice_, source_, inputSerial_);
    wl_display_flush(display_);
}

void WaylandScreen::publishPrimary(const std::string* text)
{
    if (lost_ || !primaryDevice_) return;
    const bool owned = primarySource_ != nullptr;
    if (primarySource_) zwp_primary_selection_source_v1_destroy(primarySource_);
    primarySource_ = nullptr;
    primaryText_ = text ? std::make_shared<const std::string>(*text) : nullptr;
    if (!text) {
        if (owned) zwp_primary_selection_device_v1_set_selection(primaryDevice_, nullptr, inputSerial_);
        wl_display_flush(display_);
        return;
    }
    primarySource_ = zwp_primary_selection_device_manager_v1_create_source(primaryManager_);
    zwp_primary_selection_source_v1_add_listener(primarySource_, &PrimarySourceListener, this);
    for (const char* type : ServedTextTypes) zwp_primary_selection_source_v1_offer(primarySource_, type);
    zwp_primary_selection_device_v1_set_selection(primaryDevice_, primarySource_, inputSerial_);
    wl_display_flush(display_);
}

bool WaylandScreen::clipboardOffers(ClipboardKind kind)
{
    // The selection's offer may have changed since the last pump.
    if (!lost_) dispatchPending();
    return !lost_ && !source_ && selectionOffer_ && TypesOf(selectionOffer_)->pick(kind);
}

bool WaylandScreen::fetchClipboard(ClipboardKind kind, std::string& out, std::chrono::steady_clock::time_point deadline)
{
    if (!clipboardOffers(kind)) return false;
    wl_data_offer* offer = selectionOffer_;
    const char* type = TypesOf(offer)->pick(kind);
    return receive([offer, type](int fd) { wl_data_offer_receive(offer, type, fd); }, out, deadline);
}

bool WaylandScreen::receive(const std::function<void(int)>& ask, std::string& out, std::chrono::steady_clock::time_point deadline)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    ask(fds[1]);
    close(fds[1]);
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        close(fds[0]);
        markLost();
        return false;
    }
    IncomingBytes incoming(MaxDataSize);
    deadline = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(FetchDeadline));
    IncomingBytes::Step step = IncomingBytes::Step::More;
    std::vector<char> buffer(ReadChunk);
    while (step == IncomingBytes::Step::More) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || waitsEnded()) break;
        short revents = 0;
        // The compositor's connection, the socket and the signals are
        // served meanwhile.
        if (!waitServingCompositor(fds[0], static_cast<int>(left.count()), revents)) break;
        if (waitsEnded()) break;
        if (!revents) continue;
        const ssize_t got = read(fds[0], buffer.data(), buffer.size());
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got < 0) break;
        step = incoming.add(std::string_view(buffer.data(), static_cast<size_t>(got)));
    }
    close(fds[0]);
    if (step != IncomingBytes::Step::Done) return false;
    out = std::move(incoming.data());
    return true;
}

}  // namespace platform::backend::wayland
