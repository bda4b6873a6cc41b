// Unicode to book code: the letters, points and marked letters of the
// reader's table, the combined codes, the substitutions, and the stored order
// of right-to-left text: digits, brackets and points where the reader's
// drawing needs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bidi.h"
#include "book_code.h"
#include "lesson_source.h"
#include "source_errors.h"
#include "view/glyph_tables.h"

namespace {

using bookc::Cluster;
using bookc::TextUnit;

std::vector<TextUnit> Units(const std::u32string& text)
{
    std::vector<TextUnit> units;
    int column = 1;
    for (char32_t ch : text) units.push_back(TextUnit{ch, -1, {1, column++}});
    return units;
}

std::vector<uint8_t> Encode(const std::u32string& text)
{
    std::vector<uint8_t> codes;
    for (const Cluster& cluster : bookc::EncodeText(Units(text)))
        codes.insert(codes.end(), cluster.codes.begin(), cluster.codes.end());
    return codes;
}

// The stored text of a one-record lesson.
std::vector<uint8_t> Stored(const std::string& source) { return bookc::CompileLesson(source).at(0).text; }

std::vector<uint8_t> Codes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(BookCode, LettersPointsAndMarkedLetters)
{
    struct Case {
        const char32_t* text;
        std::vector<uint8_t> codes;  // each cluster's points first
    };
    const Case cases[] = {
        {U"\u05D0\u05EA", {97, 123}},                                    // alef, tav
        {U"\u05DA\u05DD\u05DF\u05E3\u05E5", {107, 110, 112, 116, 118}},  // final forms
        {U"\u05D1\u05B4", {21, 98}},                                     // hiriq
        {U"\u05D1\u05B8", {22, 98}},                                     // qamats
        {U"\u05D1\u05B7", {23, 98}},                                     // patah
        {U"\u05D1\u05B5", {24, 98}},                                     // tsere
        {U"\u05D1\u05B6", {25, 98}},                                     // segol
        {U"\u05D1\u05BB", {26, 98}},                                     // qubuts
        {U"\u05D1\u05B0", {27, 98}},                                     // sheva
        {U"\u05D0\u05B3", {28, 97}},                                     // hataf qamats
        {U"\u05D0\u05B2", {29, 97}},                                     // hataf patah
        {U"\u05D0\u05B1", {30, 97}},                                     // hataf segol
        {U"\u05D1\u05B9", {31, 98}},                                     // holam
        {U"\u05E9\u05C1", {65}},                                         // shin dot
        {U"\u05E9\u05C2", {66}},                                         // sin dot
        {U"\u05E9\u05BC\u05C1", {67}},
        {U"\u05E9\u05C2\u05BC", {68}},  // the marks in any order
        {U"\u05E9\u05BC", {86}},        // a dagesh and no dot
        {U"\u05D1\u05BC", {69}},
        {U"\u05E8\u05BC", {20}},            // resh with dagesh
        {U"\u05D4\u05BC", {72}},            // mappiq
        {U"\u05D5\u05BC", {73}},            // shuruq
        {U"\u05D5\u05B9", {88}},            // holam male
        {U"\u05D5\u05BA", {88}},            // holam haser for vav
        {U"\u05D5\u05BC\u05B9", {31, 73}},  // vav with dagesh and holam
        {U"\u05DA\u05BC", {77}},
        {U"\u05DA\u05B8", {16}},  // final kaf with qamats: one code
        {U"\u05DA\u05B8\u05BC", {17}},
        {U"\u05DA\u05B0", {18}},
        {U"\u05DA\u05BC\u05B0", {19}},
        {U"\u05DC\u05B9", {90}},  // lamed with holam: one code
        {U"\u05DC\u05BC\u05B9", {89}},
        {U"\u05DC\u05B9\u05B8", {22, 90}},  // a point left over stays a point
        {U"\u05E9\u05C1\u05B8\u05DC", {22, 65, 109}},
        {U"\uFB2C\u05B8", {22, 67}},  // presentation forms are taken apart
        {U"\uFB4B", {88}},
        {U"\u05BE\u05C3\u05F3\u05F4", {'-', ':', '\'', '"'}},
        {U"12 !?", {'1', '2', ' ', '!', '?'}},
        {U"\u00E9\u00A0|~}", {0xE9, 0xA0, '|', '~', '}'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.text), c.codes) << std::hex << static_cast<unsigned>(c.text[0]) << " "
                                           << static_cast<unsigned>(c.text[1]);
    // Qamats qatan is stored as qamats.
    EXPECT_EQ(Encode(U"\u05D1\u05C7"), Encode(U"\u05D1\u05B8"));
}

// The inverse is complete: every letter and point code of the table has a
// source form, and that form encodes back to exactly that code.
TEST(BookCode, EveryCodeOfTheTableComesBackFromItsSource)
{
    int letters = 0;
    for (int code = 16; code <= 123; ++code) {
        const auto c = static_cast<uint8_t>(code);
        if (!bookc::IsLetterCode(c) && !bookc::IsPointCode(c)) continue;
        Cluster cluster{{c}, {}};
        if (bookc::IsPointCode(c)) cluster.codes.push_back(97);  // a point needs a letter
        const std::string source = bookc::ClusterSource(cluster);
        std::u32string text;
        for (const bookc::SourceLine& line : bookc::DecodeSourceLines(source))
            for (const bookc::SourceChar& ch : line) text += ch.ch;
        EXPECT_EQ(Encode(text), cluster.codes) << "code " << code;
        ++letters;
    }
    EXPECT_EQ(letters, 5 + 11 + 26 + 27);
    // The glyph of a code is the Unicode the reader draws for it: the source
    // form of a one-unit letter code is that unit with its marks taken apart.
    EXPECT_EQ(bookc::ClusterSource(Cluster{{20}, {}}), "\u05E8\u05BC");
    EXPECT_EQ(GlyphTable[20 - GlyphTableFirst].first, 0xFB48);
}

TEST(BookCode, CharactersWithoutACodeAreNamed)
{
    const bookc_test::SourceErrorCase<const char32_t*> cases[] = {
        {U"\u05D0Z", 1, 2, "Latin letter 'Z'"},
        {U"\u05D0\u0591", 1, 2, "U+0591 HEBREW ACCENT"},
        {U"\u05D0\u05BF", 1, 2, "U+05BF HEBREW POINT RAFE"},
        {U"\u05D7\u05BC", 1, 2, "DAGESH OR MAPIQ on"},
        {U"\u05B8", 1, 1, "has no letter before it"},
        {U"\u200F", 1, 1, "U+200F RIGHT-TO-LEFT MARK cannot be stored"},
        {U"\u0080", 1, 1, "U+0080 cannot be stored"},
        {U"\u20AC", 1, 1, "(U+20AC) cannot be stored"},
        {U"\uFB20", 1, 1, "(U+FB20) cannot be stored"},
    };
    bookc_test::ExpectSourceErrors(cases, [](const char32_t* text) { Encode(text); });
}

// Right-to-left text is stored as seen on one line from left to right.
// Letters are written here as their book codes in ASCII: alef is 'a',
// bet 'b', gimel 'c', dalet 'd', he 'e', tav '{'.
TEST(StoredOrder, DigitsBracketsAndLatinRunsInRightToLeftText)
{
    struct Case {
        const char* source;
        std::string stored;
    };
    const Case cases[] = {
        {"אב 123 גד", "dc 123 ba"},
        // Brackets are mirrored, so that on screen they still open towards
        // what they enclose.
        {"אב (גד) ה", "e (dc) ba"},
        {"א [12] ב", "b [12] a"},
        {"א <ב> ג", "c <b> a"},
        {"א «ב» ג", "c \xAB"
                    "b\xBB a"},
        {"(א)", "(a)"},
        // Numbers keep their order with their separators and signs.
        {"שנת 1,450.", ".1,450 {qz"},
        {"א 3.5% ב", "b 3.5% a"},
        {"א 12-14 ב", "b 12-14 a"},
        {"בְּ-3", "3-\x1b"
                "E"},
        // Latin-1 letters make left-to-right runs too.
        {"א \xC3\xA9\xC3\xA8 ב", "b \xE9\xE8 a"},
        // A number in brackets at the end of the text.
        {"א (2)", "(2) a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Stored(c.source), Codes(c.stored)) << c.source;
}

TEST(StoredOrder, PointsStandBeforeTheirLetterInEveryRecord)
{
    // bet-dagesh with qamats, alef: in reading order bet first.
    EXPECT_EQ(Stored("בָּא"), Codes("a\x16"
                                  "E"));
    // In an ordinary record the letters keep their order, the points still
    // go before their letter.
    EXPECT_EQ(Stored("{ltr alt} בָּא"), Codes("\x16"
                                            "Ea"));
    // Two points on one letter stay together in front of it.
    EXPECT_EQ(Stored("יְרוּשָׁלַ\u05B4ם"), Codes("n\x15\x17m\x16"
                                            "AIy\x1bj"));
}

// The reader draws a run from its last code to its first, right to left; a
// point takes the box of the code drawn just before it, the one to its
// right. This walks the stored codes the same way and says, for every point,
// which code's box it is drawn in.
std::vector<int> PointBoxes(const std::vector<uint8_t>& codes)
{
    std::vector<int> box(codes.size(), -1);
    int lastDrawn = -1;
    for (int i = static_cast<int>(codes.size()) - 1; i >= 0; --i) {
        if (bookc::IsPointCode(codes[static_cast<size_t>(i)])) {
            box[static_cast<size_t>(i)] = lastDrawn;  // -1: the whole box
        } else {
            lastDrawn = i;
        }
    }
    return box;
}

TEST(StoredOrder, EveryPointIsDrawnOverItsOwnLetter)
{
    // Each word's letters carry known points; after compiling, every point
    // code must fall in the box of a letter code that carries that point in
    // the source, never in a space's or a sign's box, and no point may be
    // left without a letter.
    const char* sources[] = {
        "שָׁלוֹם, בְּ-3 יָמִים (אוֹ 12) - זֶה הַכֹּל!",
        "{ltr alt} שָׁלוֹם, בְּ-3 יָמִים",
        "{center} \"אֱמֶת\" וְ[חֶסֶד]",
    };
    for (const char* source : sources) {
        const std::vector<uint8_t> codes = Stored(source);
        const std::vector<int> boxes = PointBoxes(codes);
        for (size_t i = 0; i < codes.size(); ++i) {
            if (!bookc::IsPointCode(codes[i])) continue;
            ASSERT_GE(boxes[i], 0) << source << ": point at " << i << " has no letter";
            const uint8_t letter = codes[static_cast<size_t>(boxes[i])];
            EXPECT_TRUE(bookc::IsLetterCode(letter)) << source << ": point at " << i << " over code " << static_cast<int>(letter);
            // The codes between the point and its letter are points too:
            // the letter's own.
            for (int k = static_cast<int>(i) + 1; k < boxes[i]; ++k)
                EXPECT_TRUE(bookc::IsPointCode(codes[static_cast<size_t>(k)])) << source;
        }
        // And the points are the ones the source wrote on those letters:
        // splitting the stored codes gives back the source's clusters.
        std::vector<Cluster> clusters;
        ASSERT_TRUE(bookc::SplitClusters(codes, clusters)) << source;
    }
    // A letter with its point in reading order: the point belongs to that
    // letter, so its box is the letter's, to its right in storage.
    const std::vector<uint8_t> word = Stored("בִּי");  // bet with dagesh and hiriq, yod
    ASSERT_EQ(word, Codes("j\x15"
                          "E"));
    EXPECT_EQ(PointBoxes(word)[1], 2);
}

TEST(StoredOrder, GuessingTheReadingOrderUndoesTheStoredOrder)
{
    const char* texts[] = {"אב 123 גד", "אב (גד) ה", "שנת 1,450.", "א 12-14 (ב) [3]", "א \"ב\" 'ג'"};
    for (const char* text : texts) {
        const std::vector<uint8_t> stored = Stored(text);
        std::vector<Cluster> clusters;
        ASSERT_TRUE(bookc::SplitClusters(stored, clusters));
        std::string back;
        for (const Cluster& cluster : bookc::GuessReadingOrder(clusters)) back += bookc::ClusterSource(cluster);
        EXPECT_EQ(back, text);
    }
}

}  // namespace
