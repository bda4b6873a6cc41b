// The title box: the lesson's one or two title lines, red on yellow in a
// red, white and blue frame at the foot of the text's column, drawn over
// the text after a search hit and gone with the next paint.
#include "view/title_box.h"

#include <cstring>

#include "view/text_view.h"
#include "view/view_internal.h"

namespace {

// The small black font of style 2.
constexpr int TitleStyle = 0x302;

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
    const int oldMode = SetBkMode(dc, OPAQUE);

    uint32_t widest = 0;
    for (TitleLine& line : lines) {
        if (!line.codes) continue;
        line.width = TextView_Column(view).width;
        MeasureBookText(dc, line.codes, &line.width, &line.count);
        if (static_cast<uint32_t>(line.width) > widest) widest = static_cast<uint32_t>(line.width);
    }
    // The box stands at the foot of the text's column, no wider than it.
    const TextColumn column = TextView_Column(view);
    int boxWidth = static_cast<int>(widest) + 2 * rowHeight + 8;
    if (boxWidth > column.width) boxWidth = column.width;
    const int left = column.x + (column.width - boxWidth) / 2;
    RECT box{left, view->y + view->height - rowHeight * rows - 12, left + boxWidth, view->y + view->height - 2};

    // Red, white and blue from the outside in leave exactly the rows inside.
    const ReaderColours& colours = Colours_Current();
    DrawFrame(dc, &box, colours.ruleInk, 2);
    DrawFrame(dc, &box, Colours_Paper(), 1);
    DrawFrame(dc, &box, colours.titleInk, 2);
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
