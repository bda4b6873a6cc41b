// Line layout: breaking a lesson text into lines for the view's width and
// fonts.
//
// The records are walked in order. Each sets the running indent (a
// continuation record shifts the one its predecessor reached instead), a
// rule becomes one line of its own, and a text record is cut into lines:
// leading spaces are dropped, the first word of a record with a hanging part
// goes into the hanging column (widened to the word and a space when they do
// not fit the Part's width), as many codes as fit the room left are
// measured, and when the fit ends inside a word the line moves back to the
// last space (dropped) or hyphen (kept) after its first code. A line always
// takes at least one code with the points that follow it, even when that is
// wider than the room, so the layout always advances. Reversed records are
// laid out on a reversed copy (their stored order is the reverse of their
// reading order) and measured with the width table; the others are measured
// with the device. Positions are 16-bit, as in the line table.
//
// A justified line (TextView_SetJustify) is measured as any other, then
// given the rest of its room as a spread that widens its gaps when drawn;
// the breaks are the same either way.
//
// Lines are placed in the view's column rather than across the whole pane:
// the column is worked out from the body font at the start of every layout,
// so a new size of the pane or of the text moves it with the lines.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "view/placed_run.h"
#include "view/text_view.h"
#include "view/view_internal.h"
#include "view/view_memory.h"

