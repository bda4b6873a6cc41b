// Night colours: the palette read by the contrast rule, a pane drawn in
// night colours pixel for pixel as the day pane with each colour moved, no
// day colour left in any window, and the choice kept in the menu and the
// registry.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend/screen.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "reader/menu_checks.h"
#include "reader/panes.h"
#include "reader_session.h"
#include "startup/runtime.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/pane_state.h"
#include "state/resource_ids.h"
#include "view/text_view.h"

namespace {

// The relative luminance and contrast ratio of the WCAG formula.
double Luminance(COLORREF c)
{
    // Turns an 8-bit channel into linear light: the value is scaled to 0..1, and up to 0.03928 it
    // is divided by 12.92, above that it goes through the 2.4 power curve, so 255 gives exactly 1
    // and 0 gives 0.
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white has luminance 1.0 and black 0.0; green counts most, blue
    // least.
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
}

// The lighter colour's luminance goes on top, so the order of the arguments does not matter; black
// on white gives (1 + 0.05) / (0 + 0.05) = 21, the largest ratio, and two equal colours give 1.
double Contrast(COLORREF a, COLORREF b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Formats a colour as "#rrggbb" in lower case for failure messages; the 16-byte buffer holds the
// seven characters and the terminator.
std::string Hex(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Restores the day look whatever a test leaves behind.
struct DayAfter {
    // Runs even when an assertion ends the test early, so the next test starts in day colours,
    // which the start-up test below requires.
    ~DayAfter() { SetSysColorScheme(SYSCOLOR_SCHEME_DAY); }
};

// Switches the system scheme to night, then checks that the reader's colours follow it; body text
// must reach 7:1 and every other pair 4.5:1.
TEST(NightPalette, EveryPairReadsByTheContrastRuleAndNothingIsPureBlackOrWhite)
{
    DayAfter day;
    ASSERT_TRUE(SetSysColorScheme(SYSCOLOR_SCHEME_NIGHT));
    ASSERT_TRUE(Colours_Night());
    const COLORREF paper = Colours_Paper(), ink = Colours_Ink();
    const ReaderColours& night = Colours_Current();
    struct Pair {
        const char* what;
        COLORREF fore, back;
        double least;
    };
    const Pair pairs[] = {
        {"body text on the main pane", ink, paper, 7.0},
        {"body text on the commentary", ink, night.commentaryPaper, 7.0},
        {"titles on the main pane", night.titleInk, paper, 4.5},
        {"titles on the commentary", night.titleInk, night.commentaryPaper, 4.5},
        {"a search hit's letters on its ground", night.titleInk, night.markPaper, 4.5},
        {"the title box's letters on its ground", night.ruleInk, night.markPaper, 4.5},
        {"selected text", GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT), 4.5},
        {"disabled items", GetSysColor(COLOR_GRAYTEXT), paper, 4.5},
    };
    for (const Pair& p : pairs) {
        // Each failure then names the pair and both colours in hex.
        SCOPED_TRACE(std::string(p.what) + ": " + Hex(p.fore) + " on " + Hex(p.back));
        EXPECT_GE(Contrast(p.fore, p.back), p.least);
    }
    // The three large grounds and the ink may be neither pure black nor pure white.
    for (COLORREF c : {paper, ink, night.commentaryPaper}) {
        EXPECT_NE(c, RGB(0, 0, 0)) << Hex(c);
        EXPECT_NE(c, RGB(255, 255, 255)) << Hex(c);
    }
    // Every colour of the reader's table moves at night.
    EXPECT_NE(night.titleInk, DayColours.titleInk);
    EXPECT_NE(night.ruleInk, DayColours.ruleInk);
    EXPECT_NE(night.markPaper, DayColours.markPaper);
    EXPECT_NE(night.commentaryPaper, DayColours.commentaryPaper);
}

// Only the two scheme values are accepted; 2 and -1 must be refused and must leave the day scheme
// in place.
TEST(NightPalette, TheSchemeCanBeChosenOnlyAsDayOrNightAndDayIsTheStart)
{
    DayAfter day;
    EXPECT_EQ(GetSysColorScheme(), SYSCOLOR_SCHEME_DAY);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_FALSE(SetSysColorScheme(2));
    EXPECT_FALSE(SetSysColorScheme(-1));
    EXPECT_EQ(GetSysColorScheme(), SYSCOLOR_SCHEME_DAY);
}

class NightLook : public ReaderSession {
protected:
    // The built-in book, with its blue titles.
    void SetUp() override
    {
        // The base session is set up first; a failed install stops the test with the installer's
        // error text.
        ReaderSession::SetUp();
        char error[256] = {};
        ASSERT_TRUE(Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error)) << error;
    }
    // Paints a window and its children now. A step runs as soon as the
    // reader waits for input, which may be before it painted; pumping
    // messages here would run the next steps inside this one.
    static void UpdateTree(HWND window)
    {
        // A null window ends the recursion; children are walked depth first, each with its own
        // children.
        if (!window) return;
        UpdateWindow(window);
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) UpdateTree(child);
    }
    static void PaintNow()
    {
        UpdateTree(Main());
        // A dialog can be a top-level window outside the main window's tree, so the active window
        // is painted as well when it is not the main one.
        if (HWND active = GetActiveWindow(); active != Main()) UpdateTree(active);
    }
    // The pixels inside a view, row by row, once painted.
    static std::vector<uint32_t> PanePixels(const TextView* view)
    {
        // Packs each pixel as 0xRRGGBB, row by row over the view's box, read through the main
        // window's device context.
        PaintNow();
        HDC dc = GetDC(Main());
        std::vector<uint32_t> out;
        for (int y = view->y; y < view->y + view->height; ++y)
            for (int x = view->x; x < view->x + view->width; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                out.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
            }
        ReleaseDC(Main(), dc);
        return out;
    }
    // Counts the screen's pixels of a colour, once painted.
    static int ScreenPixelsOf(COLORREF colour)
    {
        PaintNow();
        // Reads the whole screen through the screen's own context; only exact colour matches
        // count, so a pixel blended with text is not counted.
        const platform::backend::Screen* screen = platform::startup::RunningScreen();
        HDC dc = GetDC(nullptr);
        int count = 0;
        for (int y = 0; y < screen->height(); ++y)
            for (int x = 0; x < screen->width(); ++x) count += GetPixel(dc, x, y) == colour;
        ReleaseDC(nullptr, dc);
        return count;
    }
    static bool NightChecked()
    {
        // Asks for the state of the Night command's item, found by command id (FALSE) rather than
        // by position in the Go menu.
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_STATE;
        GetMenuItemInfoW(CommandMenu(MenuBarGoButton), CommandNight, FALSE, &item);
        return (item.fState & MFS_CHECKED) != 0;
    }
};

