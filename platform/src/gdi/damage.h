// The damaged region of a frame: the parts of the framebuffer drawn since
// the screen last showed them, kept as a few rectangles so that the screen
// sends only what changed.
//
// Every drawing primitive adds the device rectangle it touched (one per
// glyph for text), so adding must be cheap: a rectangle inside a part is
// dropped at once, and one that lies close to a part joins it when their
// bounding box wastes little over what they cover apart (MergeSlack). The
// count stays at MaxParts; beyond it a new rectangle joins the part whose
// bounding box it grows least. Parts may overlap after a join: a pixel
// shown twice is harmless, one not shown is not.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform::gdi {

class DamageRegion {
public:
    static constexpr size_t MaxParts = 16;
    // A part costs the screen a request and a round of conversion, worth
    // about this many pixels: two parts whose bounding box wastes no more
    // than this are sent as one.
    static constexpr int64_t MergeSlack = 64 * 64;

    void add(const RECT& r);
    bool empty() const { return parts_.empty(); }
    const std::vector<RECT>& parts() const { return parts_; }
    // Hands the parts over and starts a new frame.
    void take(std::vector<RECT>& out);

private:
    std::vector<RECT> parts_;
};

}  // namespace platform::gdi
