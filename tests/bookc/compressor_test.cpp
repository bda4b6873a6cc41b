// The compressor against the reader's own unpacker: every stream must unpack
// to exactly the data, through the edge cases of the token scheme and on
// random inputs, and it must never be larger than the plain greedy stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "book_pack.h"
#include "content/lesson_loader.h"
#include "palmdoc.h"
#include "support/palmdoc_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// What the reader's UnCompress makes of a stream: the unpacked bytes, or
// an empty vector with a failure.
Bytes ReaderUnpack(const Bytes& stream, size_t unpackedLength)
{
    const CompressedBlock block{stream.data(), static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(unpackedLength)};
    int32_t error = 0;
    uint8_t* out = UnCompress(&block, &error);
    if (out == nullptr) {
        ADD_FAILURE() << "UnCompress failed with code " << error;
        return {};
    }
    EXPECT_EQ(out[unpackedLength], 0) << "the byte after the data";
    Bytes result(out, out + unpackedLength);
    std::free(out);
    return result;
}

// Compresses data and checks it both ways: the reader's unpacker and the
// strict one of bookc agree with the data, and the stream is no longer than
// the greedy one. Returns the stream.
Bytes CheckedCompress(const Bytes& data)
{
    const Bytes stream = bookc::Compress(data);
    EXPECT_EQ(ReaderUnpack(stream, data.size()), data);
    const bookc::UnpackResult strict = bookc::Unpack(stream.data(), stream.size(), data.size());
    EXPECT_TRUE(strict.ok) << strict.error;
    EXPECT_EQ(strict.data, data);
    EXPECT_EQ(strict.unusedSource, 0u);
    EXPECT_LE(stream.size(), PalmDocCompress(data.data(), data.size()).size());
    return stream;
}

struct Token {
    enum Kind { Byte, Run, Match, SpacePair } kind;
    unsigned distance = 0;
    unsigned length = 0;
};

std::vector<Token> Tokens(const Bytes& stream)
{
    std::vector<Token> tokens;
    for (size_t i = 0; i < stream.size();) {
        const uint8_t t = stream[i];
        if (t >= 1 && t <= 8) {
            tokens.push_back({Token::Run, 0, t});
            i += 1 + t;
        } else if (t < 0x80) {
            tokens.push_back({Token::Byte, 0, 1});
            i += 1;
        } else if (t >= 0xC0) {
            tokens.push_back({Token::SpacePair, 0, 2});
            i += 1;
        } else {
            const unsigned x = t << 8 | stream[i + 1];
            tokens.push_back({Token::Match, (x >> 3) & 0x7FF, (x & 7) + 3});
            i += 2;
        }
    }
    return tokens;
}

bool HasMatch(const std::vector<Token>& tokens, unsigned distance, unsigned length)
{
    for (const Token& token : tokens)
        if (token.kind == Token::Match && token.distance == distance && token.length == length) return true;
    return false;
}

Bytes RandomBytes(std::mt19937& random, size_t size, int alphabet)
{
    Bytes data(size);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random() % alphabet);
    return data;
}

TEST(Compressor, SpaceWithAByteIsOneTokenAlsoAtTheEnd)
{
    const Bytes stream = CheckedCompress(Text("xy Z"));
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream.back(), 'Z' ^ 0x80);
    // A space before a byte outside 0x40-0x7F, or at the very end, stands
    // for itself.
    EXPECT_EQ(CheckedCompress(Text("xy 1")), Text("xy 1"));
    EXPECT_EQ(CheckedCompress(Text("xy ")), Text("xy "));
}

TEST(Compressor, BytesThatCannotStandForThemselvesGoInRunsOfAtMostEight)
{
    const Bytes eight = {0x80, 0x01, 0xFF, 0x08, 0x90, 0xC0, 0x02, 0xA5};
    Bytes expected = {8};
    expected.insert(expected.end(), eight.begin(), eight.end());
    EXPECT_EQ(CheckedCompress(eight), expected);

    Bytes nine = eight;
    nine.push_back(0x81);
    const std::vector<Token> tokens = Tokens(CheckedCompress(nine));
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].kind, Token::Run);
    EXPECT_EQ(tokens[0].length + tokens[1].length, 9u);
    // 0x00 and 0x09 stand for themselves.
    EXPECT_EQ(CheckedCompress({0x00, 0x09, 0x00}), Bytes({0x00, 0x09, 0x00}));
}

TEST(Compressor, DistanceOneRepeatsAByte)
{
    const Bytes stream = CheckedCompress(Text(std::string(21, 'a')));
    EXPECT_EQ(stream.size(), 5u);  // "a" and two copies of 10
    EXPECT_TRUE(HasMatch(Tokens(stream), 1, 10));
}

TEST(Compressor, DistancesReachBack2047BytesAndNoFurther)
{
    std::mt19937 random(7);
    // Bytes 0x41-0x5A only, so that nothing shorter than 10 repeats by chance.
    Bytes data(2047);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>('A' + random() % 26);
    Bytes reach = data;
    reach.insert(reach.end(), data.begin(), data.begin() + 10);
    EXPECT_TRUE(HasMatch(Tokens(CheckedCompress(reach)), 2047, 10));

    // One byte more between them and the copy is out of reach.
    Bytes beyond = data;
    beyond.push_back('!');
    beyond.insert(beyond.end(), data.begin(), data.begin() + 10);
    for (const Token& token : Tokens(CheckedCompress(beyond))) EXPECT_LE(token.distance, 2047u);
}

