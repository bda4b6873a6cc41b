// Fonts and text: exact layout and pixels with the built-in test face, and
// the properties of real faces that hold on any machine with the DejaVu and
// Culmus fonts installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/font.h"
#include "gdi/font_list.h"
#include "platform/gdi.h"

using namespace platform::gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 160);
constexpr COLORREF kPaper = RGB(200, 30, 30);

HFONT MakeFont(const std::u16string& face, LONG height, LONG weight = FW_NORMAL, bool underline = false,
               BYTE charSet = DEFAULT_CHARSET)
{
    LOGFONTW lf{};
    lf.lfCharSet = charSet;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfUnderline = underline ? 1 : 0;
    std::copy_n(face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// A white memory bitmap with a font selected; text in kInk, background
// kPaper, transparent mode unless a test says otherwise.
class TextTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 60;

    void SetUp() override
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, kWidth, kHeight);
        SelectObject(dc_, bitmap_);
        Clear();
        SetTextColor(dc_, kInk);
        SetBkColor(dc_, kPaper);
        SetBkMode(dc_, TRANSPARENT);
        Use(MakeFont(TestFaceName, 12));
    }

    void TearDown() override
    {
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        if (font_) {
            EXPECT_TRUE(DeleteObject(font_));
        }
        // The context goes first: it holds the bitmap selected.
        DeleteDC(dc_);
        EXPECT_TRUE(DeleteObject(bitmap_));
    }

    // Selects a new font, deleting the previous one.
    void Use(HFONT font)
    {
        ASSERT_NE(font, nullptr);
        SelectObject(dc_, font);
        if (font_) DeleteObject(font_);
        font_ = font;
    }

    void Clear()
    {
        const RECT all{0, 0, kWidth, kHeight};
        HBRUSH white = CreateSolidBrush(kWhite);
        FillRect(dc_, &all, white);
        DeleteObject(white);
    }

    // One row of pixels from x0 up to x1: '#' ink, 'o' paper, '.' white,
    // '?' anything else.
    std::string Row(int y, int x0, int x1)
    {
        std::string s;
        for (int x = x0; x < x1; ++x) {
            const COLORREF c = GetPixel(dc_, x, y);
            s += c == kInk ? '#' : c == kPaper ? 'o' : c == kWhite ? '.' : '?';
        }
        return s;
    }

    // One column of pixels from y0 up to y1, coded as Row codes them.
    std::string Column(int x, int y0, int y1)
    {
        std::string s;
        for (int y = y0; y < y1; ++y) s += Row(y, x, x + 1);
        return s;
    }

    // Pixels that are not white in the whole bitmap, and how many of them
    // are neither white nor ink (anti-aliased edges).
    int Inked(int* partial = nullptr)
    {
        int inked = 0, grey = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const COLORREF c = GetPixel(dc_, x, y);
                if (c != kWhite) ++inked;
                if (c != kWhite && c != kInk) ++grey;
            }
        if (partial) *partial = grey;
        return inked;
    }

    TEXTMETRICW Metrics()
    {
        TEXTMETRICW tm{};
        EXPECT_TRUE(GetTextMetricsW(dc_, &tm));
        return tm;
    }

    int Extent(const std::u16string& text)
    {
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size));
        return size.cx;
    }

    int Draw(const std::u16string& text, RECT rect, UINT format)
    {
        return DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &rect, format);
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HFONT font_ = nullptr;
};

// --- The test face: metrics and measuring ---------------------------------

TEST_F(TextTest, TestFaceMetricsFollowTheHeightRule)
{
    struct Case {
        LONG lfHeight;
        LONG weight;
        LONG cell;
        LONG advance;
        LONG tmWeight;
    };
    const Case cases[] = {
        {12, FW_NORMAL, 12, 6, FW_NORMAL}, {-10, FW_NORMAL, 10, 5, FW_NORMAL}, {0, FW_DONTCARE, 12, 6, FW_NORMAL},
        {7, FW_BOLD, 7, 3, FW_BOLD},       {25, FW_SEMIBOLD, 25, 12, FW_BOLD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lfHeight);
        Use(MakeFont(TestFaceName, c.lfHeight, c.weight));
        const TEXTMETRICW tm = Metrics();
        EXPECT_EQ(tm.tmHeight, c.cell);
        EXPECT_EQ(tm.tmAscent, c.cell);
        EXPECT_EQ(tm.tmDescent, 0);
        EXPECT_EQ(tm.tmAveCharWidth, c.advance);
        EXPECT_EQ(tm.tmMaxCharWidth, c.advance);
        EXPECT_EQ(tm.tmWeight, c.tmWeight);
        EXPECT_EQ(tm.tmCharSet, HEBREW_CHARSET);
        EXPECT_EQ(Extent(u"abc"), 3 * c.advance);
    }
}

