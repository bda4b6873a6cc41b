// The CLIPBOARD selection for the program's clipboard.
//
// Owning: whenever the program's clipboard changes, the bridge keeps a copy
// of what the desktop should see and takes the selection (or gives it up
// when nothing is left). It answers TARGETS, TIMESTAMP and MULTIPLE, Unicode
// text as UTF8_STRING and text/plain;charset=utf-8, and the RTF document as
// text/rtf and application/rtf. Data larger than one request goes through
// INCR: the property gets the INCR type and the size, and each deletion of
// the property by the requestor brings the next chunk, then an empty one.
// Losing the selection to another program empties the program's clipboard.
//
// Reading: for an append the bridge asks the current owner for the format,
// waits for the answer on its own window for a bounded time, and follows
// INCR transfers chunk by chunk; it reads nothing while it owns the
// selection itself, and refuses data beyond MaxDataSize or of a format
// other than 8 bits.
//
// At exit, when a clipboard manager owns CLIPBOARD_MANAGER, the bridge asks
// it to save its targets (SAVE_TARGETS) and answers the manager's requests
// until it reports back or the time is up.
//
// The bridge waits only for its own events (XCheckIfEvent with a
// predicate); everything else stays queued for the screen.
#include "backend/x11/x11_clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform::backend::x11 {
namespace {

struct Match {
    Window window;
    int type;
    Atom atom;  // selection or property; 0 for any
};

Bool MatchEvent(Display*, XEvent* event, XPointer argument)
{
    const auto* match = reinterpret_cast<const Match*>(argument);
    if (event->type != match->type) return False;
    switch (event->type) {
    case SelectionNotify:
        return event->xselection.requestor == match->window && (!match->atom || event->xselection.selection == match->atom);
    case PropertyNotify:
        return event->xproperty.window == match->window && (!match->atom || event->xproperty.atom == match->atom) &&
               event->xproperty.state == PropertyNewValue;
    default: return False;
    }
}

// Events the bridge serves while it waits for the clipboard manager.
struct HandOverMatch {
    Window window;
    Atom manager;
};

Bool MatchHandOver(Display*, XEvent* event, XPointer argument)
{
    const auto* match = reinterpret_cast<const HandOverMatch*>(argument);
    switch (event->type) {
    case SelectionRequest: return event->xselectionrequest.owner == match->window;
    case SelectionClear: return event->xselectionclear.window == match->window;
    case SelectionNotify: return event->xselection.requestor == match->window;
    case PropertyNotify: return event->xproperty.state == PropertyDelete && event->xproperty.window != match->window;
    default: return False;
    }
}

}  // namespace

bool ClipboardBridge::open(Display* display, Window root)
{
    display_ = display;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display_, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    if (!window_) return false;

    char* names[] = {
        const_cast<char*>("CLIPBOARD"),
        const_cast<char*>("TARGETS"),
        const_cast<char*>("MULTIPLE"),
        const_cast<char*>("TIMESTAMP"),
        const_cast<char*>("INCR"),
        const_cast<char*>("ATOM_PAIR"),
        const_cast<char*>("UTF8_STRING"),
        const_cast<char*>("text/plain;charset=utf-8"),
        const_cast<char*>("text/rtf"),
        const_cast<char*>("application/rtf"),
        const_cast<char*>("CLIPBOARD_MANAGER"),
        const_cast<char*>("SAVE_TARGETS"),
        const_cast<char*>("_TAVREL_SELECTION"),
        const_cast<char*>("_TAVREL_TIME"),
    };
    Atom atoms[std::size(names)] = {};
    XInternAtoms(display_, names, static_cast<int>(std::size(names)), False, atoms);
    clipboard_ = atoms[0];
    targets_ = atoms[1];
    multiple_ = atoms[2];
    timestamp_ = atoms[3];
    incr_ = atoms[4];
    atomPair_ = atoms[5];
    utf8String_ = atoms[6];
    textPlainUtf8_ = atoms[7];
    textRtf_ = atoms[8];
    applicationRtf_ = atoms[9];
    manager_ = atoms[10];
    saveTargets_ = atoms[11];
    property_ = atoms[12];
    timeProperty_ = atoms[13];

    // A property change request must fit one request; chunks stay well below.
    long maxRequest = XExtendedMaxRequestSize(display_);
    if (maxRequest == 0) maxRequest = XMaxRequestSize(display_);
    chunk_ = std::clamp<size_t>(static_cast<size_t>(maxRequest), 4096, 256 * 1024);  // a quarter of its bytes
    return true;
}

void ClipboardBridge::close()
{
    if (display_ && window_) XDestroyWindow(display_, window_);
    window_ = 0;
    display_ = nullptr;
}

