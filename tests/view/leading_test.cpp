// Rows spaced for the ink of the points, for every Hebrew family of the test
// fonts: a small lesson whose every row holds every code the book draws
// (each letter with a point, the marked letters, the presentation forms,
// the ASCII), in the body style, a large bold heading and a small style
// next to one another, is laid out on a scaled headless screen at sizes
// over the reader's range, at scales 1, 1.5 and 2 and in the three mapping
// modes, and each row is painted alone. Between the lowest ink of a row and
// the highest ink of the next there must be a blank device row: as every
// row holds the tallest and the deepest glyphs of its font, no ink of a row
// can then touch the next row's wherever the glyphs stand on the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "startup/runtime.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "support/step_screen.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

// The families of the test fonts with the Hebrew letters: TrueType,
// OpenType and Type 1 faces of Culmus, Noto Sans Hebrew and DejaVu. Named
// here, not enumerated: the test list is made before the test fonts are in
// force.
const std::vector<std::u16string> kHebrewFamilies = {
    u"Aharoni CLM", u"David CLM",  u"DejaVu Sans",       u"Drugulin CLM",     u"Ellinia CLM",   u"Frank Ruehl CLM",
    u"Hadasim CLM", u"Keter YG",   u"Miriam CLM",        u"Miriam Mono CLM",  u"Nachlieli CLM", u"Noto Sans Hebrew",
    u"Shofar",      u"Simple CLM", u"Stam Ashkenaz CLM", u"Stam Sefarad CLM", u"Yehuda CLM",
};

constexpr int kSizes[] = {12, 19, 30, 48};
constexpr double kScales[] = {1.0, 1.5, 2.0};
constexpr int32_t kModes[] = {MappingUnicode, MappingCodePage, MappingCodePageStraight};
// A line of every code is up to about eighty ems of the widest faces.
constexpr int kPaneEms = 120;

// Every code the book draws, in words of a few codes: the letters each with
// a point (the points cycle), the marked letters, the ASCII.
std::string EveryCode()
{
    std::string all;
    int point = FirstMarkCode;
    int inWord = 0;
    const auto add = [&](int code) {
        all += static_cast<char>(code);
        if (++inWord == 4) {
            all += ' ';
            inWord = 0;
        }
    };
    for (int letter = 97; letter <= 123; ++letter) {
        add(letter);
        all += static_cast<char>(point);
        point = point == LastMarkCode ? FirstMarkCode : point + 1;
    }
    for (int code = 16; code <= 20; ++code) add(code);
    for (int code = 65; code <= 90; ++code) add(code);
    for (int code = 33; code <= 64; ++code) add(code);
    for (int code = 91; code <= 96; ++code) add(code);
    return all;
}