TEST(Compressor, EveryMatchLengthFromThreeToTen)
{
    for (unsigned length = 3; length <= 10; ++length) {
        const std::string word = std::string("QRSTUVWXYZ").substr(0, length);
        // The byte after the repeated part differs, so the match is exactly
        // length long.
        const Bytes data = Text(word + "-" + word + "!");
        EXPECT_TRUE(HasMatch(Tokens(CheckedCompress(data)), length + 1, length)) << length;
    }
}

TEST(Compressor, StreamsFillTheOutputExactly)
{
    // Each ends with a different kind of token: a copy, a run, a space pair.
    for (const Bytes& data : {Text("abcabcabc"), Bytes({'a', 0xF0, 0xF1}), Text("a b c D")}) {
        const Bytes stream = CheckedCompress(data);
        // The reader stops where the output is full; so does bookc's check,
        // without leftover source.
        EXPECT_TRUE(bookc::Unpack(stream.data(), stream.size(), data.size()).ok);
        EXPECT_FALSE(bookc::Unpack(stream.data(), stream.size(), data.size() + 1).ok);
    }
}

TEST(Compressor, RandomInputsUnpackExactlyAndBeatGreedy)
{
    std::mt19937 random(12345);
    // Alphabets from a handful of bytes (long matches) to every byte value
    // (runs and no matches), and text-like data with spaces and points.
    for (int round = 0; round < 300; ++round) {
        const size_t size = 1 + random() % (round < 250 ? 600 : 5000);
        Bytes data;
        switch (round % 4) {
        case 0: data = RandomBytes(random, size, 3); break;
        case 1: data = RandomBytes(random, size, 256); break;
        case 2:
            data = RandomBytes(random, size, 16);
            for (uint8_t& b : data) b = b < 4 ? ' ' : b + 0x70;
            break;
        default:
            for (size_t i = 0; i < size; ++i) {
                const unsigned r = random() % 10;
                data.push_back(r == 0 ? ' ' : r == 1 ? 21 + random() % 11 : 97 + random() % 27);
            }
        }
        CheckedCompress(data);
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round << ", " << size << " bytes";
            return;
        }
    }
}

TEST(Compressor, ResourceHeadersAreExact)
{
    const Bytes unpacked = Text("abcabcabc xyz");
    const Bytes resource = bookc::MakeResource(7, 7, unpacked);
    const Bytes stream = bookc::Compress(unpacked);
    ASSERT_EQ(resource.size(), 10 + stream.size() + 4);
    const auto big16 = [&](size_t at) { return resource[at] << 8 | resource[at + 1]; };
    EXPECT_EQ(static_cast<size_t>(big16(0)), resource.size() - 6);
    EXPECT_EQ(big16(2), 7);
    EXPECT_EQ(big16(4), 7);
    EXPECT_EQ(static_cast<size_t>(big16(6)), stream.size());
    EXPECT_EQ(static_cast<size_t>(big16(8)), unpacked.size());
    EXPECT_EQ(Bytes(resource.begin() + 10, resource.end() - 4), stream);
    EXPECT_EQ(Bytes(resource.end() - 4, resource.end()), Bytes(4, 0));

    // The reader's payload unpacker takes it as it is.
    int32_t error = 0;
    uint8_t* out = UnpackBlock(resource.data() + 6, static_cast<uint32_t>(big16(0)), &error);
    ASSERT_NE(out, nullptr) << error;
    EXPECT_EQ(Bytes(out, out + unpacked.size()), unpacked);
    std::free(out);

    EXPECT_THROW(bookc::MakeResource(1, 1, Bytes(65536, 'a')), std::length_error);
    EXPECT_NO_THROW(bookc::MakeResource(1, 1, Bytes(65535, 'a')));
}

TEST(StrictUnpack, ReportsWhatTheReaderStopsAt)
{
    struct Case {
        const char* name;
        Bytes stream;
        size_t unpackedLength;
        const char* error;
    };
    const Case cases[] = {
        {"DistanceZero", {'a', 0x80, 0x00}, 4, "reaches 0 bytes back"},
        {"BeforeTheStart", {'a', 0x80, 0x10}, 4, "reaches 2 bytes back"},
        {"CutRun", {0x03, 0x81}, 3, "literal run"},
        {"CutBackReference", {'a', 0x80}, 3, "cut off"},
        {"SourceEndsFirst", {'a', 'b'}, 3, "ends after 2 of 3 bytes"},
    };
    for (const Case& c : cases) {
        const bookc::UnpackResult result = bookc::Unpack(c.stream.data(), c.stream.size(), c.unpackedLength);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.name << ": " << result.error;
    }
    const Bytes leftover = {'a', 'b', 'c'};
    const bookc::UnpackResult result = bookc::Unpack(leftover.data(), leftover.size(), 2);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.unusedSource, 1u);
}

}  // namespace
