// Offers and their data from other programs, kept within limits.
#include "backend/wayland/wayland_offers.h"

#include <algorithm>

namespace platform::backend::wayland {

bool OfferTypes::add(std::string_view type)
{
    // Each rule refuses only this type: a 256-byte type, or one arriving after 64 are kept, is
    // dropped while the earlier ones stay.
    if (types_.size() >= MaxTypes || type.empty() || type.size() > MaxTypeLength) return false;
    if (type.find('\0') != std::string_view::npos) return false;
    if (std::find(types_.begin(), types_.end(), type) != types_.end()) return false;
    types_.emplace_back(type);
    return true;
}

const char* OfferTypes::pick(ClipboardKind kind) const
{
    // The screen's order wins over the offer's: an offer listing UTF8_STRING before
    // text/plain;charset=utf-8 gets the latter.
    const auto& wanted = kind == ClipboardKind::Text ? TextTypes : RtfTypes;
    for (const char* type : wanted) {
        if (std::find(types_.begin(), types_.end(), type) != types_.end()) return type;
    }
    return nullptr;
}

IncomingBytes::Step IncomingBytes::add(std::string_view bytes)
{
    // Once Done or Failed, every later read fails.
    if (ended_) return Step::Failed;
    if (bytes.empty()) {
        ended_ = true;
        return Step::Done;
    }
    // Compared as room left, so no sum can overflow; with maxSize 10 and 8 bytes held, 3 more
    // bytes fail and the 8 are dropped.
    if (bytes.size() > maxSize_ - data_.size()) {
        ended_ = true;
        data_.clear();
        return Step::Failed;
    }
    data_.append(bytes);
    return Step::More;
}

}  // namespace platform::backend::wayland
