// The CLIPBOARD selection for the program's clipboard.
//
// Owning: whenever the program's clipboard changes, the bridge keeps one
// immutable copy of what the desktop should see and takes the selection (or
// gives it up when nothing is left). It answers TARGETS, TIMESTAMP and
// MULTIPLE, Unicode text as UTF8_STRING and text/plain;charset=utf-8, and the
// RTF document as text/rtf and application/rtf. Data larger than one request
// goes through INCR: the property gets the INCR type and the size, and each
// deletion of the property by the requestor brings the next chunk, then an
// empty one. Every transfer shares the one copy; there are at most a few per
// requestor window and a few dozen in all (Limits), one whose requestor has
// not asked for more for a few seconds is dropped, and requests beyond the
// limits are refused, as are the pairs of a MULTIPLE request beyond its
// limit. The bridge hears a requestor's deletions by adding PropertyChangeMask
// to what it selects on that window, never replacing the rest, and takes it
// away again when the window's last transfer ends; a request that names the
// program's own windows as the requestor is refused and never touches their
// event masks. Losing the selection to another program empties the
// program's clipboard.
//
// Reading: for an append the bridge asks the current owner for the format and
// follows INCR transfers chunk by chunk, all within the deadline it is given
// and never longer than FetchDeadline, whatever the owner does; while it waits, the screen's other
// sources (the socket, the signal pipe) are served, and a signal ends the
// wait at once. It reads nothing while it owns the selection itself, and
// refuses data beyond MaxDataSize or of a format other than 8 bits.
//
// PRIMARY is served the same way for the text the program offers there
// (TARGETS, TIMESTAMP, MULTIPLE, UTF8_STRING and text/plain;charset=utf-8,
// INCR within the same limits); losing it drops that text from the bridge
// and changes nothing else of the program. It is never read.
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
#include <string>

#include "kernel/program.h"

