// The unpacker on hand-written token streams: where the output or the source
// ends, overlapping copies, malformed tokens and the error codes of the
// block and payload checks.
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "content/lesson_loader.h"
#include "headless_session.h"
#include "token_bytes.h"

namespace {

// A code UnCompress never writes, so a slot that still holds it after the call shows the slot was
// left alone; every success path expects exactly that.
constexpr int32_t Untouched = -77;

// One hand-written token stream: the unpacked length handed to UnCompress, the code expected in
// the slot, and on success the bytes expected before the terminating zero.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> source;
    uint32_t unpackedLength;
    // 0 for success.
    int32_t code;
    // Left empty for every failing case, which checks only the code and the null result.
    std::vector<uint8_t> output;
};

// Takes the characters as bytes with no terminating zero, so a case's source holds exactly the
// bytes written.
std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// Failures name the case instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Worked examples: in SpaceToken, 0xE1 gives a space followed by 0xE1 ^ 0x80 = 'a'. In
// BackReferenceCutByTheEndOfOutput, "ab" and a distance-2, length-10 copy would make 12 bytes, but
// an unpacked length of 5 stops after "aba", giving "ababa". Code 5 marks a source that ends
// before the output is full. Code 6 marks a run or reference reaching past the source, or a
// distance of 0 or beyond the bytes written so far.
const DecodeCase DecodeCases[] = {
    {"PlainBytesFillTheOutput", Text("xyz"), 3, 0, Text("xyz")},
    {"ExtraSourceIsIgnored", Join({"xyz", {0x80}}), 3, 0, Text("xyz")},
    {"ZeroAndHighLiteralBytes", Join({{0x00}, {0x7F}, {0x09}}), 3, 0, {0x00, 0x7F, 0x09}},
    {"SpaceToken", {0xE1, 0xC0, 0xFF}, 6, 0, Text(" a @ \x7f")},
    {"SpaceTokenWithOneByteLeftWritesOnlyTheSpace", Join({"ab", {0xE1}}), 3, 0, Text("ab ")},
    {"LiteralRun", Join({{0x03}, {0x81, 0x00, 0xFE}, "z"}), 4, 0, {0x81, 0x00, 0xFE, 'z'}},
    {"LiteralRunCutByTheEndOfOutput", Join({{0x05}, "ABCDE"}), 3, 0, Text("ABC")},
    {"LiteralRunCutBeforeTheSourceRunsOut", Join({{0x08}, "AB"}), 2, 0, Text("AB")},
    // The cases "with room to spare" leave enough output and source behind the
    // token for the unpacker's fast loop, the others run on its exact path.
    {"LiteralRunWithRoomToSpare", Join({{0x03}, {1, 2, 3}, Repeat('x', 32)}), 35, 0, Join({{1, 2, 3}, Repeat('x', 32)})},
    {"BackReferenceCutByTheEndOfOutput", Join({"ab", BackRef(2, 10)}), 5, 0, Text("ababa")},
    {"BackReferenceNonOverlapping", Join({"abcdef", BackRef(6, 4)}), 10, 0, Text("abcdefabcd")},
    {"DistanceOneRepeatsAByte", Join({"a", BackRef(1, 10)}), 11, 0, Repeat('a', 11)},
    {"DistanceTwoRepeatsAPair", Join({"ab", BackRef(2, 10)}), 12, 0, Text("abababababab")},
    {"OverlappingCopiesWithRoomToSpare", Join({"abc", BackRef(3, 10), BackRef(1, 4), Repeat('x', 32)}), 49, 0,
     Join({"abcabcabcabca", "aaaa", Repeat('x', 32)})},
    {"DistanceEightOverlappingWithRoomToSpare", Join({"abcdefgh", BackRef(8, 10), Repeat('x', 32)}), 50, 0,
     Join({"abcdefghabcdefghab", Repeat('x', 32)})},
    {"FarBackReferenceWithRoomToSpare", Join({"0123456789", {0x05}, "ABCDE", BackRef(15, 10), Repeat('x', 32)}), 57, 0,
     Join({"0123456789ABCDE0123456789", Repeat('x', 32)})},
    {"DistanceSixteenWithRoomToSpare", Join({"0123456789ABCDEF", BackRef(16, 10), Repeat('x', 32)}), 58, 0,
     Join({"0123456789ABCDEF0123456789", Repeat('x', 32)})},
    {"SpaceTokensAndZeroBytesWithRoomToSpare", Join({{0x00}, "ab", {0xE1, 0xE2, 0x00}, Repeat('x', 32)}), 40, 0,
     Join({{0x00}, "ab a b", {0x00}, Repeat('x', 32)})},
    {"LongPlainTextWithRoomToSpare", Join({"the quick brown fox jumps over", Repeat('y', 32)}), 62, 0,
     Join({"the quick brown fox jumps over", Repeat('y', 32)})},
    {"SourceEndsEarly", Text("x"), 3, 5, {}},
    {"SourceEndsInsideARunThatFits", Join({{0x04}, "ab"}), 10, 6, {}},
    {"DistanceZero", Join({"a", {0x80, 0x00}}), 10, 6, {}},
    {"DistanceBeyondTheOutputWritten", Join({"a", BackRef(2, 3)}), 10, 6, {}},
    {"BackReferenceAsTheFirstToken", BackRef(1, 3), 10, 6, {}},
    {"BackReferenceTokenAsTheLastSourceByte", Join({"a", {0x80}}), 10, 6, {}},
    {"DistanceZeroWithRoomToSpare", Join({"abcdefgh", {0x80, 0x01}, Repeat('x', 32)}), 60, 6, {}},
    {"DistanceBeyondTheOutputWithRoomToSpare", Join({"abc", BackRef(4, 3), Repeat('x', 32)}), 60, 6, {}},
    {"LiteralRunPastTheSourceWithRoomToSpare", Join({"abcdefgh", {0x08}, "abc"}), 60, 6, {}},
};

