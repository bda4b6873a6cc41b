// Dialogs: windows made from a template, run modally by the dialog manager.
//
// A dialog's procedure returns TRUE for a message it handled and FALSE to
// let the dialog manager do its default. The dialog manager turns Enter into
// WM_COMMAND IDOK (or the default push button's id), Escape and WM_CLOSE into
// WM_COMMAND IDCANCEL, and moves the focus among the WS_TABSTOP controls on
// Tab and Shift+Tab. A caption with WS_EX_CAPTIONOKBTN carries an "ok"
// button that sends IDOK.
//
// Dialog units become pixels through the fixed base units of
// GetDialogBaseUnits (a horizontal unit is a quarter of the base width, a
// vertical unit an eighth of the base height), whatever the dialog's font.
#pragma once

#include "platform/types.h"
#include "platform/user.h"

typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
#define DS_ABSALIGN 0x0001L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_CENTER 0x0800L

// A dialog template in memory (RT_DIALOG resources hold one), all numbers
// little-endian and packed without padding:
//
//   DLGTEMPLATE                      style, extended style, control count,
//                                    position and size of the client area
//                                    in dialog units
//   text caption
//   with DS_SETFONT: WORD point size, text face name
//   control * count:
//     DLGITEMTEMPLATE                style, extended style, position and
//                                    size in dialog units, id
//     text class name                "BUTTON", "STATIC", "EDIT", ...
//     text window text
//
//   text := WORD length, then that many UTF-16 units (no terminating 0)
//
// Without DS_CENTER the position is relative to the owner's client area.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

// Runs a modal dialog owned by owner, which is disabled while it runs.
// WM_INITDIALOG carries param in lParam; when the procedure returns TRUE
// for it, the focus goes to the first tab-stop control (the dialog itself
// when it has none). Returns the value given to EndDialog; a dialog that
// goes away without EndDialog (destroyed, or the quit message) returns
// IDCANCEL; a template that cannot be read returns -1 and shows nothing.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param);
// Ends the dialog's modal loop with result; the dialog is destroyed when
// its loop returns.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The default procedure of dialogs, for a dialog procedure to call.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Handles the dialog keys of msg (Enter, Escape, Tab) for dialog; TRUE when
// the message was used up.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);

BOOL MapDialogRect(HWND dialog, RECT* rect);

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// The next (or, with previous, the preceding) enabled, visible tab-stop
// control after control, wrapping around; control itself when it is the
// only one; null when there is none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// WM_GETDLGCODE answers: the keys a control wants for itself.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
