// Inside the drawing module: the objects behind the handles and the pixel
// primitives every drawing call is built from.
//
// A device context targets either the screen's framebuffer through a window
// or the bitmap selected into a memory context. For a window context, the
// window manager answers where the window's client area lies on the screen
// and which parts of it are visible; the answer is cached until the window
// geometry changes (a generation counter). All primitives take logical
// coordinates (relative to the client area or bitmap), clip to the visible
// rectangles and record what changed on the screen so the backend can show
// it.
#pragma once

#include <cstdint>
#include <vector>

#include "backend/screen.h"
#include "platform/gdi.h"

namespace platform::gdi {

enum class ObjectKind { Pen, Brush, Font, Bitmap };

}  // namespace platform::gdi

struct PlatformGdiObject {
    explicit PlatformGdiObject(platform::gdi::ObjectKind k) : kind(k) { }
    virtual ~PlatformGdiObject() = default;
    platform::gdi::ObjectKind kind;
    bool stock = false;
    // Number of device contexts this object is selected into; a selected
    // object is not deleted (DeleteObject fails), as on the platform.
    int selections = 0;
};

namespace platform::gdi {

struct Pen : PlatformGdiObject {
    Pen() : PlatformGdiObject(ObjectKind::Pen) { }
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush : PlatformGdiObject {
    Brush() : PlatformGdiObject(ObjectKind::Brush) { }
    COLORREF color = 0;
    bool hollow = false;
};

// A picture made for a larger device scale than a bitmap's own pixels, kept
// with a bitmap from resources: pixels 0xAARRGGBB row by row, the top byte
// the opacity.
struct Rendition {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct Bitmap : PlatformGdiObject {
    Bitmap() : PlatformGdiObject(ObjectKind::Bitmap) { }
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
    bool picture = false;          // from the program's resources
    // Renditions of the picture for scaled screens, smallest first, each
    // larger than the bitmap itself.
    std::vector<Rendition> renditions;
};

// Where a window's client area lies on the screen and which parts of it
// show; rectangles in screen coordinates.
struct WindowGeometry {
    POINT origin{0, 0};
    std::vector<RECT> visible;
};
using WindowGeometryQuery = bool (*)(HWND window, WindowGeometry& out);

void SetScreen(backend::Screen* screen);
backend::Screen* CurrentScreen();
void SetWindowGeometryQuery(WindowGeometryQuery query);
// Called by the window manager whenever a window moves, shows, hides,
// changes stacking or is destroyed.
void GeometryChanged();

// The parts of the screen drawn since the last call, a few rectangles in
// device pixels (gdi/damage.h); false when nothing was drawn.
bool TakeDirtyParts(std::vector<RECT>& out);

// The look new contexts start with (their text and background colours) and
// whether pictures from resources are drawn with their lightness turned
// over, white becoming paper and black ink. The window manager sets it when
// the controls' look changes.
struct Look {
    bool night = false;
    COLORREF ink = RGB(0, 0, 0);
    COLORREF paper = RGB(255, 255, 255);
};
void SetLook(const Look& look);
const Look& CurrentLook();
// A resource picture's pixel as the look draws it: itself by day; at night
// its lightness turned over between paper and ink, its hue kept.
uint32_t PicturePixel(uint32_t pixel);

// Releases every device context of a window that is being destroyed.
void ReleaseWindowDcs(HWND window);

inline uint32_t ToPixel(COLORREF c)
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF FromPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

}  // namespace platform::gdi

struct PlatformDc {
    HWND window = nullptr;                           // window contexts
    platform::gdi::Bitmap* defaultBitmap = nullptr;  // memory contexts: the 1 x 1 bitmap
    bool memory = false;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;  // memory contexts only
    COLORREF textColor = 0;
    COLORREF bkColor = 0x00FFFFFF;
    int bkMode = OPAQUE;
    POINT current{0, 0};
    // Painting contexts are limited to the update rectangle (client coordinates).
    bool limited = false;
    RECT limit{0, 0, 0, 0};
    // A whole-screen context may be clipped to given screen rectangles (the
    // window manager draws window frames this way).
    bool screenClipped = false;
    std::vector<RECT> screenClip;
    // SaveDC's stack: what RestoreDC puts back.
    struct Saved {
        HGDIOBJ pen, brush, font;
        COLORREF textColor, bkColor;
        int bkMode;
        bool limited;
        RECT limit;
    };
    std::vector<Saved> saved;
    // Cached geometry of window contexts.
    uint64_t generation = 0;
    platform::gdi::WindowGeometry geometry;
};

namespace platform::gdi {

// A resolved drawing target: pixels and their size (device pixels), the
// logical size, the origin of logical (0,0) and the clip rectangles in the
// target's logical coordinates, and the device pixels per logical pixel.
// Bitmaps are logical (scale 1); the screen holds device pixels.
struct Target {
    uint32_t* pixels = nullptr;
    int width = 0;  // device pixels a row
    int height = 0;
    POINT origin{0, 0};
    const std::vector<RECT>* clip = nullptr;  // null: the whole target
    bool screen = false;
    int logicalWidth = 0;
    int logicalHeight = 0;
    double scale = 1.0;
};

// Resolves a context to its target; false when it has nowhere to draw.
bool ResolveTarget(HDC dc, Target& out);
bool IsValidDc(HDC dc);
bool IsValidObject(HGDIOBJ object);
// Makes a newly made object known, so handles to it are accepted.
void RegisterObject(HGDIOBJ object);
void UnregisterObject(HGDIOBJ object);

// Fills a logical rectangle with a pixel value, clipped.
void FillPixels(HDC dc, const RECT& logical, uint32_t pixel);
// Fills a logical rectangle with a colour, clipped; no brush is made.
inline void FillSolid(HDC dc, const RECT& logical, COLORREF colour) { FillPixels(dc, logical, ToPixel(colour)); }
// Blends a coverage mask (0..255 per pixel, pitch bytes a row) at logical x, y.
void BlendMask(HDC dc, int x, int y, const uint8_t* mask, int width, int height, int pitch, uint32_t pixel);
// Reads one pixel at logical coordinates; false outside the target.
bool ReadPixel(HDC dc, int x, int y, uint32_t& out);

// Drawing at device resolution on a scaled target. The area is in the
// target's device pixels; clip is an extra clip rectangle in the context's
// logical coordinates (null: none). Each calls back or draws only inside
// the device pixels of the visible logical rectangles.
void FillDevice(HDC dc, const RECT& device, uint32_t pixel, const RECT* clip = nullptr);
void BlendMaskDevice(HDC dc, int x, int y, const uint8_t* mask, int width, int height, int pitch, uint32_t pixel,
                     const RECT* clip);
// Blends a block of pixels 0xAARRGGBB (pitch pixels a row, the top byte the
// opacity) at device x, y, clipped.
void BlendPixelsDevice(HDC dc, int x, int y, const uint32_t* pixels, int width, int height, int pitch);
// Draws a picture of width x height pixels (0x00RRGGBB, row by row) at
// logical x, y, leaving the pixels equal to transparent as they were. On a
// scaled target each device pixel takes the share of the picture it covers,
// so edges stay clean at fractional scales.
void DrawPixels(HDC dc, int x, int y, int width, int height, const uint32_t* pixels, uint32_t transparent);
// The rendition to draw a picture of baseWidth x baseHeight pixels with,
// each of its pixels covering scaleX x scaleY device pixels: the smallest
// at least that large, else the largest (never a smaller one enlarged when
// a larger one exists); null when the picture itself is large enough or
// there are none.
const Rendition* PickRendition(const std::vector<Rendition>& renditions, int baseWidth, int baseHeight, double scaleX,
                               double scaleY);
// Draws the part source (in the rendition's pixels, fractions allowed) of
// a rendition into the device rectangle device, each device pixel taking
// the opacity-weighted average of the rendition pixels it covers (a box
// filter, so a rendition made for the size is copied pixel for pixel), and
// blended by its opacity.
struct SourceArea {
    double left, top, right, bottom;
};
void DrawRendition(HDC dc, const RECT& device, const Rendition& rendition, const SourceArea& source);
// Reads the renditions that follow a picture in a resource (each its 16-bit
// width and height, then its 32-bit pixels with the opacity in the top
// byte); a rendition cut short, empty or not larger than the picture ends
// the list.
std::vector<Rendition> ReadRenditions(const uint8_t* bytes, size_t size, int baseWidth, int baseHeight);

// Fills the shape bounded by closed contours of points in logical
// coordinates (fractions allowed), even-odd, anti-aliased at the target's
// device resolution. A point is the corner of logical pixels, so a circle
// about (4.5, 4.5) of radius 4.5 fills the logical box 0..9 exactly.
struct SmoothPoint {
    double x, y;
};
using SmoothContour = std::vector<SmoothPoint>;
void FillSmooth(HDC dc, const std::vector<SmoothContour>& contours, uint32_t pixel);
// A circle as a closed contour of short segments.
SmoothContour CircleContour(double cx, double cy, double radius);

// A logical rectangle of a target (relative to its origin) in device pixels.
RECT DeviceRectOf(const Target& t, const RECT& logical);

// Records a changed rectangle of the framebuffer (device pixels).
void MarkDirty(const RECT& deviceRect);
// A screen rectangle in logical pixels as the framebuffer's device pixels.
RECT ScreenDeviceRect(const RECT& logical);

}  // namespace platform::gdi
