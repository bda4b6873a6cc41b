// Every pane keeps its text off its sides: the first article of the default
// book, drawn page by page in the test fonts' Hebrew faces (TrueType,
// OpenType, Type 1 and Noto Sans Hebrew) at sizes from 12 to 48, on screens
// of scale 1, 1.5 and 2, in panes narrower than the reading measure, as
// wide as it and wider, leaves no ink outside the pane and none within a
// quarter em of its left or right side, measured in device pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "backend/scale_factor.h"
#include "content/lesson_loader.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "state/app_state.h"
#include "support/step_screen.h"
#include "view/text_view.h"

namespace {

constexpr int kRoom = 24;  // logical columns left and right of the pane
constexpr int kScreenWidth = 2000;
constexpr int kPaneHeight = 260;
constexpr int kLesson = 1;
constexpr int kSizes[] = {12, 20, 32, 48};
constexpr double kScales[] = {1.0, 1.5, 2.0};

// Faces of every kind the test fonts hold: Type 1 (the face whose letters
// stood at the pane's edge), OpenType, TrueType (a plain face and a scribal
// one with flourishes) and Noto Sans Hebrew.
const std::vector<std::u16string> kFaces = {
    u"Aharoni CLM", u"David CLM", u"Frank Ruehl CLM", u"Stam Ashkenaz CLM", u"Keter YG", u"Noto Sans Hebrew",
};

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += (c >= 'A' && c <= 'z') || (c >= '0' && c <= '9') ? static_cast<char>(c) : '_';
    return out;
}

// The body font of a view: its em (the character height) and the family
// it was realised with.
struct BodyFont {
    int em;
    std::u16string family;
};
BodyFont BodyFontOf(TextView* view)
{
    HFONT old = TextView_SelectStyle(view, 1);
    TEXTMETRICW tm{};
    GetTextMetricsW(view->dc, &tm);
    WCHAR family[LF_FACESIZE] = {};
    GetTextFaceW(view->dc, LF_FACESIZE, family);
    SelectObject(view->dc, old);
    return BodyFont{static_cast<int>(tm.tmHeight - tm.tmInternalLeading), family};
}

class Margins : public ::testing::TestWithParam<std::u16string> {
protected:
    void SetUp() override
    {
        saved_ = appState;
        appState.font.FontAsciiBase = MappingUnicode;
        appState.Flags &= ~FlagReverse;
        char error[256];
        ASSERT_TRUE(Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error)) << error;
    }
    void TearDown() override { appState = saved_; }

    AppState saved_{};
};

// Stops the screen on every path out of a scale's loop.
struct ScreenStopper {
    ~ScreenStopper() { Platform_Stop(); }
};

// The first device pixel with ink outside the pane or wholly within a
// quarter em of its left or right side, in the pane's rows, as
// "x=.. of .. y=.."; empty when there is none. (At a fractional scale a
// quarter em may end inside a pixel; that pixel is not wholly within it.)
std::string InkNearTheSides(const platform::backend::Screen& screen, double scale, int left, int right, int em)
{
    const uint32_t paper = screen.pixels()[0];
    const int quarter = static_cast<int>(std::floor(em * scale / 4));
    const int deviceLeft = platform::backend::DeviceEdge(left, scale);
    const int deviceRight = platform::backend::DeviceEdge(right, scale);
    const int rows = platform::backend::DeviceEdge(kPaneHeight, scale);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < screen.deviceWidth(); ++x) {
            if (x == deviceLeft + quarter && deviceRight - quarter > x) x = deviceRight - quarter;
            if (screen.pixels()[static_cast<size_t>(y) * screen.deviceWidth() + x] != paper)
                return "x=" + std::to_string(x - deviceLeft) + " of " + std::to_string(deviceRight - deviceLeft) +
                       " y=" + std::to_string(y);
        }
    return {};
}

TEST_P(Margins, NoInkOfAnyFaceFallsOutsideItsPaneOrWithinAQuarterEmOfItsSides)
{
    FontSpec spec{};
    const std::u16string face = GetParam();
    std::copy_n(face.data(), std::min<size_t>(face.size(), 31), spec.faceName);
    spec.FontAsciiBase = MappingUnicode;
    for (double scale : kScales) {
        StepSource steps;
        ASSERT_TRUE(StartStepScreen(steps, kScreenWidth, kPaneHeight, u"margins", scale));
        const ScreenStopper stopper;
        const platform::backend::Screen& screen = *platform::startup::RunningScreen();
        HDC dc = GetDC(nullptr);
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        const RECT all{0, 0, kScreenWidth, kPaneHeight};
        for (int size : kSizes) {
            spec.size = size;
            // The measure of the size: the widths below are narrower than it,
            // as wide and wider.
            TextView* probe = TextView_Create(dc, nullptr, &spec, 0);
            ASSERT_NE(probe, nullptr);
            const BodyFont body = BodyFontOf(probe);
            TextView_Destroy(probe, 1);
            ASSERT_EQ(body.family, face) << "the face is not among the test fonts";
            const int em = body.em;
            const int measure = std::max(ColumnMeasureEms * em, NarrowestColumn);
            ASSERT_LE(measure + 3 * em + 2 * kRoom, kScreenWidth) << "the screen is too narrow for size " << size;
            for (int width : {HandheldScreenWidth + 60, measure, measure + 3 * em}) {
                SCOPED_TRACE(testing::Message()
                             << "scale " << scale << ", size " << size << " (em " << em << "), pane " << width << " wide");
                const RECT pane{kRoom, 0, kRoom + width, kPaneHeight};
                TextView* view = TextView_Create(dc, &pane, &spec, 100);
                ASSERT_NE(view, nullptr);
                int32_t error = 0;
                ASSERT_EQ(TextView_SetText(view, LoadLesson(kLesson, &error), 1), 0) << "error " << error;
                for (int page = 0;; ++page) {
                    FillRect(dc, &all, white);
                    TextView_Paint(view, 1);
                    const std::string near = InkNearTheSides(screen, scale, pane.left, pane.right, em);
                    ASSERT_TRUE(near.empty()) << "page " << page << " (top row " << view->topRow << "): ink at " << near;
                    if (TextView_Scroll(view, std::max(1, view->rowsShown), 0, 1) == ScrollResult::Stayed) break;
                }
                TextView_Destroy(view, 1);
            }
        }
        ReleaseDC(nullptr, dc);
    }
}

INSTANTIATE_TEST_SUITE_P(HebrewFaces, Margins, ::testing::ValuesIn(kFaces),
                         [](const testing::TestParamInfo<std::u16string>& info) { return Narrow(info.param); });

}  // namespace
