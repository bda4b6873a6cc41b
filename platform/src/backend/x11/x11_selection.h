// What the clipboard bridge reads from other X clients and keeps for them,
// without Xlib: the pairs of a MULTIPLE request, the outgoing INCR transfers
// with their limits, the chunks of another owner's INCR data, and the
// TARGETS another owner lists. The bridge (x11_clipboard.cpp) does the X
// requests; the fuzz targets drive these directly.
//
// Atoms and windows are X IDs (Xlib's Atom and Window are unsigned long);
// data of format 32 arrives from Xlib as an array of long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::backend::x11 {

using XId = unsigned long;

// The limits on what other clients may have the bridge do for them.
struct TransferLimits {
    // Outgoing INCR transfers at once for one requestor window, and in all.
    size_t perRequestor = 4;
    size_t total = 32;
    // A transfer whose requestor has not asked for the next chunk for this
    // long (it does not read, or its window is gone) is dropped.
    int64_t silenceMs = 3000;
    // The pairs of one MULTIPLE request that are served; the rest are refused.
    size_t multiplePairs = 64;
};

struct AtomPair {
    XId target = 0;
    XId property = 0;
};

// The pairs of a MULTIPLE request as its property holds them: format 32, an
// even number of items. False for any other shape. Every pair is returned;
// the caller serves at most TransferLimits::multiplePairs of them.
bool ReadMultiplePairs(int format, const long* items, unsigned long count, std::vector<AtomPair>& pairs);

// The outgoing INCR transfers. Every transfer shares the one immutable copy
// of the data it sends; a transfer ends after its empty chunk, or when its
// requestor goes silent, and none starts beyond the limits.
class OutgoingTransfers {
public:
    explicit OutgoingTransfers(TransferLimits limits = {}) : limits_(limits) { }

    // Starts sending data to requestor's property (in place of a transfer to
    // the same property). False when the limits refuse it.
    bool start(XId requestor, XId property, XId type, std::shared_ptr<const std::string> data, int64_t nowMs);
    // The next chunk (at most chunk bytes) for the requestor's deletion of its
    // property, and its type; false when no transfer goes there. The empty
    // chunk ends the transfer. The bytes stay valid until the next call.
    bool next(XId requestor, XId property, size_t chunk, int64_t nowMs, std::string_view& bytes, XId& type);
    bool has(XId requestor, XId property) const;
    // Drops every transfer to the window.
    void dropRequestor(XId requestor);
    // Drops the transfers gone silent; returns the requestors that have none
    // left since (each once).
    std::vector<XId> expire(int64_t nowMs);
    // Milliseconds until the next transfer goes silent, or -1 with none.
    int64_t msUntilExpiry(int64_t nowMs) const;

    size_t count() const { return transfers_.size(); }
    size_t countFor(XId requestor) const;
    const TransferLimits& limits() const { return limits_; }

private:
    struct Transfer {
        XId requestor;
        XId property;
        XId type;
        std::shared_ptr<const std::string> data;
        size_t offset;
        int64_t lastActiveMs;
        bool finished;  // the empty chunk went out
    };
    TransferLimits limits_;
    std::vector<Transfer> transfers_;
    std::string_view lastChunk_;
    std::shared_ptr<const std::string> lastData_;  // keeps lastChunk_ valid
};

// Another owner's data as the bridge reads it: one property, or an INCR
// transfer chunk by chunk, never more than maxSize bytes in all.
class IncomingData {
public:
    enum class Step { More, Done, Failed };

    explicit IncomingData(size_t maxSize) : maxSize_(maxSize) { }

    // The answer's property: its type, format and bytes. INCR starts a
    // transfer (its value, the size the owner announces, is not trusted).
    Step answer(XId type, int format, std::string_view bytes, XId incrAtom);
    // One chunk of an INCR transfer as read from the property; type 0 (None)
    // when the property was not there (a late notice): wait for more.
    Step chunk(XId type, int format, std::string_view bytes);

    bool incremental() const { return incremental_; }
    std::string& data() { return data_; }

private:
    size_t maxSize_;
    bool incremental_ = false;
    bool ended_ = false;
    std::string data_;
};

// Whether a TARGETS answer (type ATOM, format 32) lists one of the wanted
// targets.
bool ListsTarget(XId type, int format, const long* atoms, unsigned long count, XId atomType, XId first, XId second);

}  // namespace platform::backend::x11
