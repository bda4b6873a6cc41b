// The title box: the lesson's one or two title lines, red on yellow in a
// red, white and blue frame, drawn over the pane after a search hit and
// gone with the next paint.
//
// The handheld drew the titles in the small style (about 9 pixels high at
// any text size) at the foot of the pane, over the text there. On the
// desktop the titles take the body's size in bold, growing with the text
// size and the scale, and the box stands where it hides nothing of the
// hit's line or the line under it (view/title_box_place.h): beside the
// column on a wide pane, else above the hit, at the pane's foot as on the
// handheld or under the line under the hit, whichever hides the fewest
// lines. A box in a wide pane's margin widens the span the next paint
// erases, so it goes with that paint as a box over the text does.
#include "view/title_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "view/text_view.h"
#include "view/title_box_place.h"
#include "view/view_internal.h"

namespace {

// The body's size in bold (style 1 with the bold bit), its colour set.
constexpr int TitleStyle = SelectWithColour | StyleBold | 0x01;
// The frame: 2 pixels of red, 1 of white and 2 of blue on every side.
constexpr int OuterFrame = 2, MiddleFrame = 1, InnerFrame = 2;
constexpr int FrameThickness = OuterFrame + MiddleFrame + InnerFrame;
// The paper kept between the box and text: a quarter of the titles' row,
// never less than this.
constexpr int LeastGap = 2;
constexpr int GapShare = 4;

void TakeTitle(const uint8_t* record, TitleLine* line)
{
    line->codes = Record_String(record);
    line->count = Record_StringLength(record);
}

}  // namespace

void FindTitleRecords(const LessonText* text, TitleLine* first, TitleLine* second)
{
    if (first) *first = TitleLine{nullptr, 0, 0};
    if (second) *second = TitleLine{nullptr, 0, 0};
    if (!text) return;
    const uint8_t* record = text;
    if (Record_Attribute(record) == FirstTitleAttribute) {
        if (first) TakeTitle(record, first);
        record = Record_Next(record);
    }
    if (Record_Attribute(record) == SecondTitleAttribute && second) TakeTitle(record, second);
}

void DrawFrame(HDC dc, RECT* box, COLORREF colour, int thickness)
{
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int i = 0; i < thickness; ++i) {
        if (pen) Rectangle(dc, box->left, box->top, box->right, box->bottom);
        ++box->left;
        ++box->top;
        --box->right;
        --box->bottom;
    }
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (pen) DeleteObject(pen);
}

namespace {

// The rows to keep clear: the hit's lines (the first line shown when no
// hit is marked on the page) and the line under them, as the painter
// places them.
struct KeptRows {
    int top;
    int bottom;
};

bool HoldsMark(const TextView* view, const LineRecord* line)
{
    if (Line_IsRule(line)) return false;
    int from = 0, to = 0;
    Line_Reach(view->text, line, &from, &to);
    // The lines the highlight pass marks.
    return view->markEnd >= from && view->markStart <= to;
}

// The rows from the first line shown that counts as the hit's to the end of
// the line under the last one; top and bottom equal when none counts.
KeptRows RowsOf(TextView* view, bool byMark)
{
    const FirstRow first = TextView_FindFirstRow(view);
    KeptRows kept{first.y, first.y};
    bool found = false;
    int y = first.y, rest = first.rest;
    for (const LineRecord* line = first.line; line->flags && rest >= line->height; ++line) {
        const bool hit = byMark ? HoldsMark(view, line) : line == first.line;
        if (hit && !found) kept.top = y;
        if (hit || found) kept.bottom = y + line->height;
        if (found && !hit) return kept;
        found = found || hit;
        y += line->height;
        rest -= line->height;
        if (Line_EndsParagraph(line)) {
            y += line->height;
            rest -= line->height;
        }
    }
    return kept;
}

// Where the text of each line shown stands: its span with its hanging
// word, across its row.
std::vector<RECT> ShownLineBoxes(TextView* view)
{
    std::vector<RECT> boxes;
    const FirstRow first = TextView_FindFirstRow(view);
    int y = first.y, rest = first.rest;
    for (const LineRecord* line = first.line; line->flags && rest >= line->height; ++line) {
        const int x = Line_X(line);
        boxes.push_back(RECT{x - line->hang, y, x + line->width + line->hang, y + line->height});
        const int step = Line_EndsParagraph(line) ? 2 * line->height : line->height;
        y += step;
        rest -= step;
    }
    return boxes;
}

KeptRows HitRows(TextView* view)
{
    if (view->markStart || view->markEnd) {
        const KeptRows marked = RowsOf(view, true);
        if (marked.bottom > marked.top) return marked;
    }
    // No hit on the page: the first line shown stands for it.
    return RowsOf(view, false);
}

}  // namespace

