// Measuring agrees with drawing for every installed Hebrew face: each lesson
// of the default book, laid out in a pane as wide as the reading window's
// (480 less the scroll bar) at the sizes a reader picks, with Reverse off and
// on, is painted page by page into a bitmap with room on both sides of the
// pane, and no ink may fall outside the pane: left of it, where a line would
// lose its last letter, or right of it, under the scroll bar. Runs against
// the test tree's fonts, one test per family.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/lesson_loader.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "state/app_state.h"
#include "view/placed_run.h"
#include "view/text_view.h"

namespace {

constexpr int kPaneWidth = 467;
constexpr int kPaneHeight = 640;
constexpr int kRoom = 32;  // blank columns on each side of the pane
constexpr int kBitmapWidth = kPaneWidth + 2 * kRoom;
constexpr int kLessons = 36;
constexpr int kSizes[] = {12, 16, 24, 40};

// The families of the test fonts with the Hebrew letters. Named here, not
// enumerated: the test list is made before the test fonts are in force.
const std::vector<std::u16string> kHebrewFamilies = {
    u"Aharoni CLM", u"David CLM",  u"DejaVu Sans",       u"Drugulin CLM",     u"Ellinia CLM",   u"Frank Ruehl CLM",
    u"Hadasim CLM", u"Keter YG",   u"Miriam CLM",        u"Miriam Mono CLM",  u"Nachlieli CLM", u"Noto Sans Hebrew",
    u"Shofar",      u"Simple CLM", u"Stam Ashkenaz CLM", u"Stam Sefarad CLM", u"Yehuda CLM",
};

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += (c >= 'A' && c <= 'z') || (c >= '0' && c <= '9') ? static_cast<char>(c) : '_';
    return out;
}

class RealFaces : public ::testing::TestWithParam<std::u16string> {
protected:
    void SetUp() override
    {
        saved_ = appState;
        appState.font.FontAsciiBase = MappingUnicode;
        char error[256];
        ASSERT_TRUE(Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error)) << error;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, kBitmapWidth, kPaneHeight);
        SelectObject(dc_, bitmap_);
    }
    void TearDown() override
    {
        DeleteDC(dc_);
        DeleteObject(bitmap_);
        appState = saved_;
    }

    // The first column left of the pane or right of it with ink, as
    // "left x=.. row .." or "right ..."; empty when there is none.
    std::string InkOutside()
    {
        for (int y = 0; y < kPaneHeight; ++y)
            for (int x = 0; x < kBitmapWidth; ++x) {
                if (x == kRoom) x = kRoom + kPaneWidth;
                if (GetPixel(dc_, x, y) != RGB(255, 255, 255))
                    return (x < kRoom ? "left" : "right") + std::string(" x=") + std::to_string(x - kRoom) +
                           " y=" + std::to_string(y);
            }
        return {};
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    AppState saved_{};
};

TEST_P(RealFaces, NoLineOfAnyLessonDrawsOutsideItsPane)
{
    const std::u16string family = GetParam();
    FontSpec spec{};
    std::copy_n(family.data(), std::min<size_t>(family.size(), 31), spec.faceName);
    spec.FontAsciiBase = MappingUnicode;
    {
        // The family itself draws, not a stand-in for it.
        LOGFONTW lf{};
        lf.lfHeight = 16;
        lf.lfCharSet = HEBREW_CHARSET;
        std::copy_n(spec.faceName, LF_FACESIZE, lf.lfFaceName);
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc_, font);
        WCHAR drawn[LF_FACESIZE] = {};
        GetTextFaceW(dc_, LF_FACESIZE, drawn);
        SelectObject(dc_, old);
        DeleteObject(font);
        ASSERT_EQ(std::u16string(drawn), family) << "the family is not among the test fonts";
    }
    const RECT all{0, 0, kBitmapWidth, kPaneHeight};
    for (int size : kSizes) {
        spec.size = size;
        for (bool reverse : {false, true}) {
            if (reverse) appState.Flags |= FlagReverse;
            else appState.Flags &= ~FlagReverse;
            const RECT pane{kRoom, 0, kRoom + kPaneWidth, kPaneHeight};
            TextView* view = TextView_Create(dc_, &pane, &spec, 100);
            ASSERT_NE(view, nullptr);
            for (int lesson = 1; lesson <= kLessons; ++lesson) {
                int32_t error = 0;
                uint8_t* text = LoadLesson(lesson, &error);
                ASSERT_NE(text, nullptr) << "lesson " << lesson << " error " << error;
                ASSERT_EQ(TextView_SetText(view, text, 1), 0);
                for (int page = 0;; ++page) {
                    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                    TextView_Paint(view, 1);
                    const std::string outside = InkOutside();
                    ASSERT_TRUE(outside.empty()) << "size " << size << (reverse ? " reversed" : "") << ", lesson " << lesson
                                                 << ", top row " << view->topRow << ": ink " << outside;
                    if (TextView_Scroll(view, std::max(1, view->rowsShown), 0, 1) == ScrollResult::Stayed) break;
                }
            }
            TextView_Destroy(view, 1);
        }
    }
}

