// The reach of a font's ink (GetTextInkExtentW) against the ink really
// drawn: pointed Hebrew letters of several kinds of face (TrueType,
// OpenType, Type 1, a face that takes its Latin from another face, a
// synthetic bold) at scale 1 and at fractional and whole scales, drawn at
// cell tops whose device rows round differently. The ink must stay inside
// the logical rows the call gives, and come close to both ends of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend/scale_factor.h"
#include "platform/gdi.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "support/step_screen.h"

namespace {

using platform::backend::DeviceEdge;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kWidth = 200;
constexpr int kHeight = 120;

HFONT MakeFont(const std::u16string& face, LONG height, LONG weight = FW_NORMAL)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = HEBREW_CHARSET;
    std::copy_n(face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// The first and the last device row with ink, -1 and -1 for none.
std::pair<int, int> InkRows(const platform::backend::Screen& screen)
{
    int first = -1, last = -1;
    for (int y = 0; y < screen.deviceHeight(); ++y)
        for (int x = 0; x < screen.deviceWidth(); ++x)
            if ((screen.pixels()[static_cast<size_t>(y) * screen.deviceWidth() + x] & 0xFFFFFF) != kWhite) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

struct Case {
    const char16_t* face;
    LONG height;
    LONG weight;
    std::u16string text;
};

TEST(InkExtent, TheInkDrawnStaysInsideTheRowsGivenAndReachesTheirEnds)
{
    // Lamed with holam, shin with its dot and a final kaf with qamats
    // (tall and deep marks), and brackets that Noto's Hebrew face takes
    // from another face.
    const std::u16string pointed = u"\u05DC\u05B9\uFB2A\u05DA\u05B8\u05E3\u05B0";
    const Case cases[] = {
        {u"Frank Ruehl CLM", 20, FW_NORMAL, pointed}, {u"David CLM", 33, FW_NORMAL, pointed},
        {u"Aharoni CLM", 17, FW_NORMAL, pointed},     {u"Noto Sans Hebrew", 24, FW_NORMAL, pointed + u"([|])"},
        {u"DejaVu Sans", -15, FW_NORMAL, pointed},    {u"Stam Ashkenaz CLM", 28, FW_BOLD, pointed},
    };
    for (double scale : {1.0, 1.5, 2.0})
        for (const Case& c : cases)
            for (int y : {10, 11, 13}) {
                SCOPED_TRACE(testing::Message() << std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face)) << " "
                                                << c.height << " at scale " << scale << ", cell top " << y);
                StepSource steps;
                ASSERT_TRUE(StartStepScreen(steps, kWidth, kHeight, u"ink", scale));
                platform::backend::Screen* screen = platform::startup::RunningScreen();
                ASSERT_NE(screen, nullptr);
                HDC dc = GetDC(nullptr);
                HFONT font = MakeFont(c.face, c.height, c.weight);
                HGDIOBJ old = SelectObject(dc, font);
                int top = 0, bottom = 0;
                const BOOL measured = GetTextInkExtentW(dc, c.text.data(), static_cast<int>(c.text.size()), &top, &bottom);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, RGB(0, 0, 0));
                // Each unit at its own pen, as the view draws a letter and
                // its points.
                for (size_t i = 0; i < c.text.size(); ++i)
                    ExtTextOutW(dc, 10 + 20 * static_cast<int>(i), y, 0, nullptr, &c.text[i], 1, nullptr);
                SelectObject(dc, old);
                DeleteObject(font);
                ReleaseDC(nullptr, dc);
                const auto [first, last] = InkRows(*screen);
                Platform_Stop();

                ASSERT_TRUE(measured);
                ASSERT_GE(first, 0);
                EXPECT_GE(first, DeviceEdge(y + top, scale)) << "ink above the rows given (top " << top << ")";
                EXPECT_LT(last, DeviceEdge(y + bottom, scale)) << "ink below the rows given (bottom " << bottom << ")";
                // No more to spare at either end than a logical row and the
                // rounding of the device baseline and of the rows' edges.
                EXPECT_LE(first, DeviceEdge(y + top + 1, scale) + 2) << "top " << top << " is far above the ink";
                EXPECT_GE(last + 1, DeviceEdge(y + bottom - 1, scale) - 2) << "bottom " << bottom << " is far below the ink";
            }
}