TEST_F(TextTest, ExtentsGivePointsNoAdvanceAndFitKeepsThemWithTheirLetter)
{
    // Alef, qamats, bet, space, shin, shin dot, dagesh: points take no room.
    const std::u16string text = u"\u05D0\u05B8\u05D1 \u05E9\u05C1\u05BC";
    const int n = static_cast<int>(text.size());
    std::vector<int> partial(static_cast<size_t>(n), -1);
    SIZE size{};
    int fit = -1;
    ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), n, 1000, &fit, partial.data(), &size));
    EXPECT_EQ(partial, (std::vector<int>{6, 6, 12, 18, 24, 24, 24}));
    EXPECT_EQ(size.cx, 24);
    EXPECT_EQ(size.cy, 12);
    EXPECT_EQ(fit, n);

    struct Case {
        int maxExtent;
        int fit;
    };
    // A point after a letter that fits fits too; a letter that passes the
    // limit stops the count even when later units have no advance.
    const Case cases[] = {{-1, 0}, {0, 0}, {5, 0}, {6, 2}, {11, 2}, {12, 3}, {23, 4}, {24, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxExtent);
        ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), n, c.maxExtent, &fit, nullptr, &size));
        EXPECT_EQ(fit, c.fit);
        EXPECT_EQ(size.cx, 24);
    }

    // Without a fit count the limit does not matter; an empty string has
    // the font's height.
    ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), n, 0, nullptr, partial.data(), &size));
    EXPECT_EQ(partial.back(), 24);
    ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), 0, 10, &fit, nullptr, &size));
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 12);
    EXPECT_FALSE(GetTextExtentExPointW(dc_, text.data(), -1, 10, &fit, nullptr, &size));
}

TEST_F(TextTest, LongStringsMeasureLikeShortOnes)
{
    // Past the measuring code's stack buffer.
    const std::u16string text(300, u'x');
    std::vector<int> partial(text.size());
    SIZE size{};
    int fit = 0;
    ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), 300, 1000, &fit, partial.data(), &size));
    EXPECT_EQ(size.cx, 1800);
    EXPECT_EQ(partial[299], 1800);
    EXPECT_EQ(partial[150], 906);
    EXPECT_EQ(fit, 166);
}

// --- The test face: pixels ------------------------------------------------

TEST_F(TextTest, ExtTextOutDrawsBoxesSpacesAndPointDotsAtExactPixels)
{
    // a at 10, space at 16 (nothing), qamats at pen 22 (dot at 21..22),
    // b at 22 (box 22..26).
    const std::u16string text = u"a \u05B8b";
    ASSERT_TRUE(ExtTextOutW(dc_, 10, 5, 0, nullptr, text.data(), 4, nullptr));
    EXPECT_EQ(Row(4, 8, 30), "......................");
    EXPECT_EQ(Row(5, 8, 30), "..#####.......#####...");
    EXPECT_EQ(Row(10, 8, 30), "..#####......######...");
    EXPECT_EQ(Row(11, 8, 30), "..#####......######...");
    EXPECT_EQ(Row(12, 8, 30), "..#####.......#####...");
    EXPECT_EQ(Row(16, 8, 30), "..#####.......#####...");
    EXPECT_EQ(Row(17, 8, 30), "......................");
}

TEST_F(TextTest, PointDotSitsOnThePenPosition)
{
    // A lone point at pen 20 with cell top 0: the pixels 19..20 of rows 5..6.
    const std::u16string text = u"\u05B4";
    ASSERT_TRUE(ExtTextOutW(dc_, 20, 0, 0, nullptr, text.data(), 1, nullptr));
    EXPECT_EQ(Column(19, 0, 12), ".....##.....");
    EXPECT_EQ(Column(20, 0, 12), ".....##.....");
    EXPECT_EQ(Row(5, 17, 23), "..##..");
    EXPECT_EQ(Row(6, 17, 23), "..##..");
}

