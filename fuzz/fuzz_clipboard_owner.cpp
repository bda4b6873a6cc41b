// Fuzz target for what the X11 clipboard bridge reads from another clipboard
// owner: the answer's property and the chunks of an INCR transfer, of any
// type, format and size, as IncomingData assembles them under its limit, and
// a TARGETS answer of any shape (x11_selection.h). Checked against a model:
// plain data of 8 bits within the limit is taken as it is, an INCR transfer
// (32 bits) is the concatenation of its 8-bit chunks up to the empty one,
// anything else fails, and nothing past the limit is ever kept.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend/x11/x11_selection.h"
#include "fuzz_input.h"

namespace {

using platform::backend::x11::IncomingData;
using platform::backend::x11::XId;

constexpr XId Incr = 77;

XId PickType(FuzzInput& in)
{
    static const XId types[] = {0, Incr, 31, 4, 0xFFFFFFFFul};
    return types[in.byte() % 5];
}

int PickFormat(FuzzInput& in)
{
    static const int formats[] = {8, 32, 16, 0, 7};
    return formats[in.byte() % 5];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const size_t maxSize = 1 + in.half() % 4096;
    IncomingData incoming(maxSize);

    const XId type = PickType(in);
    const int format = PickFormat(in);
    const std::string_view first = in.bytes(in.half() % 6000);
    IncomingData::Step step = incoming.answer(type, format, first, Incr);
    if (type == Incr) {
        FUZZ_CHECK(step == (format == 32 ? IncomingData::Step::More : IncomingData::Step::Failed));
    } else {
        const bool good = type != 0 && format == 8 && first.size() <= maxSize;
        FUZZ_CHECK(step == (good ? IncomingData::Step::Done : IncomingData::Step::Failed));
        if (good) FUZZ_CHECK(incoming.data() == first);
    }

    std::string expected;
    bool ended = step != IncomingData::Step::More;
    for (int chunks = 0; !in.empty() && chunks < 1000; ++chunks) {
        const XId chunkType = PickType(in);
        const int chunkFormat = PickFormat(in);
        const std::string_view bytes = in.bytes(in.byte() % 4 == 0 ? 0 : in.half() % 3000);
        const IncomingData::Step got = incoming.chunk(chunkType, chunkFormat, bytes);
        if (ended) {
            FUZZ_CHECK(got == IncomingData::Step::Failed);
            continue;
        }
        IncomingData::Step want = IncomingData::Step::More;
        if (chunkType == 0) want = IncomingData::Step::More;
        else if (chunkFormat != 8 || bytes.size() > maxSize - expected.size()) want = IncomingData::Step::Failed;
        else if (bytes.empty()) want = IncomingData::Step::Done;
        else if (chunkType != 0) expected.append(bytes);
        FUZZ_CHECK(got == want);
        FUZZ_CHECK(incoming.data().size() <= maxSize);
        if (got == IncomingData::Step::Done) FUZZ_CHECK(incoming.data() == expected);
        // A failed transfer is over; the bridge reads no more of it.
        ended = got != IncomingData::Step::More;
    }

    // TARGETS of any shape: found exactly when one of the two is listed.
    std::vector<long> atoms(in.byte());
    for (long& a : atoms) a = static_cast<long>(in.byte() % 8);
    const XId listType = PickType(in);
    const int listFormat = PickFormat(in);
    bool listed = false;
    for (long a : atoms) listed |= a == 5 || a == 6;
    FUZZ_CHECK(platform::backend::x11::ListsTarget(listType, listFormat, atoms.data(), atoms.size(), 4, 5, 6) ==
               (listType == 4 && listFormat == 32 && listed));
    return 0;
}