namespace {

// Entries the layout makes when the view has no table.
constexpr int FirstTableCapacity = 128;
// The room a line taken whole regardless of the width is measured in.
constexpr int32_t UnlimitedWidth = 0x7FFF;

struct Layout {
    TextView* view;
    const LessonText* text;
    uint16_t i;                 // next line entry
    uint16_t indent;            // running indent
    uint8_t previousAttribute;  // of the last text record
    int lineHeight;
    int shift;  // of the text in the row
    int maxCharWidth;
    int em;  // character height of the font selected last
};

void ReadMetrics(Layout& layout)
{
    TEXTMETRICW tm;
    std::memset(&tm, 0, sizeof(tm));
    GetTextMetricsW(layout.view->dc, &tm);
    // Rows fit the ink of the points rather than the cell (TextView_RowFor).
    const StyleRow row = TextView_StyleRow(layout.view);
    layout.lineHeight = row.height;
    layout.shift = row.shift;
    layout.maxCharWidth = tm.tmMaxCharWidth;
    layout.em = tm.tmHeight - tm.tmInternalLeading;
}

// Makes sure entry i exists; false when the table cannot grow (or the line
// count would leave 16 bits).
bool ReserveLine(Layout& layout)
{
    if (layout.i == 0xFFFF) return false;
    return layout.i < layout.view->capacity || TextView_GrowLines(layout.view, layout.i) == ViewDone;
}

uint16_t RuleLength(uint8_t parameter, int32_t viewWidth)
{
    const uint32_t width = static_cast<uint16_t>(viewWidth);
    uint32_t length = parameter;
    if (parameter > RuleLongestInPixels) length = ((parameter + 96u) & 0xFFu) * 2u * width / 100u;
    return static_cast<uint16_t>(length < width ? length : width);
}

bool LayRule(Layout& layout, const uint8_t* record)
{
    const uint8_t parameter = Record_Parameter(record);
    if (parameter == 0) return true;
    if (!ReserveLine(layout)) return false;
    TextView* view = layout.view;
    const uint8_t attribute = Record_Attribute(record);
    const uint16_t length = RuleLength(parameter, view->columnWidth);
    const int room = static_cast<uint16_t>(view->columnWidth) - length;
    int x = view->columnX;
    if ((attribute & AlignMask) == AlignRight) x += room;
    else if ((attribute & AlignMask) == AlignCentre) x += room / 2;
    LineRecord& line = view->lines[layout.i];
    line.start = static_cast<uint16_t>(Record_String(record) - layout.text);
    line.length = 0;
    line.x = static_cast<uint16_t>(x);
    line.hang = 0;
    line.width = length;
    line.spread = 0;
    line.height = static_cast<uint16_t>(layout.lineHeight);
    line.shift = static_cast<int16_t>(layout.shift);
    line.flags = attribute;
    if (attribute & ParagraphEnd) ++view->totalRows;
    ++layout.i;
    return true;
}

void Measure(Layout& layout, bool reversed, const uint8_t* codes, int32_t* width, int32_t* count)
{
    if (reversed) MeasureByWidths(layout.view->widths, codes, width, count);
    else MeasureBookText(layout.view->dc, codes, width, count);
}

// The width of a record's hanging column. The Part's column, (h + 1) x the
// font's widest character / 2, was made for the handheld's faces; a
// headword of a proportional face is often as wide or wider, and would
// touch the first line's text. The column keeps that width when the
// headword and one space fit in it, and otherwise becomes the headword's
// width and one space (the record's further lines are indented by the
// same width, as the running indent grows by the column). It never grows
// past the room the line has, so a headword wider than the pane is cut as
// before.
int HangingColumn(Layout& layout, bool reversed, const uint8_t* word, int count, int hang, int room)
{
    int32_t wordWidth = UnlimitedWidth, wordCount = count;
    Measure(layout, reversed, word, &wordWidth, &wordCount);
    static const uint8_t Space[] = {SpaceCode, 0};
    int32_t spaceWidth = UnlimitedWidth, spaceCount = 1;
    Measure(layout, reversed, Space, &spaceWidth, &spaceCount);
    const int wanted = wordWidth + spaceWidth;
    if (wanted <= hang || room <= hang) return hang;
    return wanted < room ? wanted : room;
}

// The pixels a line of a record gets between its words to fill its room
// (avail, after the indent and the hanging column), or 0 when it keeps its
// measured width: when justifying is off, the record is not a right-aligned
// right-to-left one (titles and other centred records, left-aligned and
// left-to-right ones), the codes are not drawn letter by letter (the code
// page mappings draw a run as one piece), or the line holds one word. The
// caller leaves out the record's last line. Reversed records are measured
// with the width tables, by which the letters are drawn too, so a spread
// line fills its room to the pixel.
int JustifiedSpread(const Layout& layout, uint8_t attribute, const uint8_t* codes, int count, int width, int avail)
{
    if (!layout.view->justify || CurrentMappingMode() != MappingUnicode) return 0;
    if ((attribute & AlignMask) != AlignRight || !(attribute & ReversedBit)) return 0;
    if (width >= avail || CountGaps(codes, count) == 0) return 0;
    return avail - width;
}

bool LayTextRecord(Layout& layout, const uint8_t* record, int hangPart)
{
    TextView* view = layout.view;
    const uint8_t attribute = Record_Attribute(record);
    if ((attribute ^ layout.previousAttribute) & StyleMask) {
        TextView_SelectStyle(view, attribute);
        ReadMetrics(layout);
    }
    layout.previousAttribute = attribute;

    const uint8_t* stored = Record_String(record);
    const int length = Record_StringLength(record);
    const int storedOffset = static_cast<int>(stored - layout.text);
    int remaining = length;
    int hang = 0;
    if (hangPart) {
        layout.indent = static_cast<uint16_t>(layout.indent & ~0xC0u);
        hang = ((hangPart + 1) * layout.maxCharWidth) / 2;
    }

    const bool reversed = (attribute & ReversedBit) != 0;
    uint8_t* copy = nullptr;
    const uint8_t* work = stored;
    if (reversed) {
        copy = static_cast<uint8_t*>(ViewAlloc(static_cast<size_t>(length) + 1));
        if (!copy) return false;
        for (int k = 0; k < length; ++k) copy[k] = stored[length - 1 - k];
        copy[length] = 0;
        work = copy;
    }
    if (layout.indent >= view->columnWidth) layout.indent = 0;

    const int left = view->columnX;
    const int room = view->columnWidth;
    int p = 0;
    bool ok = true;
    for (;;) {
        while (work[p] == SpaceCode) {
            ++p;
            --remaining;
        }
        if (work[p] == 0) break;
        if (!ReserveLine(layout)) {
            ok = false;
            break;
        }
        const int indent = layout.indent;
        int count = remaining;
        // A hanging column can take the indent past the width; the room left
        // is then none, not a negative number the width tables would read
        // as plenty.
        int avail = room - indent;
        if (avail < 0) avail = 0;

        // The hanging word and the spaces after it go into the hanging column.
        int hangStart = -1, hangSpan = 0;
        if (hang) {
            int q = p;
            while (work[q] != 0 && work[q] != SpaceCode) ++q;
            hang = HangingColumn(layout, reversed, work + p, q - p, hang, avail);
            while (work[q] == SpaceCode) ++q;
            hangStart = p;
            hangSpan = q - p;
            count -= hangSpan;
            avail -= hang;
            if (avail < 0) avail = 0;
            p = q;
        }

        int32_t width = avail, fit = count;
        Measure(layout, reversed, work + p, &width, &fit);
        const uint8_t after = work[p + fit];
        if (after != 0 && after != SpaceCode) {
            // The fit ends inside a word: move back to a space or a hyphen,
            // never to the line's first code.
            int k = fit - 1;
            while (k >= 1 && work[p + k] != SpaceCode && work[p + k] != HyphenCode) --k;
            if (k >= 1) {
                // Widths add up code by code, so the codes left for the next
                // line are measured and taken off, which is shorter than
                // measuring the line again.
                const int kept = work[p + k] == SpaceCode ? k : k + 1;
                int32_t droppedWidth = UnlimitedWidth, dropped = fit - kept;
                Measure(layout, reversed, work + p + kept, &droppedWidth, &dropped);
                width -= droppedWidth;
                fit = kept;
            } else if (fit == 0 && hangSpan == 0) {
                // Not one code fits: the line takes one anyway, with the
                // points that belong to it (also when it cannot be measured
                // at all, so the layout always advances).
                int forced = 1;
                while (IsMarkCode(work[p + forced])) ++forced;
                width = UnlimitedWidth;
                fit = forced;
                Measure(layout, reversed, work + p, &width, &fit);
                if (fit < forced) {
                    fit = forced;
                    if (width == UnlimitedWidth) width = 0;
                }
            }
        }

        const int taken = hangSpan + fit;
        // The record's last line (spaces after it aside) keeps its width.
        int next = p + fit;
        while (work[next] == SpaceCode) ++next;
        const int spread = work[next] == 0 ? 0 : JustifiedSpread(layout, attribute, work + p, fit, width, avail);

        LineRecord& line = view->lines[layout.i];
        if (reversed) line.start = static_cast<uint16_t>(storedOffset + length - p - fit);
        else line.start = static_cast<uint16_t>(storedOffset + (hangStart >= 0 ? hangStart : p));
        line.length = static_cast<uint16_t>(fit);
        line.hang = static_cast<uint16_t>(hang);
        line.spread = static_cast<uint16_t>(spread);
        width += spread;
        line.width = static_cast<uint16_t>(width);
        line.height = static_cast<uint16_t>(layout.lineHeight);
        line.shift = static_cast<int16_t>(layout.shift);
        int x = left + indent + hang;
        if ((attribute & AlignMask) == AlignRight) x = left + room - indent - hang - width;
        else if ((attribute & AlignMask) == AlignCentre) x = left + indent + (room - indent - hang - width) / 2;
        line.x = static_cast<uint16_t>(x);

        layout.indent = static_cast<uint16_t>(layout.indent + hang);
        hang = 0;
        if (taken == remaining) {
            line.flags = attribute;
            if (attribute & ParagraphEnd) ++view->totalRows;
        } else {
            const uint8_t flags = attribute & 0x7F;
            line.flags = flags ? flags : StyleZeroLeftFlags;
        }
        p += fit;
        remaining -= taken;
        ++layout.i;
    }
    std::free(copy);
    return ok;
}

// Sets the running indent for a record and tells whether it keeps its
// hanging part (a continuation record does not).
int RunningIndent(Layout& layout, const uint8_t* record, const uint8_t* previous)
{
    const uint8_t parameter = Record_Parameter(record);
    const int hangPart = parameter >> HangShift;
    if (hangPart && Record_String(record)[0] == SpaceCode && layout.i > 0 && previous) {
        const int shift = (parameter & IndentMask) - (Record_Parameter(previous) & IndentMask);
        layout.indent = static_cast<uint16_t>(layout.indent + shift);
        return 0;
    }
    layout.indent = parameter;
    return hangPart;
}

// The character height of the view's body font.
int BodyEm(TextView* view)
{
    Layout layout{view, nullptr, 0, 0, 0, 0, 0, 0, 0};
    HFONT remembered = TextView_SelectStyle(view, 1);
    ReadMetrics(layout);
    SelectObject(view->dc, remembered);
    return layout.em;
}

// Ends the table after entry i and works out the row counts.
void FinishTable(Layout& layout)
{
    TextView* view = layout.view;
    if (!view->lines) {
        view->lineCount = 0;
        return;
    }
    std::memset(&view->lines[layout.i], 0, sizeof(LineRecord));
    view->lineCount = layout.i;
    view->totalRows = static_cast<uint16_t>(view->totalRows + layout.i);
    if (layout.i > 0) {
        LineRecord& last = view->lines[layout.i - 1];
        if (last.flags & ParagraphEnd) {
            // No blank row after the lesson's last line.
            const uint8_t flags = last.flags & 0x7F;
            last.flags = flags ? flags : StyleZeroLeftFlags;
            --view->totalRows;
        }
    }
}

// Where a highlighted hit holds the place a search goes on from: on the
// top line, or anywhere on the last page (see SearchStartOffset).
enum class HitPlace { None, TopLine, LastPage };

HitPlace PlaceOfHit(const TextView* view)
{
    if (!(view->markStart || view->markEnd) || !view->text || !view->lines || !view->lines[0].flags) return HitPlace::None;
    const LineRecord* top = view->lines;
    for (int rows = view->topRow; top->flags && rows > 0; ++top) rows -= Line_EndsParagraph(top) ? 2 : 1;
    if (top->flags && view->markEnd >= top->start && view->markEnd <= top->start + top->length) return HitPlace::TopLine;
    return view->topRow >= view->maxTopRow ? HitPlace::LastPage : HitPlace::None;
}

}  // namespace