TEST_F(TextTest, OpaqueModeFillsTheTextCellAndTransparentLeavesIt)
{
    const std::u16string text = u"a b";
    SetBkMode(dc_, TRANSPARENT);
    ExtTextOutW(dc_, 10, 5, 0, nullptr, text.data(), 3, nullptr);
    EXPECT_EQ(Row(8, 8, 30), "..#####.......#####...");

    Clear();
    SetBkMode(dc_, OPAQUE);
    ExtTextOutW(dc_, 10, 5, 0, nullptr, text.data(), 3, nullptr);
    EXPECT_EQ(Row(8, 8, 30), "..#####ooooooo#####o..");
    EXPECT_EQ(Column(15, 3, 19), "..oooooooooooo..");
}

TEST_F(TextTest, EtoOpaqueFillsTheRectangleAndEtoClippedClipsToIt)
{
    const std::u16string text = u"ab";
    const RECT box{8, 2, 14, 20};
    // ETO_OPAQUE uses the background colour even in transparent mode; the
    // text is not clipped without ETO_CLIPPED.
    ExtTextOutW(dc_, 10, 5, ETO_OPAQUE, &box, text.data(), 2, nullptr);
    EXPECT_EQ(Row(2, 6, 24), "..oooooo..........");
    EXPECT_EQ(Row(8, 6, 24), "..oo#####.#####...");
    EXPECT_EQ(Column(11, 1, 21), ".ooo############ooo.");

    Clear();
    ExtTextOutW(dc_, 10, 5, ETO_CLIPPED, &box, text.data(), 2, nullptr);
    EXPECT_EQ(Row(8, 6, 24), "....####..........");
    EXPECT_EQ(Row(2, 6, 24), "..................");

    // No text: the classic way of filling a rectangle.
    Clear();
    ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
    EXPECT_EQ(Row(19, 6, 16), "..oooooo..");
    EXPECT_EQ(Row(20, 6, 16), "..........");
}

TEST_F(TextTest, DxOverridesTheAdvances)
{
    const std::u16string text = u"ab\u05B8";
    const int dx[] = {10, 8, 0};
    ExtTextOutW(dc_, 10, 5, 0, nullptr, text.data(), 3, dx);
    // a at 10, b at 20, the point's dot on pen 28.
    EXPECT_EQ(Row(5, 8, 32), "..#####.....#####.......");
    EXPECT_EQ(Row(11, 8, 32), "..#####.....#####..##...");
}

TEST_F(TextTest, UnderlinedFontDrawsTheRowUnderTheCell)
{
    Use(MakeFont(TestFaceName, 12, FW_NORMAL, true));
    EXPECT_EQ(Metrics().tmUnderlined, 1);
    const std::u16string text = u"a b";
    ExtTextOutW(dc_, 10, 5, 0, nullptr, text.data(), 3, nullptr);
    EXPECT_EQ(Row(16, 8, 30), "..#####.......#####...");
    EXPECT_EQ(Row(17, 8, 30), "..##################..");
    EXPECT_EQ(Row(18, 8, 30), "......................");
}

// --- DrawTextW --------------------------------------------------------------

TEST_F(TextTest, DrawTextAlignsASingleLineInTheRectangle)
{
    struct Case {
        UINT format;
        int left;  // of the first box
        int top;
        int result;
    };
    // The text "ab" is 12 x 12 in a 100 x 40 rectangle at (10, 5).
    const Case cases[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, 10, 5, 12},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 54, 19, 26},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 98, 33, 40},
        // Vertical alignment needs DT_SINGLELINE.
        {DT_CENTER | DT_VCENTER, 54, 5, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Clear();
        EXPECT_EQ(Draw(u"ab", RECT{10, 5, 110, 45}, c.format | DT_NOPREFIX), c.result);
        EXPECT_EQ(Row(c.top, c.left - 1, c.left + 12), ".#####.#####.");
        EXPECT_EQ(Row(c.top - 1, c.left - 1, c.left + 12), ".............");
        EXPECT_EQ(Row(c.top + 11, c.left - 1, c.left + 12), ".#####.#####.");
        EXPECT_EQ(Row(c.top + 12, c.left - 1, c.left + 12), ".............");
    }
}

TEST_F(TextTest, DrawTextOpaqueFillsOnlyTheTextNotTheRectangle)
{
    SetBkMode(dc_, OPAQUE);
    Draw(u"a b", RECT{0, 0, 40, 30}, DT_LEFT | DT_NOPREFIX);
    EXPECT_EQ(Row(3, 0, 22), "#####ooooooo#####o....");
    EXPECT_EQ(Row(12, 0, 22), "......................");
}

