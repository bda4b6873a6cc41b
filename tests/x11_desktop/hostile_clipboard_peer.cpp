// Another X client for the clipboard tests, friendly or hostile, on the
// display in $DISPLAY. One mode a run:
//
//   owner SIZE          owns CLIPBOARD with an RTF document of SIZE bytes
//                       (text/rtf and application/rtf, TARGETS), sent through
//                       INCR when it is large, as a well-behaved program does
//   text-owner TEXT     owns CLIPBOARD with TEXT as UTF8_STRING alone (and
//                       TARGETS), refusing every other target, as an
//                       ordinary program that copied plain text does
//   drip-owner          owns CLIPBOARD, answers every data request with INCR
//                       and then one byte every half second, never the end
//   silent-owner        owns CLIPBOARD and never answers a request
//   wrong-owner FIRST   owns CLIPBOARD and answers each request with another
//                       wrong type or format, the first request with way
//                       FIRST (0 to 6: 16- and 32-bit data, INCR of 8 bits,
//                       chunks of 32 or 16 bits, a property never set, the
//                       answer of another selection)
//   request WINDOW TARGET
//                       asks the CLIPBOARD owner for TARGET into a property
//                       of WINDOW (a window of someone else: the reader's own),
//                       and leaves
//   multiple PAIRS TARGET
//                       asks the owner for MULTIPLE with PAIRS pairs of
//                       (TARGET, property) on a window of its own, prints
//                       "served N incr M" for the pairs answered and those
//                       answered with INCR, and then never reads
//   silent TARGET       asks for TARGET, prints "incr", "data N" or "refused",
//                       and then never reads
//   read TARGET         reads TARGET as a well-behaved requestor does, INCR
//                       included, and prints "data N" with its size, or
//                       "refused"
//   dead-requests COUNT sends the CLIPBOARD owner COUNT requests naming a
//                       requestor window that no longer exists, prints
//                       "sent COUNT" and leaves
//   dpi-flood           sets a long resource database with Xft.dpi 192 on
//                       the root window, prints "flooding", and then changes
//                       it tens of thousands of times a second
//
// An owner prints "owner" once it owns the selection; every mode runs until
// it is killed, except request, read and dead-requests, which end by
// themselves.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Display* display = nullptr;
Window window = 0;

Atom AtomOf(const char* name) { return XInternAtom(display, name, False); }

// Waits for the next event of the connection, up to ms; false on timeout.
bool NextEvent(XEvent& event, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (XPending(display)) {
            XNextEvent(display, &event);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (ms >= 0 && left <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, ms < 0 ? -1 : static_cast<int>(left));
    }
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Own()
{
    const Atom clipboard = AtomOf("CLIPBOARD");
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XSync(display, False);
    if (XGetSelectionOwner(display, clipboard) != window) {
        Say("not owner");
        std::exit(1);
    }
    Say("owner");
}

void Notify(const XSelectionRequestEvent& request, Atom property)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = property;
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

void AnswerTargets(const XSelectionRequestEvent& request)
{
    const Atom list[] = {AtomOf("TARGETS"), AtomOf("text/rtf"), AtomOf("application/rtf"), AtomOf("UTF8_STRING")};
    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list), 4);
    Notify(request, request.property);
}

// owner SIZE: a well-behaved owner of one RTF document.
int RunOwner(size_t size)
{
    std::string document = "{\\rtf1 ";
    while (document.size() + 3 < size) document += static_cast<char>('a' + document.size() % 26);
    document += "}\r\n";
    Own();
    const Atom incr = AtomOf("INCR"), targets = AtomOf("TARGETS");
    const size_t chunk = 65536;
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        size_t offset;
    };
    std::vector<Transfer> transfers;
    for (XEvent event; NextEvent(event, -1);) {
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            if (request.target == targets) {
                AnswerTargets(request);
            } else if (request.target == AtomOf("text/rtf") || request.target == AtomOf("application/rtf")) {
                if (document.size() <= chunk) {
                    XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(document.data()), static_cast<int>(document.size()));
                } else {
                    XSelectInput(display, request.requestor, PropertyChangeMask);
                    long total = static_cast<long>(document.size());
                    XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&total), 1);
                    transfers.push_back({request.requestor, request.property, request.target, 0});
                }
                Notify(request, request.property);
            } else {
                Notify(request, None);
            }
        } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            for (size_t i = 0; i < transfers.size(); ++i) {
                Transfer& t = transfers[i];
                if (t.requestor != event.xproperty.window || t.property != event.xproperty.atom) continue;
                const size_t n = std::min(chunk, document.size() - t.offset);
                XChangeProperty(display, t.requestor, t.property, t.type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(document.data() + t.offset), static_cast<int>(n));
                t.offset += n;
                if (n == 0) transfers.erase(transfers.begin() + static_cast<long>(i));
                XFlush(display);
                break;
            }
        }
    }
    return 0;
}