// The first overload reads a packed 0xRRGGBB value, the second a COLORREF, whose byte order
// differs; the bool only tells the two apart, and shift 16, 8 or 0 means red, green or blue in
// both.
int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
int Channel(COLORREF c, int shift, bool) { return shift == 16 ? GetRValue(c) : shift == 8 ? GetGValue(c) : GetBValue(c); }

// The cover (0..255) with which ink over ground gives the pixel, or -1 when
// no cover does (within 2 in each channel).
int CoverOf(uint32_t pixel, COLORREF ground, COLORREF ink)
{
    // The cover is read from the channel where ink and ground differ most, for the finest steps;
    // with a white ground and black ink red is taken (span -255), and a pixel with red 128 gives
    // (128 - 255) * 255 / -255 = 127.
    int widest = 16, span = 0;
    for (int shift : {16, 8, 0}) {
        const int d = Channel(ink, shift, true) - Channel(ground, shift, true);
        if (std::abs(d) > std::abs(span)) span = d, widest = shift;
    }
    // When ink and ground are the same colour every cover gives the same pixel, so none can be
    // named.
    if (span == 0) return -1;
    const int a = std::clamp(
        static_cast<int>(std::lround((Channel(pixel, widest) - Channel(ground, widest, true)) * 255.0 / span)), 0, 255);
    // The cover must then explain all three channels within 2; a pixel of a third colour fails at
    // least one of them.
    for (int shift : {16, 8, 0}) {
        const double expected =
            Channel(ground, shift, true) + (Channel(ink, shift, true) - Channel(ground, shift, true)) * a / 255.0;
        if (std::abs(Channel(pixel, shift) - expected) > 2) return -1;
    }
    return a;
}

// Compares a pane drawn by night with the same pane by day: each day pixel
// is its ground with body ink or title ink over it at some cover, and the
// night pixel must be the night ground with the night ink at that cover.
struct PaneComparison {
    // Pixels that fit no ink, or whose night pixel differs from the expected blend; -1 when the
    // two pictures differ in size.
    int faults = 0;
    // Pixels with some body ink on them (cover above 0); titled counts the same for title ink.
    int inked = 0;
    int titled = 0;
};
PaneComparison Compare(const std::vector<uint32_t>& day, const std::vector<uint32_t>& night, COLORREF dayGround,
                       COLORREF nightGround, COLORREF nightInk, COLORREF nightTitle)
{
    PaneComparison result;
    if (day.size() != night.size()) {
        result.faults = -1;
        return result;
    }
    // Day body text is pure black; body ink comes first, so a bare ground pixel (cover 0) is taken
    // as body ink with no cover and counted in neither total.
    const COLORREF dayInks[] = {RGB(0, 0, 0), DayColours.titleInk};
    const COLORREF nightInks[] = {nightInk, nightTitle};
    for (size_t i = 0; i < day.size(); ++i) {
        bool matched = false;
        // The title ink is tried only when the body ink cannot explain the pixel.
        for (int k = 0; k < 2 && !matched; ++k) {
            const int a = CoverOf(day[i], dayGround, dayInks[k]);
            if (a < 0) continue;
            matched = true;
            if (a > 0) ++(k == 0 ? result.inked : result.titled);
            for (int shift : {16, 8, 0}) {
                const double expected = Channel(nightGround, shift, true) +
                                        (Channel(nightInks[k], shift, true) - Channel(nightGround, shift, true)) * a / 255.0;
                // The night side allows 3 per channel, one more than the cover search, to take in
                // rounding of the cover.
                if (std::abs(Channel(night[i], shift) - expected) > 3) {
                    ++result.faults;
                    break;
                }
            }
        }
        // A pixel that fits neither ink at any cover counts as a fault.
        if (!matched) ++result.faults;
    }
    return result;
}

}  // namespace

