// The pixels the X11 screen sends to the server. The visual is the display's
// default when it is TrueColor of depth 15 or more, else a TrueColor visual of
// depth 24 with a colormap of its own; each framebuffer colour is placed in
// the visual's channels, and 0x00RRGGBB in 32 bits is copied as it is.
//
// present() sends only the parts it is given. Where the framebuffer is
// shared with the server (x11_shm.h: a local server, the visual's own
// pixel format, no zoom) each part is one XShmPutImage straight from it,
// and the screen waits for the server to have read them before the
// program draws again. Otherwise each part becomes client-side XImages of
// a few rows each, converted and every pixel repeated zoom x zoom, sent
// with XPutImage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "backend/x11/x11_screen_window.h"

namespace platform::backend::x11 {
namespace {

// The most pixels one converted band of a part holds (1 MB).
constexpr int BandPixels = 256 * 1024;

}  // namespace

bool X11Screen::chooseVisual(std::string& error)
{
    const int screen = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen);
    depth_ = DefaultDepth(display_, screen);
    colormap_ = DefaultColormap(display_, screen);
    if (visual_->c_class != TrueColor || depth_ < 15) {
        XVisualInfo info{};
        if (!XMatchVisualInfo(display_, screen, 24, TrueColor, &info)) {
            error =
                "the X display offers no TrueColor visual of depth 24 (default visual has depth " + std::to_string(depth_) + ")";
            return false;
        }
        visual_ = info.visual;
        depth_ = info.depth;
        colormap_ = XCreateColormap(display_, root_, visual_, AllocNone);
        ownColormap_ = true;
    }

    red_ = Channel::FromMask(visual_->red_mask);
    green_ = Channel::FromMask(visual_->green_mask);
    blue_ = Channel::FromMask(visual_->blue_mask);
    const unsigned long depthMask = depth_ >= 32 ? 0xFFFFFFFFul : (1ul << depth_) - 1;
    extraBits_ = depthMask & ~(visual_->red_mask | visual_->green_mask | visual_->blue_mask);
    standardFormat_ =
        visual_->red_mask == 0xFF0000 && visual_->green_mask == 0x00FF00 && visual_->blue_mask == 0x0000FF && extraBits_ == 0;
    return true;
}

unsigned long X11Screen::convert(uint32_t rgb) const
{
    if (standardFormat_) return rgb & 0x00FFFFFFu;
    return red_.place((rgb >> 16) & 0xFF) | green_.place((rgb >> 8) & 0xFF) | blue_.place(rgb & 0xFF) | extraBits_;
}

uint32_t* X11Screen::sharedFramebuffer(int deviceWidth, int deviceHeight)
{
    if (!shmOffered_ || lost_ || zoom_ != 1 || !standardFormat_) {
        shared_.release(!lost_);
        return nullptr;
    }
    uint32_t* pixels = shared_.create(display_, visual_, depth_, deviceWidth, deviceHeight);
    // A server that refused once is not asked again.
    if (!pixels) shmOffered_ = false;
    return pixels;
}

void X11Screen::present(std::span<const ScreenRect> parts)
{
    if (lost_ || !mapped_) return;
    std::vector<ScreenRect> clamped;
    clamped.reserve(parts.size());
    for (const ScreenRect& part : parts) {
        if (part.width <= 0 || part.height <= 0) continue;
        // Clamp in 64 bits: x + w may not fit an int.
        const int left = static_cast<int>(std::clamp<int64_t>(part.x, 0, deviceWidth()));
        const int top = static_cast<int>(std::clamp<int64_t>(part.y, 0, deviceHeight()));
        const int right = static_cast<int>(std::clamp<int64_t>(int64_t{part.x} + part.width, 0, deviceWidth()));
        const int bottom = static_cast<int>(std::clamp<int64_t>(int64_t{part.y} + part.height, 0, deviceHeight()));
        if (left < right && top < bottom) clamped.push_back(ScreenRect{left, top, right - left, bottom - top});
    }
    if (clamped.empty()) return;
    if (shared_.valid()) {
        for (size_t i = 0; i < clamped.size(); ++i) {
            const ScreenRect& r = clamped[i];
            shared_.put(window_, gc_, r.x, r.y, r.width, r.height, i + 1 == clamped.size());
        }
        shared_.wait();
        return;
    }
    // In bands of a few rows: the converted copy stays small however large
    // the part (a whole window would double the program's memory).
    for (const ScreenRect& r : clamped) {
        const int band = std::max(1, BandPixels / std::max(1, r.width * zoom_ * zoom_));
        for (int top = r.y; top < r.y + r.height; top += band)
            putPart(r.x, top, r.x + r.width, std::min(top + band, r.y + r.height));
    }
    XFlush(display_);
}

void X11Screen::putPart(int left, int top, int right, int bottom)
{
    const int z = zoom_;
    const int outWidth = (right - left) * z;
    const int outHeight = (bottom - top) * z;
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(outWidth), static_cast<unsigned>(outHeight), 32, 0);
    if (!image) return;
    const size_t stride = static_cast<size_t>(image->bytes_per_line);
    scratch_.resize((stride * static_cast<size_t>(outHeight) + 3) / 4);
    image->data = reinterpret_cast<char*>(scratch_.data());
    char* const data = image->data;

    const uint32_t* source = pixels();
    const size_t sourceStride = static_cast<size_t>(deviceWidth());
    if (image->bits_per_pixel == 32) {
        // Pixels are written as native 32-bit words; Xlib swaps them on the
        // way out when the server's byte order differs.
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        for (int row = top; row < bottom; ++row) {
            auto* out = reinterpret_cast<uint32_t*>(data + stride * static_cast<size_t>((row - top) * z));
            const uint32_t* in = source + sourceStride * static_cast<size_t>(row) + left;
            uint32_t* cursor = out;
            for (int column = left; column < right; ++column) {
                const auto value = static_cast<uint32_t>(convert(*in++));
                for (int k = 0; k < z; ++k) *cursor++ = value;
            }
            for (int k = 1; k < z; ++k) {
                std::memcpy(data + stride * static_cast<size_t>((row - top) * z + k), out, static_cast<size_t>(outWidth) * 4);
            }
        }
    } else {
        // Other pixel sizes (16 or 24 bits): slow but general.
        for (int row = top; row < bottom; ++row) {
            for (int column = left; column < right; ++column) {
                const unsigned long value = convert(source[sourceStride * static_cast<size_t>(row) + column]);
                for (int dy = 0; dy < z; ++dy) {
                    for (int dx = 0; dx < z; ++dx) {
                        XPutPixel(image, (column - left) * z + dx, (row - top) * z + dy, value);
                    }
                }
            }
        }
    }
    XPutImage(display_, window_, gc_, image, 0, 0, left * z, top * z, static_cast<unsigned>(outWidth),
              static_cast<unsigned>(outHeight));
    image->data = nullptr;  // the buffer belongs to scratch_
    XDestroyImage(image);
}

}  // namespace platform::backend::x11