Time ClipboardBridge::serverTime()
{
    // A zero-length append changes nothing but brings a PropertyNotify with
    // the server's time.
    XChangeProperty(display_, window_, timeProperty_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    Match match{window_, PropertyNotify, timeProperty_};
    if (waitFor(event, MatchEvent, reinterpret_cast<XPointer>(&match), AnswerTimeout)) return event.xproperty.time;
    return CurrentTime;
}

bool ClipboardBridge::waitFor(XEvent& event, Bool (*predicate)(Display*, XEvent*, XPointer), XPointer argument, int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    XFlush(display_);
    for (;;) {
        if (XCheckIfEvent(display_, &event, predicate, argument)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        if (poll(&connection, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
        if (connection.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    }
}

std::vector<Atom> ClipboardBridge::targets() const
{
    std::vector<Atom> list{targets_, timestamp_, multiple_};
    if (contents_.hasText) {
        list.push_back(utf8String_);
        list.push_back(textPlainUtf8_);
    }
    if (contents_.hasRtf) {
        list.push_back(textRtf_);
        list.push_back(applicationRtf_);
    }
    return list;
}

bool ClipboardBridge::dataFor(Atom target, std::string& data) const
{
    if (contents_.hasText && (target == utf8String_ || target == textPlainUtf8_)) {
        data = contents_.text;
        return true;
    }
    if (contents_.hasRtf && (target == textRtf_ || target == applicationRtf_)) {
        data = contents_.rtf;
        return true;
    }
    return false;
}

void ClipboardBridge::publish(const ClipboardContents& contents)
{
    if (!display_) return;
    contents_ = contents;
    if (contents_.empty()) {
        if (owner_ && XGetSelectionOwner(display_, clipboard_) == window_)
            XSetSelectionOwner(display_, clipboard_, None, ownedSince_);
        owner_ = false;
        XFlush(display_);
        return;
    }
    ownedSince_ = serverTime();
    XSetSelectionOwner(display_, clipboard_, window_, ownedSince_);
    owner_ = XGetSelectionOwner(display_, clipboard_) == window_;
    XFlush(display_);
}

bool ClipboardBridge::handleEvent(const XEvent& event)
{
    if (!display_) return false;
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != window_) return false;
        handleRequest(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != window_) return false;
        if (event.xselectionclear.selection == clipboard_) stillOwner();
        return true;
    case SelectionNotify: return event.xselection.requestor == window_;  // a late answer nobody waits for
    case PropertyNotify:
        if (event.xproperty.window == window_) return true;
        if (event.xproperty.state != PropertyDelete) return false;
        for (const Transfer& t : transfers_) {
            if (t.requestor == event.xproperty.window && t.property == event.xproperty.atom) {
                continueTransfer(t.requestor, t.property);
                return true;
            }
        }
        return false;
    default: return false;
    }
}

void ClipboardBridge::handleRequest(const XSelectionRequestEvent& request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display_;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Obsolete clients leave the property out: the target names it then.
    const Atom property = request.property != None ? request.property : request.target;
    if (request.selection == clipboard_ && owner_) {
        if (request.target == multiple_) {
            if (request.property != None && convertMultiple(request.requestor, request.property)) reply.property = property;
        } else if (convert(request.requestor, request.target, property)) {
            reply.property = property;
        }
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
}

bool ClipboardBridge::convert(Window requestor, Atom target, Atom property)
{
    if (target == targets_) {
        const std::vector<Atom> list = targets();
        std::vector<long> values(list.begin(), list.end());
        XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
        return true;
    }
    if (target == timestamp_) {
        long time = static_cast<long>(ownedSince_);
        XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }
    std::string data;
    if (!dataFor(target, data)) return false;
    if (data.size() > chunk_) {
        // Too large for one request: announce the size and send it in chunks.
        XSelectInput(display_, requestor, PropertyChangeMask);
        long size = static_cast<long>(data.size());
        XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size),
                        1);
        transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                        [&](const Transfer& t) { return t.requestor == requestor && t.property == property; }),
                         transfers_.end());
        transfers_.push_back({requestor, property, target, std::move(data), 0});
        return true;
    }
    XChangeProperty(display_, requestor, property, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    return true;
}

bool ClipboardBridge::convertMultiple(Window requestor, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display_, requestor, property, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after,
                           &raw) != Success ||
        !raw)
        return false;
    bool done = false;
    if (format == 32 && count % 2 == 0) {
        auto* pairs = reinterpret_cast<long*>(raw);  // format 32 arrives as longs
        for (unsigned long i = 0; i < count; i += 2) {
            const Atom target = static_cast<Atom>(pairs[i]);
            const Atom pairProperty = static_cast<Atom>(pairs[i + 1]);
            if (target == multiple_ || !pairProperty || !convert(requestor, target, pairProperty)) pairs[i + 1] = None;
        }
        XChangeProperty(display_, requestor, property, type, 32, PropModeReplace, raw, static_cast<int>(count));
        done = true;
    }
    XFree(raw);
    return done;
}

void ClipboardBridge::continueTransfer(Window requestor, Atom property)
{
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    if (it == transfers_.end()) return;
    const size_t size = std::min(chunk_, it->data.size() - it->offset);
    XChangeProperty(display_, requestor, property, it->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->data.data() + it->offset), static_cast<int>(size));
    it->offset += size;
    // The empty chunk ends the transfer.
    if (size == 0) transfers_.erase(it);
    XFlush(display_);
}