// Justified, every spread line of the book's first pages reaches both edges
// of its room: its leftmost ink stands where the letter at its left end
// puts its ink when drawn alone at the column's left edge, and its
// rightmost where the letter at its right end does at the room's right
// edge (less the indent; a headword's at the hanging column's), each
// within a pixel. So the lines are flush up to the face's own side
// bearings, as a right-aligned line always was at its right edge. The ink
// of a row is read over the row's own height.
class EdgeInk {
public:
    explicit EdgeInk(const FontSpec& spec)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, kWidth, kHeight);
        SelectObject(dc_, bitmap_);
        const RECT pane{0, 0, kWidth, kHeight};
        view_ = TextView_Create(dc_, &pane, &spec, 0);
    }
    ~EdgeInk()
    {
        TextView_Destroy(view_, 1);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    // Where the ink of count codes drawn alone, in the style of attribute,
    // in a box whose right edge is at 0 begins (left) or ends (right),
    // relative to the box's left or right edge.
    std::pair<int, int> Offsets(int attribute, const uint8_t* codes, int count, bool atLeft)
    {
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HFONT old = TextView_SelectStyle(view_, attribute);
        int width = 0;
        for (int i = 0; i < count; ++i) width += CodeAdvance(view_->widths, codes[i]);
        TextView_DrawRun(view_, codes, count, kMargin, 0, width, kHeight);
        SelectObject(dc_, old);
        int first = kWidth, last = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (GetPixel(dc_, x, y) != RGB(255, 255, 255)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        if (last < 0) return {0, 0};
        return atLeft ? std::make_pair(first - kMargin, 0) : std::make_pair(0, last - (kMargin + width - 1));
    }

private:
    static constexpr int kWidth = 160, kHeight = 100, kMargin = 40;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    TextView* view_ = nullptr;
};

TEST_P(RealFaces, JustifiedLinesReachBothEdgesOfTheirRoom)
{
    const std::u16string family = GetParam();
    FontSpec spec{};
    std::copy_n(family.data(), std::min<size_t>(family.size(), 31), spec.faceName);
    spec.FontAsciiBase = MappingUnicode;
    appState.Flags &= ~FlagReverse;
    const RECT all{0, 0, kBitmapWidth, kPaneHeight};
    int lines = 0;
    for (int size : {16, 24}) {
        spec.size = size;
        EdgeInk edge(spec);
        const RECT pane{kRoom, 0, kRoom + kPaneWidth, kPaneHeight};
        TextView* view = TextView_Create(dc_, &pane, &spec, 100);
        ASSERT_NE(view, nullptr);
        TextView_SetJustify(view, 1);
        for (int lesson = 1; lesson <= kLessons; ++lesson) {
            int32_t error = 0;
            uint8_t* text = LoadLesson(lesson, &error);
            ASSERT_NE(text, nullptr) << "lesson " << lesson << " error " << error;
            ASSERT_EQ(TextView_SetText(view, text, 1), 0);
            FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            TextView_Paint(view, 1);
            int y = 0;
            for (const LineRecord* line = view->lines; line->flags && y + line->height <= kPaneHeight; ++line) {
                if (line->spread) {
                    // Each row is read from both ends up to its first ink
                    // only, which keeps the table quick under the sanitizers.
                    int first = kBitmapWidth, last = -1;
                    for (int row = y; row < y + line->height; ++row) {
                        for (int x = 0; x < first; ++x)
                            if (GetPixel(dc_, x, row) != RGB(255, 255, 255)) {
                                first = x;
                                break;
                            }
                        for (int x = kBitmapWidth - 1; x > last; --x)
                            if (GetPixel(dc_, x, row) != RGB(255, 255, 255)) {
                                last = x;
                                break;
                            }
                    }
                    // The letter at the left end with the points stored
                    // before it, and the one at the right end: the
                    // headword's last code when there is one.
                    const PlacedRun run = Line_TextRun(view, line);
                    int leftCount = 1;
                    while (leftCount < run.count && IsMarkCode(run.codes[leftCount - 1])) ++leftCount;
                    const PlacedRun rightRun = line->hang ? Line_HangingRun(view, line) : run;
                    int rightFrom = rightRun.count - 1;
                    while (rightFrom > 0 && IsMarkCode(rightRun.codes[rightFrom - 1])) --rightFrom;
                    const int leftInk = edge.Offsets(line->flags, run.codes, leftCount, true).first;
                    const int rightInk =
                        edge.Offsets(line->flags, rightRun.codes + rightFrom, rightRun.count - rightFrom, false).second;
                    const int left = run.x, right = rightRun.x + rightRun.width - 1;
                    const std::string where =
                        "size " + std::to_string(size) + ", lesson " + std::to_string(lesson) + ", row at y " + std::to_string(y);
                    EXPECT_EQ(left, TextView_Column(view).x) << where;
                    EXPECT_LE(std::abs(first - (left + leftInk)), 1) << where;
                    EXPECT_LE(std::abs(last - (right + rightInk)), 1) << where;
                    ++lines;
                }
                y += (line->flags & ParagraphEnd) ? 2 * line->height : line->height;
            }
        }
        TextView_Destroy(view, 1);
    }
    EXPECT_GT(lines, 100);
}

INSTANTIATE_TEST_SUITE_P(HebrewFamilies, RealFaces, ::testing::ValuesIn(kHebrewFamilies),
                         [](const testing::TestParamInfo<std::u16string>& info) { return Narrow(info.param); });

}  // namespace
