// Windows, messages, the message loop and message boxes.
//
// Windows are owned by the window manager; their procedures run on the one
// thread that pumps messages. Top-level windows are composed onto the one
// screen; child windows lie inside their parents and are clipped by them.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008  // the window hears WM_LBUTTONDBLCLK and WM_LBUTTONTRIPLECLK

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_NOACTIVATE 0x08000000L  // a tap on it leaves the active window active
#define WS_EX_CAPTIONOKBTN 0x80000000L

#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_SHOWNA 8

// SetWindowPos.
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// GetWindowLong indices.
#define GWL_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define DWL_MSGRESULT 0
#define DWL_USER 8

// Message box styles.
#define MB_TYPEMASK 0x0000000FL  // the buttons: one of the four below
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON2 0x00000100L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// GetSystemMetrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXDOUBLECLK 36  // a double click's presses lie in a box this size
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXDRAG 68  // the pointer moves further than this from a press: a drag
#define SM_CYDRAG 69

// Stock icons.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

struct WINDOWPLACEMENT {
    UINT length;  // sizeof(WINDOWPLACEMENT)
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// The main window's answer to WM_GETMINMAXINFO, asked once it is created:
// ptMinTrackSize is the smallest the screen's window may be made, in the
// screen's logical pixels (1 x 1 unless the window says more). The other
// fields are not read.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

// Window classes and windows.
WORD RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Where the main window stands on the desktop. The main window fills the
// screen, so its placement is the screen's: rcNormalPosition is the window's
// rectangle out of maximised and full screen, in the desktop's pixels, and
// showCmd says whether it is maximised (SW_SHOWMAXIMIZED) or not
// (SW_SHOWNORMAL). A screen that is the whole display (headless) has no
// placement: both calls then fail, as they do for any other window and for
// a length that is not sizeof(WINDOWPLACEMENT). SetWindowPlacement brings
// the rectangle onto a monitor of the desktop, the one it overlaps most,
// within what the desktop leaves to windows there (its panels excluded),
// and makes it no smaller than the main window's minimum (MINMAXINFO).
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int capacity);
int GetWindowTextLengthW(HWND window);
// The window's class name, as registered ("STATIC", "Dialog", ...), cut to
// capacity - 1 units; its length, or 0 for no window.
int GetClassNameW(HWND window, LPWSTR buffer, int capacity);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
// Pointer-sized variants for procedures and user data.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

// The state of a key as of the key messages taken from the queue so far:
// the top bit is set while it is down.
SHORT GetKeyState(int virtualKey);

// Pen capture: while a window holds it, every pen event goes to it, in its
// client coordinates, wherever the pen is. The window that loses it (to
// ReleaseCapture or to another window) hears WM_CAPTURECHANGED; a window
// destroyed while it holds it leaves no capture behind.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// The most milliseconds between two presses of a double (or triple) click:
// the time set, else the desktop's, else 400. SetDoubleClickTime(0) forgets
// the time set.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);

BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);

#define GW_HWNDFIRST 0
#define GW_HWNDNEXT 2
#define GW_OWNER 4
#define GW_CHILD 5

// Messages.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last);
BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Painting.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Accelerators: a table of keys, each with the modifiers held with it, that
// turn into commands. The resource (RT_ACCELERATOR) is a run of 8-byte
// entries of 16-bit little-endian words: flags, key, command and a zero; the
// last entry carries FACCEL_LAST. Only virtual keys (FVIRTKEY) are matched.
#define FVIRTKEY 0x01
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
#define FACCEL_LAST 0x80
typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// The table stays for the life of the program, as other resources do.
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
// A key-down message whose key and modifiers (Shift, Ctrl, Alt, as
// GetKeyState has them now) match an entry becomes WM_COMMAND with the
// entry's command and 1 in the high word, sent to window; returns 1 then,
// else 0 and the message is left to the caller.
int TranslateAcceleratorW(HWND window, HACCEL table, LPMSG message);

// Icons.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

// Message boxes: a modal box owned by owner (or by nobody), returning the
// identifier of the button chosen.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

int GetSystemMetrics(int index);
LONG GetDialogBaseUnits();

// The colours the controls draw with, for a program that draws parts of its
// own that should look like them (an owner-drawn list's selected row).
// Unknown indices give black.
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_GRAYTEXT 17
DWORD GetSysColor(int index);
// A brush of a system colour, kept in the colour of the look chosen (never
// deleted); null for an unknown index. A class background of one follows
// the look.
HBRUSH GetSysColorBrush(int index);

// The look of every control: the day look (dark ink on light grounds) or
// the night look (light ink on dark grounds, pictures from resources drawn
// with their lightness turned over). Choosing a new one sends
// WM_SYSCOLORCHANGE to each top-level window and repaints them all.
#define SYSCOLOR_SCHEME_DAY 0
#define SYSCOLOR_SCHEME_NIGHT 1
BOOL SetSysColorScheme(int scheme);
int GetSysColorScheme();

// Rectangles.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
