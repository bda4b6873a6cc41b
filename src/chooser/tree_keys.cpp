// The keys of the tree list: where each key takes the highlight, and which
// top row brings a record into view.
//
// The keys move over visible records, not over lines: the lines of a
// wrapped title are one stop. A record's visible lines follow one another
// with the same key; a hidden row or a new key ends it. Whether a line is
// drawn at a given top row is decided by the paint's own walk (a row that
// no longer fits ends it, a hidden one included), simulated here.
#include "chooser/tree_keys.h"

#include <algorithm>

namespace {

bool HasRows(const TreeList* list) { return list && list->index && list->rows && list->rowCount > 0; }

bool IsVisible(const TreeList* list, int32_t i) { return (list->rows[i].flags & RowVisible) != 0; }

// The first row of the visible record that visible row i belongs to.
int32_t RecordStart(const TreeList* list, int32_t i)
{
    while (i > 0 && IsVisible(list, i - 1) && list->rows[i - 1].key == list->rows[i].key) --i;
    return i;
}

int32_t FirstVisible(const TreeList* list)
{
    for (int32_t i = 0; i < list->rowCount; ++i)
        if (IsVisible(list, i)) return i;
    return TreeNoHighlight;
}

int32_t LastVisible(const TreeList* list)
{
    for (int32_t i = list->rowCount - 1; i >= 0; --i)
        if (IsVisible(list, i)) return i;
    return TreeNoHighlight;
}

int32_t NextRecord(const TreeList* list, int32_t start)
{
    for (int32_t i = TreeList_RecordEnd(list, start) + 1; i < list->rowCount; ++i)
        if (IsVisible(list, i)) return i;
    return TreeNoHighlight;
}

int32_t PreviousRecord(const TreeList* list, int32_t start)
{
    for (int32_t i = start - 1; i >= 0; --i)
        if (IsVisible(list, i)) return RecordStart(list, i);
    return TreeNoHighlight;
}

// Visible rows before row i.
int VisibleBefore(const TreeList* list, int32_t i)
{
    int count = 0;
    for (int32_t r = 0; r < i; ++r) count += IsVisible(list, r);
    return count;
}

// The row that is the n-th visible row (from 0), or the last visible row
// when there are fewer.
int32_t NthVisible(const TreeList* list, int n)
{
    int32_t last = TreeNoHighlight;
    for (int32_t i = 0; i < list->rowCount; ++i)
        if (IsVisible(list, i)) {
            if (n-- == 0) return i;
            last = i;
        }
    return last;
}

// Whether a paint at topRow draws every visible row from first to last.
bool Drawn(const TreeList* list, int topRow, int32_t first, int32_t last)
{
    const int32_t start = TreeList_StartRow(list, topRow);
    if (first < start) return false;
    int remaining = list->height;
    for (int32_t i = start; list->rows[i].flags; ++i) {
        if (remaining < list->rows[i].rowHeight) return false;
        if (!IsVisible(list, i)) continue;
        remaining -= list->rows[i].rowHeight;
        if (i >= last) return true;
    }
    return false;
}

// The first record a paint at the current top row draws.
int32_t FirstDrawnRecord(const TreeList* list)
{
    for (int32_t i = TreeList_StartRow(list, list->topRow); list->rows[i].flags; ++i)
        if (IsVisible(list, i)) return RecordStart(list, i);
    return FirstVisible(list);
}

int32_t PageStep(const TreeList* list) { return list->rowsShown > 1 ? list->rowsShown - 1 : 1; }

}  // namespace

int32_t TreeList_FindLesson(const TreeList* list, uint16_t lesson)
{
    if (!HasRows(list) || lesson == 0) return TreeNoHighlight;
    for (int32_t i = 0; i < list->rowCount; ++i) {
        const uint16_t key = list->rows[i].key;
        if ((key & KeyNumberMask) == lesson && !(key & KeyGroup)) return i;
    }
    return TreeNoHighlight;
}

int32_t TreeList_CurrentRecord(const TreeList* list)
{
    if (!HasRows(list) || list->highlight < 0 || list->highlight >= list->rowCount) return TreeNoHighlight;
    for (int32_t i = list->highlight; i >= 0; --i)
        if (IsVisible(list, i)) return RecordStart(list, i);
    return TreeNoHighlight;
}

int32_t TreeList_RecordEnd(const TreeList* list, int32_t row)
{
    int32_t end = row;
    while (list->rows[end + 1].flags && IsVisible(list, end + 1) && list->rows[end + 1].key == list->rows[row].key) ++end;
    return end;
}

TreeKeyResult TreeList_KeyResult(const TreeList* list, int key)
{
    const TreeKeyResult ignored{TreeKeyIgnored, TreeNoHighlight, 0};
    if (!HasRows(list) || list->visibleRows == 0) return ignored;
    const int32_t current = TreeList_CurrentRecord(list);
    auto move = [](int32_t row) { return TreeKeyResult{TreeKeyMove, row, 0}; };

    switch (key) {
    case VK_HOME: return move(FirstVisible(list));
    case VK_END: return move(RecordStart(list, LastVisible(list)));
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: break;
    case VK_RETURN:
    case VK_SPACE: {
        if (current < 0) return ignored;
        const uint16_t k = list->rows[current].key;
        if (key == VK_RETURN && (k & KeySelectable))
            return TreeKeyResult{TreeKeyChoose, current, static_cast<uint16_t>(k & KeyNumberMask)};
        if (key == VK_SPACE && !(k & KeyGroup)) return ignored;
        return TreeKeyResult{TreeKeyToggle, current, 0};
    }
    default: return ignored;
    }

    if (current < 0) return move(FirstDrawnRecord(list));
    int32_t to = current;
    switch (key) {
    case VK_UP: to = PreviousRecord(list, current); break;
    case VK_DOWN: to = NextRecord(list, current); break;
    case VK_PRIOR:
        to = RecordStart(list, NthVisible(list, std::max(0, VisibleBefore(list, current) - PageStep(list))));
        if (to == current) to = PreviousRecord(list, current);
        break;
    case VK_NEXT:
        to = RecordStart(list, NthVisible(list, VisibleBefore(list, current) + PageStep(list)));
        if (to == current) to = NextRecord(list, current);
        break;
    }
    return move(to < 0 ? current : to);
}

int TreeList_TopRowShowing(const TreeList* list, int32_t row)
{
    if (!HasRows(list) || row < 0 || row >= list->rowCount) return list ? list->topRow : 0;
    const int32_t last = TreeList_RecordEnd(list, row);
    if (Drawn(list, list->topRow, row, last)) return list->topRow;
    const int atTop = VisibleBefore(list, row);
    if (atTop < list->topRow) return atTop;
    // Below the box: the fewest rows above it that fit with its lines, found
    // walking up from its last line, then checked against the paint's walk.
    int remaining = list->height;
    int32_t first = last + 1;
    for (int32_t i = last; i >= 0; --i) {
        if (!IsVisible(list, i)) continue;
        if (list->rows[i].rowHeight > remaining) break;
        remaining -= list->rows[i].rowHeight;
        first = i;
    }
    int top = std::min(VisibleBefore(list, first), atTop);
    while (top < atTop && !Drawn(list, top, row, last)) ++top;
    return top;
}

bool TreeList_Highlight(TreeList* list, int32_t row)
{
    if (!HasRows(list) || row < 0 || row >= list->rowCount) return false;
    const int top = TreeList_TopRowShowing(list, row);
    const bool changed = row != list->highlight || top != list->topRow;
    list->highlight = row;
    list->topRow = static_cast<uint16_t>(top);
    return changed;
}
