// Shapes filled at the device resolution with anti-aliased edges: the
// contours are scaled to device pixels and handed to FreeType's grey-scale
// rasteriser, whose spans of coverage are blended onto the target. The
// controls draw their round marks with it on scaled screens, so a circle is
// a circle at any scale rather than a staircase of logical pixels.
#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "gdi/gdi_internal.h"

namespace platform::gdi {
namespace {

// Segments in a circle: enough that no segment strays a tenth of a device
// pixel from the arc for the marks drawn with it.
constexpr int CircleSegments = 64;
// FreeType's outline coordinates are 26.6 fixed point.
constexpr double FixedOne = 64.0;

FT_Library Rasteriser()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// The coverage of the shape over its device bounding box, one byte a pixel.
struct Coverage {
    RECT box{0, 0, 0, 0};
    std::vector<uint8_t> values;
};

void CollectSpans(int y, int count, const FT_Span* spans, void* user)
{
    auto* c = static_cast<Coverage*>(user);
    // The outline was drawn with y turned over, so raster row y is device
    // row -y - 1.
    const int row = -y - 1 - c->box.top;
    const int width = c->box.right - c->box.left;
    if (row < 0 || row >= c->box.bottom - c->box.top) return;
    for (int i = 0; i < count; ++i) {
        const int from = std::max(0, spans[i].x - c->box.left);
        const int to = std::min(width, spans[i].x + spans[i].len - c->box.left);
        for (int x = from; x < to; ++x) c->values[static_cast<size_t>(row) * width + x] = spans[i].coverage;
    }
}

}  // namespace

SmoothContour CircleContour(double cx, double cy, double radius)
{
    SmoothContour contour;
    contour.reserve(CircleSegments);
    for (int i = 0; i < CircleSegments; ++i) {
        const double angle = 2 * std::numbers::pi * i / CircleSegments;
        contour.push_back(SmoothPoint{cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return contour;
}

void FillSmooth(HDC dc, const std::vector<SmoothContour>& contours, uint32_t pixel)
{
    Target t;
    FT_Library library = Rasteriser();
    if (!library || !ResolveTarget(dc, t)) return;
    // Device coordinates of the points, and their bounding box.
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const SmoothContour& contour : contours) {
        if (contour.size() < 3) continue;
        for (const SmoothPoint& p : contour) {
            const double x = (p.x + t.origin.x) * t.scale, y = (p.y + t.origin.y) * t.scale;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            points.push_back(FT_Vector{std::lround(x * FixedOne), std::lround(-y * FixedOne)});
            tags.push_back(FT_CURVE_TAG_ON);
        }
        ends.push_back(static_cast<short>(points.size() - 1));
    }
    if (points.empty() || points.size() > 0x7FFF) return;
    Coverage coverage;
    coverage.box = RECT{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                        static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
    const int width = coverage.box.right - coverage.box.left, height = coverage.box.bottom - coverage.box.top;
    if (width <= 0 || height <= 0) return;
    coverage.values.assign(static_cast<size_t>(width) * height, 0);

    FT_Outline outline{};
    outline.n_contours = static_cast<short>(ends.size());
    outline.n_points = static_cast<short>(points.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    outline.flags = FT_OUTLINE_EVEN_ODD_FILL;
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = &CollectSpans;
    params.user = &coverage;
    params.clip_box = FT_BBox{coverage.box.left, -coverage.box.bottom, coverage.box.right, -coverage.box.top};
    if (FT_Outline_Render(library, &outline, &params) != 0) return;
    BlendMaskDevice(dc, coverage.box.left, coverage.box.top, coverage.values.data(), width, height, width, pixel, nullptr);
}

}  // namespace platform::gdi
