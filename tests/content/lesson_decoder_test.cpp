// Where the shared token decoder stops, and why: the reader turns its answer
// into an error code and the book compiler into a message that names the
// compressed and the output byte, so both positions must be exact, on the
// fast path (plenty of room on both sides) as on the exact one near the ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "content/lesson_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Plain bytes that stand for themselves, enough for the fast path.
Bytes Plain(size_t count) { return Bytes(count, 'a'); }

Bytes Join(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct DecodeCase {
    const char* name;
    Bytes stream;
    size_t unpackedLength;
    LessonDecodeEnd end;
    size_t sourceAt;
    size_t outputAt;
    Bytes output;  // the first outputAt bytes
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// A back-reference of 3 bytes from 100 back: more than the output holds
// after 40 plain bytes.
const Bytes TooFarBack = {0x83, 0x20};

const DecodeCase DecodeCases[] = {
    {"FullWithSourceLeftOver", {'a', 'b', 'c'}, 2, LessonDecodeEnd::Full, 2, 2, {'a', 'b'}},
    {"RunCutByTheOutputTakesOnlyWhatFits", {0x03, 'x', 'y', 'z'}, 2, LessonDecodeEnd::Full, 3, 2, {'x', 'y'}},
    {"SpacePairCutByTheOutput", {'a', 0xC1}, 2, LessonDecodeEnd::Full, 2, 2, {'a', ' '}},
    {"SourceEnded", {'a', 'b'}, 3, LessonDecodeEnd::SourceEnded, 2, 2, {'a', 'b'}},
    {"RunCutBySource", {'a', 0x03, 'x'}, 5, LessonDecodeEnd::RunCut, 1, 1, {'a'}},
    {"ReferenceCut", {'a', 0x80}, 3, LessonDecodeEnd::ReferenceCut, 1, 1, {'a'}},
    {"DistanceZero", {'a', 0x80, 0x00}, 4, LessonDecodeEnd::ReferenceOutside, 1, 1, {'a'}},
    {"BeforeTheStartNearTheEnd", {'a', 0x80, 0x10}, 4, LessonDecodeEnd::ReferenceOutside, 1, 1, {'a'}},
    {"BeforeTheStartOnTheFastPath", Join(Join(Plain(40), TooFarBack), Plain(40)), 200, LessonDecodeEnd::ReferenceOutside, 40, 40,
     Plain(40)},
    {"RunCutAfterTheFastPath", Join(Plain(40), {0x08, 'x'}), 200, LessonDecodeEnd::RunCut, 40, 40, Plain(40)},
};

class LessonDecoderTest : public ::testing::TestWithParam<DecodeCase> { };

TEST_P(LessonDecoderTest, StopsWhereAndWhyItShould)
{
    const DecodeCase& c = GetParam();
    Bytes out(c.unpackedLength);
    const LessonDecodeResult result = DecodeLessonTokens(c.stream.data(), c.stream.size(), out.data(), out.size());
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.sourceAt, c.sourceAt);
    ASSERT_EQ(result.outputAt, c.outputAt);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.outputAt)), c.output);
}

INSTANTIATE_TEST_SUITE_P(Cases, LessonDecoderTest, ::testing::ValuesIn(DecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
