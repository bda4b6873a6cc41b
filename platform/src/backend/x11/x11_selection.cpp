/*
 * Keeps the part of the clipboard bridge that depends only on values read from other X clients:
 * MULTIPLE pair lists, outgoing and incoming INCR transfers, and TARGETS lists. OutgoingTransfers
 * holds one entry per requestor window and property. start creates or restarts an entry, each next
 * call hands out the following slice of the shared data until an empty slice removes it, and
 * expire drops entries whose requestor stopped asking. IncomingData needs answer first, and chunk
 * calls append only after answer returned More.
 */
#include "backend/x11/x11_selection.h"

#include <algorithm>

namespace platform::backend::x11 {

bool ReadMultiplePairs(int format, const long* items, unsigned long count, std::vector<AtomPair>& pairs)
{
    pairs.clear();
    // An odd count fails: with 3 items the last target would have no property. A count of 0
    // succeeds with no pairs, even when items is null.
    if (format != 32 || count % 2 != 0 || (count && !items)) return false;
    pairs.reserve(count / 2);
    for (unsigned long i = 0; i < count; i += 2)
        pairs.push_back({static_cast<XId>(items[i]) & 0xFFFFFFFFul, static_cast<XId>(items[i + 1]) & 0xFFFFFFFFul});
    return true;
}

bool OutgoingTransfers::start(XId requestor, XId property, XId type, std::shared_ptr<const std::string> data, int64_t nowMs)
{
    if (!data) return false;
    // A new request for the same property replaces the transfer there.
    for (Transfer& t : transfers_) {
        if (t.requestor == requestor && t.property == property) {
            // The offset goes back to 0 in the same slot, so a replacement is never refused by the
            // limits checked below.
            t = Transfer{requestor, property, type, std::move(data), 0, nowMs, false};
            return true;
        }
    }
    if (transfers_.size() >= limits_.total || countFor(requestor) >= limits_.perRequestor) return false;
    transfers_.push_back(Transfer{requestor, property, type, std::move(data), 0, nowMs, false});
    return true;
}

bool OutgoingTransfers::next(XId requestor, XId property, size_t chunk, int64_t nowMs, std::string_view& bytes, XId& type)
{
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    if (it == transfers_.end()) return false;
    // A chunk of 0 would make the first slice empty and end the transfer with nothing sent. With
    // 10 bytes and chunk 4 the slices are 4, 4, 2, then the empty one.
    chunk = std::max<size_t>(chunk, 1);
    const size_t size = std::min(chunk, it->data->size() - it->offset);
    // lastData_ keeps the string alive after the entry is erased below, so the returned view stays
    // valid.
    lastData_ = it->data;
    lastChunk_ = std::string_view(*lastData_).substr(it->offset, size);
    bytes = lastChunk_;
    type = it->type;
    it->offset += size;
    it->lastActiveMs = nowMs;
    // The empty chunk ends the transfer.
    if (size == 0) transfers_.erase(it);
    return true;
}

bool OutgoingTransfers::has(XId requestor, XId property) const
{
    return std::any_of(transfers_.begin(), transfers_.end(),
                       [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
}

void OutgoingTransfers::dropRequestor(XId requestor)
{
    std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == requestor; });
}

std::vector<XId> OutgoingTransfers::expire(int64_t nowMs)
{
    std::vector<XId> dropped;
    // Each silent requestor is collected once; a window with two silent transfers appears a single
    // time.
    for (const Transfer& t : transfers_)
        if (nowMs - t.lastActiveMs >= limits_.silenceMs &&
            std::find(dropped.begin(), dropped.end(), t.requestor) == dropped.end())
            dropped.push_back(t.requestor);
    if (dropped.empty()) return dropped;
    std::erase_if(transfers_, [&](const Transfer& t) { return nowMs - t.lastActiveMs >= limits_.silenceMs; });
    // Only the windows left without any transfer.
    std::erase_if(dropped, [&](XId requestor) { return countFor(requestor) != 0; });
    return dropped;
}

int64_t OutgoingTransfers::msUntilExpiry(int64_t nowMs) const
{
    int64_t soonest = -1;
    for (const Transfer& t : transfers_) {
        // An overdue transfer counts as 0 ms left, never as a negative value.
        const int64_t left = std::max<int64_t>(0, t.lastActiveMs + limits_.silenceMs - nowMs);
        if (soonest < 0 || left < soonest) soonest = left;
    }
    return soonest;
}

size_t OutgoingTransfers::countFor(XId requestor) const
{
    return static_cast<size_t>(
        std::count_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) { return t.requestor == requestor; }));
}

IncomingData::Step IncomingData::answer(XId type, int format, std::string_view bytes, XId incrAtom)
{
    data_.clear();
    ended_ = false;
    // An incrAtom of 0 never matches, so a None type is never taken for INCR; each answer also
    // clears what an earlier transfer gathered.
    incremental_ = type == incrAtom && incrAtom != 0;
    // INCR announces its size in 32 bits; anything else is no transfer.
    if (incremental_) {
        if (format == 32) return Step::More;
        ended_ = true;
        return Step::Failed;
    }
    // Type 0 means the owner gave no data; only 8-bit data within maxSize_ is kept.
    if (type == 0 || format != 8 || bytes.size() > maxSize_) return Step::Failed;
    data_.assign(bytes);
    ended_ = true;
    return Step::Done;
}

IncomingData::Step IncomingData::chunk(XId type, int format, std::string_view bytes)
{
    // Chunks are accepted only after answer started an INCR transfer, and every chunk after Done
    // or Failed fails. data_ never grows past maxSize_, so maxSize_ - data_.size() below cannot
    // wrap: with maxSize_ 100 and 90 bytes kept, a chunk of 11 fails.
    if (!incremental_ || ended_) return Step::Failed;
    // The notice of the INCR property itself may still be queued: the
    // property is gone by now, and the chunk is yet to come.
    if (type == 0) return Step::More;
    // A wrong chunk, or one past the limit, ends the transfer as failed.
    if (format != 8 || bytes.size() > maxSize_ - data_.size()) {
        ended_ = true;
        return Step::Failed;
    }
    if (bytes.empty()) {
        ended_ = true;
        return Step::Done;
    }
    data_.append(bytes);
    return Step::More;
}

bool ListsTarget(XId type, int format, const long* atoms, unsigned long count, XId atomType, XId first, XId second)
{
    if (type != atomType || format != 32 || !atoms) return false;
    for (unsigned long i = 0; i < count; ++i) {
        // Masked like the MULTIPLE items; a zero entry is skipped so that a wanted target of 0
        // never matches.
        const XId a = static_cast<XId>(atoms[i]) & 0xFFFFFFFFul;
        if (a != 0 && (a == first || a == second)) return true;
    }
    return false;
}

}  // namespace platform::backend::x11