bool ClipboardBridge::readProperty(Atom property, Atom& type, int& format, std::string& data)
{
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    data.clear();
    if (XGetWindowProperty(display_, window_, property, 0, static_cast<long>(MaxDataSize / 4), True, AnyPropertyType, &type,
                           &format, &count, &after, &raw) != Success)
        return false;
    const bool fits = after == 0;
    if (raw && fits && format == 8) data.assign(reinterpret_cast<const char*>(raw), count);
    if (raw) XFree(raw);
    if (!fits) XDeleteProperty(display_, window_, property);
    return fits;
}

bool ClipboardBridge::receive(Atom target, std::string& out)
{
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, target, property_, window_, serverTime());
    XEvent event;
    Match answer{window_, SelectionNotify, clipboard_};
    if (!waitFor(event, MatchEvent, reinterpret_cast<XPointer>(&answer), AnswerTimeout)) return false;
    if (event.xselection.property == None) return false;

    Atom type = None;
    int format = 0;
    std::string data;
    if (!readProperty(property_, type, format, data)) return false;
    if (type != incr_) {
        if (format != 8) return false;
        out = std::move(data);
        return true;
    }
    // INCR: the deletion above asked for the first chunk; each chunk is
    // read and deleted, and an empty one ends the data.
    out.clear();
    Match chunk{window_, PropertyNotify, property_};
    for (;;) {
        if (!waitFor(event, MatchEvent, reinterpret_cast<XPointer>(&chunk), AnswerTimeout)) return false;
        if (!readProperty(property_, type, format, data)) return false;
        // The notice of the INCR property itself may still be queued: the
        // property is gone by now, and the chunk is yet to come.
        if (type == None) continue;
        if (format != 8) return false;
        if (data.empty()) return true;
        if (data.size() > MaxDataSize - out.size()) return false;
        out += data;
    }
}

// Whether the bridge owns the selection. A loss whose SelectionClear is
// still on its way counts as a loss now: an append right after another
// program copied must see that program's data.
bool ClipboardBridge::stillOwner()
{
    if (!owner_) return false;
    if (XGetSelectionOwner(display_, clipboard_) == window_) return true;
    owner_ = false;
    contents_ = {};
    if (onLost) onLost();
    return false;
}

bool ClipboardBridge::fetch(ClipboardKind kind, std::string& out)
{
    if (!display_ || stillOwner()) return false;
    const Window owner = XGetSelectionOwner(display_, clipboard_);
    if (owner == None || owner == window_) return false;
    const Atom wanted[2] = {kind == ClipboardKind::Text ? utf8String_ : textRtf_,
                            kind == ClipboardKind::Text ? textPlainUtf8_ : applicationRtf_};
    for (Atom target : wanted)
        if (receive(target, out)) return true;
    return false;
}

bool ClipboardBridge::offers(ClipboardKind kind)
{
    if (!display_ || stillOwner()) return false;
    const Window owner = XGetSelectionOwner(display_, clipboard_);
    if (owner == None || owner == window_) return false;
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, targets_, property_, window_, serverTime());
    XEvent event;
    Match answer{window_, SelectionNotify, clipboard_};
    if (!waitFor(event, MatchEvent, reinterpret_cast<XPointer>(&answer), AnswerTimeout)) return false;
    if (event.xselection.property == None) return false;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    Atom type = None;
    int format = 0;
    bool found = false;
    if (XGetWindowProperty(display_, window_, property_, 0, 4096, True, XA_ATOM, &type, &format, &count, &after, &raw) ==
            Success &&
        raw) {
        if (format == 32) {
            const auto* atoms = reinterpret_cast<const long*>(raw);
            for (unsigned long i = 0; i < count; ++i) {
                const Atom a = static_cast<Atom>(atoms[i]);
                if (kind == ClipboardKind::Text ? (a == utf8String_ || a == textPlainUtf8_)
                                                : (a == textRtf_ || a == applicationRtf_))
                    found = true;
            }
        }
        XFree(raw);
    }
    return found;
}

void ClipboardBridge::handOver()
{
    if (!display_ || !owner_ || contents_.empty()) return;
    if (XGetSelectionOwner(display_, manager_) == None) return;
    // The targets worth saving, in the property the manager reads them from.
    std::vector<long> save;
    for (Atom a : targets())
        if (a != targets_ && a != multiple_ && a != timestamp_) save.push_back(static_cast<long>(a));
    XChangeProperty(display_, window_, property_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(save.data()), static_cast<int>(save.size()));
    XConvertSelection(display_, manager_, saveTargets_, property_, window_, serverTime());

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(HandOverTimeout);
    HandOverMatch match{window_, manager_};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        XEvent event;
        if (left <= 0 || !waitFor(event, MatchHandOver, reinterpret_cast<XPointer>(&match), static_cast<int>(left))) return;
        if (event.type == SelectionNotify && event.xselection.selection == manager_) return;
        handleEvent(event);
    }
}

}  // namespace platform::backend::x11
