// Fuzz target for what the Wayland screen reads from other programs for the
// clipboard (wayland_offers.h): the types an offer announces, of any length
// and content and in any number, and its data as reads from the pipe bring
// it. Checked against a model: a type is kept when it is new, non-empty, at
// most MaxTypeLength bytes, free of NUL and within MaxTypes; the type picked
// for each kind is the first of the screen's wanted types that was kept;
// the data is the concatenation of the reads up to the empty one, unless it
// would grow past the limit, which fails and keeps nothing.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "backend/wayland/wayland_offers.h"
#include "fuzz_input.h"

namespace {

using platform::backend::ClipboardKind;
using platform::backend::wayland::IncomingBytes;
using platform::backend::wayland::OfferTypes;

// A type: often one the screen wants, else bytes of the input.
std::string PickType(FuzzInput& in)
{
    static const char* const known[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/rtf",
                                        "application/rtf",          "text/plain",  "TEXT"};
    const uint8_t choice = in.byte();
    if (choice < 96) return known[choice % 6];
    return std::string(in.bytes(choice % 4 == 0 ? 300 : in.byte()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);

    OfferTypes types;
    std::vector<std::string> kept;
    const int count = in.byte();
    for (int i = 0; i < count && !in.empty(); ++i) {
        const std::string type = PickType(in);
        const bool good = !type.empty() && type.size() <= OfferTypes::MaxTypeLength && type.find('\0') == std::string::npos &&
                          kept.size() < OfferTypes::MaxTypes && std::find(kept.begin(), kept.end(), type) == kept.end();
        FUZZ_CHECK(types.add(type) == good);
        if (good) kept.push_back(type);
        FUZZ_CHECK(types.size() == kept.size());
    }
    auto model = [&](const auto& wanted) -> const char* {
        for (const char* type : wanted)
            if (std::find(kept.begin(), kept.end(), type) != kept.end()) return type;
        return nullptr;
    };
    const char* text = types.pick(ClipboardKind::Text);
    const char* rtf = types.pick(ClipboardKind::Rtf);
    const char* wantText = model(platform::backend::wayland::TextTypes);
    const char* wantRtf = model(platform::backend::wayland::RtfTypes);
    FUZZ_CHECK((text == nullptr) == (wantText == nullptr));
    FUZZ_CHECK((rtf == nullptr) == (wantRtf == nullptr));
    if (text) FUZZ_CHECK(std::string(text) == wantText);
    if (rtf) FUZZ_CHECK(std::string(rtf) == wantRtf);

    const size_t maxSize = 1 + in.half() % 4096;
    IncomingBytes incoming(maxSize);
    std::string expected;
    bool ended = false;
    for (int reads = 0; !in.empty() && reads < 1000; ++reads) {
        const std::string_view bytes = in.bytes(in.byte() % 4 == 0 ? 0 : in.half() % 3000);
        const IncomingBytes::Step got = incoming.add(bytes);
        if (ended) {
            FUZZ_CHECK(got == IncomingBytes::Step::Failed);
            continue;
        }
        IncomingBytes::Step want = IncomingBytes::Step::More;
        if (bytes.empty()) want = IncomingBytes::Step::Done;
        else if (bytes.size() > maxSize - expected.size()) want = IncomingBytes::Step::Failed;
        else expected.append(bytes);
        FUZZ_CHECK(got == want);
        FUZZ_CHECK(incoming.data().size() <= maxSize);
        if (got == IncomingBytes::Step::Done) FUZZ_CHECK(incoming.data() == expected);
        if (got == IncomingBytes::Step::Failed) FUZZ_CHECK(incoming.data().empty());
        ended = got != IncomingBytes::Step::More;
    }
    return 0;
}