// Runs the UnCompress test once for each entry of DecodeCases; HeadlessSession supplies the
// message box queue and the lines the body checks.
class DecodeTest : public HeadlessSession, public ::testing::WithParamInterface<DecodeCase> { };

TEST_P(DecodeTest, UnCompress)
{
    const DecodeCase& c = GetParam();
    // An exact-size copy, so that a read past the source is caught.
    const std::vector<uint8_t> source = c.source;
    // The unpacked length comes straight from the case, so a case can ask for fewer or more bytes
    // than the stream holds.
    const CompressedBlock block{source.data(), static_cast<uint32_t>(source.size()), c.unpackedLength};
    // Only the run-out code 5 shows a message box, so only then is an answer queued for it
    // beforehand.
    if (c.code == 5) Platform_QueueMessageBoxAnswer(IDOK);
    int32_t slot = Untouched;
    uint8_t* out = UnCompress(&block, &slot);
    // The zero checked just past the unpacked bytes means the buffer must hold unpackedLength + 1
    // bytes.
    if (c.code == 0) {
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(slot, Untouched);
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.unpackedLength), c.output);
        EXPECT_EQ(out[c.unpackedLength], 0);
        std::free(out);
    } else {
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(slot, c.code);
    }
    // A run-out shows exactly one box line, BufferErrorLine, and every other case, failing ones
    // included, shows none.
    if (c.code == 5) EXPECT_EQ(messageBoxLines(), std::vector<std::string>{BufferErrorLine});
    else EXPECT_TRUE(messageBoxLines().empty());
}

// Test names come from each case's name, so every name must be unique and made only of characters
// gtest accepts in a name.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeTest, ::testing::ValuesIn(DecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BlockCheckTest : public HeadlessSession { };

// A null block, a null source with length 1 and a zero unpacked length are each refused with code
// 4 before any token is read, and none of them shows a box.
TEST_F(BlockCheckTest, MissingBlockOrSourceOrLengthIsCode4)
{
    const uint8_t byte = 'a';
    const CompressedBlock noSource{nullptr, 1, 1};
    const CompressedBlock noLength{&byte, 1, 0};
    for (const CompressedBlock* block : {static_cast<const CompressedBlock*>(nullptr), &noSource, &noLength}) {
        int32_t slot = Untouched;
        EXPECT_EQ(UnCompress(block, &slot), nullptr);
        EXPECT_EQ(slot, 4);
    }
    EXPECT_TRUE(messageBoxLines().empty());
}

// A real pointer with a source length of 0 is not code 4: no token can be read, so the call runs
// out at once with code 5 and its box.
TEST_F(BlockCheckTest, EmptySourceRunsOutAtOnce)
{
    const uint8_t byte = 'a';
    const CompressedBlock block{&byte, 0, 1};
    Platform_QueueMessageBoxAnswer(IDOK);
    int32_t slot = Untouched;
    EXPECT_EQ(UnCompress(&block, &slot), nullptr);
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(messageBoxLines(), std::vector<std::string>{BufferErrorLine});
}

