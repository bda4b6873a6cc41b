// The first text size from the desktop. The platform tells the interface
// font's pixel size at the screen's scale; divided by the scale it is in
// the logical pixels every size of the reader is in. The em wanted is
// turned into a size by measuring the face: a size is a cell height (ascent
// plus descent), and the em is the cell height less the internal leading,
// which differs from face to face.
#include "shell/desktop_text_size.h"

#include <algorithm>
#include <cmath>

namespace {

// The handheld's screen, in logical pixels, either way round.
constexpr int HandheldShortSide = 240;
constexpr int HandheldLongSide = 320;
// A ratio times a size in pixels lands a hair above a whole pixel through
// rounding (1.6 x 12.5 = 20.000000000000004); less than this is no pixel.
constexpr double EmTolerance = 1e-6;

// The metrics of the face at a height as font creation takes it (a cell
// height, or an em when negative); all 0 when no font could be made.
TEXTMETRICW Measure(HDC dc, const WCHAR* face, LONG height)
{
    LOGFONTW lf = {};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = HEBREW_CHARSET;  // book text: the book's default family when the face is missing
    int i = 0;
    for (; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    lf.lfFaceName[i] = 0;
    TEXTMETRICW tm = {};
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return tm;
    HGDIOBJ old = SelectObject(dc, font);
    if (!GetTextMetricsW(dc, &tm)) tm = {};
    SelectObject(dc, old);
    DeleteObject(font);
    return tm;
}

// The em of the face at size (a cell height).
int EmAtSize(HDC dc, const WCHAR* face, int32_t size)
{
    const TEXTMETRICW tm = Measure(dc, face, size);
    return static_cast<int>(tm.tmHeight - tm.tmInternalLeading);
}

// The cell height of the face at an em of em pixels, or em when no font
// could be made.
int32_t CellAtEm(HDC dc, const WCHAR* face, int em)
{
    const TEXTMETRICW tm = Measure(dc, face, -em);
    return tm.tmHeight > 0 ? tm.tmHeight : em;
}

}  // namespace

int DesktopTextEm(double interfacePixels)
{
    int em = SmallestDesktopTextEm;
    if (std::isfinite(interfacePixels) && interfacePixels > 0)
        em = std::max(em, static_cast<int>(std::ceil(DesktopTextEmRatio * interfacePixels - EmTolerance)));
    return std::min(em, static_cast<int>(LargestTextSize));
}

int32_t TextSizeForEm(const WCHAR* face, int em)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    // The face's cell at that em (a negative height asks for the em) is
    // where the size lies, give or take the rounding of ascent and descent:
    // a step or two up or down finds the smallest size that is enough.
    int32_t size = std::clamp<int32_t>(CellAtEm(dc, face, em), SmallestTextSize, LargestTextSize);
    while (size < LargestTextSize && EmAtSize(dc, face, size) < em) ++size;
    while (size > SmallestTextSize && EmAtSize(dc, face, size - 1) >= em) --size;
    DeleteDC(dc);
    return size;
}

bool IsHandheldScreen(int width, int height)
{
    return std::min(width, height) <= HandheldShortSide && std::max(width, height) <= HandheldLongSide;
}

int32_t DesktopTextSize(const FontSpec& font)
{
    if (IsHandheldScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) return 0;
    INTERFACEFONTSIZE interfaceFont = {};
    if (!Platform_GetInterfaceFontSize(&interfaceFont) || interfaceFont.scale <= 0) return 0;
    return TextSizeForEm(font.faceName, DesktopTextEm(interfaceFont.devicePixels / interfaceFont.scale));
}
