// The message queue of the one thread, the default window procedure and the
// nested modal loops of dialogs and message boxes.
//
// GetMessageW returns, in this order: posted messages, the quit message,
// WM_PAINT for a window with an invalid area, and otherwise shows what was
// drawn and waits for the screen's input. When the input has ended for good
// (the script is over, the display is gone) the innermost modal window gets
// WM_CLOSE, or the main window when no modal loop runs; a loop that still
// does not end is ended with the quit message, so a run always terminates.
//
// Modal loops nest on the one thread, and each keeps a frame on the modal
// stack. A loop ends when its caller's done flag is set, when the quit
// message arrives, when its own window is destroyed under it, or when it is
// cut. Destroying a top-level window that owns the window of a running loop
// does not happen at once: every loop from the lowest one that belongs to the
// window upwards is cut, their callers clean up and return, and the window is
// destroyed as soon as the modal stack has unwound to below those loops. So
// closing the main window while a message box or dialog is up ends the box
// first, and the code that opened the box still finds its owner alive when
// the box returns.
#include <array>
#include <deque>

#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "kernel/log.h"
#include "platform/dialogs.h"
#include "user/remote_windows.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

std::deque<MSG> g_queue;
bool g_quit = false;
int g_quitCode = 0;
bool g_inputEnded = false;
int g_closeRequests = 0;

// One running modal loop; the frame lives on RunModalLoop's stack.
struct ModalFrame {
    HWND window = nullptr;
    bool cut = false;   // the loop must end without an answer
    bool gone = false;  // its window was destroyed; the pointer is dead
};
std::vector<ModalFrame*> g_modalStack;

// Windows whose destruction waits until the modal stack is no deeper than
// depth.
struct PendingDestroy {
    HWND window;
    size_t depth;
};
std::vector<PendingDestroy> g_pendingDestroys;

// True when owner is window's owner, its owner's owner, and so on.
bool OwnedBy(HWND window, HWND owner)
{
    for (HWND o = window->owner; IsLive(o); o = o->owner)
        if (o == owner) return true;
    return false;
}

bool OwnerPendingDestroy(HWND window)
{
    for (HWND w = window; IsLive(w); w = w->owner)
        if (w->destroyPending) return true;
    return false;
}

// Cuts the loops from index `from` upwards and wakes the innermost one, which
// may be waiting for input.
void CutModalLoops(size_t from)
{
    for (size_t i = from; i < g_modalStack.size(); ++i) g_modalStack[i]->cut = true;
    PostInternal(nullptr, WM_NULL, 0, 0);
}

// Destroys the windows whose loops have all returned.
void RunPendingDestroys()
{
    for (size_t i = 0; i < g_pendingDestroys.size(); ++i) {
        if (g_modalStack.size() > g_pendingDestroys[i].depth) continue;
        const HWND window = g_pendingDestroys[i].window;
        g_pendingDestroys.erase(g_pendingDestroys.begin() + static_cast<long>(i));
        if (IsLive(window) && window->destroyPending) DestroyWindowNow(window);
        // The destruction may have changed the list; look at it afresh.
        i = static_cast<size_t>(-1);
    }
}

// Which keys are down, as of the key messages taken from the queue so far.
std::array<bool, 256> g_keysDown{};

void NoteKey(const MSG& m)
{
    if ((m.message == WM_KEYDOWN || m.message == WM_KEYUP) && m.wParam < g_keysDown.size())
        g_keysDown[m.wParam] = m.message == WM_KEYDOWN;
}

