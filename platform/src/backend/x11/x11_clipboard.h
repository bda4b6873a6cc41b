// The desktop clipboard on X11: the CLIPBOARD selection, owned while the
// program's clipboard holds data, read from another owner for appends, and
// handed to a clipboard manager at exit. Nothing of Xlib shows through this
// header but the types the screen passes in.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/screen.h"

namespace platform::backend::x11 {

class ClipboardBridge {
public:
    ClipboardBridge() = default;
    ClipboardBridge(const ClipboardBridge&) = delete;
    ClipboardBridge& operator=(const ClipboardBridge&) = delete;

    // Makes the bridge's own window on the display; false when it cannot.
    bool open(Display* display, Window root);
    void close();

    // Handles an event that belongs to the clipboard; false for any other.
    bool handleEvent(const XEvent& event);

    void publish(const ClipboardContents& contents);
    bool fetch(ClipboardKind kind, std::string& out);
    bool offers(ClipboardKind kind);
    void handOver();

    // Called when another program took the CLIPBOARD selection.
    std::function<void()> onLost;

    // How long the bridge waits for another program's answer, in milliseconds.
    static constexpr int AnswerTimeout = 1000;
    static constexpr int HandOverTimeout = 3000;
    // The most another program's data may hold.
    static constexpr size_t MaxDataSize = 64u << 20;

private:
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        std::string data;
        size_t offset;
    };

    Time serverTime();
    bool stillOwner();
    bool waitFor(XEvent& event, Bool (*predicate)(Display*, XEvent*, XPointer), XPointer argument, int milliseconds);
    void handleRequest(const XSelectionRequestEvent& request);
    bool convert(Window requestor, Atom target, Atom property);
    bool convertMultiple(Window requestor, Atom property);
    void continueTransfer(Window requestor, Atom property);
    std::vector<Atom> targets() const;
    bool dataFor(Atom target, std::string& data) const;
    bool receive(Atom target, std::string& out);
    bool readProperty(Atom property, Atom& type, int& format, std::string& data);

    Display* display_ = nullptr;
    Window window_ = 0;
    bool owner_ = false;
    Time ownedSince_ = CurrentTime;
    ClipboardContents contents_;
    std::vector<Transfer> transfers_;
    size_t chunk_ = 65536;

    Atom clipboard_ = 0, targets_ = 0, multiple_ = 0, timestamp_ = 0, incr_ = 0, atomPair_ = 0;
    Atom utf8String_ = 0, textPlainUtf8_ = 0, textRtf_ = 0, applicationRtf_ = 0;
    Atom manager_ = 0, saveTargets_ = 0, property_ = 0, timeProperty_ = 0;
};

}  // namespace platform::backend::x11
