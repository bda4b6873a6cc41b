// What the desktop says about fonts: which installed families have given
// characters, and how large the desktop's interface font is.
//
// The interface font's size is what fontconfig makes of the family
// "sans-serif" with the desktop's configuration: a pixel size set there, or
// a size in points (fontconfig's default 12 when none is set) turned into
// pixels at the dots per inch the desktop tells its programs (the screen's
// desktopDpi), or at 96 for each unit of the screen's scale when it tells
// none, as on a screen without a desktop. The answer is in the screen's
// device pixels; divided by the scale it is the size in logical pixels.
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <string>

#include "backend/screen.h"
#include "gdi/font_list.h"
#include "gdi/gdi_internal.h"

namespace platform::gdi {

// The dots per inch of one logical pixel at scale 1.
constexpr double ReferenceDpi = 96.0;

namespace {

// Sizes outside these are no interface font's: a configuration error.
constexpr double SmallestPixelSize = 1.0;
constexpr double LargestPixelSize = 2048.0;

}  // namespace

double InterfaceFontPixelSize(double dpi)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return 0;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddDouble(pattern, FC_DPI, dpi);
    double pixels = 0;
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        if (FcPatternGetDouble(pattern, FC_PIXEL_SIZE, 0, &pixels) != FcResultMatch) pixels = 0;
    }
    FcPatternDestroy(pattern);
    if (!std::isfinite(pixels) || pixels < SmallestPixelSize || pixels > LargestPixelSize) return 0;
    return pixels;
}

}  // namespace platform::gdi

BOOL Platform_FontFamilyHasCharacters(LPCWSTR family, LPCWSTR characters, int count)
{
    if (!family || (count > 0 && !characters) || count < 0) return FALSE;
    std::u16string name;
    for (const WCHAR* p = family; *p; ++p) name += *p;
    return platform::gdi::FamilyHasCharacters(name, std::u16string(characters ? characters : u"", static_cast<size_t>(count)))
               ? TRUE
               : FALSE;
}

BOOL Platform_GetInterfaceFontSize(INTERFACEFONTSIZE* size)
{
    if (!size) return FALSE;
    platform::backend::Screen* screen = platform::gdi::CurrentScreen();
    const double scale = screen ? screen->scale() : 1.0;
    const double told = screen ? screen->desktopDpi() : 0;
    const double dpi = told > 0 ? told : platform::gdi::ReferenceDpi * scale;
    const double pixels = platform::gdi::InterfaceFontPixelSize(dpi);
    if (pixels <= 0) return FALSE;
    size->devicePixels = pixels;
    size->dpi = dpi;
    size->scale = scale;
    return TRUE;
}
