// The desktop clipboard on X11: the CLIPBOARD selection, owned while the
// program's clipboard holds data, read from another owner for appends, and
// handed to a clipboard manager at exit; and the PRIMARY selection, owned
// while the program offers a selected text. Nothing of Xlib shows through this
// header but the types the screen passes in.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/screen.h"
#include "backend/x11/x11_selection.h"

namespace platform::backend::x11 {

class ClipboardBridge {
public:
    ClipboardBridge() = default;
    ClipboardBridge(const ClipboardBridge&) = delete;
    ClipboardBridge& operator=(const ClipboardBridge&) = delete;

    // Makes the bridge's own window on the display; false when it cannot.
    // own is the screen's window: requests that name it (or the bridge's
    // window) as their requestor are refused, and its event mask is never
    // touched.
    bool open(Display* display, Window root, Window own = 0);
    void close();

    // Handles an event that belongs to the clipboard; false for any other.
    bool handleEvent(const XEvent& event);

    void publish(const ClipboardContents& contents);
    // Offers the UTF-8 text as PRIMARY, or gives PRIMARY up with null.
    void publishPrimary(const std::string* text);
    // Whether PRIMARY is still the program's (asks the server).
    bool ownsPrimary();
    bool fetch(ClipboardKind kind, std::string& out, std::chrono::steady_clock::time_point deadline);
    bool offers(ClipboardKind kind);
    void handOver();

    // Drops the outgoing transfers whose requestors went silent.
    void expire();
    // Milliseconds until the next outgoing transfer may go silent, or -1
    // with none: a waiting screen wakes then to call expire().
    int msUntilExpiry() const;

    // Called when another program took the CLIPBOARD selection.
    std::function<void()> onLost;
    // Waits up to the milliseconds given for the display's connection and
    // the screen's other sources (a socket, the signal pipe), serving those;
    // false when the wait must end now (the connection is gone, or the
    // program is closing). A read of another owner's data waits through it,
    // so the program still hears its socket and its signals meanwhile.
    // Without it the bridge waits on the connection alone.
    std::function<bool(int milliseconds)> waitElsewhere;

    // How long the bridge waits for another program's answer to a question
    // (TARGETS), in milliseconds.
    static constexpr int AnswerTimeout = 1000;
    // The one deadline of a read of another program's data, from the request
    // to the last chunk of an INCR transfer, whatever the owner does.
    static constexpr int FetchDeadline = 2000;
    static constexpr int HandOverTimeout = 3000;
    // The most another program's data may hold.
    static constexpr size_t MaxDataSize = 64u << 20;
    // What requestors may have the bridge do for them.
    static constexpr TransferLimits Limits{4, 32, 3000, 64};

private:
    using Clock = std::chrono::steady_clock;

    Time serverTime(Clock::time_point deadline);
    bool stillOwner();
    bool waitFor(XEvent& event, Bool (*predicate)(Display*, XEvent*, XPointer), XPointer argument, Clock::time_point deadline,
                 bool serveOthers);
    bool isOwnWindow(Window window) const { return window == window_ || (own_ && window == own_); }
    void handleRequest(const XSelectionRequestEvent& request);
    bool owns(Atom selection) const { return selection == clipboard_ ? owner_ : selection == primary_ && primaryOwner_; }
    bool convert(Atom selection, Window requestor, Atom target, Atom property);
    bool convertMultiple(Atom selection, Window requestor, Atom property);
    bool startTransfer(Window requestor, Atom type, Atom property, std::shared_ptr<const std::string> data);
    bool continueTransfer(Window requestor, Atom property);
    bool watchRequestor(Window requestor);
    void unwatchRequestor(Window requestor);
    std::vector<Atom> targets(Atom selection) const;
    std::shared_ptr<const std::string> dataFor(Atom selection, Atom target) const;
    bool receive(Atom target, std::string& out, Clock::time_point deadline);
    bool readProperty(Atom property, Atom& type, int& format, std::string& data);

    Display* display_ = nullptr;
    Window window_ = 0;
    Window own_ = 0;
    bool owner_ = false;
    Time ownedSince_ = CurrentTime;
    // What the desktop sees of the program's clipboard: one immutable copy
    // of each, shared by every transfer that sends it.
    std::shared_ptr<const std::string> text_;
    std::shared_ptr<const std::string> rtf_;
    // The text offered as PRIMARY, and since when.
    bool primaryOwner_ = false;
    Time primarySince_ = CurrentTime;
    std::shared_ptr<const std::string> primaryText_;
    // Every transfer, of either selection, counts against the one set of
    // limits.
    OutgoingTransfers transfers_{Limits};
    // Foreign windows the bridge added PropertyChangeMask to, to take it
    // away again when their last transfer ends.
    std::vector<Window> watched_;
    size_t chunk_ = 65536;

    Atom clipboard_ = 0, targets_ = 0, multiple_ = 0, timestamp_ = 0, incr_ = 0, atomPair_ = 0;
    Atom utf8String_ = 0, textPlainUtf8_ = 0, textRtf_ = 0, applicationRtf_ = 0;
    Atom manager_ = 0, saveTargets_ = 0, property_ = 0, timeProperty_ = 0, primary_ = 0;
};

}  // namespace platform::backend::x11
