// Window classes and windows: creation, destruction, placement, stacking,
// text, and the lookups the program makes (FindWindowW, GetParent, ...).
//
// Creation sends WM_CREATE and then WM_SIZE with the client size; a window
// made with WS_VISIBLE is shown and, when top-level, activated. Destruction
// sends WM_DESTROY to the window and then to its children, releases their
// device contexts and repaints what they covered. A window that owns the
// window of a running modal loop is destroyed only once that loop has
// returned (see the message queue).
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "user/remote_windows.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

// A registered class: its name, kept as a separate string for lookups that ignore case, and the
// caller's WNDCLASSW copied whole. Each window copies the procedure, background and style when it
// is made, so later changes to the class leave existing windows alone.
struct WindowClass {
    std::u16string name;
    WNDCLASSW info{};
};

// Registered classes in the order they were registered; FindClass walks them one by one.
std::vector<WindowClass>& Classes()
{
    static std::vector<WindowClass> classes;
    return classes;
}

// Every window that has been made and not yet deleted. Handles are looked up by value, so a handle
// can still be tested after its window is deleted.
std::set<HWND>& Live()
{
    static std::set<HWND> live;
    return live;
}

// Unowned overlapped windows in the order they were made; the newest one
// alive is the main window, which scripts and the end of input address.
std::vector<HWND> g_mainCandidates;
// The active top-level window; it is read through GetActiveWindow, which also requires it to be a
// window not being destroyed.
HWND g_active = nullptr;
// The window with the keyboard focus; ForgetWindow clears it when that window is destroyed or
// hidden.
HWND g_focus = nullptr;
// Set through SetRemoteWindows; FindWindowW, GetParent, GetForegroundWindow and
// SetForegroundWindow consult it before the process's own windows.
RemoteWindows* g_remote = nullptr;

// The comparison ignores case, so "button" finds a class registered as "BUTTON"; returns null when
// no class matches.
WindowClass* FindClass(const std::u16string& name)
{
    for (auto& c : Classes())
        if (EqualNoCase(c.name, name)) return &c;
    return nullptr;
}

// A null name gives an empty name, which RegisterClassW refuses.
std::u16string ClassNameOf(LPCWSTR name)
{
    if (!name) return {};
    if (IS_INTRESOURCE(name)) return u"#" + std::u16string(1, static_cast<char16_t>(reinterpret_cast<uintptr_t>(name)));
    return FromWide(name);
}

// A child is ordered within its parent; every window without a parent, owned or not, shares the
// top-level list.
std::vector<HWND>& SiblingsOf(HWND w) { return w->parent ? w->parent->children : TopLevelWindows(); }

// Follows parent links only, not owners, so an owned pop-up is its own top-level window.
HWND TopLevelOf(HWND w)
{
    while (w && w->parent) w = w->parent;
    return w;
}

// The size is the client area's width and height, e.g. 98 by 59 for a captioned 100 by 80 window
// (see ClientRectInWindow).
void SendSize(HWND window)
{
    RECT c = ClientRectInWindow(window);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
}

}  // namespace

// Front to back: index 0 is the topmost window, and new or raised top-level windows are inserted
// there.
std::vector<HWND>& TopLevelWindows()
{
    static std::vector<HWND> list;
    return list;
}

// A null handle is never live.
bool IsLive(HWND window) { return window && Live().count(window) != 0; }
// Serials start at 1 because CreateWindowExW increments before assigning, so 0 can only mean a
// null or dead handle.
uint64_t WindowSerial(HWND window) { return IsLive(window) ? window->serial : 0; }

void SetRemoteWindows(RemoteWindows* remote) { g_remote = remote; }
RemoteWindows* CurrentRemoteWindows() { return g_remote; }
// Walks from the newest candidate back, skipping windows that are gone or being destroyed, so when
// the newest main window goes the previous one takes over.
HWND MainWindow()
{
    for (auto it = g_mainCandidates.rbegin(); it != g_mainCandidates.rend(); ++it)
        if (IsLive(*it) && !(*it)->destroying) return *it;
    return nullptr;
}

