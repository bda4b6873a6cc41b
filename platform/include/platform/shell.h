// The shell: the menu bar at the bottom of the screen, full-screen control,
// full-screen dialogs and setting changes.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

// The shell's menu bar: a bar along the bottom of the screen, in front of
// its parent (which owns it), made from a menu bar data resource. Its
// buttons with a sub-menu open that sub-menu above themselves; the other
// buttons, and the items chosen from the sub-menus, send WM_COMMAND to the
// parent. The bar understands the toolbar messages of commctrl.h as well
// (images, more buttons, tooltips), and CommandBar_Show shows or hides it.
//
// Menu bar data (RT_RCDATA, nToolBarId), all 16-bit little-endian:
//
//   menu-id count button*count
//   button := image command state style string 0 sub-menu
//
// menu-id is the menu resource whose pop-ups are the sub-menus; image is
// I_IMAGENONE (0xFFFE) or an image index of the bar's bitmap; state and
// style are TBSTATE_* and TBSTYLE_* values; string is the string resource
// with the button's text (0: none); sub-menu is the position of the
// button's pop-up in the menu, or 0xFFFF for a plain command button.
// With SHCMBF_HMENU, nToolBarId names a menu resource instead, and each of
// its pop-ups becomes a button with the pop-up's text.
struct SHMENUBARINFO {
    DWORD cbSize;  // sizeof(SHMENUBARINFO), or 32, its size on the handheld
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;      // a bitmap resource of images for the buttons, or 0
    int cBmpImages;  // how many images it holds
    HWND hwndMB;     // receives the bar
};
typedef SHMENUBARINFO* PSHMENUBARINFO;
#define SHMENUBARINFO_HANDHELD_SIZE 32

#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_HMENU 0x0010

// Menu bar messages.
#define SHCMBM_SETSUBMENU (WM_USER + 400)  // wParam command of a button, lParam HMENU; the old one
#define SHCMBM_GETSUBMENU (WM_USER + 401)  // lParam command of a button; its sub-menu
#define SHCMBM_GETMENU (WM_USER + 402)     // the whole menu

BOOL SHCreateMenuBar(SHMENUBARINFO* info);

// Full screen: hiding the task bar makes the screen full screen (on the
// desktop, the program's window covers the whole display); showing it gives
// the normal screen back. The input panel button is shown or hidden as a
// state of the shell (see the input panel below); the start icon flags
// change nothing, as there is none.
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020

BOOL SHFullScreen(HWND window, DWORD state);

// The input panel. On the desktop the physical keyboard is the panel, so
// nothing is drawn; each request is written to the log as a "sip" line:
// "sip preference SIP_FORCEDOWN" and the like for SHSipPreference, "sip show
// SIPF_ON" or "sip show SIPF_OFF" for SipShowIM (the core's call, declared
// here with the shell's), and "sip button shown" or "sip button hidden" when
// SHFullScreen changes the panel button's state (hidden at start). Both
// return FALSE for a value they do not know (and for a window that is not
// one), and log nothing then.
enum SIPSTATE {
    SIP_UP = 0,
    SIP_DOWN,
    SIP_FORCEDOWN,
    SIP_UNCHANGED,
    SIP_INPUTDIALOG,
};

#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001

BOOL SHSipPreference(HWND window, SIPSTATE state);
BOOL SipShowIM(DWORD flags);

// Kept by a window for the shell's activation and setting-change helpers.
struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};
typedef SHACTIVATEINFO* PSHACTIVATEINFO;

// Keeps a window's size in step with the input panel when a setting
// changes. FALSE when info is missing or its size is wrong.
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, PSHACTIVATEINFO info);

// Dialog set-up.
#define SHIDIM_FLAGS 0x0001

#define SHIDIF_DONEBUTTON 0x0001           // the caption's OK button, which sends IDOK
#define SHIDIF_SIZEDLG 0x0002              // the screen less the menu bar strip at the bottom
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004    // the whole screen
#define SHIDIF_SIPDOWN 0x0008              // the input panel goes down
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010  // the whole screen, as the dialog has no menu bar

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
typedef SHINITDLGINFO* PSHINITDLGINFO;

BOOL SHInitDialog(PSHINITDLGINFO info);

// Opening a document or URL with the desktop's program for it. Only the
// "Open" verb (any letter case, or none) on a URL is understood: on X11 it
// starts xdg-open without waiting for it; headless it writes "open URL" to
// the log. cbSize is sizeof(SHELLEXECUTEINFO), or 60, its size on the
// handheld. With SEE_MASK_FLAG_NO_UI nothing is shown when opening fails.
#define SEE_MASK_FLAG_NO_UI 0x00000400
struct SHELLEXECUTEINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
typedef SHELLEXECUTEINFO* LPSHELLEXECUTEINFO;
#define SHELLEXECUTEINFO_HANDHELD_SIZE 60

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);
