// The damaged region of a frame (damage.h).
#include "gdi/damage.h"

#include <algorithm>
#include <limits>

namespace platform::gdi {
namespace {

int64_t Area(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

RECT Bounds(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

// What joining a and b costs: the pixels their bounding box holds beyond
// the two (negative when they overlap).
int64_t JoinCost(const RECT& a, const RECT& b) { return Area(Bounds(a, b)) - Area(a) - Area(b); }

}  // namespace

void DamageRegion::add(const RECT& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    for (const RECT& part : parts_)
        if (Contains(part, rect)) return;
    RECT r = rect;
    // A joined part may now lie close to another: join again until none is.
    for (;;) {
        size_t cheapest = parts_.size();
        int64_t cheapestCost = std::numeric_limits<int64_t>::max();
        for (size_t i = 0; i < parts_.size(); ++i) {
            const int64_t cost = JoinCost(parts_[i], r);
            if (cost < cheapestCost) {
                cheapestCost = cost;
                cheapest = i;
            }
        }
        if (cheapest == parts_.size() || (cheapestCost > MergeSlack && parts_.size() < MaxParts)) break;
        r = Bounds(r, parts_[cheapest]);
        parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(cheapest));
    }
    parts_.push_back(r);
}

void DamageRegion::take(std::vector<RECT>& out)
{
    out = std::move(parts_);
    parts_.clear();
}

}  // namespace platform::gdi