// text-owner TEXT: plain text as UTF8_STRING, nothing else.
int RunTextOwner(const std::string& text)
{
    Own();
    const Atom targets = AtomOf("TARGETS"), utf8 = AtomOf("UTF8_STRING");
    for (XEvent event; NextEvent(event, -1);) {
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        if (request.target == targets) {
            const Atom list[] = {targets, utf8};
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list), 2);
            Notify(request, request.property);
        } else if (request.target == utf8) {
            XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
            Notify(request, request.property);
        } else {
            Notify(request, None);
        }
    }
    return 0;
}

// drip-owner: INCR, then a byte every half second, for ever.
int RunDripOwner()
{
    Own();
    const Atom incr = AtomOf("INCR"), targets = AtomOf("TARGETS");
    struct Drip {
        Window requestor;
        Atom property;
        Atom type;
    };
    std::vector<Drip> drips;
    auto nextDrip = Clock::now();
    for (;;) {
        XEvent event;
        const int wait =
            drips.empty()
                ? -1
                : std::max<int>(0, static_cast<int>(
                                       std::chrono::duration_cast<std::chrono::milliseconds>(nextDrip - Clock::now()).count()));
        if (NextEvent(event, wait)) {
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                if (request.target == targets) {
                    AnswerTargets(request);
                    continue;
                }
                XSelectInput(display, request.requestor, PropertyChangeMask);
                long total = 1 << 20;
                XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&total), 1);
                Notify(request, request.property);
                drips.push_back({request.requestor, request.property, request.target});
                nextDrip = Clock::now() + std::chrono::milliseconds(500);
            }
            continue;
        }
        // A byte to each requestor; never the empty chunk.
        for (const Drip& d : drips) {
            const char byte = 'x';
            XChangeProperty(display, d.requestor, d.property, d.type, 8, PropModeAppend,
                            reinterpret_cast<const unsigned char*>(&byte), 1);
        }
        XFlush(display);
        nextDrip = Clock::now() + std::chrono::milliseconds(500);
    }
}

// silent-owner: owns and never answers.
int RunSilentOwner()
{
    Own();
    for (XEvent event; NextEvent(event, -1);) { }
    return 0;
}

// wrong-owner: every request gets another wrong answer.
int RunWrongOwner(int first)
{
    Own();
    const Atom incr = AtomOf("INCR"), targets = AtomOf("TARGETS");
    int turn = first;
    struct Transfer {
        Window requestor;
        Atom property;
        int kind;
    };
    std::vector<Transfer> transfers;
    for (XEvent event; NextEvent(event, -1);) {
        if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            for (const Transfer& t : transfers) {
                if (t.requestor != event.xproperty.window || t.property != event.xproperty.atom) continue;
                // Chunks of 32 bits, or ones far larger than announced and 16-bit.
                const long words[4] = {1, 2, 3, 4};
                XChangeProperty(display, t.requestor, t.property, AtomOf("text/rtf"), t.kind ? 32 : 16, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(words), t.kind ? 4 : 8);
                XFlush(display);
            }
            continue;
        }
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        const int kind = turn++ % 7;
        if (request.target == targets) {
            // TARGETS as text, or as 16-bit numbers.
            const char text[] = "text/rtf";
            XChangeProperty(display, request.requestor, request.property, kind % 2 ? XA_STRING : XA_ATOM, kind % 2 ? 8 : 16,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(text), kind % 2 ? 8 : 4);
            Notify(request, request.property);
            continue;
        }
        const short shorts[3] = {1, 2, 3};
        const long longs[3] = {1, 2, 3};
        const char bytes[] = "{\\rtf1 x}";
        switch (kind) {
        case 0:  // 16-bit data
            XChangeProperty(display, request.requestor, request.property, request.target, 16, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(shorts), 3);
            Notify(request, request.property);
            break;
        case 1:  // 32-bit data
            XChangeProperty(display, request.requestor, request.property, request.target, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(longs), 3);
            Notify(request, request.property);
            break;
        case 2:  // INCR of 8 bits
            XChangeProperty(display, request.requestor, request.property, incr, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes), 4);
            Notify(request, request.property);
            break;
        case 3:  // INCR, then chunks of 32 or 16 bits
        case 4: {
            XSelectInput(display, request.requestor, PropertyChangeMask);
            long total = 12;
            XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&total), 1);
            transfers.push_back({request.requestor, request.property, kind == 3 ? 1 : 0});
            Notify(request, request.property);
            break;
        }
        case 5:  // a property it never sets
            Notify(request, AtomOf("_HOSTILE_NOTHING"));
            break;
        default:  // the answer for another selection and target
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = AtomOf("PRIMARY");
            reply.target = XA_STRING;
            reply.property = request.property;
            reply.time = request.time;
            XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
            break;
        }
    }
    return 0;
}