// WS_CAPTION includes WS_BORDER and WS_DLGFRAME, so any captioned window also counts as framed.
bool HasFrame(HWND w) { return (w->style & (WS_CAPTION | WS_BORDER | WS_DLGFRAME)) != 0; }
// The bar exists only after SetScrollInfo and counts only while its own WS_VISIBLE is set.
bool HasOwnVScroll(HWND w) { return w->ownVScroll && (w->ownVScroll->style & WS_VISIBLE); }

// Example, a 100 by 80 window with WS_CAPTION: the top moves down by CaptionHeight 20, and the
// frame takes BorderWidth 1 from the left, right and bottom. That gives {1, 20, 99, 79}, a 98 by
// 59 client area.
RECT ClientRectInWindow(HWND w)
{
    RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    // WS_CAPTION is two bits, and only both together count as a caption; WS_BORDER alone gives
    // just the frame.
    if ((w->style & WS_CAPTION) == WS_CAPTION) r.top += CaptionHeight;
    if (HasFrame(w)) {
        r.left += BorderWidth;
        r.right -= BorderWidth;
        r.bottom -= BorderWidth;
        // Without a caption the top border is taken as well; with one, the caption height already
        // covers it.
        if ((w->style & WS_CAPTION) != WS_CAPTION) r.top += BorderWidth;
    }
    // The window's own scroll bar takes its width from the client area.
    if (HasOwnVScroll(w)) r.right -= GetSystemMetrics(SM_CXVSCROLL);
    // A window smaller than its frame gets an empty client area instead of a negative one.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Recurses up the parents, adding each one's client origin. A nonClient child (the own scroll bar)
// is placed relative to its parent's whole window rectangle instead, because it lies in the frame.
RECT WindowRectOnScreen(HWND w)
{
    RECT r = w->rect;
    if (w->parent) {
        RECT pc = w->nonClient ? WindowRectOnScreen(w->parent) : ClientRectOnScreen(w->parent);
        OffsetRect(&r, pc.left, pc.top);
    }
    return r;
}

// The window's screen rectangle shifted by the client area's offset inside it.
RECT ClientRectOnScreen(HWND w)
{
    RECT wr = WindowRectOnScreen(w);
    RECT c = ClientRectInWindow(w);
    OffsetRect(&c, wr.left, wr.top);
    return c;
}

// Returns false as soon as the window or any ancestor lacks WS_VISIBLE; owners are not consulted.
bool IsShown(HWND w)
{
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

// Any window passed stands for its top-level ancestor. g_active is changed before either message
// is sent, so WM_ACTIVATE handlers already see the new window as active. The old window, unless it
// is going, gets WA_INACTIVE with the new one in lParam; then the new one gets WA_ACTIVE with the
// old. Activating the already active window sends nothing.
void ActivateTopLevel(HWND window)
{
    window = TopLevelOf(window);
    if (window == g_active) return;
    HWND old = g_active;
    g_active = window;
    if (IsLive(old) && !old->destroying)
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
    if (IsLive(window)) SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
}

// Called when a window is destroyed and when a top-level window is hidden. The window loses the
// focus and its main-window candidacy, so a hidden main window stops being MainWindow. If it was
// active, another window is activated.
void ForgetWindow(HWND window)
{
    if (g_focus == window) g_focus = nullptr;
    std::erase(g_mainCandidates, window);
    if (g_active == window) {
        g_active = nullptr;
        // The owner, or else the topmost shown window, becomes active.
        HWND next = IsLive(window->owner) && !window->owner->destroying ? window->owner : nullptr;
        // With no live owner, the first shown window in the front-to-back list, the topmost, is
        // activated.
        if (!next)
            for (HWND w : TopLevelWindows())
                if (w != window && !w->destroying && (w->style & WS_VISIBLE)) {
                    next = w;
                    break;
                }
        if (next) ActivateTopLevel(next);
    }
}

// Iterates a copy because MoveWindow sends messages whose handlers may create, destroy or restack
// windows.
void ScreenResized(int width, int height)
{
    gdi::GeometryChanged();
    for (HWND w : std::vector<HWND>(TopLevelWindows())) {
        if (!IsLive(w)) continue;
        if (w == MainWindow()) {
            MoveWindow(w, 0, 0, width, height, TRUE);
        } else if (w->fitsScreen) {
            MoveWindow(w, 0, 0, width, std::max(0, height - w->screenGap), TRUE);
        } else {
            const int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
            // Example: a 200 by 100 window on a 480 by 320 screen moves to (140, 110); a window
            // wider than the screen sits at x 0.
            MoveWindow(w, std::max(0, (width - ww) / 2), std::max(0, (height - wh) / 2), ww, wh, TRUE);
        }
    }
    ExposeScreenArea(RECT{0, 0, width, height});
}

// Destroys from the back of the top-level list, the bottom-most window first; owned windows go
// with their owners.
void DestroyAllWindows()
{
    while (!TopLevelWindows().empty()) {
        HWND w = TopLevelWindows().back();
        DestroyWindowNow(w);
        if (IsLive(w)) break;  // should not happen; avoid spinning
    }
    g_active = g_focus = nullptr;
    g_mainCandidates.clear();
}

}  // namespace platform::user

using namespace platform::user;
namespace gdi = platform::gdi;
namespace backend = platform::backend;

// A null pointer, name or procedure, an empty name, or a name already registered in any case gives
// 0. On success the result is 0xC000 plus the number of classes now registered, so the first class
// gives 0xC001.
WORD RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
    std::u16string name = ClassNameOf(windowClass->lpszClassName);
    if (name.empty() || FindClass(name)) return 0;
    Classes().push_back(WindowClass{name, *windowClass});
    return static_cast<WORD>(0xC000 + Classes().size());
}