TEST_F(TextTest, DrawTextBreaksLinesAtNewlinesAndWrapsWords)
{
    struct Case {
        std::u16string text;
        UINT format;
        int rectWidth;
        std::vector<std::string> rows;  // row 5 of each line, x 0..35
    };
    const Case cases[] = {
        {u"ab\ncde", DT_LEFT, 100, {"#####.#####.........................", "#####.#####.#####..................."}},
        {u"ab\r\nc\rd",
         DT_LEFT,
         100,
         {"#####.#####.........................", "#####...............................",
          "#####..............................."}},
        // A break at the very end adds no line.
        {u"ab\n", DT_LEFT, 100, {"#####.#####........................."}},
        // With DT_SINGLELINE a line feed is an ordinary unit.
        {u"a\nb", DT_SINGLELINE, 100, {"#####.#####.#####..................."}},
        // Words wrap where the next one would pass the edge; the spaces at
        // the break go.
        {u"aa bb cc", DT_WORDBREAK, 30, {"#####.#####.......#####.#####.......", "#####.#####........................."}},
        {u"aa bb cc",
         DT_WORDBREAK,
         29,
         {"#####.#####.........................", "#####.#####.........................",
          "#####.#####........................."}},
        // Leading spaces indent the first line only; a long word stays whole.
        {u" aaaaa b",
         DT_WORDBREAK | DT_NOCLIP,
         20,
         {"......#####.#####.#####.#####.#####.", "#####..............................."}},
        {u"a b\nc", DT_WORDBREAK, 100, {"#####.......#####...................", "#####..............................."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Clear();
        const int height = Draw(c.text, RECT{0, 0, c.rectWidth, 60}, c.format | DT_NOPREFIX);
        EXPECT_EQ(height, 12 * static_cast<int>(c.rows.size()));
        std::vector<std::string> rows;
        for (size_t line = 0; line < c.rows.size(); ++line) rows.push_back(Row(static_cast<int>(line) * 12 + 5, 0, 36));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(Row(static_cast<int>(c.rows.size()) * 12 + 5, 0, 36), std::string(36, '.'));

        // DT_CALCRECT measures the same layout without drawing.
        Clear();
        RECT calc{3, 4, 3 + c.rectWidth, 64};
        EXPECT_EQ(DrawTextW(dc_, c.text.data(), static_cast<int>(c.text.size()), &calc, c.format | DT_NOPREFIX | DT_CALCRECT),
                  height);
        EXPECT_EQ(calc.top, 4);
        EXPECT_EQ(calc.bottom, 4 + height);
        EXPECT_EQ(calc.left, 3);
        EXPECT_EQ(Inked(), 0);
    }
}

TEST_F(TextTest, DrawTextCalcRectGivesTheWidestLine)
{
    RECT rect{5, 6, 500, 600};
    EXPECT_EQ(DrawTextW(dc_, u"ab\nc\u05B8de\nf", -1, &rect, DT_CALCRECT | DT_NOPREFIX), 36);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.right, 5 + 18);
    EXPECT_EQ(rect.bottom, 6 + 36);

    rect = RECT{5, 6, 5, 6};
    EXPECT_EQ(DrawTextW(dc_, u"", -1, &rect, DT_CALCRECT), 0);
    EXPECT_EQ(rect.right, 5);
    EXPECT_EQ(rect.bottom, 6);
}

TEST_F(TextTest, AmpersandMarksAMnemonicUnlessNoPrefix)
{
    // "&a&&b" draws "a&b" with a underlined on the row under the cell.
    EXPECT_EQ(Draw(u"&a&&b", RECT{0, 0, 100, 30}, DT_LEFT), 12);
    EXPECT_EQ(Row(5, 0, 20), "#####.#####.#####...");
    EXPECT_EQ(Row(12, 0, 20), "######..............");
    EXPECT_EQ(Row(13, 0, 20), "....................");

    RECT rect{0, 0, 100, 30};
    DrawTextW(dc_, u"&a&&b", -1, &rect, DT_CALCRECT);
    EXPECT_EQ(rect.right, 18);

    Clear();
    Draw(u"&a&&b", RECT{0, 0, 100, 30}, DT_LEFT | DT_NOPREFIX);
    EXPECT_EQ(Row(5, 0, 32), "#####.#####.#####.#####.#####...");
    EXPECT_EQ(Row(12, 0, 32), "................................");

    // A mnemonic on a space shows the underline alone; a trailing
    // ampersand draws nothing.
    Clear();
    Draw(u"a& b&", RECT{0, 0, 100, 30}, DT_LEFT);
    EXPECT_EQ(Row(5, 0, 20), "#####.......#####...");
    EXPECT_EQ(Row(12, 0, 20), "......######........");
}

TEST_F(TextTest, DrawTextClipsToTheRectangleUnlessNoClip)
{
    const RECT rect{10, 10, 20, 16};
    Draw(u"ab", rect, DT_LEFT | DT_NOPREFIX);
    EXPECT_EQ(Column(12, 8, 24), "..######........");
    EXPECT_EQ(Row(12, 8, 24), "..#####.####....");

    Clear();
    Draw(u"ab", rect, DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
    EXPECT_EQ(Column(12, 8, 24), "..############..");
    EXPECT_EQ(Row(12, 8, 24), "..#####.#####...");
}

TEST_F(TextTest, TextUsesTheContextsTextColour)
{
    SetTextColor(dc_, RGB(1, 2, 3));
    Draw(u"a", RECT{0, 0, 50, 50}, DT_LEFT);
    EXPECT_EQ(GetPixel(dc_, 2, 2), RGB(1, 2, 3));
}

// --- Font objects ---------------------------------------------------------

TEST_F(TextTest, FontObjectsKeepTheirDescriptionAndFollowSelectionRules)
{
    HFONT font = MakeFont(TestFaceName, -17, FW_BOLD, true);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, -17);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(std::u16string(lf.lfFaceName), TestFaceName);

    HGDIOBJ previous = SelectObject(dc_, font);
    EXPECT_EQ(previous, font_);
    EXPECT_EQ(Metrics().tmHeight, 17);
    EXPECT_FALSE(DeleteObject(font));  // selected
    SelectObject(dc_, previous);
    EXPECT_TRUE(DeleteObject(font));
}

TEST_F(TextTest, StockFontsAreSixteenPixelsOnAHebrewFace)
{
    for (int which : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        SCOPED_TRACE(which);
        HGDIOBJ stock = GetStockObject(which);
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(GetStockObject(which), stock);
        SelectObject(dc_, stock);
        const TEXTMETRICW tm = Metrics();
        EXPECT_EQ(tm.tmHeight, 16);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
        EXPECT_EQ(tm.tmCharSet, HEBREW_CHARSET);
        // Deleting a stock object is allowed and changes nothing.
        SelectObject(dc_, font_);
        EXPECT_TRUE(DeleteObject(stock));
        SelectObject(dc_, stock);
        EXPECT_EQ(Metrics().tmHeight, 16);
        SelectObject(dc_, font_);
    }
}

// --- Real faces -----------------------------------------------------------

TEST_F(TextTest, RealFaceCellHeightRule)
{
    struct Case {
        LONG lfHeight;
        LONG tmHeight;  // 0: larger than the em size, see below
    };
    // A positive height is the cell height exactly; zero is the default of
    // 16; a negative height is the em size, and the cell is larger by the
    // internal leading (which rounds to nothing in some faces).
    const Case cases[] = {{20, 20}, {13, 13}, {41, 41}, {0, 16}, {-20, 0}, {-13, 0}};
    for (const char16_t* face : {u"DejaVu Sans", u"Frank Ruehl CLM", u"David CLM"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::string(face, face + 4) << " " << c.lfHeight);
            Use(MakeFont(face, c.lfHeight));
            const TEXTMETRICW tm = Metrics();
            EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
            EXPECT_GT(tm.tmAscent, tm.tmDescent);
            EXPECT_GT(tm.tmDescent, 0);
            EXPECT_EQ(tm.tmCharSet, HEBREW_CHARSET);
            if (c.tmHeight) {
                EXPECT_EQ(tm.tmHeight, c.tmHeight);
            } else {
                EXPECT_GE(tm.tmHeight, -c.lfHeight);
                EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight + c.lfHeight);
            }
            SIZE size{};
            ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"x", 1, &size));
            EXPECT_EQ(size.cy, tm.tmHeight);
            EXPECT_GT(size.cx, 0);
            EXPECT_LE(size.cx, tm.tmMaxCharWidth);
        }
    }
}

