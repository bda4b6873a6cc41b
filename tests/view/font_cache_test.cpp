// The text view object and its font cache: creation and destruction, one
// font per style with its width table measured once, re-creation on a font
// change, release, colours, and what happens when memory runs out.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "view/view_internal.h"
#include "view/view_memory.h"
#include "view_fixture.h"

namespace {

// Walks the view's singly linked font list through next; an empty cache gives 0.
int EntryCount(const TextView* view)
{
    int n = 0;
    for (const StyleFont* entry = view->fonts; entry; entry = entry->next) ++n;
    return n;
}

// Reads back the LOGFONTW a font was made from. A short read fails the test and returns the zeroed
// description.
LOGFONTW Description(HFONT font)
{
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    return lf;
}

// The next allocations fail from the given size on.
size_t g_failFrom = SIZE_MAX;
// Allocations of g_failFrom bytes or more fail, and smaller ones go to malloc. The value matters
// only while FailLarge is installed.
void* FailLarge(size_t size) { return size >= g_failFrom ? nullptr : std::malloc(size); }

class FontCacheTest : public ViewFixture { };

TEST_F(FontCacheTest, CreateTakesThePaneTheFontAndATableOnlyWithADc)
{
    const FontSpec spec = MakeFontSpec(u"Test Fixed", 14, MappingUnicode);
    const RECT pane{10, 20, 110, 70};
    // Without a DC, no view is made.
    EXPECT_EQ(TextView_Create(nullptr, &pane, &spec, 100), nullptr);

    // The pane {10, 20, 110, 70} becomes x 10, y 20, width 100, height 50. The font cache stays
    // empty until a style is selected.
    TextView* view = TextView_Create(dc_, &pane, &spec, 100);
    ASSERT_NE(view, nullptr);
    views_.push_back(view);
    EXPECT_EQ(view->x, 10);
    EXPECT_EQ(view->y, 20);
    EXPECT_EQ(view->width, 100);
    EXPECT_EQ(view->height, 50);
    EXPECT_EQ(view->font.size, 14);
    EXPECT_EQ(std::u16string(view->font.faceName), u"Test Fixed");
    EXPECT_EQ(view->capacity, 100);
    ASSERT_NE(view->lines, nullptr);
    EXPECT_EQ(view->lines[0].flags, 0);
    EXPECT_EQ(view->text, nullptr);
    EXPECT_EQ(view->fonts, nullptr);

    // With no pane, no font and capacity 0, a view still comes, with no line table and zero size.
    TextView* bare = TextView_Create(dc_, nullptr, nullptr, 0);
    ASSERT_NE(bare, nullptr);
    views_.push_back(bare);
    EXPECT_EQ(bare->lines, nullptr);
    EXPECT_EQ(bare->width, 0);

    // Failing every allocation as large as the view itself leaves nothing to return.
    g_failFrom = sizeof(TextView);
    SetViewAllocFunction(FailLarge);
    EXPECT_EQ(TextView_Create(dc_, &pane, &spec, 100), nullptr);
    // A view whose table cannot be had still comes; the layout makes one.
    g_failFrom = sizeof(LineRecord) * 101;
    TextView* tableless = TextView_Create(dc_, &pane, &spec, 100);
    ASSERT_NE(tableless, nullptr);
    views_.push_back(tableless);
    EXPECT_EQ(tableless->lines, nullptr);
    EXPECT_EQ(tableless->capacity, 0);
    SetViewAllocFunction(nullptr);
    EXPECT_EQ(TextView_SetText(tableless, Lesson().record(0x01, 0, "abc").make(), 1), 0);
    // Setting text on the tableless view makes a table of 128 records for its one line.
    EXPECT_EQ(tableless->capacity, 128);
    EXPECT_EQ(tableless->lineCount, 1);
}

TEST_F(FontCacheTest, AStyleIsMeasuredTheFirstTimeItIsSelectedAndNotAgain)
{
    TextView* view = MakeView(12);
    HGDIOBJ before = CurrentFont(dc_);
    // Returns the object that was selected in dc_; each test selects it back when done.
    HFONT previous = TextView_SelectStyle(view, 1);
    EXPECT_EQ(previous, before);
    ASSERT_EQ(EntryCount(view), 1);
    StyleFont* entry = view->fonts;
    EXPECT_EQ(entry->style, 1);
    EXPECT_EQ(CurrentFont(dc_), entry->font);
    // view->widths points at the table of the entry just selected.
    EXPECT_EQ(view->widths, entry->widths);
    // Letters advance 6 at size 12; points take no width; a two-unit code is
    // as wide as its letter.
    EXPECT_EQ(entry->widths[97 - 16], 6);
    EXPECT_EQ(entry->widths[16 - 16], 6);
    EXPECT_EQ(entry->widths[89 - 16], 6);
    EXPECT_EQ(entry->widths[127 - 16], 6);
    for (int code = 21; code <= 31; ++code) EXPECT_EQ(entry->widths[code - 16], 0) << code;

    // A value put in by hand survives the next selection: no measuring.
    entry->widths[98 - 16] = 77;
    SelectObject(dc_, previous);
    // Style 0x21 finds the entry made for style 1, so the 0x20 bit does not make a separate font.
    previous = TextView_SelectStyle(view, 0x21);
    EXPECT_EQ(EntryCount(view), 1);
    EXPECT_EQ(entry->widths[98 - 16], 77);
    SelectObject(dc_, previous);

    // Another style is another entry, at the front.
    previous = TextView_SelectStyle(view, 0x05);
    EXPECT_EQ(EntryCount(view), 2);
    EXPECT_EQ(view->fonts->style, 5);
    EXPECT_EQ(view->widths, view->fonts->widths);
    EXPECT_EQ(view->fonts->widths[97 - 16], 7);  // large: 12 x 5 / 4 = 15
    SelectObject(dc_, previous);
    // Putting back each returned object restores the font dc_ had before the first selection.
    EXPECT_EQ(CurrentFont(dc_), before);
}

TEST_F(FontCacheTest, SetFontRecreatesEveryFontAndTheNextSelectionMeasuresAgain)
{
    TextView* view = MakeView(12);
    SelectObject(dc_, TextView_SelectStyle(view, 1));
    SelectObject(dc_, TextView_SelectStyle(view, 8));
    const FontSpec bigger = MakeFontSpec(u"Test Fixed", 20, MappingUnicode);
    // No text: nothing to lay out, nothing painted.
    EXPECT_EQ(TextView_SetFont(view, &bigger), 1);
    EXPECT_FALSE(Any(RGB(0, 0, 0)));
    EXPECT_EQ(EntryCount(view), 2);
    for (StyleFont* entry = view->fonts; entry; entry = entry->next) {
        // Each entry's font is remade at height 20, and its first two widths become the unmeasured
        // markers, so the next selection measures again.
        EXPECT_EQ(entry->widths[0], WidthsUnmeasuredFirst);
        EXPECT_EQ(entry->widths[1], WidthsUnmeasuredSecond);
        EXPECT_EQ(Description(entry->font).lfHeight, 20);
    }
    HFONT previous = TextView_SelectStyle(view, 8);
    EXPECT_EQ(view->fonts->style, 8);
    // At height 20 the letters advance 10; style 8 is bold.
    EXPECT_EQ(view->widths[97 - 16], 10);
    EXPECT_EQ(Description(view->fonts->font).lfWeight, FW_BOLD);
    SelectObject(dc_, previous);
    // A null view gives -1 here and a null font from SelectStyle.
    EXPECT_EQ(TextView_SetFont(nullptr, &bigger), -1);
    EXPECT_EQ(TextView_SelectStyle(nullptr, 1), nullptr);
}

TEST_F(FontCacheTest, SetFontWithTextLaysOutAgainAndPaints)
{
    TextView* view = MakeView(12);
    ASSERT_EQ(TextView_SetText(view, Lesson().record(0x01, 0, "ab").make(), 1), 0);
    // "ab" at 6 pixels a letter is 12 wide.
    EXPECT_EQ(view->lines[0].width, 12);
    const FontSpec bigger = MakeFontSpec(u"Test Fixed", 20, MappingUnicode);
    // With text present, SetFont returns 0, lays the line out again at 10 pixels a letter and
    // paints it.
    EXPECT_EQ(TextView_SetFont(view, &bigger), 0);
    EXPECT_EQ(view->lines[0].width, 20);
    EXPECT_EQ(view->lines[0].height, 20);
    // Each letter cell is 10 pixels: 9 of ink and 1 gap. Pixel 20 lies past the line.
    EXPECT_EQ(Row(10, 0, 21), "#########.#########..");
}

TEST_F(FontCacheTest, ReleasedFontsAreNotRevivedButReplacedByNewEntries)
{
    TextView* view = MakeView(12);
    SelectObject(dc_, TextView_SelectStyle(view, 1));
    StyleFont* old = view->fonts;
    // Passing no font releases each entry's font but keeps the entry, now holding a null font.
    EXPECT_EQ(TextView_SetFont(view, nullptr), 0);
    EXPECT_EQ(old->font, nullptr);
    EXPECT_EQ(EntryCount(view), 1);

    // The released entry is not reused. A new entry for style 1 goes in front, with the old one
    // after it, and is measured afresh at 6.
    HFONT previous = TextView_SelectStyle(view, 1);
    EXPECT_EQ(EntryCount(view), 2);
    EXPECT_NE(view->fonts, old);
    EXPECT_EQ(view->fonts->next, old);
    EXPECT_NE(view->fonts->font, nullptr);
    EXPECT_EQ(view->widths, view->fonts->widths);
    EXPECT_EQ(view->widths[97 - 16], 6);
    SelectObject(dc_, previous);
}

TEST_F(FontCacheTest, ColourFollowsTheStyleOnlyWhenAsked)
{
    TextView* view = MakeView(12);
    struct Case {
        int attribute;
        COLORREF colour;
    };
    // These cases start from colour RGB(1, 2, 3). The colour is set only where 0x100 is present:
    // blue when 0x04 and 0x08 are both set, black otherwise. Without 0x100 (0x01C), the DC keeps
    // its colour.
    const Case cases[] = {{0x11C, RGB(0, 0, 255)}, {0x21C, RGB(0, 0, 255)}, {0x10C, RGB(0, 0, 255)}, {0x11A, RGB(0, 0, 0)},
                          {0x118, RGB(0, 0, 0)},   {0x104, RGB(0, 0, 0)},   {0x01C, RGB(1, 2, 3)}};
    for (const Case& c : cases) {
        SetTextColor(dc_, RGB(1, 2, 3));
        SelectObject(dc_, TextView_SelectStyle(view, c.attribute));
        EXPECT_EQ(GetTextColor(dc_), c.colour) << std::hex << c.attribute;
    }
}

TEST_F(FontCacheTest, StyleFontsDeriveHeightAndWeightFromTheSettings)
{
    struct Case {
        int32_t size;
        int style;
        LONG height;
        LONG weight;
    };
    // At size 16, style 0x02 scales by 3/4 to 12 and 0x04 by 5/4 to 20. Size 13 truncates, giving
    // 9 and 16. A negative size keeps its sign. At size 0, the styles give 14 and 20; 0x06 takes
    // 0x04's 20; 0x08 adds bold only.
    const Case cases[] = {
        {0, 0x00, 0, FW_NORMAL},  {0, 0x02, 14, FW_NORMAL},  {0, 0x04, 20, FW_NORMAL},    {0, 0x06, 20, FW_NORMAL},
        {0, 0x08, 0, FW_BOLD},    {16, 0x01, 16, FW_NORMAL}, {16, 0x12, 12, FW_NORMAL},   {16, 0x1C, 20, FW_BOLD},
        {13, 0x02, 9, FW_NORMAL}, {13, 0x04, 16, FW_NORMAL}, {-16, 0x02, -12, FW_NORMAL}, {-13, 0x04, -16, FW_NORMAL},
    };
    for (const Case& c : cases) {
        TextView* view = MakeView(c.size);
        StyleFont entry{};
        // Fills the entry directly without adding it to the cache, so the test deletes the font
        // itself.
        TextView_CreateStyleFont(view, &entry, c.style);
        ASSERT_NE(entry.font, nullptr);
        const LOGFONTW lf = Description(entry.font);
        EXPECT_EQ(lf.lfHeight, c.height) << "size " << c.size << " style " << c.style;
        EXPECT_EQ(lf.lfWeight, c.weight) << "size " << c.size << " style " << c.style;
        EXPECT_EQ(std::u16string(lf.lfFaceName), u"Test Fixed");
        EXPECT_EQ(lf.lfUnderline, 0);
        EXPECT_EQ(entry.style, c.style);
        // A fresh entry starts with the unmeasured markers in place of widths.
        EXPECT_EQ(entry.widths[0], WidthsUnmeasuredFirst);
        EXPECT_EQ(entry.widths[1], WidthsUnmeasuredSecond);
        DeleteObject(entry.font);
    }
}

// The size comes from the user's registry file: any 32-bit value must give a
// height the font layer can draw, with the sign (cell or character height)
// kept, and must leave the stored size as it was.
TEST_F(FontCacheTest, AnyStoredSizeGivesAHeightBetween1And1000)
{
    struct Case {
        int32_t size;
        int style;
        LONG height;
    };
    // At 0x20000000, a 5/4 scale would pass 32 bits, yet the result is still 1000. 800 × 5/4
    // reaches 1000 exactly, while 799 truncates to 998. A size of 1 at 3/4 stays 1 rather than 0.
    // INT32_MIN keeps its sign, giving -1000.
    const Case cases[] = {
        {0x20000000, 0x00, 1000},
        {0x20000000, 0x04, 1000},
        {0x20000000, 0x02, 1000},
        {INT32_MAX, 0x04, 1000},
        {INT32_MAX, 0x02, 1000},
        {INT32_MIN, 0x00, -1000},
        {INT32_MIN, 0x04, -1000},
        {INT32_MIN, 0x02, -1000},
        {-INT32_MAX, 0x04, -1000},
        {1000, 0x00, 1000},
        {800, 0x04, 1000},
        {799, 0x04, 998},
        {1001, 0x02, 750},
        {1, 0x02, 1},
        {-1, 0x02, -1},
        {1, 0x04, 1},
        {0, 0x04, 20},
        {0, 0x00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " style " + std::to_string(c.style));
        // The height is checked by calling StyleFontHeight directly and then through a font that
        // is really made.
        EXPECT_EQ(StyleFontHeight(c.size, c.style), c.height);
        TextView* view = MakeView(c.size);
        // Selecting the style makes the font and measures it.
        HFONT previous = TextView_SelectStyle(view, c.style);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc_, &tm);
        SelectObject(dc_, previous);
        ASSERT_NE(view->fonts, nullptr);
        EXPECT_EQ(Description(view->fonts->font).lfHeight, c.height);
        // The realised height lies in 1..1000 even when lfHeight is 0.
        EXPECT_GE(tm.tmHeight, 1);
        EXPECT_LE(tm.tmHeight, 1000);
        EXPECT_EQ(view->font.size, c.size) << "the view's copy of the size is left alone";
    }
}

