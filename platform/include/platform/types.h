// Basic types of the platform layer: integer widths, handles, geometry and
// the small helper macros every other header uses.
//
// Handles are opaque pointers to the layer's own objects. Text is UTF-16 in
// char16_t units; colours are 0x00BBGGRR.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef int16_t SHORT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int INT;
// Text units are UTF-16 code units, so a character outside the basic plane takes two WCHARs.
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char CHAR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
// WPARAM and LPARAM are pointer-wide, so a message can carry a pointer in lParam; WPARAM is
// unsigned, while LPARAM and LRESULT are signed.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef DWORD COLORREF;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Opaque handles.
typedef struct PlatformWindow* HWND;
typedef struct PlatformModule* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct PlatformDc* HDC;
typedef struct PlatformGdiObject* HGDIOBJ;
typedef HGDIOBJ HPEN;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HBITMAP;
typedef struct PlatformIcon* HICON;
typedef HICON HCURSOR;
typedef struct PlatformMenu* HMENU;
typedef struct PlatformAccel* HACCEL;
typedef struct PlatformResource* HRSRC;
// LoadResource hands out the address of the resource's bytes themselves as this handle.
typedef const void* HGLOBAL;
typedef struct PlatformRegistryKey* HKEY;
typedef HKEY* PHKEY;
typedef void* HANDLE;
typedef HANDLE HLOCAL;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

// The id is cut to 16 bits and carried as a pointer value below 0x10000, which IS_INTRESOURCE
// tells apart from a string pointer. MAKEINTRESOURCEW(0x12345) gives the same value as
// MAKEINTRESOURCEW(0x2345).
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
// Both read the value through uintptr_t, so pointer-wide WPARAM and LPARAM values work; bits above
// 31 never reach either word.
#define LOWORD(l) (static_cast<WORD>((uintptr_t)(l)&0xFFFF))
#define HIWORD(l) (static_cast<WORD>(((uintptr_t)(l) >> 16) & 0xFFFF))
// a is the low word and b the high one: MAKELONG(0x1234, 0xABCD) is 0xABCD1234 taken as a LONG, so
// it is negative.
#define MAKELONG(a, b)                                                                                                           \
    (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// Passing the value through DWORD zero-extends it, so a high word of 0xABCD stays positive in a
// 64-bit LPARAM.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// The word is read as a signed short, so points left of or above a window come out negative: a low
// word of 0xFFFF gives x = -1.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

// Red goes in the low byte and blue in bits 16-23, each part cut to 8 bits first: RGB(0x12, 0x34,
// 0x56) is 0x00563412.
#define RGB(r, g, b)                                                                                                             \
    (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) |                            \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c)&0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))

// Error codes of the registry and of GetLastError.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L

#define MAX_PATH 260
