// Drawing the tree list, turning taps into lessons or opened groups,
// scrolling by whole rows, and releasing the list.
//
// The highlighted record (the one the keys act on) is drawn in the
// controls' selection colours across the whole box; its icon keeps its own
// picture.
//
// Paint and hit test walk the same rows: from the row after the topRow-th
// visible row, every row that still fits the box's remaining height, a
// hidden one included (the first that does not fit ends the walk). Each
// record gets its icon beside its first drawn line.
#include <cstdlib>

#include "chooser/tree_keys.h"
#include "chooser/tree_list.h"
#include "state/colours.h"

namespace {

bool HasRows(const TreeList* list) { return list && list->index && list->rows; }

TreeRow* StartRow(const TreeList* list) { return list->rows + TreeList_StartRow(list, list->topRow); }

}  // namespace

int32_t TreeList_StartRow(const TreeList* list, int topRow)
{
    int32_t row = 0;
    int counted = 0;
    while (counted < topRow && list->rows[row].flags) {
        if (list->rows[row].flags & RowVisible) ++counted;
        ++row;
    }
    return row;
}

int TreeList_Paint(TreeList* list)
{
    if (!HasRows(list)) return -1;
    list->rowsShown = 0;
    if (list->topRow > list->visibleRows) list->topRow = list->maxTopRow;
    const TreeRow* row = StartRow(list);
    int y = list->top;
    int remaining = list->height;

    const COLORREF keptColour = GetTextColor(list->dc);
    const HFONT keptFont = TreeList_SelectStyle(list, row->flags | TreeWithColour);
    uint8_t previousStyle = row->flags;
    const Box box{list->left, list->top, list->width, list->height};
    FillBox(list->dc, &box, Colours_Paper());

    // The highlighted record's lines are drawn across the whole box in the
    // controls' selection colours, whatever their style's colour.
    const int32_t marked = TreeList_CurrentRecord(list);
    const int32_t markedEnd = marked >= 0 ? TreeList_RecordEnd(list, marked) : TreeNoHighlight;
    const COLORREF markPaper = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF markInk = GetSysColor(COLOR_HIGHLIGHTTEXT);
    HBRUSH markBrush = marked >= 0 ? CreateSolidBrush(markPaper) : nullptr;

    uint16_t lastKey = 0;
    for (; row->flags; ++row) {
        if (remaining < row->rowHeight) break;
        if (!(row->flags & RowVisible)) continue;
        if ((row->flags ^ previousStyle) & RowStyleMask) TreeList_SelectStyle(list, row->flags | TreeWithColour);
        previousStyle = row->flags;
        const int32_t i = static_cast<int32_t>(row - list->rows);
        const bool highlighted = i >= marked && i <= markedEnd;
        if (highlighted) {
            const RECT strip{list->left, y, list->left + list->width, y + row->rowHeight};
            FillRect(list->dc, &strip, markBrush);
        }
        if (row->key != lastKey) {
            TreeList_DrawIcon(list, row, y);
            lastKey = row->key;
        }
        if (highlighted)
            DrawBookTextColored(list->dc, list->index + row->textOffset, row->textLength, row->x, y, row->textWidth,
                                row->rowHeight, markInk, markPaper);
        else DrawBookText(list->dc, list->index + row->textOffset, row->textLength, row->x, y, row->textWidth, row->rowHeight);
        y = static_cast<uint16_t>(y + row->rowHeight);
        remaining -= row->rowHeight;
        ++list->rowsShown;
    }

    if (markBrush) DeleteObject(markBrush);
    if (keptFont) SelectObject(list->dc, keptFont);
    SetTextColor(list->dc, keptColour);
    return 0;
}

void TreeList_DrawIcon(TreeList* list, const TreeRow* row, int y)
{
    if (!list || !row) return;
    HBITMAP bitmap =
        (row->key & KeyGroup) ? ((row->flags & RowOpen) ? appState.openGroupIcon : appState.closedGroupIcon) : appState.entryIcon;
    if (!bitmap) return;
    HDC memory = CreateCompatibleDC(list->dc);
    if (!memory) return;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const int left = row->x + row->textWidth + TreeIconGap;
    const int d = (row->rowHeight - TreeIconSize) / 2;
    const int top = static_cast<uint16_t>(d > 0 ? y + d : y);
    StretchBlt(list->dc, left, top, TreeIconSize, TreeIconSize, memory, 0, 0, TreeIconSize, TreeIconSize, SRCCOPY);
    if (previous) SelectObject(memory, previous);
    DeleteDC(memory);
}

int32_t TreeList_HitTest(TreeList* list, int x, int y)
{
    if (!HasRows(list)) return 0;
    if (x < list->left || x > list->left + list->width || y < list->top || y > list->top + list->height) return 0;
    TreeRow* row = StartRow(list);
    int bottom = static_cast<uint16_t>(list->top);
    int remaining = list->height;
    for (;; ++row) {
        if (!row->flags) return TreeHitBelowRows;
        if (remaining < row->rowHeight) return TreeHitBelowRows;
        if (!(row->flags & RowVisible)) continue;
        remaining -= row->rowHeight;
        bottom = static_cast<uint16_t>(bottom + row->rowHeight);
        if (y <= bottom) break;
    }
    const int textEnd = row->x + row->textWidth;
    if (x >= row->x && x <= textEnd + TreeIconGap + TreeIconSize) {
        if (row->key & KeySelectable) return row->key & KeyNumberMask;
        return TreeList_Toggle(list, row);
    }
    if ((row->key & KeyGroup) && x > textEnd) return TreeList_Toggle(list, row);
    return 0;
}

int TreeList_Scroll(TreeList* list, int delta)
{
    if (!list) return -1;
    int wanted = list->topRow + delta;
    if (wanted < 0) wanted = 0;
    else if (wanted > list->maxTopRow) wanted = list->maxTopRow;
    if (wanted == list->topRow) return 1;
    list->topRow = static_cast<uint16_t>(wanted);
    return TreeList_Paint(list);
}

void TreeList_Destroy(TreeList* list, int releaseList)
{
    if (!list) return;
    std::free(list->index);
    list->index = nullptr;
    std::free(list->rows);
    list->rows = nullptr;
    list->rowCount = 0;
    list->rowCapacity = 0;
    while (StyleFont* entry = list->fontCache) {
        list->fontCache = entry->next;
        if (entry->font) DeleteObject(entry->font);
        std::free(entry);
    }
    if (releaseList) std::free(list);
}
