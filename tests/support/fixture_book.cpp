// Generation of the fixture book. A small xorshift generator is used instead
// of the standard distributions, whose results differ between libraries,
// so the book is the same on every build.
#include "support/fixture_book.h"

#include <string>

#include "support/palmdoc_writer.h"

namespace {

// Lowercase letters start at byte 97; with LetterCount, between(0, LetterCount - 1) picks offsets
// 0 to 26.
constexpr uint8_t FirstLetter = 97;
constexpr uint8_t LetterCount = 27;  // 97 to 123

// A 32-bit xorshift generator whose whole output follows from the seed, so a given seed yields the
// same numbers on every build.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u)
    {
        // From a zero state the shifts and xors only ever produce zero, so a seed that mixes to 0
        // starts from 1 instead.
        if (state_ == 0) state_ = 1;
    }
    uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // A number from low to high, both included.
    uint32_t between(uint32_t low, uint32_t high) { return low + next() % (high - low + 1); }

private:
    uint32_t state_;
};

// Draws every word's length (2 to 7) and then its letters from random in order, so the vocabulary
// depends on the seed and on what was drawn before; words may repeat.
std::vector<std::vector<uint8_t>> MakeVocabulary(Random& random, int words)
{
    std::vector<std::vector<uint8_t>> vocabulary;
    for (int w = 0; w < words; ++w) {
        std::vector<uint8_t> word(random.between(2, 7));
        for (uint8_t& letter : word) letter = static_cast<uint8_t>(FirstLetter + random.between(0, LetterCount - 1));
        vocabulary.push_back(std::move(word));
    }
    return vocabulary;
}

// words words picked from the vocabulary, separated by spaces.
void AppendWords(std::vector<uint8_t>& out, Random& random, const std::vector<std::vector<uint8_t>>& vocabulary, uint32_t words)
{
    for (uint32_t w = 0; w < words; ++w) {
        if (w != 0) out.push_back(' ');
        // The vocabulary must not be empty: for size 0 last wraps to 0xFFFFFFFF and between would
        // take a remainder by 0.
        const uint32_t last = static_cast<uint32_t>(vocabulary.size()) - 1;
        const auto& word = vocabulary[random.between(0, last)];
        out.insert(out.end(), word.begin(), word.end());
    }
}

// Built once, from its own generator with seed 1, so lessons and the index share 60 words
// whichever of them is generated first.
const std::vector<std::vector<uint8_t>>& BookVocabulary()
{
    static const std::vector<std::vector<uint8_t>> vocabulary = [] {
        Random random(1);
        return MakeVocabulary(random, 60);
    }();
    return vocabulary;
}

}  // namespace

std::vector<uint8_t> FixtureLessonText(int lesson)
{
    // Each lesson seeds its own generator with lesson + 100, so FixtureLessonText(n) gives the
    // same bytes called alone or among the others.
    Random random(static_cast<uint32_t>(lesson) + 100);
    // Lesson 36 gets 400 records; the others get 2 to 5, e.g. lesson 5 gets 2 + 1 = 3 and lesson 7
    // gets 2 + 3 = 5.
    const uint32_t records = lesson == FixtureLessonCount ? 400 : 2 + lesson % 4;
    std::vector<uint8_t> text;
    for (uint32_t r = 0; r < records; ++r) {
        // Right-aligned plain text, every third record ending a paragraph.
        text.push_back(static_cast<uint8_t>(0x21 | (r % 3 == 2 ? 0x80 : 0)));  // attribute
        text.push_back(0x00);                                                  // parameter
        AppendWords(text, random, BookVocabulary(), random.between(3, 9));
        text.push_back(0);
    }
    // Each record's title already ended with its own 0; this second 0 ends the stream.
    text.push_back(0);
    return text;
}

std::vector<uint8_t> FixtureIndexText()
{
    Random random(7);
    std::vector<uint8_t> text;
    // The key goes out low byte first, e.g. group key 0x8003 becomes 03 80.
    auto record = [&](uint16_t key, uint8_t attribute, uint8_t level) {
        text.push_back(static_cast<uint8_t>(key));
        text.push_back(static_cast<uint8_t>(key >> 8));
        text.push_back(attribute);
        text.push_back(level);
        AppendWords(text, random, BookVocabulary(), random.between(1, 3));
        text.push_back(0);
    };
    // Odd lessons 1 to 35 give 18 group-and-entry pairs, 36 records in all.
    for (int lesson = 1; lesson <= FixtureLessonCount; lesson += 2) {
        record(static_cast<uint16_t>(lesson | 0x8000), 0xC1, 0);
        record(static_cast<uint16_t>(lesson | 0x4000), 0x81, 1);
    }
    // Five 0 bytes form the ending record: key 0, attribute 0, level 0 and an empty title.
    text.insert(text.end(), 5, 0);
    return text;
}

std::map<uint32_t, std::vector<uint8_t>> FixtureBookResources()
{
    std::map<uint32_t, std::vector<uint8_t>> resources;
    // Lessons 1 to 36 become resources 1001 to 1036.
    for (int lesson = 1; lesson <= FixtureLessonCount; ++lesson)
        resources[1000 + static_cast<uint32_t>(lesson)] = MakeLessonResource(lesson, FixtureLessonText(lesson));
    // The index's header carries 1 and 255 where a lesson has its number.
    std::vector<uint8_t> index = MakeLessonResource(1, FixtureIndexText());
    // Done on the framed bytes, so the compressed body that follows the header is left as it is.
    index[4] = 0;
    index[5] = 255;
    resources[FixtureIndexResourceId] = std::move(index);
    return resources;
}

std::vector<uint8_t> MakeFixtureBook() { return MakeBookPack(FixtureBookResources()); }

// One generator draws the 400-word vocabulary and then every pick, so the text depends only on
// size and seed.
std::vector<uint8_t> MakeBookLikeText(size_t size, uint32_t seed)
{
    Random random(seed);
    const auto vocabulary = MakeVocabulary(random, 400);
    std::vector<uint8_t> text;
    text.reserve(size + 8);
    while (text.size() < size) {
        if (!text.empty()) text.push_back(' ');
        AppendWords(text, random, vocabulary, 1);
    }
    // Cuts the last word short, e.g. for size 10 and words "ab", "cdefg", "hij" the 12 bytes "ab
    // cdefg hij" become "ab cdefg h". The overshoot is at most a space and 7 letters, which the
    // reserve of size + 8 allows for.
    text.resize(size);
    return text;
}
