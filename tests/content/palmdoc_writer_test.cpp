// The test compressor against the unpacker: random inputs survive the round
// trip, and the edge cases of the token scheme (runs of 8, distances 1 and
// 2047, every match length) are produced where they should be.
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/lesson_loader.h"
#include "headless_session.h"
#include "support/fixture_book.h"
#include "support/palmdoc_writer.h"
#include "token_bytes.h"

namespace {

// A decoded view of one compressed token.
struct Token {
    enum Kind { Byte, Run, Space, Reference } kind;
    unsigned distance = 0;
    unsigned length = 0;
    bool operator==(const Token&) const = default;
};

std::vector<Token> Tokens(const std::vector<uint8_t>& compressed)
{
    std::vector<Token> tokens;
    for (size_t i = 0; i < compressed.size();) {
        const uint8_t t = compressed[i++];
        if (t >= 1 && t <= 8) {
            tokens.push_back({Token::Run, 0, t});
            i += t;
        } else if (t < 0x80) {
            tokens.push_back({Token::Byte, 0, 1});
        } else if (t >= 0xC0) {
            tokens.push_back({Token::Space, 0, 2});
        } else {
            const unsigned x = static_cast<unsigned>(t) << 8 | compressed.at(i++);
            tokens.push_back({Token::Reference, (x >> 3) & 0x7FF, (x & 7) + 3});
        }
    }
    return tokens;
}

bool HasReference(const std::vector<Token>& tokens, unsigned distance, unsigned length)
{
    for (const Token& t : tokens)
        if (t.kind == Token::Reference && t.distance == distance && t.length == length) return true;
    return false;
}

class CompressorTest : public HeadlessSession {
protected:
    // Compresses input, unpacks it again and compares; returns the tokens.
    std::vector<Token> RoundTrip(const std::vector<uint8_t>& input)
    {
        const std::vector<uint8_t> compressed = PalmDocCompress(input.data(), input.size());
        const CompressedBlock block{compressed.data(), static_cast<uint32_t>(compressed.size()),
                                    static_cast<uint32_t>(input.size())};
        int32_t slot = 0;
        uint8_t* out = UnCompress(&block, &slot);
        EXPECT_NE(out, nullptr) << "code " << slot;
        if (out != nullptr) {
            EXPECT_EQ(std::vector<uint8_t>(out, out + input.size()), input);
            std::free(out);
        }
        return Tokens(compressed);
    }
};

TEST_F(CompressorTest, RandomInputsRoundTrip)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const size_t size = 1 + random() % 3000;
        std::vector<uint8_t> input(size);
        switch (round % 4) {
        case 0:  // any byte: literal runs everywhere
            for (uint8_t& b : input) b = static_cast<uint8_t>(random());
            break;
        case 1:  // a tiny alphabet: long, overlapping matches
            for (uint8_t& b : input) b = "ab "[random() % 3];
            break;
        case 2:  // text with the odd control or high byte
            input = MakeBookLikeText(size, static_cast<uint32_t>(round));
            for (int k = 0; k < 5; ++k) input[random() % size] = static_cast<uint8_t>(random());
            break;
        default:  // long runs of a few bytes
            for (size_t i = 0; i < size;) {
                const uint8_t b = static_cast<uint8_t>(random() % 4 * 0x55);
                for (size_t n = 1 + random() % 40; n > 0 && i < size; --n) input[i++] = b;
            }
            break;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        RoundTrip(input);
        if (HasFailure()) break;
    }
    EXPECT_TRUE(messageBoxLines().empty());
}

TEST_F(CompressorTest, BytesThatNeedEscapingGoInRunsOfUpToEight)
{
    std::vector<uint8_t> input;
    for (int b = 0x80; b < 0x80 + 20; ++b) input.push_back(static_cast<uint8_t>(b));
    const std::vector<Token> expected = {{Token::Run, 0, 8}, {Token::Run, 0, 8}, {Token::Run, 0, 4}};
    EXPECT_EQ(RoundTrip(input), expected);
    // Control bytes 1 to 8 cannot stand for themselves either.
    EXPECT_EQ(RoundTrip({1, 2, 3, 4, 5, 6, 7, 8, 'x'}), (std::vector<Token>{{Token::Run, 0, 8}, {Token::Byte, 0, 1}}));
}

TEST_F(CompressorTest, DistanceOneRepeatsAByte)
{
    EXPECT_EQ(RoundTrip(Repeat('a', 11)), (std::vector<Token>{{Token::Byte, 0, 1}, {Token::Reference, 1, 10}}));
}

TEST_F(CompressorTest, EveryMatchLengthFromThreeToTen)
{
    for (unsigned length = 3; length <= 10; ++length) {
        const std::string word = std::string("ABCDEFGHIJ").substr(0, length);
        const std::vector<uint8_t> input = Join({word.c_str(), "#", word.c_str()});
        const std::vector<Token> tokens = RoundTrip(input);
        EXPECT_TRUE(HasReference(tokens, length + 1, length)) << "length " << length;
    }
}

TEST_F(CompressorTest, DistanceIsLimitedTo2047)
{
    // A word at the start and again 2047 or 2048 bytes later, with text in
    // between that shares none of its letters. The '#' keeps the second word
    // from joining a space token.
    const std::vector<uint8_t> word = Join({"QRSTUVWXYZ"});
    for (size_t distance : {2047u, 2048u}) {
        std::vector<uint8_t> input = word;
        const std::vector<uint8_t> filler = MakeBookLikeText(distance - word.size() - 1, 5);
        input.insert(input.end(), filler.begin(), filler.end());
        input.push_back('#');
        input.insert(input.end(), word.begin(), word.end());
        const std::vector<Token> tokens = RoundTrip(input);
        EXPECT_EQ(HasReference(tokens, 2047, 10), distance == 2047) << "distance " << distance;
    }
}

TEST_F(CompressorTest, SpaceAndLetterShareOneByte)
{
    EXPECT_EQ(RoundTrip(Join({"x y", " @", " \x7f"})),
              (std::vector<Token>{{Token::Byte, 0, 1}, {Token::Space, 0, 2}, {Token::Space, 0, 2}, {Token::Space, 0, 2}}));
    // A space before a byte below 0x40 stays a plain byte.
    EXPECT_EQ(RoundTrip(Join({" 1"})), (std::vector<Token>{{Token::Byte, 0, 1}, {Token::Byte, 0, 1}}));
}

TEST(LessonResourceWriter, LaysOutTheHeaderBigEndian)
{
    const std::vector<uint8_t> resource = MakeLessonResourceFromCompressed(0x0102, {'a', 'b', 'c'}, 0x0304);
    const std::vector<uint8_t> expected = {0x00, 0x0B, 0x01, 0x02, 0x01, 0x02, 0x00, 0x03, 0x03, 0x04, 'a', 'b', 'c', 0, 0, 0, 0};
    EXPECT_EQ(resource, expected);
    EXPECT_THROW(MakeLessonResourceFromCompressed(1, {}, 0x10000), std::length_error);
}

}  // namespace