int TextView_LayOutAgain(TextView* view, bool keepTopLine)
{
    if (!view) return ViewMissing;
    const HitPlace hit = PlaceOfHit(view);
    const int topOffset = keepTopLine && view->lines && view->lines[0].flags ? TextView_FindFirstRow(view).line->start : -1;
    const int result = TextView_SetText(view, view->text, 0);
    if (topOffset >= 0) {
        view->topRow = 0;
        TextView_ScrollToOffset(view, topOffset);
    }
    if (result != ViewDone) return result;
    // A search goes on from the hit shown, whatever size the text takes now.
    if (hit == HitPlace::TopLine) TextView_ScrollToOffset(view, view->markEnd - 1);
    else if (hit == HitPlace::LastPage) view->topRow = view->maxTopRow;
    return result;
}

int TextView_SetText(TextView* view, LessonText* text, int releaseOld)
{
    if (!view) return ViewMissing;
    // The highlight and the selection are offsets into the text: they hold
    // through a new layout of the same text and go with the text.
    if (!text || text != view->text) {
        view->markStart = 0;
        view->markEnd = 0;
        view->selAnchor = 0;
        view->selFocus = 0;
    }
    view->totalRows = 0;
    view->maxTopRow = 0;
    if (!text) {
        if (releaseOld) {
            std::free(view->text);
            view->text = nullptr;
            view->lineCount = 0;
            if (view->lines) std::memset(view->lines, 0, sizeof(LineRecord));
        }
        return ViewNoText;
    }
    const bool newText = text != view->text;
    if (Record_IsEnd(text) || (!Record_IsRule(text) && Record_String(text)[0] == 0)) {
        // The view keeps what it had; the refused text is not kept.
        if (newText) std::free(text);
        return LayoutRefused;
    }
    if (newText) {
        if (releaseOld) std::free(view->text);
        view->text = text;
    }

    if (!view->lines || view->capacity == 0) {
        std::free(view->lines);
        view->capacity = 0;
        view->lineCount = 0;
        view->lines = static_cast<LineRecord*>(ViewAlloc((FirstTableCapacity + 1) * sizeof(LineRecord)));
        if (!view->lines) return LayoutOutOfMemory;
        view->capacity = FirstTableCapacity;
    }

    // The rows of the fonts are measured again once in each layout.
    if (++view->layouts == 0) ++view->layouts;
    Layout layout{view, text, 0, 0, 1, 0, 0, 0, 0};
    HFONT remembered = TextView_SelectStyle(view, 1);
    ReadMetrics(layout);
    const TextColumn column = TextView_ReadingColumn(view->x, view->width, layout.em, view->wideLines != 0);
    view->columnX = column.x;
    view->columnWidth = column.width;

    bool ok = true;
    const uint8_t* previous = nullptr;
    for (const uint8_t* record = text; ok && !Record_IsEnd(record); record = Record_Next(record)) {
        const int hangPart = RunningIndent(layout, record, previous);
        if (Record_IsRule(record)) ok = LayRule(layout, record);
        else ok = LayTextRecord(layout, record, hangPart);
        previous = record;
    }
    FinishTable(layout);
    TextView_ComputeMaxTopRow(view);
    SelectObject(view->dc, remembered);
    return ok ? ViewDone : LayoutOutOfMemory;
}