TEST_F(FontCacheTest, WithoutMemoryForAnEntryAnotherFontStandsIn)
{
    TextView* view = MakeView(12);
    HGDIOBJ before = CurrentFont(dc_);
    // The conversion buffer is there already; only font entries fail.
    const uint8_t codes[64] = {97};
    ASSERT_NE(BookCodeToUnicode(codes, &ConversionScratch, 64, nullptr), nullptr);
    SetViewAllocFunction([](size_t) -> void* { return nullptr; });
    // Nothing cached yet: nothing is selected, and selecting back what comes
    // back changes nothing.
    HFONT previous = TextView_SelectStyle(view, 4);
    EXPECT_EQ(previous, before);
    EXPECT_EQ(CurrentFont(dc_), before);
    EXPECT_EQ(view->fonts, nullptr);
    SetViewAllocFunction(nullptr);

    // With allocation working, style 1 gets an entry and is selected back.
    SelectObject(dc_, TextView_SelectStyle(view, 1));
    SetViewAllocFunction([](size_t) -> void* { return nullptr; });
    // Style 4 cannot get an entry, so the cached font of style 1, the only entry, is selected, and
    // its widths come with it.
    previous = TextView_SelectStyle(view, 4);
    EXPECT_EQ(previous, before);
    EXPECT_EQ(CurrentFont(dc_), view->fonts->font);
    EXPECT_EQ(view->widths, view->fonts->widths);
    EXPECT_EQ(EntryCount(view), 1);
    SelectObject(dc_, previous);

    // The view still lays out and paints, in the font that stands in.
    ASSERT_EQ(TextView_SetText(view, Lesson().record(0x05, 0, "ab").make(), 1), 0);
    EXPECT_EQ(TextView_Paint(view, 1), 0);
    EXPECT_EQ(view->lines[0].height, 12);
    EXPECT_EQ(Row(3, 0, 12), "#####.#####.");
    // Painting adds no entry either.
    EXPECT_EQ(EntryCount(view), 1);
    SetViewAllocFunction(nullptr);
}

