// The Wayland screen's buffer factor: how many device pixels the buffers
// have per surface unit, and following it while the window is shown.
//
// A compositor with fractional scales and viewports tells the surface its
// preferred scale in 120ths (180 is 1.5); the buffers are the surface size
// times that, rounded half away from zero, with buffer scale 1, and the
// viewport's destination is the surface size, so the compositor shows them
// pixel for pixel. Without those the factor is the largest integer scale of
// the outputs the surface is on, given as the buffer scale.
//
// A new preferred scale, the window moving onto an output of another scale
// or an output's scale changing keeps the surface's size and makes new
// buffers at the new factor. When the program's scale came from the
// compositor it follows, and the program lays out and draws everything
// again at it; a scale given on the command line or in the environment is
// kept, and the program sees more or fewer pixels instead.
#include <algorithm>
#include <cstdint>
#include <string>

#include "backend/scale_factor.h"
#include "backend/wayland/wayland_screen_window.h"
#include "kernel/log.h"

namespace platform::backend::wayland {
namespace {

// The factors the buffers take, in 120ths: those the program draws at.
constexpr int MinScale120 = static_cast<int>(MinScale * ScaleDenominator);
constexpr int MaxScale120 = static_cast<int>(MaxScale * ScaleDenominator);

}  // namespace

const wp_fractional_scale_v1_listener WaylandScreen::FractionalScaleListener = {
    [](void* self, wp_fractional_scale_v1*, uint32_t scale) {
        auto* screen = static_cast<WaylandScreen*>(self);
        screen->preferred120_ = static_cast<int>(std::min<uint32_t>(scale, UINT16_MAX));
        screen->later([screen] { screen->followScale(); });
    },
};

void WaylandScreen::createScaleObjects()
{
    if (!viewporter_ || !fractionalManager_) return;
    viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
    fractionalScale_ = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalManager_, surface_);
    wp_fractional_scale_v1_add_listener(fractionalScale_, &FractionalScaleListener, this);
    bufferScale_ = 1;
}

int WaylandScreen::wantedScale120() const
{
    if (fractionalScale_) return preferred120_ > 0 ? std::clamp(preferred120_, MinScale120, MaxScale120) : 0;
    int largest = 0;
    for (const Output* output : entered_) largest = std::max(largest, output->scale);
    return largest * ScaleDenominator;
}

int WaylandScreen::outputUnits(const Output& output, int pixels) const
{
    if (fractionalScale_ && preferred120_ > 0) return static_cast<int>(int64_t{pixels} * ScaleDenominator / unitScale120_);
    return pixels / output.scale;
}

void WaylandScreen::takeStartScale()
{
    if (!fractionalScale_) return;
    const int wanted = wantedScale120();
    if (wanted <= 0) return;
    unitScale120_ = wanted;
    if (scaleFollowsOutput_) setScale(static_cast<double>(wanted) / ScaleDenominator, "the Wayland output");
}

void WaylandScreen::followScale()
{
    // The first configure's scale is applied with its size.
    if (lost_ || !surface_ || !configured_ || startResizePending_) return;
    const int wanted = wantedScale120();
    if (wanted <= 0 || wanted == unitScale120_) return;
    // The surface keeps its size in units, the stored window its size too.
    const int unitsWidth = toUnits(deviceWidth());
    const int unitsHeight = toUnits(deviceHeight());
    const int normalWidth = toUnits(normal_.width);
    const int normalHeight = toUnits(normal_.height);
    unitScale120_ = wanted;
    if (!fractionalScale_) {
        bufferScale_ = wanted / ScaleDenominator;
        // Applied with the next commit, which brings the new buffer.
        wl_surface_set_buffer_scale(surface_, bufferScale_);
    }
    normal_.width = toDevice(normalWidth);
    normal_.height = toDevice(normalHeight);
    fitNormalSize();
    const int width = toDevice(unitsWidth);
    const int height = toDevice(unitsHeight);
    if (!scaleFollowsOutput_) {
        resizeToDevice(width, height);
        return;
    }
    changeScale(static_cast<double>(wanted) / ScaleDenominator, "the Wayland output", width, height);
    logScale();
    present(0, 0, deviceWidth(), deviceHeight());
}

void WaylandScreen::logScale() const
{
    Log("scale " + FormatScale(scale()) + " from the Wayland output: screen " + std::to_string(width()) + "x" +
        std::to_string(height()) + " device " + std::to_string(deviceWidth()) + "x" + std::to_string(deviceHeight()));
}

void WaylandScreen::setDestination(int deviceWidth, int deviceHeight)
{
    if (!viewport_) return;
    const int width = std::max(1, toUnits(deviceWidth));
    const int height = std::max(1, toUnits(deviceHeight));
    if (width == destinationWidth_ && height == destinationHeight_) return;
    wp_viewport_set_destination(viewport_, width, height);
    destinationWidth_ = width;
    destinationHeight_ = height;
}

}  // namespace platform::backend::wayland