// Steps: read the day panes, switch to night, read the night panes and colours and switch back,
// then read the top pane once more.
TEST_F(NightLook, APaneByNightIsTheDayPaneWithEachColourMovedAndTheChoiceIsStored)
{
    screenWidth_ = 480;
    screenHeight_ = 640;
    std::vector<uint32_t> dayTop, dayBottom, nightTop, nightBottom, againTop;
    bool checkedBefore = true, checkedAfter = false;
    // Starts at a value no stored flag has, so a value never read fails the check.
    uint32_t storedNight = 99;
    COLORREF nightPaper = 0, nightInk = 0;
    Run({[&] {
             checkedBefore = NightChecked();
             dayTop = PanePixels(appState.topView);
             dayBottom = PanePixels(paneState.bottomView);
         },
         [&] { SendMessageW(Main(), WM_COMMAND, CommandNight, 0); },
         [&] {
             checkedAfter = NightChecked();
             nightTop = PanePixels(appState.topView);
             nightBottom = PanePixels(paneState.bottomView);
             storedNight = GetDword(u"Night");
             nightPaper = Colours_Paper();
             nightInk = Colours_Ink();
             // Switched back in the same step, so the last step sees the day panes again.
             SendMessageW(Main(), WM_COMMAND, CommandNight, 0);
         },
         [&] { againTop = PanePixels(appState.topView); }});
    EXPECT_FALSE(checkedBefore) << "day colours at the first start";
    EXPECT_TRUE(checkedAfter);
    EXPECT_EQ(storedNight, 1u);
    // Read after the run, so the switch back has already reached the registry.
    EXPECT_EQ(GetDword(u"Night"), 0u) << "turned off again and stored at once";

    // The top pane's day ground is white, the bottom pane's the day commentary colour; each night
    // pane must be the day pane with ground and both inks moved.
    const PaneComparison top = Compare(dayTop, nightTop, RGB(255, 255, 255), nightPaper, nightInk, NightColours.titleInk);
    EXPECT_EQ(top.faults, 0);
    EXPECT_GT(top.inked, 1000) << "the body text was compared";
    EXPECT_GT(top.titled, 50) << "the titles (and the active pane's mark) were compared";
    const PaneComparison bottom = Compare(dayBottom, nightBottom, DayColours.commentaryPaper, NightColours.commentaryPaper,
                                          nightInk, NightColours.titleInk);
    EXPECT_EQ(bottom.faults, 0);
    EXPECT_GT(bottom.inked, 1000);
    // Back in day colours the top pane must match the first picture pixel for pixel.
    EXPECT_EQ(againTop, dayTop) << "the day colours come back exactly";
}

// Night is stored before the reader starts, so every window opens in night colours.
TEST_F(NightLook, NoDayGroundIsLeftInTheReadingWindowTheIndexOrAnyDialog)
{
    screenWidth_ = 480;
    screenHeight_ = 640;
    PutDword(u"Night", 1);
    struct Seen {
        std::string what;
        int white, cyan, yellow;
    };
    std::vector<Seen> seen;
    // Each step counts, over the whole screen, pixels of pure white, the day commentary colour and
    // the day mark colour.
    auto look = [&](const char* what) {
        return [&seen, what] {
            seen.push_back(Seen{what, ScreenPixelsOf(RGB(255, 255, 255)), ScreenPixelsOf(DayColours.commentaryPaper),
                                ScreenPixelsOf(DayColours.markPaper)});
        };
    };
    // Posted rather than sent, so the command runs after the step returns and the window it opens
    // waits for input before the next step looks.
    auto command = [](int id) { return [id] { PostMessageW(Main(), WM_COMMAND, id, 0); }; };
    auto escape = [] { Key(VK_ESCAPE); };
    // Five looks, each window opened by its command and closed with Escape before the next opens.
    Run({look("the reading window"), command(CommandIndex), look("the Index"), escape, command(CommandSearch),
         look("the search dialog and its keyboard"), escape, command(CommandFont), look("the font chooser"), escape,
         command(CommandAbout), look("About"), escape});
    ASSERT_EQ(seen.size(), 5u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.white, 0) << "pure white pixels";
        EXPECT_EQ(s.cyan, 0) << "the day commentary's cyan";
        EXPECT_EQ(s.yellow, 0) << "the day marker's yellow";
    }
}