// Only the procedure, background and name are set; the style, icon and other fields stay zero.
void platform::user::RegisterClassOnce(LPCWSTR name, WNDPROC proc, HBRUSH background)
{
    if (FindClass(ClassNameOf(name))) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// Windows already made keep the procedure, background and style they copied; only later creations
// stop finding the class. The instance argument is ignored.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    std::u16string name = ClassNameOf(className);
    auto& cs = Classes();
    auto it = std::find_if(cs.begin(), cs.end(), [&](const WindowClass& c) { return EqualNoCase(c.name, name); });
    if (it == cs.end()) return FALSE;
    cs.erase(it);
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // The built-in control classes are registered on first use so that their names resolve below.
    RegisterBuiltinClasses();
    WindowClass* cls = FindClass(ClassNameOf(className));
    if (!cls) return nullptr;
    // A child needs a live parent; for a top-level window the parent is optional and only supplies
    // its owner.
    if ((style & WS_CHILD) && !IsLive(parent)) return nullptr;

    // Serials never repeat within the process, even when a new window gets a freed address.
    static uint64_t lastSerial = 0;
    auto* w = new PlatformWindow;
    w->serial = ++lastSerial;
    w->className = cls->name;
    w->proc = cls->info.lpfnWndProc;
    w->background = cls->info.hbrBackground;
    w->classStyle = cls->info.style;
    w->instance = instance;
    w->text = FromWide(windowName);
    // WS_VISIBLE is held back so the window stays hidden through WM_CREATE and WM_SIZE; ShowWindow
    // sets it at the end, together with invalidation and activation.
    w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    w->exStyle = exStyle;
    backend::Screen* screen = gdi::CurrentScreen();
    // With no current screen, default sizes come out as 240 by 320.
    const int sw = screen ? screen->width() : 240, sh = screen ? screen->height() : 320;
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    // A default size fills the screen for a top-level window and is empty for a child; a default
    // position is 0.
    if (width == CW_USEDEFAULT) width = (style & WS_CHILD) ? 0 : sw;
    if (height == CW_USEDEFAULT) height = (style & WS_CHILD) ? 0 : sh;
    // Negative sizes become 0, e.g. width -5 at x 10 gives left 10 and right 10.
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child, the menu argument carries its control id.
        w->id = static_cast<int>(reinterpret_cast<uintptr_t>(menu));
        parent->children.push_back(w);  // new children go to the back
    } else {
        // The owner is the parent's top-level ancestor, so a window created with a child as parent
        // is owned by that child's top-level window.
        w->owner = IsLive(parent) ? TopLevelOf(parent) : nullptr;
        // New top-level windows start at the front.
        TopLevelWindows().insert(TopLevelWindows().begin(), w);
        if (!w->owner && !(style & WS_POPUP)) {
            g_mainCandidates.push_back(w);
            // The main window fills the screen: its class's icon is the
            // one the desktop shows for the screen's window.
            if (screen && cls->info.hIcon) screen->setIcon(IconPictures(cls->info.hIcon));
        }
    }
    // Live from here on, so the messages sent during creation reach the window.
    Live().insert(w);

    // The structure carries the arguments as passed, CW_USEDEFAULT included, not the adjusted
    // rectangle.
    CREATESTRUCTW cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    // A result of -1 from WM_CREATE cancels creation.
    if (SendMessageW(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    // Each later step checks IsLive again, because any handler it calls may have destroyed the
    // window.
    if (!IsLive(w)) return nullptr;
    SendSize(w);
    // Only the main window announces its minimum size to the screen.
    if (IsLive(w) && w == MainWindow()) AnnounceMinimumSize(w);
    if (IsLive(w) && (style & WS_VISIBLE)) ShowWindow(w, SW_SHOW);
    return IsLive(w) ? w : nullptr;
}

// False during teardown, even though the window stays in the live set until it is deleted.
BOOL IsWindow(HWND window) { return IsLive(window) && !window->destroying; }

BOOL DestroyWindow(HWND window)
{
    // A second call while destruction is running does nothing.
    if (!IsLive(window) || window->destroying) return FALSE;
    // A window that owns a running modal loop waits until the loop returns.
    if (DeferDestroyForModalLoops(window)) return TRUE;
    return DestroyWindowNow(window);
}

// destroying is set first, so nested calls from handlers return FALSE and IsWindow already reports
// the window gone.
BOOL platform::user::DestroyWindowNow(HWND window)
{
    if (!IsLive(window) || window->destroying) return FALSE;
    window->destroying = true;
    ModalWindowDestroyed(window);
    // Visibility and the screen area are read before anything is hidden, so the uncovered area can
    // be repainted at the end.
    const bool wasShown = IsShown(window);
    const RECT area = WindowRectOnScreen(window);

    // Owned top-level windows go first, as on the platform.
    if (!window->parent)
        for (HWND w : std::vector<HWND>(TopLevelWindows()))
            if (IsLive(w) && w->owner == window) DestroyWindowNow(w);

    // The window is hidden before WM_DESTROY, so painting and hit-testing skip it while handlers
    // run.
    window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    // The parent forgets its own scroll bar, so its client area widens back.
    if (window->parent && window->parent->ownVScroll == window) window->parent->ownVScroll = nullptr;
    gdi::GeometryChanged();
    ForgetWindow(window);
    InputWindowDestroyed(window);
    // The window gets WM_DESTROY before its children. The children are destroyed from a copy of
    // the list because each one removes itself from it.
    SendMessageW(window, WM_DESTROY, 0, 0);
    for (HWND child : std::vector<HWND>(window->children)) DestroyWindowNow(child);

    auto& sib = SiblingsOf(window);
    if (auto it = std::find(sib.begin(), sib.end(), window); it != sib.end()) sib.erase(it);
    gdi::ReleaseWindowDcs(window);
    RemoveMessagesFor(window);
    Live().erase(window);
    gdi::GeometryChanged();
    if (wasShown) ExposeScreenArea(area);
    // After the delete the handle is dead. IsLive may accept it again if a later window gets the
    // same address, and WindowSerial tells the two apart.
    delete window;
    return TRUE;
}

// Returns whether the window was visible before the call. Hiding an already hidden window returns
// FALSE and does nothing. Hiding exposes what lay under the window, clears the focus only if the
// window itself held it, and runs ForgetWindow for a top-level window.
BOOL ShowWindow(HWND window, int command)
{
    if (!IsWindow(window)) return FALSE;
    const bool was = (window->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (!was) return FALSE;
        window->style &= ~static_cast<DWORD>(WS_VISIBLE);
        gdi::GeometryChanged();
        ExposeScreenArea(WindowRectOnScreen(window));
        if (GetFocus() && (GetFocus() == window)) SetFocus(nullptr);
        if (!window->parent) ForgetWindow(window);
        return TRUE;
    }
    if (!was) {
        window->style |= WS_VISIBLE;
        gdi::GeometryChanged();
        InvalidateWhole(window, true);
        // Only direct children are invalidated here.
        for (HWND c : window->children) InvalidateWhole(c, true);
    }
    // Any command except SW_SHOWNA activates a top-level window, even one that was already
    // visible.
    if (!window->parent && command != SW_SHOWNA) ActivateTopLevel(window);
    return was ? TRUE : FALSE;
}

// Paints at once: the frame first, then WM_PAINT sent straight to the procedure. A valid window
// gets no message.
BOOL UpdateWindow(HWND window)
{
    if (!IsWindow(window)) return FALSE;
    if (window->frameDirty) PaintFrame(window);
    if (window->invalid) SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (!IsWindow(window)) return FALSE;
    const RECT oldArea = WindowRectOnScreen(window);
    const bool shown = IsShown(window);
    RECT r = window->rect;
    // Moves the rectangle and keeps its size, e.g. {10,10,60,40} moved to (0, 5) becomes
    // {0,5,50,35}.
    if (!(flags & SWP_NOMOVE)) OffsetRect(&r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, width);
        r.bottom = r.top + std::max(0, height);
    }
    // moved and sized compare with the old rectangle, so a call that changes nothing sends no
    // WM_SIZE or WM_MOVE.
    const bool moved = r.left != window->rect.left || r.top != window->rect.top;
    const bool sized = (r.right - r.left) != (window->rect.right - window->rect.left) ||
                       (r.bottom - r.top) != (window->rect.bottom - window->rect.top);
    window->rect = r;
    if (sized) LayoutOwnScrollBar(window);
    if (!(flags & SWP_NOZORDER)) {
        auto& sib = SiblingsOf(window);
        // A window enters its siblings' list when it is made and leaves it only when destroyed, so
        // the find succeeds here.
        sib.erase(std::find(sib.begin(), sib.end(), window));
        if (insertAfter == HWND_BOTTOM) sib.push_back(window);
        else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST || !IsLive(insertAfter))
            sib.insert(sib.begin(), window);
        else {
            auto at = std::find(sib.begin(), sib.end(), insertAfter);
            // The window goes right after insertAfter when that is a sibling; a live window from
            // another list puts it at the back.
            sib.insert(at == sib.end() ? sib.end() : at + 1, window);
        }
    }
    if (flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    gdi::GeometryChanged();
    // The old area is exposed and the new one invalidated, so both places repaint.
    if (shown) ExposeScreenArea(oldArea);
    if (IsShown(window)) InvalidateWhole(window, true);

    WINDOWPOS pos{window,
                  insertAfter,
                  static_cast<int>(r.left),
                  static_cast<int>(r.top),
                  static_cast<int>(r.right - r.left),
                  static_cast<int>(r.bottom - r.top),
                  flags};
    // The flags the procedure sees also report when nothing moved or changed size.
    if (!moved) pos.flags |= SWP_NOMOVE;
    if (!sized) pos.flags |= SWP_NOSIZE;
    SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // The size message goes straight to the window, whatever its procedure
    // did with the position message.
    if (sized && IsWindow(window)) SendSize(window);
    if (moved && IsWindow(window)) SendMessageW(window, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    // Only a top-level window shown by this call is activated; ShowTooltip passes SWP_NOACTIVATE,
    // so its pop-up never is.
    if ((flags & SWP_SHOWWINDOW) && !window->parent && IsWindow(window) && !(flags & SWP_NOACTIVATE)) ActivateTopLevel(window);
    return TRUE;
}

// Keeps the stacking order and never activates.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!IsWindow(window) || !rect) return FALSE;
    *rect = WindowRectOnScreen(window);
    return TRUE;
}