TEST_F(FontCacheTest, DestroyDeletesFontsEvenWhenOneIsLeftSelected)
{
    TextView* view = TextView_Create(dc_, nullptr, nullptr, 10);
    ASSERT_NE(view, nullptr);
    // The returned object is not selected back, so the cached font stays selected in dc_.
    TextView_SelectStyle(view, 1);  // not selected back
    HFONT font = view->fonts->font;
    EXPECT_EQ(TextView_Destroy(view, 1), 0);
    // GetObjectW returning 0 for the handle shows that Destroy deleted it.
    EXPECT_EQ(GetObjectW(font, 0, nullptr), 0) << "the font object was not deleted";
    // A null view gives -1.
    EXPECT_EQ(TextView_Destroy(nullptr, 1), -1);
}

TEST_F(FontCacheTest, GrowLinesKeepsTheEntriesOrEndsTheTableWhereItStands)
{
    TextView* view = MakeView(12);
    // Fills all 100 records, each with its index as start.
    for (int i = 0; i < 100; ++i) view->lines[i] = LineRecord{static_cast<uint16_t>(i), 1, 0, 0, 6, 12, 1, 0, 0};
    EXPECT_EQ(TextView_GrowLines(view, 100), 0);
    // 228 = 100 + 128, the same step that gave a tableless view 128 from 0.
    EXPECT_EQ(view->capacity, 228);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(view->lines[i].start, i);

    SetViewAllocFunction([](size_t) -> void* { return nullptr; });
    // When growth fails, the call returns -2 and the capacity is unchanged. Record 56 is kept,
    // while record 57 is zeroed to end the table there.
    EXPECT_EQ(TextView_GrowLines(view, 57), -2);
    EXPECT_EQ(view->capacity, 228);
    EXPECT_EQ(view->lines[56].flags, 1);
    EXPECT_EQ(view->lines[57].flags, 0);
    EXPECT_EQ(view->lines[57].start, 0);
}

}  // namespace
