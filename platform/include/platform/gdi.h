// Drawing: device contexts over the screen's framebuffer or a bitmap, pens,
// brushes, fonts, text and bitmaps.
//
// Every window's device context draws straight into the framebuffer, clipped
// to the parts of the window that no other window covers. Memory contexts draw
// into the bitmap selected into them. Colours are COLORREF 0x00BBGGRR.
#pragma once

#include "platform/types.h"

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Device capabilities.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Raster operations.
#define SRCCOPY 0x00CC0020

#define CLR_INVALID 0xFFFFFFFF

// Fonts.
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define HEBREW_CHARSET 177
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// DrawTextW formats.
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

// ExtTextOutW options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// Font enumeration: the procedure is called once per family with its
// description and metrics (fontType TRUETYPE_FONTTYPE) and returns nonzero
// to go on; EnumFontFamiliesW returns the last value it returned (1 when
// there was no family). tmCharSet is HEBREW_CHARSET when the family has
// every Hebrew letter, else ANSI_CHARSET. With a family name only that
// family is reported. The built-in test face is never listed.
#define TRUETYPE_FONTTYPE 0x0004
typedef int (*FONTENUMPROCW)(const LOGFONTW* logFont, const TEXTMETRICW* metrics, DWORD fontType, LPARAM param);
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW procedure, LPARAM param);

// Whether one face of the installed family (named as EnumFontFamiliesW
// names it) has a glyph of its own for each of the count characters, UTF-16
// units outside the surrogates. FALSE for a family that is not installed,
// the built-in test face among them. The families are those of the last
// enumeration (the first call enumerates when none ran yet), so asking
// about each family of an enumeration reads no font file.
BOOL Platform_FontFamilyHasCharacters(LPCWSTR family, LPCWSTR characters, int count);

// The desktop's interface font (the family "sans-serif" at the size the
// desktop's font configuration gives it) at the resolution the desktop
// tells its programs: its pixel size in device pixels of the screen, the
// dots per inch it was sized at (the desktop's, else 96 for each unit of
// the scale) and the screen's scale (device pixels per logical pixel), so
// devicePixels / scale is its size in logical pixels.
struct INTERFACEFONTSIZE {
    double devicePixels;
    double dpi;
    double scale;
};
// Fills size; FALSE, leaving it alone, when the configuration gives the
// family no usable size.
BOOL Platform_GetInterfaceFontSize(INTERFACEFONTSIZE* size);

// Device contexts.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Objects.
HGDIOBJ GetStockObject(int object);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// Colours and modes.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// Clipping and saved states. IntersectClipRect narrows where a context
// draws to a rectangle (logical coordinates) within what it drew to
// before; it returns NULLREGION when nothing is left, SIMPLEREGION when a
// rectangle is, ERROR for a bad context. SaveDC keeps the context's
// objects, colours, modes and clip on a stack and returns the new depth (0
// on failure); RestoreDC goes back to a depth, or with a negative level that
// many saves back.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int level);

// Shapes.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop);

// Fonts and text.
HFONT CreateFontIndirectW(const LOGFONTW* font);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The family the selected font was realised with (the installed family that
// stands in when the description names none, or one that is not
// installed), copied with its terminating zero into name, cut to count
// units; returns the units copied with the zero, or the units needed when
// name is null.
int GetTextFaceW(HDC dc, int count, LPWSTR name);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* partialExtents, SIZE* size);
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
// How far the ink of the font selected into dc reaches, for the characters
// of text (each measured as its own glyph), in logical pixels from the top
// of the text cell (the y that ExtTextOutW and DrawTextW place a cell at):
// text drawn with its cell top at y inks no pixel above row y + *top and
// none at or below row y + *bottom; either may lie outside the cell. The
// glyphs are the ones drawn: from the face that draws each character
// (another installed face for one the font lacks; a mark also from the face
// of each letter among the units that has it), rasterised at the device
// resolution of the context's target, with the rounding of the device
// baseline counted in. Units without ink give 0 and 0. FALSE for a bad
// context or arguments, and for the built-in test face, whose boxes fill
// their cells by design and have no outlines to measure.
BOOL GetTextInkExtentW(HDC dc, LPCWSTR text, int count, int* top, int* bottom);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx);
