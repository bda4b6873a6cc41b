// Inside the window manager: the window objects, the stacking order, and the
// helpers the message queue, painting, input and controls share.
//
// Top-level windows are kept front to back in one list and are composed onto
// the one screen; children are kept front to back in their parent. A
// window's rectangle is relative to its parent's client area (screen
// coordinates for top-level windows). Windows with a caption have a
// non-client frame that the window manager draws itself: a caption bar with
// the title and, where the style asks for it, an OK button and a close box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/screen.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/user.h"

// What a control class keeps for one of its windows (a list box's items, an
// edit control's selection, ...). It hangs off the window's record: made when
// the control first needs it, let go by the control when it is destroyed,
// and freed with the record in any case.
struct ControlState {
    virtual ~ControlState() = default;
};

struct PlatformWindow {
    std::u16string className;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    UINT classStyle = 0;
    HINSTANCE instance = nullptr;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{0, 0, 0, 0};
    PlatformWindow* parent = nullptr;       // children only
    PlatformWindow* owner = nullptr;        // top-level windows only
    std::vector<PlatformWindow*> children;  // front to back
    int id = 0;
    LONG_PTR userData = 0;
    LONG_PTR dialogResult = 0;  // DWL_MSGRESULT
    LONG_PTR dialogUser = 0;    // DWL_USER
    HFONT font = nullptr;
    bool destroying = false;
    // DestroyWindow was called while a modal loop of an owned window ran;
    // the window goes once those loops have returned.
    bool destroyPending = false;
    bool createdVisible = false;
    // Pending painting, client coordinates.
    bool invalid = false;
    RECT invalidRect{0, 0, 0, 0};
    bool erase = false;
    bool frameDirty = false;
    // The window's own vertical scroll bar (a child lying in the non-client
    // area at the right edge), made by SetScrollInfo(SB_VERT); and, on that
    // bar, the mark that it belongs to the frame rather than the client area.
    PlatformWindow* ownVScroll = nullptr;
    bool nonClient = false;
    // The name the automation script's dump finds this window by, beside
    // its class and text (Platform_SetAutomationName); empty for most.
    std::string automationName;
    // Names this window for the process's whole life (see WindowSerial).
    uint64_t serial = 0;
    // A dialog the shell sized to the screen (SHInitDialog) keeps covering
    // it when the screen changes size: the whole screen, less screenGap
    // pixels at the bottom.
    bool fitsScreen = false;
    int screenGap = 0;
    // The control class's own state; see ControlState.
    std::unique_ptr<ControlState> control;
};