bool Matches(const MSG& m, HWND window, UINT first, UINT last)
{
    if (window && m.hwnd != window) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// What happens when no input will ever come again.
void InputEnded()
{
    ++g_closeRequests;
    HWND target = nullptr;
    if (!g_modalStack.empty() && !g_modalStack.back()->gone && IsWindow(g_modalStack.back()->window))
        target = g_modalStack.back()->window;
    else target = MainWindow();
    // A window that ignores several close requests does not keep the run alive.
    if (!target || g_closeRequests > 3 + static_cast<int>(g_modalStack.size()) * 3) {
        PostQuitMessage(0);
        return;
    }
    PostInternal(target, WM_CLOSE, 0, 0);
}

// Fills msg with the next message; false when there is none and wait is off.
bool NextMessage(MSG* msg, HWND window, UINT first, UINT last, bool remove, bool wait)
{
    for (;;) {
        RunPendingDestroys();
        for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
            if (!Matches(*it, window, first, last)) continue;
            *msg = *it;
            if (remove) {
                g_queue.erase(it);
                NoteKey(*msg);
            }
            return true;
        }
        if (g_quit) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, 0, {0, 0}};
            if (remove) {
                g_quit = false;
                // A loop ends here; the next one starts with a clean count.
                g_closeRequests = 0;
            }
            return true;
        }
        if (HWND p = NextWindowToPaint()) {
            if (!window || p == window) {
                *msg = MSG{p, WM_PAINT, 0, 0, 0, {0, 0}};
                return true;
            }
        }
        PresentDirty();
        backend::Screen* screen = gdi::CurrentScreen();
        if (g_inputEnded || !screen) {
            if (!wait) return false;
            InputEnded();
            continue;
        }
        if (!screen->pump(wait)) {
            g_inputEnded = true;
            continue;
        }
        if (!wait && g_queue.empty() && !NextWindowToPaint()) return false;
    }
}

}  // namespace

void PostInternal(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_queue.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
}

void RemoveMessagesFor(HWND window)
{
    std::erase_if(g_queue, [window](const MSG& m) { return m.hwnd == window; });
}

void CloseFromOutside()
{
    for (auto it = g_modalStack.rbegin(); it != g_modalStack.rend(); ++it) {
        const ModalFrame* f = *it;
        if (f->gone || f->cut || !IsWindow(f->window) || !EqualNoCase(f->window->className, u"Dialog")) continue;
        PostInternal(f->window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(f->window, IDCANCEL)));
        break;
    }
    // A main window already on its way out needs nothing more.
    if (HWND main = MainWindow()) {
        if (!main->destroyPending) PostInternal(main, WM_CLOSE, 0, 0);
    } else {
        PostQuitMessage(0);
    }
}

HWND InnermostModalWindow()
{
    for (auto it = g_modalStack.rbegin(); it != g_modalStack.rend(); ++it)
        if (!(*it)->gone && IsWindow((*it)->window)) return (*it)->window;
    return nullptr;
}

std::vector<HWND> ModalWindowsOwnedBy(HWND owner)
{
    std::vector<HWND> owned;
    for (const ModalFrame* f : g_modalStack)
        if (!f->gone && IsWindow(f->window) && OwnedBy(f->window, owner)) owned.push_back(f->window);
    return owned;
}

namespace {

// Whether a message from outside must wait for the modal loops to end. The
// main window is disabled under a dialog, and a menu's loop is waiting for
// its answer: a command now would open a second dialog over the first (or
// act under the menu), so it is refused. Closing goes through: it ends the
// dialogs first, as the close box does.
bool RefusedAsBusy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool closes = message == WM_CLOSEPROGRAM || message == WM_CLOSE;
    if (g_modalStack.empty() || closes || window == InnermostModalWindow()) return false;
    // A pointer from another process means nothing in the log.
    const long long shown = message == WM_COPYDATA ? 0 : static_cast<long long>(lParam);
    platform::Log("busy " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(shown));
    return true;
}

}  // namespace

OutsideDelivery PostFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(window)) return OutsideDelivery::NoWindow;
    if (RefusedAsBusy(window, message, wParam, lParam)) return OutsideDelivery::Busy;
    PostInternal(window, message, wParam, lParam);
    return OutsideDelivery::Posted;
}

OutsideDelivery SendFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (!IsWindow(window)) return OutsideDelivery::NoWindow;
    if (RefusedAsBusy(window, message, wParam, lParam)) return OutsideDelivery::Busy;
    result = SendMessageW(window, message, wParam, lParam);
    return OutsideDelivery::Posted;
}

