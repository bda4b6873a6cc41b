// Fuzz target for what the X11 clipboard bridge reads from requestors: the
// property of a MULTIPLE request (any format, any number of items, any
// atoms), and a stream of requests, MULTIPLE requests, deletions of the
// requestor's property, destroyed windows and time passing, as the bridge's
// table of outgoing INCR transfers keeps them (x11_selection.h). Checked
// against a model of its own: the pairs are the items as they came; there are
// never more transfers than the limits allow, for one window or in all, and
// only a request over the limits is refused; every transfer sends exactly
// the data it started with, chunk after chunk, then one empty chunk; a
// transfer silent for the limit's time is gone, one that is not stays.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/x11/x11_selection.h"
#include "fuzz_input.h"

namespace {

using platform::backend::x11::AtomPair;
using platform::backend::x11::OutgoingTransfers;
using platform::backend::x11::TransferLimits;
using platform::backend::x11::XId;

struct Expected {
    std::shared_ptr<const std::string> data;
    XId type;
    size_t offset;
    int64_t lastActive;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);

    // A MULTIPLE request's property as Xlib hands it over.
    static const int formats[] = {32, 8, 16, 0, 33};
    const int format = formats[in.byte() % 5];
    std::vector<long> items(in.half() % 5000);
    for (long& item : items) item = static_cast<long>(static_cast<int32_t>(in.word()));
    std::vector<AtomPair> pairs;
    const bool read = platform::backend::x11::ReadMultiplePairs(format, items.data(), items.size(), pairs);
    FUZZ_CHECK(read == (format == 32 && items.size() % 2 == 0));
    if (read) {
        FUZZ_CHECK(pairs.size() == items.size() / 2);
        for (size_t i = 0; i < pairs.size(); ++i) {
            FUZZ_CHECK(pairs[i].target == (static_cast<unsigned long>(items[2 * i]) & 0xFFFFFFFFul));
            FUZZ_CHECK(pairs[i].property == (static_cast<unsigned long>(items[2 * i + 1]) & 0xFFFFFFFFul));
        }
    }

    // Requests and what follows them.
    const TransferLimits limits{4, 32, 3000, 64};
    OutgoingTransfers transfers(limits);
    const std::shared_ptr<const std::string> documents[2] = {std::make_shared<const std::string>(in.word() % 300000, 'r'),
                                                             std::make_shared<const std::string>(in.bytes(in.half()))};
    std::map<std::pair<XId, XId>, Expected> model;
    int64_t now = 0;
    auto countFor = [&](XId requestor) {
        size_t n = 0;
        for (const auto& [key, expected] : model) n += key.first == requestor;
        return n;
    };
    auto start = [&](XId requestor, XId property, XId type, const std::shared_ptr<const std::string>& document) {
        const bool known = model.count({requestor, property}) != 0;
        const bool room = model.size() < limits.total && countFor(requestor) < limits.perRequestor;
        const bool started = transfers.start(requestor, property, type, document, now);
        FUZZ_CHECK(started == (known || room));
        if (started) model[{requestor, property}] = Expected{document, type, 0, now};
    };
    while (!in.empty()) {
        const uint8_t op = in.byte() % 6;
        const XId requestor = 1 + in.byte() % 12;
        const XId property = 1 + in.byte() % 8;
        switch (op) {
        case 0: start(requestor, property, 100 + in.byte() % 3, documents[in.byte() % 2]); break;
        case 1: {
            // The requestor deleted its property: the next chunk.
            const size_t chunk = 1 + static_cast<size_t>(in.half()) * 7;
            std::string_view bytes;
            XId type = 0;
            const bool going = transfers.next(requestor, property, chunk, now, bytes, type);
            auto it = model.find({requestor, property});
            FUZZ_CHECK(going == (it != model.end()));
            if (!going) break;
            Expected& e = it->second;
            FUZZ_CHECK(type == e.type);
            FUZZ_CHECK(bytes == std::string_view(*e.data).substr(e.offset, chunk));
            e.offset += bytes.size();
            e.lastActive = now;
            if (bytes.empty()) model.erase(it);
            break;
        }
        case 2:
            // The window is gone.
            transfers.dropRequestor(requestor);
            std::erase_if(model, [&](const auto& entry) { return entry.first.first == requestor; });
            break;
        case 3: {
            now += static_cast<int64_t>(in.byte()) * 40;
            const std::vector<XId> emptied = transfers.expire(now);
            std::erase_if(model, [&](const auto& entry) { return now - entry.second.lastActive >= limits.silenceMs; });
            for (XId window : emptied) FUZZ_CHECK(countFor(window) == 0);
            const int64_t left = transfers.msUntilExpiry(now);
            FUZZ_CHECK((left < 0) == model.empty());
            FUZZ_CHECK(left < limits.silenceMs + 1);
            break;
        }
        case 4:
            // A MULTIPLE request: its pairs up to the limit, each for the document.
            for (size_t i = 0; i < pairs.size() && i < limits.multiplePairs; ++i)
                if (pairs[i].property) start(requestor, pairs[i].property % 16, pairs[i].target, documents[i % 2]);
            break;
        default: FUZZ_CHECK(transfers.has(requestor, property) == (model.count({requestor, property}) != 0)); break;
        }
        FUZZ_CHECK(transfers.count() == model.size());
        FUZZ_CHECK(transfers.count() <= limits.total);
        for (XId window = 0; window <= 16; ++window) {
            FUZZ_CHECK(transfers.countFor(window) == countFor(window));
            FUZZ_CHECK(transfers.countFor(window) <= limits.perRequestor);
        }
    }
    return 0;
}