// Client coordinates start at 0,0, so only the client area's size is returned.
BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!IsWindow(window) || !rect) return FALSE;
    RECT c = ClientRectInWindow(window);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

// Adds the client area's screen origin; ScreenToClient subtracts it.
BOOL ClientToScreen(HWND window, POINT* point)
{
    if (!IsWindow(window) || !point) return FALSE;
    RECT c = ClientRectOnScreen(window);
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    if (!IsWindow(window) || !point) return FALSE;
    RECT c = ClientRectOnScreen(window);
    point->x -= c.left;
    point->y -= c.top;
    return TRUE;
}

// Remote windows are answered first. Otherwise returns the parent of a child, the owner of a
// top-level window, or null for an unowned one.
HWND GetParent(HWND window)
{
    if (g_remote && g_remote->owns(window)) return g_remote->parent(window);
    if (!IsWindow(window)) return nullptr;
    return window->parent ? window->parent : window->owner;
}

// GW_CHILD gives the frontmost child that is not part of the frame. GW_HWNDFIRST and GW_HWNDNEXT
// walk the sibling list front to back. Other relations give null.
HWND GetWindow(HWND window, UINT relation)
{
    if (!IsWindow(window)) return nullptr;
    switch (relation) {
    case GW_CHILD:
        for (HWND c : window->children)
            if (!c->nonClient) return c;
        return nullptr;
    case GW_OWNER: return window->owner;
    case GW_HWNDFIRST: return SiblingsOf(window).front();
    case GW_HWNDNEXT: {
        auto& sib = SiblingsOf(window);
        auto it = std::find(sib.begin(), sib.end(), window);
        // Null for the last window in the list.
        return (it != sib.end() && it + 1 != sib.end()) ? *(it + 1) : nullptr;
    }
    default: return nullptr;
    }
}

