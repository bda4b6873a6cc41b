// Small services of the window manager: rectangles, fixed system metrics,
// the controls' colours, icons and text conversions.
#include <algorithm>

#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "kernel/unicode.h"
#include "platform/commctrl.h"
#include "platform/resources.h"
#include "user/palette.h"
#include "user/window_manager.h"

struct PlatformIcon {
    WORD id;
};

namespace platform::user {

std::u16string FromWide(LPCWSTR text)
{
    if (!text) return {};
    return std::u16string(text);
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (unicode::FoldChar(a[i]) != unicode::FoldChar(b[i])) return false;
    return true;
}

}  // namespace platform::user

using namespace platform::user;
namespace gdi = platform::gdi;
namespace backend = platform::backend;

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL PtInRect(const RECT* rect, POINT p)
{
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL InflateRect(RECT* rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b) return FALSE;
    if (IsRectEmpty(a)) *out = *b;
    else if (IsRectEmpty(b)) *out = *a;
    else
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(out);
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Fixed values, so that layouts come out the same on every machine; only
// the drag threshold follows the desktop.
int GetSystemMetrics(int index)
{
    platform::backend::Screen* s = platform::gdi::CurrentScreen();
    switch (index) {
    case SM_CXSCREEN: return s ? s->width() : 240;
    case SM_CYSCREEN: return s ? s->height() : 320;
    case SM_CXVSCROLL: return 13;
    case SM_CYHSCROLL: return 13;
    case SM_CYCAPTION: return CaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return BorderWidth;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return BorderWidth;
    case SM_CYVTHUMB: return 13;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CYMENU: return 26;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return DoubleClickBox;
    case SM_CXDRAG:
    case SM_CYDRAG: {
        // The desktop's, where it says; else the platform's own.
        const int desktop = s ? s->pointerSettings().dragThreshold : 0;
        return desktop > 0 ? desktop : DragThreshold;
    }
    default: return 0;
    }
}

// A horizontal dialog unit is a quarter of the base width and a vertical one
// an eighth of the base height, as on the platform: 1.5 and 1.625 pixels.
LONG GetDialogBaseUnits() { return MAKELONG(6, 13); }

namespace platform::user {

// An icon resource holds one or more pictures back to back, each in the
// bitmap form (16-bit width and height, then 32-bit pixels with the top
// byte the opacity); a picture cut short ends the list.
std::vector<backend::ScreenIcon> IconPictures(HICON icon)
{
    std::vector<backend::ScreenIcon> pictures;
    if (!icon) return pictures;
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(icon->id), RT_ICON);
    if (!resource) return pictures;
    const auto* bytes = static_cast<const uint8_t*>(LoadResource(nullptr, resource));
    const size_t size = SizeofResource(nullptr, resource);
    for (size_t at = 0; bytes && at + 4 <= size;) {
        backend::ScreenIcon picture;
        picture.width = bytes[at] | bytes[at + 1] << 8;
        picture.height = bytes[at + 2] | bytes[at + 3] << 8;
        at += 4;
        const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
        if (count == 0 || count > (size - at) / 4) break;
        picture.pixels.resize(count);
        for (size_t i = 0; i < count; ++i, at += 4)
            picture.pixels[i] = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                                static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

}  // namespace platform::user

HICON LoadIconW(HINSTANCE, LPCWSTR name)
{
    // Icons are kept as identifiers; the pictures are read from the
    // resource when a main window shows its class's icon on the desktop.
    static PlatformIcon icons[8];
    static int used = 0;
    if (!IS_INTRESOURCE(name)) return nullptr;
    const WORD id = LOWORD(reinterpret_cast<uintptr_t>(name));
    for (int i = 0; i < used; ++i)
        if (icons[i].id == id) return &icons[i];
    if (used == 8) return nullptr;
    icons[used].id = id;
    return &icons[used++];
}

// The control classes are registered here (and on first window creation).
void InitCommonControls() { RegisterBuiltinClasses(); }

namespace platform::user {

void ResetWindowManager()
{
    DestroyAllWindows();
    ResetMessageQueue();
    ResetMessageBoxAnswers();
    ResetInput();
}

}  // namespace platform::user

// A string resource holds the string's UTF-16 units, without a 0.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity)
{
    if (!buffer || capacity <= 0) return 0;
    buffer[0] = 0;
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_STRING);
    if (!resource) return 0;
    const auto* units = static_cast<const WCHAR*>(LoadResource(instance, resource));
    const int count = static_cast<int>(SizeofResource(instance, resource) / sizeof(WCHAR));
    const int n = std::min(count, capacity - 1);
    for (int i = 0; i < n; ++i) buffer[i] = units[i];
    buffer[n] = 0;
    return n;
}