void TextView_DrawTitleBox(TextView* view)
{
    if (!view) return;
    TitleLine lines[2];
    FindTitleRecords(view->text, &lines[0], &lines[1]);
    if (!lines[0].codes && !lines[1].codes) return;

    HDC dc = view->dc;
    const COLORREF oldText = GetTextColor(dc);
    HFONT remembered = TextView_SelectStyle(view, TitleStyle);
    const int rows = lines[0].codes && lines[1].codes ? 2 : 1;
    TEXTMETRICW tm;
    std::memset(&tm, 0, sizeof(tm));
    GetTextMetricsW(dc, &tm);
    const int rowHeight = tm.tmHeight;

    // Each line as much as fits inside the frame of a box as wide as the
    // column.
    const TextColumn column = TextView_Column(view);
    uint32_t widest = 0;
    for (TitleLine& line : lines) {
        if (!line.codes) continue;
        line.width = std::max(0, column.width - 2 * FrameThickness);
        MeasureBookText(dc, line.codes, &line.width, &line.count);
        if (static_cast<uint32_t>(line.width) > widest) widest = static_cast<uint32_t>(line.width);
    }
    const KeptRows kept = HitRows(view);
    TitleBoxRoom room{};
    room.pane = RECT{view->x, view->y, view->x + view->width, view->y + view->height};
    room.column = column;
    room.keepTop = kept.top;
    room.keepBottom = kept.bottom;
    room.width = static_cast<int>(widest) + 2 * rowHeight + 8;
    room.height = rowHeight * rows + 2 * FrameThickness;
    room.gap = std::max(LeastGap, rowHeight / GapShare);
    const std::vector<RECT> shown = ShownLineBoxes(view);
    room.lines = shown.data();
    room.lineCount = static_cast<int>(shown.size());
    const TitleBoxPlace place = TitleBox_Place(room);
    if (place.spot == TitleBoxSpot::Nowhere) {
        SelectObject(dc, remembered);
        SetTextColor(dc, oldText);
        return;
    }
    RECT box = place.box;
    // The next paint of the pane erases at least the box's span.
    view->inkLeft = std::min<int32_t>(view->inkLeft, box.left);
    view->inkRight = std::max<int32_t>(view->inkRight, box.right);

    const int oldMode = SetBkMode(dc, OPAQUE);
    // Red, white and blue from the outside in leave exactly the rows inside.
    const ReaderColours& colours = Colours_Current();
    DrawFrame(dc, &box, colours.ruleInk, OuterFrame);
    DrawFrame(dc, &box, Colours_Paper(), MiddleFrame);
    DrawFrame(dc, &box, colours.titleInk, InnerFrame);
    if (HBRUSH ground = CreateSolidBrush(colours.markPaper)) {
        FillRect(dc, &box, ground);
        DeleteObject(ground);
    }
    int top = box.top;
    const int inner = box.right - box.left;
    for (const TitleLine& line : lines) {
        if (!line.codes) continue;
        DrawBookTextColored(dc, line.codes, line.count, box.left + (inner - line.width) / 2, top, line.width, rowHeight,
                            colours.ruleInk, colours.markPaper);
        top += rowHeight;
    }

    SelectObject(dc, remembered);
    if (oldMode) SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
}