// A font keeps measuring for the target it is asked about: the same font
// asked in a memory context (scale 1) and then on a screen at 2 answers
// there as a font asked only on that screen does.
TEST(InkExtent, TheSameFontAnswersForTheScaleOfEachContext)
{
    const std::u16string pointed = u"\u05DC\u05B9\uFB2A\u05DA\u05B8\u05E3\u05B0";
    const int count = static_cast<int>(pointed.size());
    int differing = 0;
    for (const char16_t* face : {u"Frank Ruehl CLM", u"David CLM", u"Noto Sans Hebrew", u"DejaVu Sans"}) {
        SCOPED_TRACE(std::string(face, face + std::char_traits<char16_t>::length(face)));
        HFONT fresh = MakeFont(face, 21);
        HFONT asked = MakeFont(face, 21);
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(memory, 8, 8);
        SelectObject(memory, bitmap);
        HGDIOBJ oldMemory = SelectObject(memory, asked);
        int oneTop = 0, oneBottom = 0;
        ASSERT_TRUE(GetTextInkExtentW(memory, pointed.data(), count, &oneTop, &oneBottom));
        SelectObject(memory, oldMemory);

        StepSource steps;
        ASSERT_TRUE(StartStepScreen(steps, kWidth, kHeight, u"ink", 2.0));
        HDC screen = GetDC(nullptr);
        int askedTop = 0, askedBottom = 0, freshTop = 0, freshBottom = 0;
        HGDIOBJ old = SelectObject(screen, asked);
        EXPECT_TRUE(GetTextInkExtentW(screen, pointed.data(), count, &askedTop, &askedBottom));
        SelectObject(screen, fresh);
        EXPECT_TRUE(GetTextInkExtentW(screen, pointed.data(), count, &freshTop, &freshBottom));
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        Platform_Stop();
        DeleteDC(memory);
        DeleteObject(bitmap);
        DeleteObject(asked);
        DeleteObject(fresh);

        EXPECT_EQ(askedTop, freshTop);
        EXPECT_EQ(askedBottom, freshBottom);
        if (oneTop != freshTop || oneBottom != freshBottom) ++differing;
    }
    // The device size changes the answer for some face, so the comparison
    // above can tell a stale answer.
    EXPECT_GT(differing, 0);
}

TEST(InkExtent, UnitsWithoutInkAndFontsWithoutOutlines)
{
    StepSource steps;
    ASSERT_TRUE(StartStepScreen(steps, kWidth, kHeight, u"ink", 1.0));
    HDC dc = GetDC(nullptr);
    HFONT real = MakeFont(u"DejaVu Sans", 20);
    HFONT boxes = MakeFont(u"Test Fixed", 20);
    HGDIOBJ old = SelectObject(dc, real);
    int top = 7, bottom = 7;
    EXPECT_TRUE(GetTextInkExtentW(dc, u"   ", 3, &top, &bottom));
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 0);
    EXPECT_FALSE(GetTextInkExtentW(dc, nullptr, 3, &top, &bottom));
    EXPECT_FALSE(GetTextInkExtentW(dc, u"a", 1, nullptr, &bottom));
    EXPECT_FALSE(GetTextInkExtentW(nullptr, u"a", 1, &top, &bottom));
    // The test face's boxes fill their cells by design: nothing to measure.
    SelectObject(dc, boxes);
    EXPECT_FALSE(GetTextInkExtentW(dc, u"\u05D0", 1, &top, &bottom));
    SelectObject(dc, old);
    DeleteObject(real);
    DeleteObject(boxes);
    ReleaseDC(nullptr, dc);
    Platform_Stop();
}

}  // namespace
