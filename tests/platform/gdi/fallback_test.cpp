// Glyph fallback and the two kinds of font, against the test tree's fonts
// (tests/fonts): Noto Sans Hebrew has the Hebrew letters and points but no
// digits or Latin letters; DejaVu Sans is the sans-serif every family falls
// back on; the Culmus faces have Hebrew and the ASCII the book uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi/font.h"
#include "platform/gdi.h"

using namespace platform::gdi;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 60;
constexpr COLORREF kWhite = RGB(255, 255, 255);

HFONT MakeFont(const std::u16string& face, LONG height, BYTE charSet = DEFAULT_CHARSET)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charSet;
    std::copy_n(face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// A white memory bitmap to draw into, with one font selected at a time.
class Fallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, kWidth, kHeight);
        SelectObject(dc_, bitmap_);
        SetBkMode(dc_, TRANSPARENT);
        SetTextColor(dc_, RGB(0, 0, 0));
    }
    void TearDown() override
    {
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        if (font_) DeleteObject(font_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    void Use(HFONT font)
    {
        ASSERT_NE(font, nullptr);
        SelectObject(dc_, font);
        if (font_) DeleteObject(font_);
        font_ = font;
    }
    FontInstance& Instance() { return *static_cast<Font*>(font_)->instance; }
    std::u16string Face()
    {
        WCHAR name[LF_FACESIZE] = {};
        GetTextFaceW(dc_, LF_FACESIZE, name);
        return name;
    }
    int Extent(const std::u16string& s)
    {
        SIZE size{};
        GetTextExtentPoint32W(dc_, s.data(), static_cast<int>(s.size()), &size);
        return size.cx;
    }
    // Draws s at x 20 on a white page; the columns with ink, as
    // [first, last] (first > last when nothing was drawn).
    std::pair<int, int> DrawInk(const std::u16string& s)
    {
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(dc_, &all, GetStockObject(WHITE_BRUSH));
        ExtTextOutW(dc_, 20, 5, 0, nullptr, s.data(), static_cast<UINT>(s.size()), nullptr);
        int first = kWidth, last = -1;
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                if (GetPixel(dc_, x, y) != kWhite) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
    // The ink of the page cut to its bounding box, one string per row.
    std::vector<std::string> InkShape()
    {
        int left = kWidth, top = kHeight, right = -1, bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (GetPixel(dc_, x, y) != kWhite) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        std::vector<std::string> rows;
        for (int y = top; y <= bottom; ++y) {
            std::string row;
            for (int x = left; x <= right; ++x) row += static_cast<char>(GetRValue(GetPixel(dc_, x, y)));
            rows.push_back(row);
        }
        return rows;
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HFONT font_ = nullptr;
};

TEST_F(Fallback, DigitsAFaceLacksAreMeasuredAndDrawnFromTheFallbackFace)
{
    // The same em size for both faces, so the fallback draws at the size the
    // face itself would.
    Use(MakeFont(u"DejaVu Sans", -20));
    const int fallbackWidth = Extent(u"123");
    DrawInk(u"123");
    const std::vector<std::string> fallbackShape = InkShape();

    Use(MakeFont(u"Noto Sans Hebrew", -20, HEBREW_CHARSET));
    ASSERT_EQ(Face(), u"Noto Sans Hebrew");
    ASSERT_FALSE(Instance().hasGlyph(U'1'));
    const uint64_t missingBefore = MissingGlyphsDrawn();
    EXPECT_EQ(Extent(u"123"), fallbackWidth);
    const auto [first, last] = DrawInk(u"123");
    EXPECT_EQ(InkShape(), fallbackShape);
    // What is drawn stays within what was measured.
    EXPECT_GE(first, 20);
    EXPECT_LT(last, 20 + fallbackWidth);
    EXPECT_EQ(MissingGlyphsDrawn(), missingBefore);

    // Each character is looked for once, however often it is measured and
    // drawn; the face's own letters are never looked for.
    EXPECT_EQ(Instance().fallbackLookups(), 3);
    Extent(u"3211\u05D0\u05D1");
    DrawInk(u"1 2 3 \u05D0");
    EXPECT_EQ(Instance().fallbackLookups(), 3);
}

TEST_F(Fallback, AMarkIsDrawnFromTheFaceOfItsLetter)
{
    // Noto Sans Hebrew has the qamats but no Latin letters: after an x,
    // which comes from DejaVu Sans, the qamats comes from there too, so
    // the pair looks as DejaVu Sans draws it; after a Hebrew letter the
    // face's own qamats is used.
    const std::u16string latin = u"x\u05B8", hebrew = u"\u05D1\u05B8";
    Use(MakeFont(u"DejaVu Sans", -24));
    DrawInk(latin);
    const std::vector<std::string> dejaVuLatin = InkShape();
    DrawInk(hebrew);
    const std::vector<std::string> dejaVuHebrew = InkShape();
    Use(MakeFont(u"Noto Sans Hebrew", -24, HEBREW_CHARSET));
    ASSERT_TRUE(Instance().hasGlyph(0x05B8));
    DrawInk(latin);
    EXPECT_EQ(InkShape(), dejaVuLatin);
    DrawInk(hebrew);
    EXPECT_NE(InkShape(), dejaVuHebrew);
    // Marks take no room of their own in either face.
    EXPECT_EQ(Extent(latin), Extent(u"x"));
}

TEST_F(Fallback, OnlyACharacterNoInstalledFaceHasIsDrawnAsTheMissingGlyphBox)
{
    Use(MakeFont(u"Noto Sans Hebrew", 24, HEBREW_CHARSET));
    const uint64_t before = MissingGlyphsDrawn();
    DrawInk(u"\u05E9\u05C1\u05B8 A:1.");
    EXPECT_EQ(MissingGlyphsDrawn(), before);
    // A Tibetan letter is in none of the test fonts: it shows as a box, and
    // is counted each time it is drawn.
    const auto [first, last] = DrawInk(u"\u0F40");
    EXPECT_LE(first, last);
    EXPECT_EQ(MissingGlyphsDrawn(), before + 1);
    DrawInk(u"\u0F40\u0F40");
    EXPECT_EQ(MissingGlyphsDrawn(), before + 3);
}

TEST_F(Fallback, InterfaceTextTakesSansSerifAndBookTextTheDefaultBookFamily)
{
    struct Case {
        const char16_t* face;
        BYTE charSet;
        bool book;
    };
    const Case cases[] = {
        {u"", DEFAULT_CHARSET, false},           {u"", ANSI_CHARSET, false},
        {u"Tahoma", DEFAULT_CHARSET, false},     {u"", HEBREW_CHARSET, true},
        {u"No Such Face", HEBREW_CHARSET, true},
    };
    std::u16string bookFamily;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "face '" << std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face))
                                        << "' charset " << int(c.charSet));
        Use(MakeFont(c.face, 16, c.charSet));
        if (!c.book) {
            EXPECT_EQ(Face(), u"DejaVu Sans");
            continue;
        }
        if (bookFamily.empty()) bookFamily = Face();
        EXPECT_EQ(Face(), bookFamily);
        // The book family has everything the book draws, Hebrew and the
        // book's ASCII alike.
        for (char32_t ch = 0x05D0; ch <= 0x05EA; ++ch)
            EXPECT_TRUE(Instance().hasGlyph(ch)) << std::hex << static_cast<uint32_t>(ch);
        for (char32_t ch = 0x05B0; ch <= 0x05BC; ++ch)
            EXPECT_TRUE(Instance().hasGlyph(ch)) << std::hex << static_cast<uint32_t>(ch);
        for (char32_t ch = 32; ch <= 64; ++ch) EXPECT_TRUE(Instance().hasGlyph(ch)) << std::hex << static_cast<uint32_t>(ch);
    }
    // The stock fonts are interface fonts.
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(Face(), u"DejaVu Sans");
    SelectObject(dc_, font_);
}

TEST_F(Fallback, GetTextFaceCutsToTheGivenRoomAndTellsTheRoomNeeded)
{
    Use(MakeFont(u"DejaVu Sans", 16));
    EXPECT_EQ(GetTextFaceW(dc_, 0, nullptr), 12);
    WCHAR name[6];
    EXPECT_EQ(GetTextFaceW(dc_, 6, name), 6);
    EXPECT_EQ(std::u16string(name), u"DejaV");
}

}  // namespace
