// Common controls: the command bar with its menu, buttons and close box,
// the toolbar messages it understands (the shell's menu bar understands
// them too), and tooltips.
//
// A command bar is a child window along the top of its parent's client
// area. Its items, left to right: a menu bar (the pop-ups of a menu, each a
// text button that opens it), toolbar buttons with 16 x 16 images (or
// another size set before the first images are added), separators, and at
// the right end the adornments (close box, and on request Help and OK).
// Buttons send WM_COMMAND with their command to the parent; menu items too,
// once chosen. The bar owns the menu inserted into it and destroys it with
// itself.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

void InitCommonControls();

// Toolbar button states and styles.
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08

#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
#define TBSTYLE_GROUP 0x04
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_DROPDOWN 0x08
#define TBSTYLE_AUTOSIZE 0x10

// A button without an image.
#define I_IMAGENONE (-2)

// iBitmap is the index of the button's image in the bar's image list (the
// width in pixels for a separator). iString is -1 for no text, or the
// address of the button's text, which the bar copies.
struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[2];
    UINT_PTR dwData;
    INT_PTR iString;
};
typedef TBBUTTON* LPTBBUTTON;
typedef const TBBUTTON* LPCTBBUTTON;

// Images for TB_ADDBITMAP: a bitmap resource of hInst, or with hInst null,
// nID is an HBITMAP that the bar copies. In a bitmap the light grey
// RGB(192, 192, 192) is the background and lets the bar show through.
struct TBADDBITMAP {
    HINSTANCE hInst;
    UINT_PTR nID;
};
typedef TBADDBITMAP* LPTBADDBITMAP;

// The standard images that every bar can add: hInst HINST_COMMCTRL with
// IDB_STD_SMALL_COLOR (16 x 16) or IDB_STD_LARGE_COLOR (the same pictures
// drawn twice as large), indexed by the STD_* numbers.
#define HINST_COMMCTRL (reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(-1)))
#define IDB_STD_SMALL_COLOR 0
#define IDB_STD_LARGE_COLOR 1

#define STD_CUT 0
#define STD_COPY 1
#define STD_PASTE 2
#define STD_UNDO 3
#define STD_REDOW 4
#define STD_DELETE 5
#define STD_FILENEW 6
#define STD_FILEOPEN 7
#define STD_FILESAVE 8
#define STD_PRINTPRE 9
#define STD_PROPERTIES 10
#define STD_HELP 11
#define STD_FIND 12
#define STD_REPLACE 13
#define STD_PRINT 14

// Toolbar messages. Buttons are counted over all the bar's items, left to
// right (each pop-up of an inserted menu and each adornment is one item).
#define TB_ENABLEBUTTON (WM_USER + 1)      // wParam command, lParam enable
#define TB_CHECKBUTTON (WM_USER + 2)       // wParam command, lParam check
#define TB_ISBUTTONENABLED (WM_USER + 9)   // wParam command
#define TB_ISBUTTONCHECKED (WM_USER + 10)  // wParam command
#define TB_SETSTATE (WM_USER + 17)         // wParam command, lParam state
#define TB_GETSTATE (WM_USER + 18)         // wParam command; -1 when none
#define TB_ADDBITMAP (WM_USER + 19)        // wParam count, lParam TBADDBITMAP*; first index or -1
#define TB_DELETEBUTTON (WM_USER + 22)     // wParam index
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)    // wParam command; -1 when none
#define TB_GETITEMRECT (WM_USER + 29)       // wParam index, lParam RECT* (client coordinates)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)  // wParam sizeof(TBBUTTON)
#define TB_SETBITMAPSIZE (WM_USER + 32)     // lParam MAKELONG(width, height)
#define TB_GETRECT (WM_USER + 51)           // wParam command, lParam RECT*
#define TB_INSERTBUTTONW (WM_USER + 67)     // wParam index, lParam TBBUTTON*
#define TB_ADDBUTTONSW (WM_USER + 68)       // wParam count, lParam TBBUTTON array
// wParam count, lParam an array of count texts (null or empty for none).
// The bar gives the texts to its items in order, counting the menu (all its
// pop-ups) as one item, first; adornments take none. A text shows as a
// tooltip while the pen rests on its button, or while the pointer hovers
// over it. The bar copies the texts.
#define TB_SETTOOLTIPS (WM_USER + 81)

// The tooltip window class.
#define TOOLTIPS_CLASSW u"tooltips_class32"

// Adornments.
#define CMDBAR_HELP 0x0001
#define CMDBAR_OK 0x0002

// Creates a command bar along the top of parent, hidden until
// CommandBar_Show; id becomes its control identifier.
HWND CommandBar_Create(HINSTANCE instance, HWND parent, int id);
BOOL CommandBar_Show(HWND bar, BOOL show);
BOOL CommandBar_IsVisible(HWND bar);
int CommandBar_Height(HWND bar);
void CommandBar_Destroy(HWND bar);
// Sets the image size and adds numImages images of the bitmap (all that
// the bitmap holds when numImages is 0 or less). Returns the index of the
// first image added, or -1.
int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmapId, int numImages, int imageWidth, int imageHeight);
BOOL CommandBar_AddButtons(HWND bar, UINT count, LPCTBBUTTON buttons);
BOOL CommandBar_InsertButton(HWND bar, int index, LPCTBBUTTON button);
// Loads menu resource menuId and puts its pop-ups on the bar at item
// position button (0: first).
BOOL CommandBar_InsertMenubar(HWND bar, HINSTANCE instance, WORD menuId, WORD button);
// The same with a named resource, or with instance null, name an HMENU
// that the bar takes over.
BOOL CommandBar_InsertMenubarEx(HWND bar, HINSTANCE instance, LPWSTR name, WORD button);
// The menu inserted at item position button; null when none is there.
HMENU CommandBar_GetMenu(HWND bar, WORD button);
// Redraws the menu bar after its menu changed.
BOOL CommandBar_DrawMenuBar(HWND bar, WORD button);
// Puts the close box (WM_CLOSE to the parent) at the right end of the bar,
// and Help (WM_HELP) and OK (WM_COMMAND IDOK) before it when the flags ask.
BOOL CommandBar_AddAdornments(HWND bar, DWORD flags, DWORD reserved);