TEST_F(TextTest, ExtremeHeightsAreClampedNotOverflowed)
{
    for (const char16_t* face : {TestFaceName, u"DejaVu Sans"}) {
        for (LONG height : {INT32_MIN, INT32_MAX, -100000, 1, -1}) {
            SCOPED_TRACE(testing::Message() << height);
            Use(MakeFont(face, height));
            const TEXTMETRICW tm = Metrics();
            // Huge sizes of either sign are limited, not wrapped round.
            if (height == 1 || height == -1) {
                EXPECT_GE(tm.tmHeight, 1);
                EXPECT_LE(tm.tmHeight, 2);
            } else {
                EXPECT_GE(tm.tmHeight, 1500);
                EXPECT_LE(tm.tmHeight, 4096);
            }
            EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
            EXPECT_GE(Extent(u"ab"), 0);
        }
    }
}

TEST_F(TextTest, LatinOnlyFamilyReportsAnsiCharsetButStillDrawsHebrew)
{
    Use(MakeFont(u"DejaVu Serif", 24));
    EXPECT_EQ(Metrics().tmCharSet, ANSI_CHARSET);
    EXPECT_EQ(static_cast<Font*>(font_)->instance->familyName(), u"DejaVu Serif");
    // The Hebrew letter comes from the default family.
    Draw(u"\u05D0", RECT{10, 10, 100, 50}, DT_LEFT);
    EXPECT_GT(Inked(), 20);
}