int TextView_InnerMargin(int em) { return (std::clamp(em, 0, MaxMarginEm) + MarginEms - 1) / MarginEms; }

TextColumn TextView_ReadingColumn(int paneX, int paneWidth, int em, bool wideLines)
{
    // The handheld's screen sets its lines from edge to edge, as it always has.
    if (paneWidth <= HandheldScreenWidth) return TextColumn{paneX, paneWidth};
    const int margin = TextView_InnerMargin(em);
    const int inner = paneWidth - 2 * margin;
    if (inner < NarrowestInnerWidth) return TextColumn{paneX, paneWidth};
    const int64_t measure = std::max<int64_t>(int64_t{ColumnMeasureEms} * std::max(em, 0), NarrowestColumn);
    if (wideLines || inner <= measure) return TextColumn{paneX + margin, inner};
    int width = static_cast<int>(measure);
    if ((paneWidth - width) % 2) ++width;
    return TextColumn{paneX + (paneWidth - width) / 2, width};
}

TextColumn TextView_Column(const TextView* view)
{
    if (!view) return TextColumn{0, 0};
    if (view->columnWidth <= 0) return TextColumn{view->x, view->width};
    return TextColumn{view->columnX, view->columnWidth};
}

int TextView_SetWideLines(TextView* view, int wide)
{
    if (!view) return ViewMissing;
    const uint8_t wanted = wide ? 1 : 0;
    if (view->wideLines == wanted) return 0;
    view->wideLines = wanted;
    if (!view->text || !view->lines || !view->lines[0].flags) return 0;
    // A pane no wider than the measure keeps its lines, its selection and
    // its highlight.
    const TextColumn before = TextView_Column(view);
    const TextColumn after = TextView_ReadingColumn(view->x, view->width, BodyEm(view), wanted != 0);
    if (after.x == before.x && after.width == before.width) return 0;
    // The reading goes on from the line at the top, wherever it lands.
    TextView_LayOutAgain(view, true);
    return 1;
}

int TextView_SetJustify(TextView* view, int justify)
{
    if (!view) return ViewMissing;
    const uint8_t wanted = justify ? 1 : 0;
    if (view->justify == wanted) return 0;
    view->justify = wanted;
    if (!view->text || !view->lines || !view->lines[0].flags) return 0;
    // The line breaks stay: the line at the top stays at the top.
    TextView_LayOutAgain(view, true);
    return 1;
}

int TextView_Resize(TextView* view, int width, int height)
{
    if (!view) return ViewMissing;
    if (width <= 0 || height <= 0) return ViewBadSize;
    view->width = width;
    view->height = height;
    return TextView_LayOutAgain(view, false);
}