// Waits for the owner's answer to a request of ours; the property, or None.
Atom AwaitAnswer(int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return None;
        XEvent event;
        if (!NextEvent(event, static_cast<int>(left))) return None;
        if (event.type == SelectionNotify && event.xselection.requestor == window) return event.xselection.property;
    }
}

// The property's type and, with 8 bits, its bytes; deletes it when asked.
Atom ReadProperty(Window w, Atom property, bool remove, std::string* bytes = nullptr, long* first = nullptr)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, w, property, 0, 1 << 24, remove ? True : False, AnyPropertyType, &type, &format, &count,
                           &after, &raw) != Success)
        return None;
    if (raw) {
        if (bytes && format == 8) bytes->assign(reinterpret_cast<char*>(raw), count);
        if (first && format == 32 && count > 0) *first = reinterpret_cast<long*>(raw)[0];
        XFree(raw);
    }
    return type;
}

// request WINDOW TARGET: a conversion into someone else's window.
int RunRequest(Window target, const char* name)
{
    XConvertSelection(display, AtomOf("CLIPBOARD"), AtomOf(name), AtomOf("_HOSTILE_PROPERTY"), target, CurrentTime);
    XSync(display, False);
    return 0;
}

// multiple PAIRS TARGET: a MULTIPLE request of many pairs, never read.
int RunMultiple(int pairs, const char* name)
{
    const Atom target = AtomOf(name);
    std::vector<long> items;
    std::vector<Atom> properties;
    for (int i = 0; i < pairs; ++i) {
        // A few hundred property names, used again: atoms live as long as the server.
        const Atom property = AtomOf(("_HOSTILE_" + std::to_string(i % 500)).c_str());
        properties.push_back(property);
        items.push_back(static_cast<long>(target));
        items.push_back(static_cast<long>(property));
    }
    const Atom multipleProperty = AtomOf("_HOSTILE_MULTIPLE");
    XChangeProperty(display, window, multipleProperty, AtomOf("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
    XConvertSelection(display, AtomOf("CLIPBOARD"), AtomOf("MULTIPLE"), multipleProperty, window, CurrentTime);
    XFlush(display);
    if (AwaitAnswer(5000) != multipleProperty) {
        Say("refused");
    } else {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* raw = nullptr;
        int served = 0, incr = 0;
        if (XGetWindowProperty(display, window, multipleProperty, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count,
                               &after, &raw) == Success &&
            raw) {
            const auto* answered = reinterpret_cast<const long*>(raw);
            for (unsigned long i = 1; i < count; i += 2) {
                if (answered[i] == None) continue;
                ++served;
                if (ReadProperty(window, static_cast<Atom>(answered[i]), false) == AtomOf("INCR")) ++incr;
            }
            XFree(raw);
        }
        Say("served " + std::to_string(served) + " incr " + std::to_string(incr));
    }
    for (XEvent event; NextEvent(event, -1);) { }
    return 0;
}

// silent TARGET: one request, never read.
int RunSilent(const char* name)
{
    const Atom property = AtomOf("_HOSTILE_PROPERTY");
    XConvertSelection(display, AtomOf("CLIPBOARD"), AtomOf(name), property, window, CurrentTime);
    XFlush(display);
    if (AwaitAnswer(5000) != property) {
        Say("refused");
    } else {
        std::string bytes;
        const Atom type = ReadProperty(window, property, false, &bytes);
        Say(type == AtomOf("INCR") ? "incr" : "data " + std::to_string(bytes.size()));
    }
    for (XEvent event; NextEvent(event, -1);) { }
    return 0;
}

// read TARGET: a well-behaved requestor.
int RunRead(const char* name)
{
    const Atom property = AtomOf("_HOSTILE_PROPERTY");
    XSelectInput(display, window, PropertyChangeMask);
    XConvertSelection(display, AtomOf("CLIPBOARD"), AtomOf(name), property, window, CurrentTime);
    XFlush(display);
    if (AwaitAnswer(5000) != property) {
        Say("refused");
        return 1;
    }
    std::string data;
    const Atom type = ReadProperty(window, property, true, &data);
    if (type != AtomOf("INCR")) {
        Say("data " + std::to_string(data.size()));
        return 0;
    }
    data.clear();
    for (;;) {
        XEvent event;
        if (!NextEvent(event, 5000)) {
            Say("stalled at " + std::to_string(data.size()));
            return 1;
        }
        if (event.type != PropertyNotify || event.xproperty.atom != property || event.xproperty.state != PropertyNewValue)
            continue;
        std::string chunk;
        if (ReadProperty(window, property, true, &chunk) == None) continue;
        if (chunk.empty()) break;
        data += chunk;
    }
    Say("data " + std::to_string(data.size()));
    return 0;
}

// dead-requests COUNT: requests whose answers can only fail, as any client
// may send them.
int RunDeadRequests(long count)
{
    const Atom clipboard = AtomOf("CLIPBOARD");
    const Window owner = XGetSelectionOwner(display, clipboard);
    if (owner == None) {
        Say("no owner");
        return 1;
    }
    const Window dead = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, dead);
    XSync(display, False);
    XEvent event{};
    XSelectionRequestEvent& request = event.xselectionrequest;
    request.type = SelectionRequest;
    request.owner = owner;
    request.requestor = dead;
    request.selection = clipboard;
    request.target = AtomOf("UTF8_STRING");
    request.property = AtomOf("_HOSTILE_PROPERTY");
    request.time = CurrentTime;
    for (long i = 1; i <= count; ++i) {
        XSendEvent(display, owner, False, NoEventMask, &event);
        if (i % 500 == 0) XSync(display, False);
    }
    XSync(display, False);
    Say("sent " + std::to_string(count));
    return 0;
}

// dpi-flood: a settings daemon gone wild. The database is as long as a
// large desktop's (some 60 kB) and ends with Xft.dpi 192; it is then
// touched (an append of nothing, which is a change all the same) tens of
// thousands of times a second, so that a reader that reads it again at
// every change has no end of work.
int RunDpiFlood()
{
    const Window root = DefaultRootWindow(display);
    std::string database;
    for (int i = 0; database.size() < 60000; ++i) database += "tavrel.hostile.line" + std::to_string(i) + ":\tpadding\n";
    database += "Xft.dpi:\t192\n";
    XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(database.data()), static_cast<int>(database.size()));
    XSync(display, False);
    Say("flooding");
    for (unsigned long i = 0;; ++i) {
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeAppend, nullptr, 0);
        // A short breath now and then: a client that never pauses has the
        // server itself serve nobody else, which no reader can help.
        if (i % 20 == 19) {
            XSync(display, False);
            usleep(300);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    display = XOpenDisplay(nullptr);
    if (!display) return 2;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const std::string mode = argv[1];
    if (mode == "owner" && argc == 3) return RunOwner(std::strtoul(argv[2], nullptr, 10));
    if (mode == "text-owner" && argc == 3) return RunTextOwner(argv[2]);
    if (mode == "drip-owner") return RunDripOwner();
    if (mode == "silent-owner") return RunSilentOwner();
    if (mode == "wrong-owner" && argc == 3) return RunWrongOwner(std::atoi(argv[2]));
    if (mode == "request" && argc == 4) return RunRequest(std::strtoul(argv[2], nullptr, 0), argv[3]);
    if (mode == "multiple" && argc == 4) return RunMultiple(std::atoi(argv[2]), argv[3]);
    if (mode == "silent" && argc == 3) return RunSilent(argv[2]);
    if (mode == "read" && argc == 3) return RunRead(argv[2]);
    if (mode == "dead-requests" && argc == 3) return RunDeadRequests(std::strtol(argv[2], nullptr, 10));
    if (mode == "dpi-flood") return RunDpiFlood();
    return 2;
}