// Body rows, a large bold heading, a small record and body rows again, one
// row each, with no paragraph end between them.
LessonText* EveryCodeRows()
{
    const std::string codes = EveryCode();
    const uint8_t attributes[] = {0x21, 0x21, 0x2D, 0x23, 0x21, 0xA1};
    std::vector<uint8_t> bytes;
    for (uint8_t attribute : attributes) {
        bytes.push_back(attribute);
        bytes.push_back(0);
        bytes.insert(bytes.end(), codes.begin(), codes.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    auto* text = static_cast<LessonText*>(std::malloc(bytes.size()));
    std::memcpy(text, bytes.data(), bytes.size());
    return text;
}

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += (c >= 'A' && c <= 'z') || (c >= '0' && c <= '9') ? static_cast<char>(c) : '_';
    return out;
}

// The first and last device rows with ink of each line, painted alone.
struct InkRows {
    int first = -1;
    int last = -1;
};

std::vector<InkRows> PaintEachLineAlone(TextView* view, const platform::backend::Screen& screen)
{
    const uint32_t paper = ((Colours_Paper() & 0xFF) << 16) | (Colours_Paper() & 0xFF00) | ((Colours_Paper() >> 16) & 0xFF);
    const std::vector<LineRecord> kept(view->lines, view->lines + view->lineCount);
    std::vector<InkRows> rows;
    for (int i = 0; i < view->lineCount; ++i) {
        for (int j = 0; j < view->lineCount; ++j) {
            view->lines[j] = kept[static_cast<size_t>(j)];
            if (j != i) {
                view->lines[j].length = 0;
                view->lines[j].hang = 0;
            }
        }
        TextView_Paint(view, 1);
        InkRows ink;
        for (int y = 0; y < screen.deviceHeight(); ++y) {
            const uint32_t* row = screen.pixels() + static_cast<size_t>(y) * screen.deviceWidth();
            if (std::any_of(row, row + screen.deviceWidth(), [&](uint32_t p) { return (p & 0xFFFFFF) != paper; })) {
                if (ink.first < 0) ink.first = y;
                ink.last = y;
            }
        }
        rows.push_back(ink);
    }
    std::copy(kept.begin(), kept.end(), view->lines);
    return rows;
}

// The screen of one case, stopped on every path.
struct ScreenRun {
    StepSource steps;
    bool started = false;
    ~ScreenRun()
    {
        if (started) Platform_Stop();
    }
};

FontSpec Spec(const std::u16string& family, int size)
{
    FontSpec spec{};
    std::copy_n(family.data(), std::min<size_t>(family.size(), 31), spec.faceName);
    spec.size = size;
    spec.FontAsciiBase = appState.font.FontAsciiBase;
    return spec;
}

// Lays the rows out and paints each alone on a screen at the scale; returns
// what went wrong, empty when no row's ink reaches the next row's.
std::string CheckRows(const std::u16string& family, int32_t mode, double scale, int size)
{
    appState.font.FontAsciiBase = mode;
    appState.Flags &= ~FlagReverse;
    appState.pointsHidden = 0;
    const FontSpec spec = Spec(family, size);

    ScreenRun run;
    const int width = kPaneEms * size, height = 12 * size;
    run.started = StartStepScreen(run.steps, width, height, u"leading", scale);
    platform::backend::Screen* screen = platform::startup::RunningScreen();
    if (!run.started || !screen) return "no screen";
    HDC dc = GetDC(nullptr);
    const RECT pane{0, 0, width, height};
    TextView* view = TextView_Create(dc, &pane, &spec, 16);
    std::ostringstream fault;
    if (!view) {
        fault << "no view";
    } else {
        TextView_SetWideLines(view, 1);
        // The family itself draws, not a stand-in for it.
        HFONT old = TextView_SelectStyle(view, 1);
        WCHAR drawn[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, drawn);
        SelectObject(dc, old);
        if (std::u16string(drawn) != family) fault << "the family is not among the test fonts";
        else if (TextView_SetText(view, EveryCodeRows(), 1) != 0 || view->lineCount != 6) {
            // One row a record, or a row would not hold every code.
            fault << "laid out in " << view->lineCount << " lines, not 6";
        } else {
            const std::vector<InkRows> ink = PaintEachLineAlone(view, *screen);
            for (int i = 0; i + 1 < view->lineCount && fault.str().empty(); ++i) {
                if (ink[i].first < 0) fault << "line " << i << " drew nothing";
                else if (ink[i].last + 1 >= ink[i + 1].first)
                    fault << "line " << i << " (style " << (view->lines[i].flags & StyleMask) << ", row " << view->lines[i].height
                          << ") inks down to device row " << ink[i].last << ", line " << i + 1 << " (style "
                          << (view->lines[i + 1].flags & StyleMask) << ", row " << view->lines[i + 1].height << ") from "
                          << ink[i + 1].first;
            }
        }
        TextView_Destroy(view, 1);
    }
    ReleaseDC(nullptr, dc);
    return fault.str();
}

class Leading : public ::testing::TestWithParam<std::u16string> {
protected:
    void SetUp() override { saved_ = appState; }
    void TearDown() override { appState = saved_; }
    AppState saved_{};
};

class LeadingClicks : public ::testing::Test {
protected:
    void SetUp() override { saved_ = appState; }
    void TearDown() override { appState = saved_; }
    AppState saved_{};
};

TEST_P(Leading, NoInkOfARowReachesTheNextRowsInk)
{
    for (int32_t mode : kModes)
        for (double scale : kScales)
            for (int size : kSizes) {
                const std::string fault = CheckRows(GetParam(), mode, scale, size);
                ASSERT_TRUE(fault.empty()) << "size " << size << ", scale " << scale << ", mode " << mode << ": " << fault;
            }
}

// A click on the highest or the lowest ink of a row (a holam over a lamed,
// a point under a final letter) lands on that row: the rows that hit tests
// and the selection walk are the rows the text is drawn in.
TEST_F(LeadingClicks, TheHighestAndLowestInkOfARowAreOnThatRow)
{
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        appState.font.FontAsciiBase = MappingUnicode;
        appState.Flags &= ~FlagReverse;
        appState.pointsHidden = 0;
        const FontSpec spec = Spec(u"Frank Ruehl CLM", 30);
        ScreenRun run;
        const int width = kPaneEms * 30, height = 12 * 30;
        run.started = StartStepScreen(run.steps, width, height, u"leading", scale);
        platform::backend::Screen* screen = platform::startup::RunningScreen();
        ASSERT_TRUE(run.started && screen);
        HDC dc = GetDC(nullptr);
        const RECT pane{0, 0, width, height};
        TextView* view = TextView_Create(dc, &pane, &spec, 16);
        ASSERT_NE(view, nullptr);
        TextView_SetWideLines(view, 1);
        ASSERT_EQ(TextView_SetText(view, EveryCodeRows(), 1), 0);
        ASSERT_EQ(view->lineCount, 6);
        const std::vector<InkRows> ink = PaintEachLineAlone(view, *screen);
        for (int i = 0; i < view->lineCount; ++i) {
            const LineRecord& line = view->lines[i];
            const int x = static_cast<int16_t>(line.x) + line.width / 2;
            for (int device : {ink[i].first, ink[i].last}) {
                const int y = static_cast<int>(device / scale);
                const int caret = TextView_CaretAt(view, x, y);
                EXPECT_TRUE(caret >= line.start && caret <= line.start + line.length)
                    << "line " << i << " (offsets " << line.start << " to " << line.start + line.length << "): ink at y " << y
                    << " finds offset " << caret;
            }
        }
        TextView_Destroy(view, 1);
        ReleaseDC(nullptr, dc);
    }
}