namespace platform::backend::x11 {
namespace {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The attributes of a window that may not exist, without a word about it
// when it does not.
bool QuietWindowAttributes(Display* display, Window window, XWindowAttributes& attributes)
{
    XSync(display, False);
    auto* previous = XSetErrorHandler(IgnoreError);
    const Status found = XGetWindowAttributes(display, window, &attributes);
    XSetErrorHandler(previous);
    return found != 0;
}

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

bool ClipboardBridge::open(Display* display, Window root, Window own)
{
    display_ = display;
    own_ = own;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display_, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    if (!window_) return false;

    // The bridge's own two properties are named after the program.
    const std::string& prefix = kernel::Program().environmentPrefix;
    const std::string ownSelection = "_" + (prefix.empty() ? std::string("PLATFORM") : prefix) + "_SELECTION";
    const std::string ownTime = "_" + (prefix.empty() ? std::string("PLATFORM") : prefix) + "_TIME";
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
        const_cast<char*>(ownSelection.c_str()),
        const_cast<char*>(ownTime.c_str()),
        const_cast<char*>("PRIMARY"),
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
    primary_ = atoms[14];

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
    transfers_ = OutgoingTransfers{Limits};
    watched_.clear();
    primaryOwner_ = false;
    primaryText_.reset();
}

Time ClipboardBridge::serverTime(Clock::time_point deadline)
{
    // A zero-length append changes nothing but brings a PropertyNotify with
    // the server's time.
    XChangeProperty(display_, window_, timeProperty_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    Match match{window_, PropertyNotify, timeProperty_};
    deadline = std::min(deadline, Clock::now() + std::chrono::milliseconds(AnswerTimeout));
    if (waitFor(event, MatchEvent, reinterpret_cast<XPointer>(&match), deadline, false)) return event.xproperty.time;
    return CurrentTime;
}

bool ClipboardBridge::waitFor(XEvent& event, Bool (*predicate)(Display*, XEvent*, XPointer), XPointer argument,
                              Clock::time_point deadline, bool serveOthers)
{
    XFlush(display_);
    for (;;) {
        if (XCheckIfEvent(display_, &event, predicate, argument)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        if (serveOthers && waitElsewhere) {
            if (!waitElsewhere(static_cast<int>(left))) return false;
            continue;
        }
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        if (poll(&connection, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
        if (connection.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    }
}

std::vector<Atom> ClipboardBridge::targets(Atom selection) const
{
    std::vector<Atom> list{targets_, timestamp_, multiple_};
    if (selection == primary_) {
        if (primaryText_) {
            list.push_back(utf8String_);
            list.push_back(textPlainUtf8_);
        }
        return list;
    }
    if (text_) {
        list.push_back(utf8String_);
        list.push_back(textPlainUtf8_);
    }
    if (rtf_) {
        list.push_back(textRtf_);
        list.push_back(applicationRtf_);
    }
    return list;
}

std::shared_ptr<const std::string> ClipboardBridge::dataFor(Atom selection, Atom target) const
{
    if (selection == primary_) return target == utf8String_ || target == textPlainUtf8_ ? primaryText_ : nullptr;
    if (text_ && (target == utf8String_ || target == textPlainUtf8_)) return text_;
    if (rtf_ && (target == textRtf_ || target == applicationRtf_)) return rtf_;
    return nullptr;
}

void ClipboardBridge::publish(const ClipboardContents& contents)
{
    if (!display_) return;
    expire();
    // Transfers under way keep the copy they started with.
    text_ = contents.hasText ? std::make_shared<const std::string>(contents.text) : nullptr;
    rtf_ = contents.hasRtf ? std::make_shared<const std::string>(contents.rtf) : nullptr;
    if (contents.empty()) {
        if (owner_ && XGetSelectionOwner(display_, clipboard_) == window_)
            XSetSelectionOwner(display_, clipboard_, None, ownedSince_);
        owner_ = false;
        XFlush(display_);
        return;
    }
    ownedSince_ = serverTime(Clock::now() + std::chrono::milliseconds(AnswerTimeout));
    XSetSelectionOwner(display_, clipboard_, window_, ownedSince_);
    owner_ = XGetSelectionOwner(display_, clipboard_) == window_;
    XFlush(display_);
}

void ClipboardBridge::publishPrimary(const std::string* text)
{
    if (!display_) return;
    expire();
    // Transfers under way keep the copy they started with.
    primaryText_ = text ? std::make_shared<const std::string>(*text) : nullptr;
    if (!text) {
        if (primaryOwner_ && XGetSelectionOwner(display_, primary_) == window_)
            XSetSelectionOwner(display_, primary_, None, primarySince_);
        primaryOwner_ = false;
        XFlush(display_);
        return;
    }
    primarySince_ = serverTime(Clock::now() + std::chrono::milliseconds(AnswerTimeout));
    XSetSelectionOwner(display_, primary_, window_, primarySince_);
    primaryOwner_ = XGetSelectionOwner(display_, primary_) == window_;
    if (!primaryOwner_) primaryText_.reset();
    XFlush(display_);
}

bool ClipboardBridge::ownsPrimary()
{
    if (!display_ || !primaryOwner_) return false;
    if (XGetSelectionOwner(display_, primary_) == window_) return true;
    primaryOwner_ = false;
    primaryText_.reset();
    return false;
}

void ClipboardBridge::expire()
{
    for (XId requestor : transfers_.expire(NowMs())) unwatchRequestor(requestor);
}

int ClipboardBridge::msUntilExpiry() const
{
    const int64_t left = transfers_.msUntilExpiry(NowMs());
    return left < 0 ? -1 : static_cast<int>(std::min<int64_t>(left, 1 << 30));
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
        if (event.xselectionclear.selection == primary_) ownsPrimary();
        return true;
    case SelectionNotify: return event.xselection.requestor == window_;  // a late answer nobody waits for
    case PropertyNotify:
        if (event.xproperty.window == window_) return true;
        if (event.xproperty.state != PropertyDelete) return false;
        if (continueTransfer(event.xproperty.window, event.xproperty.atom)) return true;
        expire();
        return false;
    default: return false;
    }
}

void ClipboardBridge::handleRequest(const XSelectionRequestEvent& request)
{
    expire();
    // The program's own windows never ask: such a request is a trick to
    // have the bridge touch them, and gets no answer at all.
    if (isOwnWindow(request.requestor)) return;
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
    const Atom selection = request.selection;
    if ((selection == clipboard_ || selection == primary_) && owns(selection)) {
        if (request.target == multiple_) {
            if (request.property != None && convertMultiple(selection, request.requestor, request.property))
                reply.property = property;
        } else if (convert(selection, request.requestor, request.target, property)) {
            reply.property = property;
        }
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
}

bool ClipboardBridge::convert(Atom selection, Window requestor, Atom target, Atom property)
{
    if (target == targets_) {
        const std::vector<Atom> list = targets(selection);
        std::vector<long> values(list.begin(), list.end());
        XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
        return true;
    }
    if (target == timestamp_) {
        long time = static_cast<long>(selection == primary_ ? primarySince_ : ownedSince_);
        XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }
    std::shared_ptr<const std::string> data = dataFor(selection, target);
    if (!data) return false;
    // Too large for one request: announce the size and send it in chunks.
    if (data->size() > chunk_) return startTransfer(requestor, target, property, std::move(data));
    XChangeProperty(display_, requestor, property, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data->data()), static_cast<int>(data->size()));
    return true;
}

bool ClipboardBridge::startTransfer(Window requestor, Atom type, Atom property, std::shared_ptr<const std::string> data)
{
    // Over the limits the request is refused before the window is looked at.
    const TransferLimits& limits = transfers_.limits();
    if (!transfers_.has(requestor, property) &&
        (transfers_.count() >= limits.total || transfers_.countFor(requestor) >= limits.perRequestor))
        return false;
    // A window that does not exist could never read the data.
    if (!watchRequestor(requestor)) return false;
    const long size = static_cast<long>(data->size());
    if (!transfers_.start(requestor, property, type, std::move(data), NowMs())) return false;
    XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
    return true;
}

// Adds PropertyChangeMask to what this client selects on the requestor's
// window (for a foreign window, your_event_mask is exactly that), so that
// its deletions are heard; the rest of the mask stays. False when the window
// does not exist.
bool ClipboardBridge::watchRequestor(Window requestor)
{
    if (isOwnWindow(requestor)) return false;
    XWindowAttributes attributes{};
    if (!QuietWindowAttributes(display_, requestor, attributes)) return false;
    if (!(attributes.your_event_mask & PropertyChangeMask)) {
        XSelectInput(display_, requestor, attributes.your_event_mask | PropertyChangeMask);
        if (std::find(watched_.begin(), watched_.end(), requestor) == watched_.end()) watched_.push_back(requestor);
    }
    return true;
}

// Takes away what watchRequestor added, once the window has no transfer left.
void ClipboardBridge::unwatchRequestor(Window requestor)
{
    if (transfers_.countFor(requestor) != 0) return;
    auto it = std::find(watched_.begin(), watched_.end(), requestor);
    if (it == watched_.end()) return;
    watched_.erase(it);
    XWindowAttributes attributes{};
    if (QuietWindowAttributes(display_, requestor, attributes))
        XSelectInput(display_, requestor, attributes.your_event_mask & ~PropertyChangeMask);
}

bool ClipboardBridge::convertMultiple(Atom selection, Window requestor, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display_, requestor, property, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after,
                           &raw) != Success ||
        !raw)
        return false;
    auto* items = reinterpret_cast<long*>(raw);  // format 32 arrives as longs
    std::vector<AtomPair> pairs;
    const bool done = ReadMultiplePairs(format, items, count, pairs);
    if (done) {
        // Pairs beyond the limit, and those that fail, are refused: None in
        // place of their property.
        for (size_t i = 0; i < pairs.size(); ++i) {
            const AtomPair& pair = pairs[i];
            const bool served = i < Limits.multiplePairs && pair.target != multiple_ && pair.property != None &&
                                convert(selection, requestor, static_cast<Atom>(pair.target), static_cast<Atom>(pair.property));
            if (!served) items[2 * i + 1] = None;
        }
        XChangeProperty(display_, requestor, property, type, 32, PropModeReplace, raw, static_cast<int>(count));
    }
    XFree(raw);
    return done;
}

bool ClipboardBridge::continueTransfer(Window requestor, Atom property)
{
    std::string_view bytes;
    XId type = 0;
    if (!transfers_.next(requestor, property, chunk_, NowMs(), bytes, type)) return false;
    XChangeProperty(display_, requestor, property, static_cast<Atom>(type), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // The empty chunk ended it.
    if (bytes.empty()) unwatchRequestor(requestor);
    XFlush(display_);
    return true;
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

bool ClipboardBridge::receive(Atom target, std::string& out, Clock::time_point deadline)
{
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, target, property_, window_, serverTime(deadline));
    XEvent event;
    Match answer{window_, SelectionNotify, clipboard_};
    if (!waitFor(event, MatchEvent, reinterpret_cast<XPointer>(&answer), deadline, true)) return false;
    if (event.xselection.property == None) return false;

    Atom type = None;
    int format = 0;
    std::string data;
    if (!readProperty(property_, type, format, data)) return false;
    IncomingData incoming(MaxDataSize);
    IncomingData::Step step = incoming.answer(type, format, data, incr_);
    // INCR: the deletion above asked for the first chunk; each chunk is
    // read and deleted, and an empty one ends the data.
    Match chunk{window_, PropertyNotify, property_};
    while (step == IncomingData::Step::More) {
        if (!waitFor(event, MatchEvent, reinterpret_cast<XPointer>(&chunk), deadline, true)) return false;
        if (!readProperty(property_, type, format, data)) return false;
        step = incoming.chunk(type, format, data);
    }
    if (step != IncomingData::Step::Done) return false;
    out = std::move(incoming.data());
    return true;
}

// Whether the bridge owns the selection. A loss whose SelectionClear is
// still on its way counts as a loss now: an append right after another
// program copied must see that program's data.
bool ClipboardBridge::stillOwner()
{
    if (!owner_) return false;
    if (XGetSelectionOwner(display_, clipboard_) == window_) return true;
    owner_ = false;
    text_.reset();
    rtf_.reset();
    if (onLost) onLost();
    return false;
}

bool ClipboardBridge::fetch(ClipboardKind kind, std::string& out, Clock::time_point deadline)
{
    if (!display_ || stillOwner()) return false;
    const Window owner = XGetSelectionOwner(display_, clipboard_);
    if (owner == None || owner == window_) return false;
    const Atom wanted[2] = {kind == ClipboardKind::Text ? utf8String_ : textRtf_,
                            kind == ClipboardKind::Text ? textPlainUtf8_ : applicationRtf_};
    // One deadline for everything the owner is asked.
    deadline = std::min(deadline, Clock::now() + std::chrono::milliseconds(FetchDeadline));
    for (Atom target : wanted)
        if (receive(target, out, deadline)) return true;
    return false;
}

bool ClipboardBridge::offers(ClipboardKind kind)
{
    if (!display_ || stillOwner()) return false;
    const Window owner = XGetSelectionOwner(display_, clipboard_);
    if (owner == None || owner == window_) return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(AnswerTimeout);
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, targets_, property_, window_, serverTime(deadline));
    XEvent event;
    Match answer{window_, SelectionNotify, clipboard_};
    if (!waitFor(event, MatchEvent, reinterpret_cast<XPointer>(&answer), deadline, true)) return false;
    if (event.xselection.property == None) return false;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    Atom type = None;
    int format = 0;
    bool found = false;
    if (XGetWindowProperty(display_, window_, property_, 0, 4096, True, XA_ATOM, &type, &format, &count, &after, &raw) ==
            Success &&
        raw) {
        const bool text = kind == ClipboardKind::Text;
        found = ListsTarget(type, format, reinterpret_cast<const long*>(raw), count, XA_ATOM, text ? utf8String_ : textRtf_,
                            text ? textPlainUtf8_ : applicationRtf_);
        XFree(raw);
    }
    return found;
}

void ClipboardBridge::handOver()
{
    if (!display_ || !owner_ || (!text_ && !rtf_)) return;
    if (XGetSelectionOwner(display_, manager_) == None) return;
    // The targets worth saving, in the property the manager reads them from.
    std::vector<long> save;
    for (Atom a : targets(clipboard_))
        if (a != targets_ && a != multiple_ && a != timestamp_) save.push_back(static_cast<long>(a));
    XChangeProperty(display_, window_, property_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(save.data()), static_cast<int>(save.size()));
    const auto deadline = Clock::now() + std::chrono::milliseconds(HandOverTimeout);
    XConvertSelection(display_, manager_, saveTargets_, property_, window_, serverTime(deadline));

    HandOverMatch match{window_, manager_};
    for (;;) {
        XEvent event;
        if (!waitFor(event, MatchHandOver, reinterpret_cast<XPointer>(&match), deadline, false)) return;
        if (event.type == SelectionNotify && event.xselection.selection == manager_) return;
        handleEvent(event);
    }
}

}  // namespace platform::backend::x11
