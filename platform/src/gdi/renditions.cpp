// Pictures made for each scale. A bitmap resource may carry, after its own
// pixels, renditions of the same picture drawn for larger device scales
// (the build renders them from vector sources). On a scaled screen a copy
// of the picture draws the rendition made for the scale, or the next larger
// one filtered down, so a picture is never a small bitmap enlarged where a
// rendition exists; at scale 1 the bitmap's own pixels are drawn as before.
#include <algorithm>
#include <cmath>

#include "gdi/gdi_internal.h"

namespace platform::gdi {
namespace {

// Renditions may be a fraction of a pixel smaller than the exact size a
// scale asks for (a 9-pixel picture at 1.25 is 11.25 device pixels).
constexpr double SizeTolerance = 0.5;

// How much of each source pixel one device pixel covers along one axis.
struct Cover {
    int first = 0;
    std::vector<double> weights;
};

Cover CoverOf(double from, double to, int length)
{
    Cover c;
    from = std::clamp(from, 0.0, static_cast<double>(length));
    to = std::clamp(to, from, static_cast<double>(length));
    c.first = std::min(static_cast<int>(from), length - 1);
    const int last = std::max(c.first, std::min(static_cast<int>(std::ceil(to)) - 1, length - 1));
    for (int i = c.first; i <= last; ++i)
        c.weights.push_back(std::max(0.0, std::min<double>(to, i + 1) - std::max<double>(from, i)));
    double total = 0;
    for (double w : c.weights) total += w;
    if (total <= 0) c.weights.assign(c.weights.size(), 1.0 / static_cast<double>(c.weights.size()));
    else
        for (double& w : c.weights) w /= total;
    return c;
}

}  // namespace

const Rendition* PickRendition(const std::vector<Rendition>& renditions, int baseWidth, int baseHeight, double scaleX,
                               double scaleY)
{
    if (renditions.empty() || baseWidth <= 0 || baseHeight <= 0) return nullptr;
    const double wantWidth = baseWidth * scaleX, wantHeight = baseHeight * scaleY;
    if (wantWidth <= baseWidth && wantHeight <= baseHeight) return nullptr;
    const Rendition* best = nullptr;
    for (const Rendition& r : renditions)
        if (r.width + SizeTolerance >= wantWidth && r.height + SizeTolerance >= wantHeight && (!best || r.width < best->width))
            best = &r;
    if (best) return best;
    // Larger than every rendition: the largest enlarged is the least blocky.
    for (const Rendition& r : renditions)
        if (!best || r.width > best->width) best = &r;
    return best;
}

void DrawRendition(HDC dc, const RECT& device, const Rendition& rendition, const SourceArea& source)
{
    const int width = device.right - device.left, height = device.bottom - device.top;
    if (width <= 0 || height <= 0 || rendition.width <= 0 || rendition.height <= 0) return;
    if (rendition.pixels.size() != static_cast<size_t>(rendition.width) * rendition.height) return;
    const double stepX = (source.right - source.left) / width, stepY = (source.bottom - source.top) / height;
    std::vector<Cover> columns;
    columns.reserve(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        columns.push_back(CoverOf(source.left + i * stepX, source.left + (i + 1) * stepX, rendition.width));
    std::vector<uint32_t> out(static_cast<size_t>(width) * height, 0);
    for (int j = 0; j < height; ++j) {
        const Cover row = CoverOf(source.top + j * stepY, source.top + (j + 1) * stepY, rendition.height);
        for (int i = 0; i < width; ++i) {
            const Cover& column = columns[static_cast<size_t>(i)];
            // Colours weighted by their opacity, so a transparent pixel's
            // colour does not bleed into the edge.
            double r = 0, g = 0, b = 0, a = 0;
            for (size_t y = 0; y < row.weights.size(); ++y)
                for (size_t x = 0; x < column.weights.size(); ++x) {
                    const uint32_t p = rendition.pixels[static_cast<size_t>(row.first + static_cast<int>(y)) * rendition.width +
                                                        static_cast<size_t>(column.first + static_cast<int>(x))];
                    const double w = row.weights[y] * column.weights[x] * static_cast<double>(p >> 24);
                    r += w * ((p >> 16) & 0xFF);
                    g += w * ((p >> 8) & 0xFF);
                    b += w * (p & 0xFF);
                    a += w;
                }
            const auto alpha = static_cast<uint8_t>(std::clamp(std::lround(a), 0L, 255L));
            if (alpha == 0) continue;
            const uint32_t pixel = (static_cast<uint32_t>(std::lround(r / a)) << 16) |
                                   (static_cast<uint32_t>(std::lround(g / a)) << 8) | static_cast<uint32_t>(std::lround(b / a));
            out[static_cast<size_t>(j) * width + i] = static_cast<uint32_t>(alpha) << 24 | pixel;
        }
    }
    BlendPixelsDevice(dc, device.left, device.top, out.data(), width, height, width);
}

std::vector<Rendition> ReadRenditions(const uint8_t* bytes, size_t size, int baseWidth, int baseHeight)
{
    std::vector<Rendition> renditions;
    for (size_t at = 0; bytes && at + 4 <= size;) {
        Rendition r;
        r.width = bytes[at] | bytes[at + 1] << 8;
        r.height = bytes[at + 2] | bytes[at + 3] << 8;
        at += 4;
        const size_t count = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
        if (count == 0 || count > (size - at) / 4 || r.width <= baseWidth || r.height <= baseHeight) break;
        r.pixels.resize(count);
        for (size_t i = 0; i < count; ++i, at += 4)
            r.pixels[i] = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                          static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        renditions.push_back(std::move(r));
    }
    std::sort(renditions.begin(), renditions.end(), [](const Rendition& a, const Rendition& b) { return a.width < b.width; });
    return renditions;
}

}  // namespace platform::gdi