BOOL IsWindowVisible(HWND window) { return IsWindow(window) && IsShown(window); }

BOOL IsWindowEnabled(HWND window) { return IsWindow(window) && !(window->style & WS_DISABLED); }

// Returns the previous disabled state: nonzero when the window was disabled.
BOOL EnableWindow(HWND window, BOOL enable)
{
    if (!IsWindow(window)) return FALSE;
    const BOOL wasDisabled = (window->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable) window->style &= ~static_cast<DWORD>(WS_DISABLED);
    else window->style |= WS_DISABLED;
    // True only when the state changes. For example, a disabled window (wasDisabled TRUE) given
    // enable TRUE gets WM_ENABLE and repaints; enabling an enabled window sends nothing.
    if (wasDisabled == (enable ? TRUE : FALSE)) {
        SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
        InvalidateWhole(window, true);
    }
    // Disabling the focus window clears the focus; focus held by one of its children stays.
    if (!enable && g_focus && (g_focus == window)) SetFocus(nullptr);
    return wasDisabled;
}

// Searches top-level windows front to back, so the frontmost match wins. A null argument matches
// anything, the class name ignores case, and the title must match exactly.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    const std::u16string cls = className ? ClassNameOf(className) : std::u16string();
    const std::u16string name = windowName ? FromWide(windowName) : std::u16string();
    for (HWND w : TopLevelWindows()) {
        if (w->destroying) continue;
        if (className && !EqualNoCase(w->className, cls)) continue;
        if (windowName && w->text != name) continue;
        return w;
    }
    // A program running in another process, when this one hands over to it.
    if (g_remote) return g_remote->find(cls, name);
    return nullptr;
}

