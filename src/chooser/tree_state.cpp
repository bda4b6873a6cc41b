// The tree list's open and visible state: the snapshot carried across a new
// layout, the reveal of the current lesson, and opening and closing groups.
//
// Only the rows' visible and open bits change here. All rows of one record
// (the lines of a wrapped title) share them: a group opened or closed from
// any of its lines changes the icon of every line and never hides its own
// further lines.
#include <cstdlib>
#include <cstring>

#include "chooser/tree_list.h"
#include "state/safe_alloc.h"

namespace {

bool HasRows(const TreeList* list) { return list && list->index && list->rows; }

bool IsVisible(const TreeRow* row) { return (row->flags & RowVisible) != 0; }

// Clears the open bit of row's record in the list's own index. Every layout
// gives the rows their record's stored flags back, and the chooser lays the
// list out again at once (the full-screen resize of its opening, and any
// later size change): without this a group that the reveal showed closed
// would come back open, drawn "−" over a hidden child, and the first tap
// would close it and hide the lesson. The index is the chooser's copy, made
// afresh at every opening. An attribute that is the open bit alone keeps it,
// as 0 would end the index.
void KeepClosed(TreeList* list, const TreeRow* row)
{
    for (uint8_t* record = list->index; !IndexRecord_IsEnd(record); record += IndexRecord_Next(record) - record) {
        const size_t title = static_cast<size_t>(IndexRecord_Title(record) - list->index);
        if (row->textOffset < title || row->textOffset > title + IndexRecord_TitleLength(record)) continue;
        if (record[2] & ~RowOpen) record[2] = static_cast<uint8_t>(record[2] & ~RowOpen);
        return;
    }
}

}  // namespace

TreeSnapshot* TreeList_SaveState(TreeList* list)
{
    if (!HasRows(list) || list->rows[0].flags == 0) return nullptr;
    size_t count = 0;
    uint16_t lastKey = 0;
    for (const TreeRow* row = list->rows; row->flags; ++row)
        if (IsVisible(row) && row->key != lastKey) {
            lastKey = row->key;
            ++count;
        }
    if (count == 0) return nullptr;
    auto* snapshot = static_cast<TreeSnapshot*>(SafeAlloc((count + 1) * sizeof(TreeSnapshotEntry)));
    if (!snapshot) return nullptr;
    TreeSnapshot* out = snapshot;
    lastKey = 0;
    for (const TreeRow* row = list->rows; row->flags; ++row)
        if (IsVisible(row) && row->key != lastKey) {
            lastKey = row->key;
            *out++ = TreeSnapshotEntry{row->key, static_cast<uint16_t>(row->flags & RowOpen)};
        }
    *out = TreeSnapshotEntry{0, 0};
    return snapshot;
}

int TreeList_RestoreState(TreeList* list, const TreeSnapshot* snapshot)
{
    if (!HasRows(list) || !snapshot) return -1;
    TreeRow* position = list->rows;
    for (const TreeSnapshotEntry* pair = snapshot; pair->key; ++pair) {
        while (position->flags && position->key != pair->key) ++position;
        if (!position->flags) continue;  // every later pair finds nothing either
        for (TreeRow* row = position; row->flags && row->key == pair->key; ++row) {
            if (!IsVisible(row)) ++list->visibleRows;
            row->flags |= static_cast<uint8_t>(pair->open | RowVisible);
            position = row;
        }
    }
    TreeList_UpdateMaxTopRow(list);
    return 0;
}

void TreeList_ShowRecord(TreeList* list, TreeRow* row, int step)
{
    if (!HasRows(list) || !row) return;
    const uint16_t key = row->key;
    const TreeRow* end = list->rows + list->rowCount;
    const TreeRow* closed = nullptr;
    while (row >= list->rows && row < end && row->flags && row->key == key) {
        if (!IsVisible(row)) {
            row->flags |= RowVisible;
            ++list->visibleRows;
            if (key & KeyGroup) {
                row->flags &= static_cast<uint8_t>(~RowOpen);
                closed = row;
            }
        }
        if (step < 0 && row == list->rows) break;
        row += step;
    }
    if (closed) KeepClosed(list, closed);
}

void TreeList_Reveal(TreeList* list, uint16_t lesson)
{
    if (!HasRows(list) || list->rowCount == 0 || lesson == 0) return;
    TreeRow* found = list->rows;
    while (found->flags && !((found->key & KeyNumberMask) == lesson && !(found->key & KeyGroup))) ++found;
    if (!found->flags || IsVisible(found)) return;

    TreeList_ShowRecord(list, found, +1);
    TreeRow* next = found;
    while (next->flags && next->key == found->key) ++next;
    TreeList_ShowRecord(list, next, +1);

    int threshold = TreeList_Indent(list, found);
    for (TreeRow* row = found;; --row) {
        const int indent = TreeList_Indent(list, row);
        if (indent < threshold) {
            threshold = indent;
            TreeList_ShowRecord(list, row, -1);
        }
        if (row == list->rows) break;
    }
}

int TreeList_Toggle(TreeList* list, TreeRow* g)
{
    if (!HasRows(list) || !g) return -1;
    // The record's rows: the lines of its title around g.
    TreeRow* first = g;
    while (first > list->rows && (first - 1)->key == g->key) --first;
    TreeRow* last = g;
    while ((last + 1)->flags && (last + 1)->key == g->key) ++last;

    const uint16_t visibleBefore = list->visibleRows;
    const int number = g->key & KeyNumberMask;
    const bool wasOpen = (g->flags & RowOpen) != 0;
    for (TreeRow* row = first; row <= last; ++row)
        row->flags = static_cast<uint8_t>(wasOpen ? row->flags & ~RowOpen : row->flags | RowOpen);

    int threshold = TreeList_Indent(list, last + 1);
    for (TreeRow* p = last + 1; p->flags; ++p) {
        const int indent = TreeList_Indent(list, p);
        if (indent < threshold) break;
        if ((p->key & KeyNumberMask) == number && indent == threshold) threshold = TreeList_Indent(list, p + 1);
        if (wasOpen) {
            if (IsVisible(p)) {
                p->flags &= static_cast<uint8_t>(~RowVisible);
                --list->visibleRows;
            }
        } else if (indent == threshold && !IsVisible(p)) {
            p->flags |= RowVisible;
            ++list->visibleRows;
        }
    }
    if (list->visibleRows != visibleBefore) TreeList_UpdateMaxTopRow(list);
    TreeList_Paint(list);
    return -number;
}