TEST_F(TextTest, BoldIsWiderThanRegular)
{
    // DejaVu Sans has a bold style; Stam Ashkenaz CLM has none and is
    // emboldened.
    for (const char16_t* face : {u"DejaVu Sans", u"Stam Ashkenaz CLM"}) {
        SCOPED_TRACE(testing::Message() << (face[0] == u'D' ? "DejaVu" : "Stam"));
        const std::u16string text = u"Hello \u05E9\u05DC\u05D5\u05DD";
        Use(MakeFont(face, 20, FW_NORMAL));
        const int regular = Extent(text);
        EXPECT_EQ(Metrics().tmWeight, FW_NORMAL);
        Use(MakeFont(face, 20, FW_BOLD));
        const int bold = Extent(text);
        EXPECT_EQ(Metrics().tmWeight, FW_BOLD);
        EXPECT_EQ(Metrics().tmHeight, 20);
        EXPECT_GT(bold, regular);
        // Emboldening keeps points without advance.
        EXPECT_EQ(Extent(u"\u05E9\u05B8"), Extent(u"\u05E9"));
    }
}

TEST_F(TextTest, MissingFaceOfBookTextFallsBackToAFaceWithHebrewLettersAndPoints)
{
    Use(MakeFont(u"", 16, FW_NORMAL, false, HEBREW_CHARSET));
    const std::u16string defaultFamily = static_cast<Font*>(font_)->instance->familyName();
    EXPECT_FALSE(defaultFamily.empty());

    Use(MakeFont(u"No Such Face", 24, FW_NORMAL, false, HEBREW_CHARSET));
    FontInstance& instance = *static_cast<Font*>(font_)->instance;
    EXPECT_EQ(instance.familyName(), defaultFamily);
    EXPECT_EQ(Metrics().tmCharSet, HEBREW_CHARSET);
    for (uint32_t c = 0x05D0; c <= 0x05EA; ++c) EXPECT_TRUE(instance.hasGlyph(c)) << std::hex << c;
    for (uint32_t c = 0x05B0; c <= 0x05C7; ++c) EXPECT_TRUE(instance.hasGlyph(c)) << std::hex << c;
    for (uint32_t c : {0xFB1D, 0xFB2A, 0xFB35, 0xFB4B, 0xFB4F}) EXPECT_TRUE(instance.hasGlyph(c)) << std::hex << c;

    // Alef draws, anti-aliased, in the text colour.
    int grey = 0;
    Draw(u"\u05D0", RECT{10, 10, 100, 50}, DT_LEFT | DT_NOPREFIX);
    EXPECT_GT(Inked(&grey), 20);
    EXPECT_GT(grey, 0);
    bool solid = false;
    for (int y = 10; y < 40 && !solid; ++y)
        for (int x = 10; x < 40 && !solid; ++x) solid = GetPixel(dc_, x, y) == kInk;
    EXPECT_TRUE(solid);
}