// The foreground is the desktop's: while another program's window is in
// front there is none of ours to name (its windows have no handle here).
// Inside the process the active window is the one that gets the keys either
// way (GetActiveWindow).
HWND GetForegroundWindow()
{
    // While remote windows are set, the remote side answers alone.
    if (g_remote) return g_remote->foreground();
    HWND active = GetActiveWindow();
    if (!active) return nullptr;
    backend::Screen* screen = gdi::CurrentScreen();
    // Without a screen, the active window counts as the foreground window.
    return !screen || screen->inFront() ? active : nullptr;
}

BOOL SetForegroundWindow(HWND window)
{
    if (g_remote && g_remote->owns(window)) return g_remote->activate(window);
    if (!IsWindow(window)) return FALSE;
    // The desktop is asked first, so that the window activated below is
    // the one that gets the keys once the screen is in front.
    if (backend::Screen* screen = gdi::CurrentScreen()) screen->bringToFront();
    RaiseTopLevel(window);
    // The window the user can act on comes forward: a window under a dialog
    // or a message box is disabled, so the windows of the modal loops it
    // owns go over it, the innermost last and active (a menu only in front,
    // as it never takes the activation).
    HWND active = nullptr;
    // Modal windows come outermost first and each is moved to the front in turn, so the innermost
    // ends up frontmost. A window with WS_EX_NOACTIVATE is raised but not activated.
    for (HWND modal : ModalWindowsOwnedBy(TopLevelOf(window))) {
        auto& list = TopLevelWindows();
        list.erase(std::find(list.begin(), list.end(), modal));
        list.insert(list.begin(), modal);
        InvalidateWhole(modal, true);
        for (HWND c : modal->children) InvalidateWhole(c, true);
        if (!(modal->exStyle & WS_EX_NOACTIVATE)) active = modal;
    }
    gdi::GeometryChanged();
    if (active) ActivateTopLevel(active);
    return TRUE;
}