// A null slot must be accepted on every path: run-out, malformed stream, missing block and
// success.
TEST_F(BlockCheckTest, ErrorSlotIsOptional)
{
    const std::vector<uint8_t> source = Text("x");
    const CompressedBlock shortBlock{source.data(), 1, 3};
    // shortBlock asks for 3 bytes from a 1-byte source, which is a run-out and so needs a queued
    // answer.
    Platform_QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(UnCompress(&shortBlock, nullptr), nullptr);
    // 0x80 0x00 is a reference with distance 0, so this is code 6 and shows no box.
    const std::vector<uint8_t> malformed = Join({"a", {0x80, 0x00}});
    const CompressedBlock badBlock{malformed.data(), 3, 5};
    EXPECT_EQ(UnCompress(&badBlock, nullptr), nullptr);
    EXPECT_EQ(UnCompress(nullptr, nullptr), nullptr);
    const CompressedBlock goodBlock{source.data(), 1, 1};
    uint8_t* out = UnCompress(&goodBlock, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], 'x');
    std::free(out);
}

// A payload: u16 compressed length and u16 unpacked length, big-endian, then
// the data.
std::vector<uint8_t> Payload(unsigned compressedLength, unsigned unpackedLength, const std::vector<uint8_t>& data)
{
    // The lengths go in high byte first; the uint8_t casts keep bits 8 to 15 and 0 to 7, so values
    // above 0xFFFF lose their upper bits.
    std::vector<uint8_t> payload = {static_cast<uint8_t>(compressedLength >> 8), static_cast<uint8_t>(compressedLength),
                                    static_cast<uint8_t>(unpackedLength >> 8), static_cast<uint8_t>(unpackedLength)};
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

TEST_F(BlockCheckTest, UnpackBlockChecksThePayloadHeader)
{
    // A payload length of 4 or 0 is refused with code 3, as is a compressed length of 0. A zero
    // unpacked length gets past the payload check and gets the block check's code 4, and a bad
    // stream gets code 6.
    struct {
        const char* name;
        std::vector<uint8_t> payload;
        uint32_t payloadLength;
        int32_t code;
    } const cases[] = {
        {"payload length 4", Payload(1, 1, Text("a")), 4, 3},
        {"payload length 0", Payload(1, 1, Text("a")), 0, 3},
        {"compressed length 0", Payload(0, 1, Text("a")), 5, 3},
        {"unpacked length 0", Payload(1, 0, Text("a")), 5, 4},
        {"malformed data", Payload(3, 5, Join({"a", {0x80, 0x00}})), 7, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t slot = Untouched;
        EXPECT_EQ(UnpackBlock(c.payload.data(), c.payloadLength, &slot), nullptr);
        EXPECT_EQ(slot, c.code);
    }
    int32_t slot = Untouched;
    // A null payload counts as a missing block: code 4, as UnCompress gives for a missing source.
    EXPECT_EQ(UnpackBlock(nullptr, 5, &slot), nullptr);
    EXPECT_EQ(slot, 4);
    EXPECT_TRUE(messageBoxLines().empty());
}

TEST_F(BlockCheckTest, UnpackBlockReadsBigEndianLengths)
{
    // 300 literal bytes (0x012C) unpack to 300 bytes; a swapped reading
    // would ask for 0x2C01 bytes and run out.
    std::vector<uint8_t> text;
    // The letters a to z are all plain literal tokens, so the 300 bytes are their own compressed
    // form and both header lengths are 300.
    for (int i = 0; i < 300; ++i) text.push_back(static_cast<uint8_t>('a' + i % 26));
    const std::vector<uint8_t> payload = Payload(300, 300, text);
    int32_t slot = Untouched;
    uint8_t* out = UnpackBlock(payload.data(), static_cast<uint32_t>(payload.size()), &slot);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(slot, Untouched);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 300), text);
    EXPECT_EQ(out[300], 0);
    std::free(out);
    EXPECT_TRUE(messageBoxLines().empty());
}

TEST_F(BlockCheckTest, DeclaredPayloadLengthIsOnlyComparedWithFive)
{
    // The declared length is smaller than the block; the block is unpacked all
    // the same, as the book's resources expect.
    const std::vector<uint8_t> payload = Payload(6, 6, Text("abcdef"));
    int32_t slot = Untouched;
    // The declared length of 5 is shorter than the 10-byte payload, yet all 6 data bytes are
    // unpacked, so the compressed length in the header bounds the read.
    uint8_t* out = UnpackBlock(payload.data(), 5, &slot);
    ASSERT_NE(out, nullptr);
    // Reading the result as a C string relies on the zero written after the six bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "abcdef");
    std::free(out);
}

}  // namespace