// The row of a font from its cell and the reach of its ink: the ink lies
// inside the row with RowGap rows spare below it, and the row is no taller
// than that needs, nor shorter than the cell (so a face whose points fit
// the cell keeps the original spacing).
TEST(StyleRows, TheInkFitsItsRowWithAPixelToSpare)
{
    struct Case {
        int cell, inkTop, inkBottom;
        int height;
    };
    const Case cases[] = {
        {20, 2, 18, 20},   // fits with room: the cell, unmoved
        {20, 0, 19, 20},   // a pixel to spare exactly
        {20, 0, 20, 21},   // down to the cell's edge
        {20, 3, 26, 27},   // lower points under the cell
        {20, -3, 19, 23},  // upper points over the cell
        {12, -2, 15, 18},  // both
        {30, -2, 25, 30},  // over the cell, but the cell has room below
        {9, -40, 50, 91},  // far past both edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << ", ink " << c.inkTop << " to " << c.inkBottom);
        const StyleRow row = TextView_RowFor(c.cell, c.inkTop, c.inkBottom);
        EXPECT_EQ(row.height, c.height);
        // Where drawing puts the cell: centred in a box of the row's
        // height moved down by the shift.
        const int cellTop = row.shift + (row.height - c.cell) / 2;
        EXPECT_GE(cellTop + c.inkTop, 0);
        EXPECT_LE(cellTop + c.inkBottom, row.height - RowGap);
        if (c.inkTop >= 0 && c.inkBottom <= c.cell - RowGap) {
            EXPECT_EQ(row.shift, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HebrewFamilies, Leading, ::testing::ValuesIn(kHebrewFamilies),
                         [](const testing::TestParamInfo<std::u16string>& info) { return Narrow(info.param); });

}  // namespace