namespace platform::user {

// Metrics of the non-client frame.
constexpr int CaptionHeight = 20;
constexpr int BorderWidth = 1;
// The pointer: presses of a double click lie in a box of DoubleClickBox
// pixels a side around the first, and a press becomes a drag once the
// pointer is further than DragThreshold from it. The desktop's drag
// threshold and double-click time replace these two where the screen has
// them (Screen::pointerSettings).
constexpr int DoubleClickBox = 4;
constexpr int DragThreshold = 4;
constexpr unsigned DefaultDoubleClickMs = 400;

// The window's control state when it is a State, else null.
template <typename State> State* FindControlState(HWND window) { return dynamic_cast<State*>(window->control.get()); }

// The window's control state, made (in place of any other) when the window
// has no State yet.
template <typename State> State& ControlStateOf(HWND window)
{
    if (State* state = FindControlState<State>(window)) return *state;
    auto made = std::make_unique<State>();
    State& state = *made;
    window->control = std::move(made);
    return state;
}

bool IsLive(HWND window);
// A number given to one window only, for the process's whole life: a later
// window never gets it, even when its handle is the address a window that
// has gone had. 0 for a window that is not alive.
uint64_t WindowSerial(HWND window);
std::vector<HWND>& TopLevelWindows();
HWND MainWindow();
// The pictures of an icon, in the sizes its resource holds.
std::vector<backend::ScreenIcon> IconPictures(HICON icon);

// Client area of a window, in screen coordinates.
RECT ClientRectOnScreen(HWND window);
// The window's whole rectangle, in screen coordinates.
RECT WindowRectOnScreen(HWND window);
RECT ClientRectInWindow(HWND window);
bool IsShown(HWND window);        // visible and every ancestor visible
bool HasFrame(HWND window);       // caption or border drawn by the window manager
bool HasOwnVScroll(HWND window);  // its own vertical scroll bar is shown
// Puts the window's own scroll bar along the right edge of its client area.
void LayoutOwnScrollBar(HWND window);

// Marks an area of the screen as uncovered: every shown window repaints its
// part of it.
void ExposeScreenArea(const RECT& area);
void InvalidateWhole(HWND window, bool erase);
// Draws the frames whose windows need it and finds the next window to paint.
HWND NextWindowToPaint();
void PaintFrame(HWND window);

// The window at a screen point that takes pen input (deepest shown, enabled
// child); null when none. hitCaption receives the caption hit, if any.
enum class CaptionHit { None, Caption, OkButton, CloseBox };
HWND WindowFromScreenPoint(POINT point, CaptionHit* hitCaption);

// The message queue and modal loops.
void PostInternal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RemoveMessagesFor(HWND window);
// How a modal loop ended. Only after WindowGone must the caller leave the
// window alone: it was destroyed under the loop and the handle is dead.
enum class ModalEnd {
    Done,        // done became true
    Cut,         // the window, or a window that owns it, is being destroyed
    Quit,        // the quit message arrived
    WindowGone,  // the modal window itself was destroyed
};
// Runs messages until done becomes true, the quit message arrives (which is
// posted again for the outer loop) or the loop is cut. window is the modal
// window: when input ends for good it receives WM_CLOSE. The caller keeps
// its state (and done) in its own frame, never only in the window.
ModalEnd RunModalLoop(HWND window, const bool& done);
// The innermost running modal loop's window (a dialog, a message box, a
// pop-up menu), or null when none runs. The keyboard goes to it.
HWND InnermostModalWindow();

// The windows of the running modal loops that owner owns (directly or
// through other owned windows), outermost first.
std::vector<HWND> ModalWindowsOwnedBy(HWND owner);

// A message from outside the program's own input: a script's command and
// send lines, another program's SEND through the instance socket. While a
// dialog, a message box or a menu is open (a modal loop runs) only the
// messages that close the program (WM_CLOSEPROGRAM, WM_CLOSE) and
// messages for the innermost modal window itself are posted; any other is
// refused as Busy, logged as "busy MSG WPARAM LPARAM", and nothing happens.
enum class OutsideDelivery { Posted, Busy, NoWindow };
OutsideDelivery PostFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The same check, then the message is sent at once and result gets what the
// window returned (Posted stands for delivered).
OutsideDelivery SendFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// For DestroyWindow: when a running modal loop belongs to a window that
// window owns, cuts the loops and puts the destruction off until they have
// returned; true when it was put off (or already is).
bool DeferDestroyForModalLoops(HWND window);
// For the destruction of any window: loops running for it end.
void ModalWindowDestroyed(HWND window);
// Destroys a window, its owned windows and its children at once.
BOOL DestroyWindowNow(HWND window);

// Activation and focus bookkeeping when a window goes away.
void ForgetWindow(HWND window);
void ActivateTopLevel(HWND window);
// Puts the window's top-level window above the others and activates it,
// inside the process only (SetForegroundWindow also asks the desktop).
// SetForegroundWindow then raises the windows of the modal loops the window
// owns over it, so that the innermost one is in front and active.
void RaiseTopLevel(HWND window);

// The desktop asks the program to end (a signal): the innermost dialog is
// cancelled as Escape would, then the main window is closed as by its close
// box. Message boxes end when their owner goes.
void CloseFromOutside();

// Asks a new main window for its MINMAXINFO and tells the screen the
// smallest size it may be made (window_placement.cpp).
void AnnounceMinimumSize(HWND window);

// Called when the screen changed size: the main window and the dialogs sized
// to the screen take the new size (and their WM_SIZE), other windows are
// centred again.
void ScreenResized(int width, int height);
// Destroys every window; ResetWindowManager also forgets queued messages
// and message box answers.
void DestroyAllWindows();
void ResetMessageQueue();
void ResetMessageBoxAnswers();

// Connects the window manager to the current screen (painting); input
// reaches it through InputEventSink.
void AttachScreen();
backend::EventSink* InputEventSink();
// Forgets the pen's and the pointer's state (capture, hover, clicks).
void ResetInput();
// A window is going: it no longer holds the capture or anything of input.
void InputWindowDestroyed(HWND window);
// Destroys every window and forgets all queued messages and answers.
void ResetWindowManager();
// Shows what was drawn since the last call.
void PresentDirty();

// SetScrollInfo for the window's own vertical scroll bar.
int SetOwnVScrollInfo(HWND window, const SCROLLINFO* info, BOOL redraw);

// Registers the built-in control classes once.
void RegisterBuiltinClasses();
// Registers one of the layer's own window classes unless a class of that
// name is registered already; the built-in windows call it before they make
// their first window.
void RegisterClassOnce(LPCWSTR name, WNDPROC proc, HBRUSH background = nullptr);
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// UTF-16 helpers.
std::u16string FromWide(LPCWSTR text);
bool EqualNoCase(const std::u16string& a, const std::u16string& b);

}  // namespace platform::user
