// The book code on screen: conversion in the three mapping modes, reversal
// with its bracket mirroring, and measuring by the device and by width
// tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "view/book_code.h"
#include "view/glyph_tables.h"
#include "view/view_memory.h"
#include "view_fixture.h"

namespace {

// One row of the mapping for a code that is not a plain letter or a code passed through: unicode
// may hold two units, while codePage holds at most one.
struct MarkedCode {
    int code;
    std::u16string unicode;  // mode 1488
    char16_t codePage;       // modes 224 and 97; 0: nothing
};

// The marked letters and points, written out as the mapping defines them.
const MarkedCode kMarkedCodes[] = {
    {16, u"\u05B8\u05DA", 0xEA}, {17, u"\u05B8\uFB3A", 0xEA}, {18, u"\u05B0\u05DA", 0xEA}, {19, u"\u05B0\uFB3A", 0xEA},
    {20, u"\uFB48", 0xF8},       {21, u"\u05B4", 0},          {22, u"\u05B8", 0},          {23, u"\u05B7", 0},
    {24, u"\u05B5", 0},          {25, u"\u05B6", 0},          {26, u"\u05BB", 0},          {27, u"\u05B0", 0},
    {28, u"\u05B3", 0},          {29, u"\u05B2", 0},          {30, u"\u05B1", 0},          {31, u"\u05B9", 0},
    {65, u"\uFB2A", 0xF9},       {66, u"\uFB2B", 0xF9},       {67, u"\uFB2C", 0xF9},       {68, u"\uFB2D", 0xF9},
    {69, u"\uFB31", 0xE1},       {70, u"\uFB32", 0xE2},       {71, u"\uFB33", 0xE3},       {72, u"\uFB34", 0xE4},
    {73, u"\uFB35", 0xE5},       {74, u"\uFB36", 0xE6},       {75, u"\uFB38", 0xE8},       {76, u"\uFB39", 0xE9},
    {77, u"\uFB3A", 0xEA},       {78, u"\uFB3B", 0xEB},       {79, u"\uFB3C", 0xEC},       {80, u"\uFB3E", 0xEE},
    {81, u"\uFB40", 0xF0},       {82, u"\uFB41", 0xF1},       {83, u"\uFB44", 0xF4},       {84, u"\uFB46", 0xF6},
    {85, u"\uFB47", 0xF7},       {86, u"\uFB49", 0xF9},       {87, u"\uFB4A", 0xFA},       {88, u"\uFB4B", 0xE5},
    {89, u"\u05B9\uFB3C", 0xEC}, {90, u"\u05B9\u05DC", 0xEC},
};

// What one code becomes in a mode, as the mapping defines it.
std::u16string Expected(int code, int mode)
{
    // The table is searched first, so a marked code such as 89 is never taken by the letter range
    // or by the pass-through below.
    for (const MarkedCode& m : kMarkedCodes)
        if (m.code == code) {
            if (mode == MappingUnicode) return m.unicode;
            // A codePage of 0 gives an empty string. Code 21, for example, produces no unit at all
            // in modes 224 and 97.
            return m.codePage ? std::u16string(1, m.codePage) : std::u16string();
        }
    // Letters map by offset. Code 98 gives U+05D1 in mode 1488 and 0xE1 in the code page modes;
    // code 123 gives U+05EA or 0xFA.
    if (code >= 97 && code <= 123)
        return std::u16string(1, static_cast<char16_t>(mode == MappingUnicode ? 0x05D0 + code - 97 : 0xE0 + code - 97));
    // Any other code, such as 40 or 200, is expected back as the unit of the same value.
    return std::u16string(1, static_cast<char16_t>(code));
}

// What one conversion gives back: the units, copied out of the converter's buffer, and the value
// it wrote through its extra pointer.
struct Converted {
    std::u16string units;
    // In these tests this is the number of units produced minus the number of codes converted.
    // Four codes giving six units make 2; four giving three make -1.
    int32_t extra;
};

// count defaults to every code. A count past a 0 code still stops there, because a terminator is
// appended.
Converted Convert(const std::vector<uint8_t>& codes, int count = -1)
{
    std::vector<uint8_t> z = codes;
    z.push_back(0);
    // Seeded with a value no conversion here yields, so a call that leaves extra unwritten fails
    // the comparison.
    int32_t extra = 12345;
    // The shared ConversionScratch buffer is passed, so the result is copied at once before the
    // next call can reuse it.
    const WCHAR* units =
        BookCodeToUnicode(z.data(), &ConversionScratch, count < 0 ? static_cast<int32_t>(codes.size()) : count, &extra);
    // A null result is recorded as a failure and becomes an empty string, so the test carries on
    // instead of crashing.
    EXPECT_NE(units, nullptr);
    return Converted{units ? std::u16string(units) : std::u16string(), extra};
}

class BookCodeTest : public ViewFixture { };

// Each code from 1 to 255 is converted alone; code 0 is left out because it ends a run.
TEST_F(BookCodeTest, EveryCodeConvertsAsTheMappingSaysInEachMode)
{
    for (int mode : {MappingUnicode, MappingCodePage, MappingCodePageStraight}) {
        UseMode(mode);
        for (int code = 1; code <= 255; ++code) {
            const Converted c = Convert({static_cast<uint8_t>(code)});
            const std::u16string expected = Expected(code, mode);
            EXPECT_EQ(c.units, expected) << "code " << code << " mode " << mode;
            // A single code makes extra equal to the expected length minus one: -1 for a dropped
            // point, 0 for one unit, and 1 for code 16 in mode 1488.
            EXPECT_EQ(c.extra, static_cast<int32_t>(expected.size()) - 1) << "code " << code << " mode " << mode;
        }
    }
}

TEST_F(BookCodeTest, TheTablesHoldTheirSizesAndRanges)
{
    // Both tables are indexed by code - 16. Codes 16..123 make 108 entries and codes 16..127 make
    // 112.
    static_assert(GlyphTableSize == 108 && CodePage1255TableSize == 112);
    for (int code = 97; code <= 123; ++code) {
        EXPECT_EQ(GlyphTable[code - 16].first, 0x05D0 + code - 97);
        EXPECT_EQ(GlyphTable[code - 16].second, 0);
        EXPECT_EQ(CodePage1255Table[code - 16], 0xE0 + code - 97);
    }
    for (int code = 124; code <= 127; ++code) EXPECT_EQ(CodePage1255Table[code - 16], 0) << code;
}

// In mode 1488, 97, 16, 21 and 90 give 1 + 2 + 1 + 2 = 6 units from 4 codes, so extra is 2. In the
// code page modes, point 21 drops out, leaving 3 units and extra -1.
TEST_F(BookCodeTest, ExtraCountsTwoUnitCodesUpAndDroppedPointsDown)
{
    // A letter, a final kaf with qamats, a point, a lamed with holam.
    const std::vector<uint8_t> run = {97, 16, 21, 90};
    UseMode(MappingUnicode);
    Converted c = Convert(run);
    EXPECT_EQ(c.units, u"\u05D0\u05B8\u05DA\u05B4\u05B9\u05DC");
    EXPECT_EQ(c.extra, 2);
    for (int mode : {MappingCodePage, MappingCodePageStraight}) {
        UseMode(mode);
        c = Convert(run);
        EXPECT_EQ(c.units, u"\u00E0\u00EA\u00EC");
        EXPECT_EQ(c.extra, -1);
    }
}

TEST_F(BookCodeTest, ConversionStopsAtAZeroCodeAndAtCount)
{
    UseMode(MappingUnicode);
    // The 0 at index 2 ends the run although four codes were counted: two units from two codes, so
    // extra is 0.
    Converted c = Convert({97, 98, 0, 99});
    EXPECT_EQ(c.units, u"\u05D0\u05D1");
    EXPECT_EQ(c.extra, 0);
    c = Convert({97, 98, 99}, 2);
    EXPECT_EQ(c.units, u"\u05D0\u05D1");
    // A count of 0 still returns a buffer, holding the empty string rather than null.
    c = Convert({97}, 0);
    EXPECT_EQ(c.units, u"");
}

TEST_F(BookCodeTest, ReverseOptionReversesAndMirrorsExceptInMode97)
{
    // A letter, an opening round bracket, a letter.
    const std::vector<uint8_t> run = {97, 40, 98};
    UseMode(MappingCodePage, true);
    // In mode 224 with reversal, E0 ( E1 becomes E1 ) E0: the order is reversed and the bracket is
    // mirrored.
    EXPECT_EQ(Convert(run).units, u"\u00E1)\u00E0");
    UseMode(MappingCodePageStraight, true);
    // Mode 97 ignores the reverse option and keeps both the order and the bracket.
    EXPECT_EQ(Convert(run).units, u"\u00E0(\u00E1");
    UseMode(MappingUnicode, true);
    // Forward, this is alef, qamats, final kaf, [, tav, ]. Reversed, the two units of code 16 also
    // swap places, and the brackets are mirrored back into reading order.
    EXPECT_EQ(Convert({97, 16, 91, 123, 93}).units, u"[\u05EA]\u05DA\u05B8\u05D0");
    UseMode(MappingCodePage, false);
    EXPECT_EQ(Convert(run).units, u"\u00E0(\u00E1");
    // Only the units produced are reversed, also when a 0 code ends the run
    // before count.
    UseMode(MappingCodePage, true);
    EXPECT_EQ(Convert({97, 98, 0, 99, 100}, 4).units, u"\u00E1\u00E0");
}

TEST_F(BookCodeTest, ReverseRunMirrorsRoundSquareAndCurlyBrackets)
{
    // Angle brackets are not among them.
    std::u16string s = u"a(b)[c]{d}<e>";
    // The run is reversed in place and 0 is returned. Round, square and curly brackets swap for
    // their mirrors, while < and > only move.
    EXPECT_EQ(ReverseRun(s.data(), static_cast<int32_t>(s.size())), 0);
    EXPECT_EQ(s, u">e<{d}[c](b)a");
    std::u16string odd = u"(x";
    // A bracket with no partner is mirrored just the same.
    ReverseRun(odd.data(), 2);
    EXPECT_EQ(odd, u"x)");
    std::u16string one = u"[";
    ReverseRun(one.data(), 1);
    EXPECT_EQ(one, u"]");
    // A length of 0 returns 0 and leaves the text untouched.
    EXPECT_EQ(ReverseRun(one.data(), 0), 0);
    EXPECT_EQ(one, u"]");
}

TEST_F(BookCodeTest, ScratchIsReusedUntilALongerRunComesAndKeptWhenGrowthFails)
{
    // An empty scratch buffer, so the first call must allocate.
    UnitBuffer scratch{nullptr, 0};
    const std::vector<uint8_t> codes(40, 97);
    WCHAR* first = BookCodeToUnicode(codes.data(), &scratch, 20, nullptr);
    ASSERT_NE(first, nullptr);
    // The room is the 20 codes asked for, not the 40 available.
    EXPECT_EQ(scratch.room, 20);
    // A shorter run reuses the same buffer, and the room stays at 20.
    EXPECT_EQ(BookCodeToUnicode(codes.data(), &scratch, 10, nullptr), first);
    EXPECT_EQ(scratch.room, 20);

    SetViewAllocFunction([](size_t) -> void* { return nullptr; });
    // A run of 30 needs more room, and the growth fails: null comes back, and the old buffer and
    // room are kept.
    EXPECT_EQ(BookCodeToUnicode(codes.data(), &scratch, 30, nullptr), nullptr);
    EXPECT_EQ(scratch.units, first);
    EXPECT_EQ(scratch.room, 20);
    // Without scratch, every call needs a new buffer, so it fails as well.
    EXPECT_EQ(BookCodeToUnicode(codes.data(), nullptr, 5, nullptr), nullptr);
    SetViewAllocFunction(nullptr);

    // With the failing allocator removed, the run of 40 grows the buffer to room 40 and yields 40
    // single-unit letters.
    WCHAR* grown = BookCodeToUnicode(codes.data(), &scratch, 40, nullptr);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(scratch.room, 40);
    EXPECT_EQ(std::u16string(grown).size(), 40u);
    // The test made this scratch, so it frees the buffer itself.
    std::free(scratch.units);
}

TEST_F(BookCodeTest, WithoutScratchTheCallerOwnsANewBuffer)
{
    UseMode(MappingUnicode);
    const uint8_t codes[] = {89, 97, 0};
    int32_t extra = 0;
    // Count 2 takes code 89 (two units) and code 97 (one unit): three units from two codes, so
    // extra is 1.
    WCHAR* units = BookCodeToUnicode(codes, nullptr, 2, &extra);
    ASSERT_NE(units, nullptr);
    // The buffer is new, not the shared scratch, and the caller frees it.
    EXPECT_NE(units, ConversionScratch.units);
    EXPECT_EQ(std::u16string(units), u"\u05B9\uFB3C\u05D0");
    EXPECT_EQ(extra, 1);
    std::free(units);
}

TEST_F(BookCodeTest, MeasureByWidthsTakesCodesWhileTheyFit)
{
    // The table is indexed by code - 16. Every entry is 7 wide, except that letter 97 is 3 wide
    // and points 21..31 take nothing.
    std::vector<uint16_t> widths(WidthTableSize, 7);
    widths[97 - 16] = 3;
    for (int c = 21; c <= 31; ++c) widths[c - 16] = 0;
    struct Case {
        std::vector<uint8_t> codes;
        int32_t width, count;
        int32_t fitWidth, fitCount;
    };
    // In each case, room and count go in; the width used and the number of codes taken come out.
    const Case cases[] = {
        {{97, 97, 97}, 0, 3, 0, 0},      // nothing fits in 0
        {{97, 97, 97}, 6, 3, 6, 2},      // stops before the code that passes
        {{97, 21, 97, 22}, 6, 4, 6, 4},  // points take no width
        {{97, 200, 5, 97}, 6, 4, 6, 4},  // neither do codes above 127 or below 16
        {{97, 97, 97}, 100, 2, 6, 2},    // at most count codes
        {{97, 0, 97}, 100, 3, 3, 1},     // a 0 code ends the run
        {{98}, -1, 1, 7, 1},             // the room compares unsigned
        {{21, 97}, 0, 2, 0, 1},          // a point fits even in no room
    };
    for (const Case& c : cases) {
        int32_t width = c.width, count = c.count;
        // width and count are read as the room and the limit, then overwritten with what fit.
        MeasureByWidths(widths.data(), c.codes.data(), &width, &count);
        EXPECT_EQ(width, c.fitWidth) << "room " << c.width << " count " << c.count;
        EXPECT_EQ(count, c.fitCount) << "room " << c.width << " count " << c.count;
    }
    int32_t width = 50, count = 3;
    const uint8_t codes[] = {97, 97, 97, 0};
    // With no table, each code counts as zero width: all 3 are taken and the width stays 0.
    MeasureByWidths(nullptr, codes, &width, &count);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(count, 3);
}

// The device measures with the test face at size 12: 6 pixels a unit,
// points 0.
class MeasureTest : public ViewFixture {
protected:
    // A 12-high "Test Fixed" font is selected into dc_, and the previous object is kept for
    // TearDown.
    void SetUp() override
    {
        ViewFixture::SetUp();
        LOGFONTW lf{};
        lf.lfHeight = 12;
        std::u16string face = u"Test Fixed";
        // lf is zeroed, so the copied face name ends in a 0.
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        font_ = CreateFontIndirectW(&lf);
        old_ = SelectObject(dc_, font_);
    }
    void TearDown() override
    {
        // The old object is put back first, so the font is no longer selected in dc_ when it is
        // deleted.
        SelectObject(dc_, old_);
        DeleteObject(font_);
        ViewFixture::TearDown();
    }
    // Returns the pair {codes taken, pixels used}, with count defaulting to the whole string.
    // MeasureBookText must report 0.
    std::pair<int32_t, int32_t> Measure(const std::string& codes, int32_t room, int32_t count = -1)
    {
        int32_t width = room, n = count < 0 ? static_cast<int32_t>(codes.size()) : count;
        EXPECT_EQ(MeasureBookText(dc_, reinterpret_cast<const uint8_t*>(codes.c_str()), &width, &n), 0);
        return {n, width};
    }
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(MeasureTest, CountsCodesWhateverTheyBecomeInEveryMode)
{
    // Six letters, two of them two-unit codes (16 and 90), and three points.
    const std::string run = "a\x10\x15"
                            "b\x5a\x16"
                            "cd\x17";
    for (int mode : {MappingUnicode, MappingCodePage, MappingCodePageStraight}) {
        for (bool reverse : {false, true}) {
            UseMode(mode, reverse);
            // The nine codes are measured once for each mode and reverse setting. The six letters
            // at 6 pixels make 36 in every case, because codes are counted, not the units they
            // become.
            EXPECT_EQ(Measure(run, 1000), std::make_pair(int32_t{9}, int32_t{36})) << mode;
            // Four letters fit in 24 pixels; the point after the fourth stays
            // with it.
            EXPECT_EQ(Measure(run, 24), std::make_pair(int32_t{6}, int32_t{24})) << mode;
            // After a, 16, 21 and b have used 18 pixels, code 90 would need 24 > 23, so 4 codes
            // and 18 pixels.
            EXPECT_EQ(Measure(run, 23), std::make_pair(int32_t{4}, int32_t{18})) << mode;
        }
    }
}

TEST_F(MeasureTest, StopsAtCountAtAZeroCodeAndWithNoRoom)
{
    UseMode(MappingUnicode);
    EXPECT_EQ(Measure("abcdef", 1000, 4), std::make_pair(int32_t{4}, int32_t{24}));
    // The embedded 0 ends the run after two letters, 12 pixels.
    EXPECT_EQ(Measure(std::string("ab\0cd", 5), 1000), std::make_pair(int32_t{2}, int32_t{12}));
    EXPECT_EQ(Measure("abc", 0), std::make_pair(int32_t{0}, int32_t{0}));
    // A room of 5 is less than one letter's 6, so nothing is taken.
    EXPECT_EQ(Measure("abc", 5), std::make_pair(int32_t{0}, int32_t{0}));
    EXPECT_EQ(Measure("abc", 1000, 0), std::make_pair(int32_t{0}, int32_t{0}));
}

TEST_F(MeasureTest, LongRunsMeasureAcrossChunks)
{
    UseMode(MappingUnicode);
    std::string run;
    // Every third code is a point, so the 300 codes hold 200 letters at 6 pixels, 1200 in all.
    for (int i = 0; i < 300; ++i) run += (i % 3 == 2) ? "\x15" : "a";
    // 200 letters and 100 points.
    EXPECT_EQ(Measure(run, 100000), std::make_pair(int32_t{300}, int32_t{1200}));
    // 150 letters fit in 900 pixels: codes up to the 150th letter and its point.
    EXPECT_EQ(Measure(run, 900), std::make_pair(int32_t{225}, int32_t{900}));
}

TEST_F(MeasureTest, DrawBookTextCentresTheRunAndColouredRestoresTheDc)
{
    UseMode(MappingCodePage);
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkColor(dc_, RGB(255, 255, 255));
    SetBkMode(dc_, TRANSPARENT);
    // A letter, a point, a letter, then a terminator. The count of 3 covers the point, which draws
    // nothing.
    const uint8_t codes[] = {97, 21, 98, 0};
    // Two boxes of 5 pixels centred in 20: the run starts at 10 + 4.
    EXPECT_EQ(DrawBookTextColored(dc_, codes, 3, 10, 20, 20, 12, RGB(255, 0, 0), RGB(255, 255, 0)), 0);
    EXPECT_EQ(Row(25, 10, 30), "....rrrrryrrrrry....");
    // Column 15 is red from y 20 to 31, the 12 rows of the box.
    EXPECT_EQ(Column(15, 18, 34), "..rrrrrrrrrrrr..");
    // The text colour, background colour and mode set before the call are all back afterwards.
    EXPECT_EQ(GetTextColor(dc_), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc_), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc_), TRANSPARENT);

    // As drawn, the box covers x 2..5 and y 3..7: 4 wide and 5 high from (2, 3).
    const Box box{2, 3, 4, 5};
    FillBox(dc_, &box, RGB(0, 0, 0));
    EXPECT_EQ(Row(3, 0, 8), "..####..");
    EXPECT_EQ(Column(2, 2, 9), ".#####.");
}

}  // namespace