namespace platform::user {

void RaiseTopLevel(HWND window)
{
    if (!IsWindow(window)) return;
    HWND top = TopLevelOf(window);
    auto& list = TopLevelWindows();
    list.erase(std::find(list.begin(), list.end(), top));
    list.insert(list.begin(), top);
    gdi::GeometryChanged();
    InvalidateWhole(top, true);
    for (HWND c : top->children) InvalidateWhole(c, true);
    ActivateTopLevel(top);
}

}  // namespace platform::user

// Null while the active window is being destroyed or is gone.
HWND GetActiveWindow() { return IsWindow(g_active) ? g_active : nullptr; }

// Returns the previous value even when the new handle is not a window, in which case nothing
// changes.
HWND SetActiveWindow(HWND window)
{
    HWND old = g_active;
    if (IsWindow(window)) ActivateTopLevel(window);
    return old;
}

// Passing null clears the focus; a handle that is not a window returns null and changes nothing.
HWND SetFocus(HWND window)
{
    HWND old = IsWindow(g_focus) ? g_focus : nullptr;
    if (window && !IsWindow(window)) return nullptr;
    if (old == window) return old;
    g_focus = window;
    if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The WM_KILLFOCUS handler may move the focus elsewhere, so WM_SETFOCUS is sent only if the
    // focus is still this window.
    if (window && g_focus == window) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return IsWindow(g_focus) ? g_focus : nullptr; }

// Returns the first direct child with the id, skipping frame parts such as the own scroll bar;
// grandchildren are not searched.
HWND GetDlgItem(HWND dialog, int id)
{
    if (!IsWindow(dialog)) return nullptr;
    for (HWND c : dialog->children)
        if (c->id == id && !c->nonClient) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND window) { return IsWindow(window) ? window->id : 0; }

// The text is stored by the procedure's WM_SETTEXT handling, not here; the result is whether that
// returned nonzero.
BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!IsWindow(window)) return FALSE;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int capacity)
{
    if (!IsWindow(window) || !buffer || capacity <= 0) return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

// Copies at most capacity - 1 characters and always terminates, e.g. "BUTTON" into capacity 4
// gives "BUT" and returns 3.
int GetClassNameW(HWND window, LPWSTR buffer, int capacity)
{
    if (!IsWindow(window) || !buffer || capacity <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(capacity - 1), window->className.size());
    std::copy_n(window->className.begin(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND window)
{
    if (!IsWindow(window)) return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

// GWL_STYLE and GWL_EXSTYLE pass through LONG; unknown indexes give 0.
LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    if (!IsWindow(window)) return 0;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWL_USERDATA: return window->userData;
    case GWL_ID: return window->id;
    case DWL_MSGRESULT: return window->dialogResult;
    case DWL_USER: return window->dialogUser;
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    if (!IsWindow(window)) return 0;
    // Read first so the old value can be returned; an unknown index changes nothing and returns 0.
    LONG_PTR old = GetWindowLongPtrW(window, index);
    switch (index) {
    case GWL_WNDPROC: window->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWL_STYLE:
        window->style = static_cast<DWORD>(value);
        // A new style can change visibility or the frame, so the painting layer is told the
        // geometry changed; nothing is invalidated here.
        platform::gdi::GeometryChanged();
        break;
    case GWL_EXSTYLE: window->exStyle = static_cast<DWORD>(value); break;
    case GWL_USERDATA: window->userData = value; break;
    case GWL_ID: window->id = static_cast<int>(value); break;
    case DWL_MSGRESULT: window->dialogResult = value; break;
    case DWL_USER: window->dialogUser = value; break;
    default: return 0;
    }
    return old;
}

// Narrow wrappers: values are cut to LONG in both directions.
LONG GetWindowLongW(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrW(window, index)); }
LONG SetWindowLongW(HWND window, int index, LONG value) { return static_cast<LONG>(SetWindowLongPtrW(window, index, value)); }
