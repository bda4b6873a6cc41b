// The button bar's images: cut from a strip bitmap (or the platform's
// standard images) into one picture a button, each with the parts of the
// strip's renditions that show it, and drawn greyed, at night, or on a
// scaled screen from the rendition made for the device size.
#include <algorithm>
#include <cmath>

#include "gdi/gdi_internal.h"
#include "platform/resources.h"
#include "user/toolbar.h"

namespace platform::user {
namespace {

// The bitmap's light grey is the strip's background.
constexpr uint32_t ImageBackground = 0xC0C0C0u;

// The part of a strip's rendition that shows image k of the strip, cut
// where image k's pixels are in the strip, scaled.
gdi::Rendition CutRendition(const gdi::Rendition& whole, const BarImage& strip, int k, int width, int height)
{
    const double fx = static_cast<double>(whole.width) / strip.width, fy = static_cast<double>(whole.height) / strip.height;
    const int left = static_cast<int>(std::lround(k * width * fx));
    const int right = std::min(whole.width, static_cast<int>(std::lround((k + 1) * width * fx)));
    gdi::Rendition part;
    part.width = std::max(0, right - left);
    part.height = std::min(whole.height, static_cast<int>(std::lround(height * fy)));
    part.pixels.reserve(static_cast<size_t>(part.width) * part.height);
    for (int y = 0; y < part.height; ++y)
        for (int x = left; x < right; ++x) part.pixels.push_back(whole.pixels[static_cast<size_t>(y) * whole.width + x]);
    return part;
}

}  // namespace

void ButtonBar::setImageSize(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    imageWidth_ = width;
    imageHeight_ = height;
    InvalidateRect(window_, nullptr, FALSE);
}

int ButtonBar::addImages(HINSTANCE instance, UINT_PTR id, int count)
{
    BarImage strip;
    bool keyed = true;  // light grey is the background
    if (instance == HINST_COMMCTRL) {
        strip = StandardImages(id);
        keyed = false;
    } else {
        HBITMAP bitmap = instance ? LoadBitmapW(instance, MAKEINTRESOURCEW(id)) : reinterpret_cast<HBITMAP>(id);
        if (!gdi::IsValidObject(bitmap) || bitmap->kind != gdi::ObjectKind::Bitmap) return -1;
        const auto* b = static_cast<const gdi::Bitmap*>(bitmap);
        strip = BarImage{b->width, b->height, b->pixels, b->renditions};
        if (instance) DeleteObject(bitmap);
    }
    // The standard images come in their own size.
    const int width = instance == HINST_COMMCTRL ? strip.height : imageWidth_;
    const int height = instance == HINST_COMMCTRL ? strip.height : std::min(imageHeight_, strip.height);
    if (strip.pixels.empty() || width <= 0 || strip.width < width) return -1;
    const int available = strip.width / width;
    count = count <= 0 ? available : std::min(count, available);
    const int first = static_cast<int>(images_.size());
    for (int k = 0; k < count; ++k) {
        BarImage image{width, height, {}, {}};
        image.pixels.reserve(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = strip.pixels[static_cast<size_t>(y) * strip.width + k * width + x];
                image.pixels.push_back(keyed && (p & 0xFFFFFFu) == ImageBackground ? Transparent : p);
            }
        for (const gdi::Rendition& whole : strip.renditions)
            image.renditions.push_back(CutRendition(whole, strip, k, width, height));
        images_.push_back(std::move(image));
    }
    InvalidateRect(window_, nullptr, FALSE);
    return first;
}

void ButtonBar::drawImage(HDC dc, int index, int x, int y, bool greyed) const
{
    if (index < 0 || static_cast<size_t>(index) >= images_.size()) return;
    const BarImage& image = images_[static_cast<size_t>(index)];
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) return;
    const bool night = gdi::CurrentLook().night;
    // Lighter grey for lighter pixels, so the shape stays readable; at night
    // the picture is drawn with its lightness turned over, as every picture
    // is.
    auto look = [greyed](uint32_t p) {
        if (greyed) {
            const uint32_t luma = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
            const uint32_t g = 128 + luma / 2;
            p = (g << 16) | (g << 8) | g;
        }
        return gdi::PicturePixel(p);
    };
    // On a scaled screen the rendition made for the device size is drawn,
    // not the small image enlarged.
    gdi::Target target;
    if (!image.renditions.empty() && gdi::ResolveTarget(dc, target) && target.scale != 1.0) {
        const RECT device = gdi::DeviceRectOf(target, RECT{x, y, x + image.width, y + image.height});
        const gdi::Rendition* chosen = gdi::PickRendition(image.renditions, image.width, image.height,
                                                          static_cast<double>(device.right - device.left) / image.width,
                                                          static_cast<double>(device.bottom - device.top) / image.height);
        if (chosen) {
            gdi::Rendition drawn = *chosen;
            if (greyed || night)
                for (uint32_t& p : drawn.pixels) p = (p & 0xFF000000u) | look(p & 0x00FFFFFFu);
            gdi::DrawRendition(dc, device, drawn,
                               gdi::SourceArea{0, 0, static_cast<double>(drawn.width), static_cast<double>(drawn.height)});
            return;
        }
    }
    if (!greyed && !night) {
        gdi::DrawPixels(dc, x, y, image.width, image.height, image.pixels.data(), Transparent);
        return;
    }
    std::vector<uint32_t> drawn(image.pixels);
    for (uint32_t& p : drawn)
        if (p != Transparent) p = look(p);
    gdi::DrawPixels(dc, x, y, image.width, image.height, drawn.data(), Transparent);
}

}  // namespace platform::user