ModalEnd RunModalLoop(HWND window, const bool& done)
{
    // A window on its way out gets no new loop.
    if (!IsWindow(window)) return ModalEnd::WindowGone;
    if (OwnerPendingDestroy(window)) return ModalEnd::Cut;
    ModalFrame frame;
    frame.window = window;
    g_modalStack.push_back(&frame);
    bool quit = false;
    MSG msg;
    while (!done && !frame.cut) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // The outer loop must see the quit message too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            quit = true;
            break;
        }
        // A dialog takes its keys (Enter, Escape, Tab) before its controls.
        if (!frame.gone && IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    std::erase(g_modalStack, &frame);
    if (frame.gone) return ModalEnd::WindowGone;
    if (done) return ModalEnd::Done;
    return quit ? ModalEnd::Quit : ModalEnd::Cut;
}

bool DeferDestroyForModalLoops(HWND window)
{
    if (window->parent) return false;
    if (window->destroyPending) return true;
    size_t lowest = g_modalStack.size();
    bool ownsOne = false;
    for (size_t i = 0; i < g_modalStack.size(); ++i) {
        const ModalFrame* f = g_modalStack[i];
        if (f->gone) continue;
        const bool owned = OwnedBy(f->window, window);
        ownsOne = ownsOne || owned;
        if ((owned || f->window == window) && lowest == g_modalStack.size()) lowest = i;
    }
    if (!ownsOne) return false;
    window->destroyPending = true;
    g_pendingDestroys.push_back(PendingDestroy{window, lowest});
    CutModalLoops(lowest);
    return true;
}

void ModalWindowDestroyed(HWND window)
{
    std::erase_if(g_pendingDestroys, [window](const PendingDestroy& p) { return p.window == window; });
    for (size_t i = 0; i < g_modalStack.size(); ++i) {
        ModalFrame* f = g_modalStack[i];
        if (f->gone || f->window != window) continue;
        f->gone = true;
        // The loops nested in this one end with it.
        CutModalLoops(i);
    }
}

void ResetMessageQueue()
{
    g_queue.clear();
    g_quit = false;
    g_quitCode = 0;
    g_inputEnded = false;
    g_closeRequests = 0;
    g_modalStack.clear();
    g_keysDown.fill(false);
    g_pendingDestroys.clear();
}

}  // namespace platform::user

using namespace platform::user;
namespace gdi = platform::gdi;
namespace backend = platform::backend;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (RemoteWindows* remote = CurrentRemoteWindows(); remote && remote->owns(window))
        return remote->send(window, message, wParam, lParam);
    if (!IsLive(window) || !window->proc) return 0;
    return window->proc(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !IsWindow(window)) return FALSE;
    PostInternal(window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    g_quit = true;
    g_quitCode = exitCode;
}

BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last)
{
    if (!message) return -1;
    NextMessage(message, window, first, last, true, true);
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove)
{
    if (!message) return FALSE;
    return NextMessage(message, window, first, last, (remove & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= static_cast<int>(g_keysDown.size())) return 0;
    return g_keysDown[static_cast<size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : 0;
}

// Characters come from the screen already translated, so there is nothing to do.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message || !message->hwnd) return 0;
    if (!IsLive(message->hwnd)) return 0;
    if (message->message == WM_PAINT) {
        HWND w = message->hwnd;
        if (w->frameDirty) PaintFrame(w);
        if (!w->invalid) return 0;
    }
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsLive(window)) return 0;
    switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (!window->background) return 0;
        RECT r;
        GetClientRect(window, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, window->background);
        return 1;
    }
    case WM_SETTEXT:
        window->text = FromWide(reinterpret_cast<LPCWSTR>(lParam));
        if (HasFrame(window)) {
            window->frameDirty = true;
        }
        // The program's main window names the desktop's window, as a title
        // bar would show it.
        if (window == MainWindow() && !window->text.empty())
            if (backend::Screen* screen = gdi::CurrentScreen()) screen->setTitle(window->text);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        const size_t capacity = static_cast<size_t>(wParam);
        if (!buffer || capacity == 0) return 0;
        const size_t n = std::min(capacity - 1, window->text.size());
        std::copy(window->text.begin(), window->text.begin() + static_cast<long>(n), buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_SETFONT:
        window->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(window->font);
    case WM_HELP:
        // Help travels up to the parent, as on the platform.
        if (window->parent) return SendMessageW(window->parent, message, wParam, lParam);
        return 0;
    default: return 0;
    }
}