TEST_F(TextTest, PointsMissingFromAFaceComeFromTheDefaultFamily)
{
    // DejaVu Sans has no U+05C4 (upper dot); the default family has.
    Use(MakeFont(u"DejaVu Sans", 30));
    ASSERT_FALSE(static_cast<Font*>(font_)->instance->hasGlyph(0x05C4));
    Draw(u"\u05D3", RECT{10, 10, 100, 55}, DT_LEFT | DT_NOPREFIX);
    const int letter = Inked();
    Clear();
    Draw(u"\u05D3\u05C4", RECT{10, 10, 100, 55}, DT_LEFT | DT_NOPREFIX);
    EXPECT_GT(Inked(), letter);
}

TEST_F(TextTest, SurrogatePairIsOneGlyphWithItsAdvanceOnTheFirstUnit)
{
    Use(MakeFont(u"DejaVu Sans", 20));
    const std::u16string text = u"a\U0001D400b";  // mathematical bold A
    std::vector<int> partial(4);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), 4, 0, nullptr, partial.data(), &size));
    EXPECT_GT(partial[1], partial[0]);
    EXPECT_EQ(partial[2], partial[1]);
    EXPECT_GT(partial[3], partial[2]);
    EXPECT_EQ(size.cx, partial[3]);
}

TEST_F(TextTest, UnderlineOfARealFaceLiesInTheDescent)
{
    Use(MakeFont(u"DejaVu Sans", 24, FW_NORMAL, true));
    const TEXTMETRICW tm = Metrics();
    ExtTextOutW(dc_, 10, 10, 0, nullptr, u"    ", 4, nullptr);
    int rows = 0;
    for (int y = 0; y < kHeight; ++y) {
        if (Row(y, 10, 11) != "#") continue;
        ++rows;
        EXPECT_GE(y, 10 + tm.tmAscent);
        EXPECT_LT(y, 10 + tm.tmHeight);
    }
    EXPECT_EQ(rows, 1);
}

TEST_F(TextTest, GlyphsAreRasterisedOnceAndMeasuringRasterisesNothing)
{
    // A size no other test uses, so the strike starts empty.
    Use(MakeFont(u"DejaVu Sans", 33));
    const uint64_t start = GlyphRasterizations();
    EXPECT_GT(Extent(u"WQ"), 0);
    EXPECT_EQ(GlyphRasterizations(), start);

    Draw(u"Q", RECT{0, 0, 100, 60}, DT_LEFT);
    EXPECT_EQ(GlyphRasterizations(), start + 1);
    Clear();
    Draw(u"QQ", RECT{0, 0, 100, 60}, DT_LEFT);
    EXPECT_EQ(GlyphRasterizations(), start + 1);
    EXPECT_GT(Inked(), 0);

    // A font made again the same way shares the cached glyphs.
    Use(MakeFont(u"DejaVu Sans", 33));
    Draw(u"Q", RECT{0, 0, 100, 60}, DT_LEFT);
    EXPECT_EQ(GlyphRasterizations(), start + 1);
}

TEST_F(TextTest, FaceFilesAreOpenedOncePerFile)
{
    Use(MakeFont(u"DejaVu Sans", 18));
    const int opened = FaceFilesOpened();
    for (LONG height : {19, 22, -30, 45}) {
        Use(MakeFont(u"DejaVu Sans", height));
        EXPECT_GT(Extent(u"abc"), 0);
    }
    EXPECT_EQ(FaceFilesOpened(), opened);
}

TEST(FontList, ListsFamiliesWithTheirCharsetSortedAndWithoutTheTestFace)
{
    const auto families = ListFontFamilies();
    auto charsetOf = [&](const std::u16string& name) {
        for (const auto& [family, charset] : families)
            if (family == name) return charset;
        return -1;
    };
    EXPECT_EQ(charsetOf(u"DejaVu Sans"), HEBREW_CHARSET);
    EXPECT_EQ(charsetOf(u"Frank Ruehl CLM"), HEBREW_CHARSET);
    EXPECT_EQ(charsetOf(u"DejaVu Serif"), ANSI_CHARSET);
    EXPECT_EQ(charsetOf(TestFaceName), -1);
    auto lower = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return s;
    };
    for (size_t i = 1; i < families.size(); ++i) EXPECT_LT(lower(families[i - 1].first), lower(families[i].first)) << "at " << i;
}

}  // namespace
