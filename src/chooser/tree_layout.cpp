// The tree list's object, style fonts and layout.
//
// The layout walks the index record by record and cuts each title into rows
// from its end: a reversed scratch copy of the title is measured from its
// start, so each row takes the longest run of whole words at the end of
// what is left. A single word wider than the room is cut at the bytes that
// fit; a code wider than the whole room still gets a row of its own (as
// wide as the room, at the box's left edge) so the layout always ends.
// Fonts change only when the style bits change from one record to the next.
//
// A box wider than the handheld's screen keeps its rows off its sides, a
// desktop extension to the original layout (whose top-level rows ended at
// the box's right edge, their icons beyond it): an inner margin of a
// quarter em of the list's body font on the left and right of the rows,
// with the icon and its gap inside the right one. A row's text is drawn
// clipped to its box, so no ink reaches into the margins.
#include <cstdlib>
#include <cstring>

#include "chooser/tree_list.h"
#include "state/safe_alloc.h"

namespace {

constexpr uint16_t RowGrowth = 128;
constexpr uint16_t MostRows = 0xFFFF;
constexpr uint8_t Space = 0x20;

// Grows the table by 128 rows (at most to the 16-bit limit). False when it
// cannot: no memory, or the table is already as large as a list can be.
bool GrowRows(TreeList* list)
{
    if (list->rowCapacity == MostRows) return false;
    const uint32_t capacity =
        list->rowCapacity + static_cast<uint32_t>(RowGrowth) > MostRows ? MostRows : list->rowCapacity + RowGrowth;
    auto* rows = static_cast<TreeRow*>(SafeAlloc((capacity + 1) * sizeof(TreeRow)));
    if (!rows) return false;
    if (list->rows) std::memcpy(rows, list->rows, list->rowCapacity * sizeof(TreeRow));
    std::free(list->rows);
    list->rows = rows;
    list->rowCapacity = static_cast<uint16_t>(capacity);
    return true;
}

int CellHeight(HDC dc)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight;
}

// The inner margin of the rows: a quarter em of the body style, which this
// selects; 0 in a box no wider than the handheld's screen or too narrow to
// keep it.
int InnerMargin(TreeList* list)
{
    if (list->width <= HandheldScreenWidth) return 0;
    TreeList_SelectStyle(list, 1);
    TEXTMETRICW metrics{};
    GetTextMetricsW(list->dc, &metrics);
    const int margin = TextView_InnerMargin(metrics.tmHeight - metrics.tmInternalLeading);
    return list->width - 2 * margin - TreeIconGap - TreeIconSize < NarrowestInnerWidth ? 0 : margin;
}

}  // namespace

TreeList* TreeList_Create(HDC dc, const RECT* box, const FontSpec* fontSpec, int capacity)
{
    if (!dc) return nullptr;
    auto* list = static_cast<TreeList*>(SafeAlloc(sizeof(TreeList)));
    if (!list) return nullptr;
    std::memset(list, 0, sizeof *list);
    list->dc = dc;
    if (fontSpec) list->font = *fontSpec;
    if (box) {
        list->left = box->left;
        list->top = box->top;
        list->width = box->right - box->left;
        list->height = box->bottom - box->top;
    }
    if (capacity > 0) {
        const int rows = capacity > MostRows ? MostRows : capacity;
        list->rows = static_cast<TreeRow*>(SafeAlloc((rows + 1) * sizeof(TreeRow)));
        if (!list->rows) {
            std::free(list);
            return nullptr;
        }
        std::memset(&list->rows[0], 0, sizeof(TreeRow));
        list->rowCapacity = static_cast<uint16_t>(rows);
    }
    list->highlight = TreeNoHighlight;
    return list;
}

HFONT TreeList_SelectStyle(TreeList* list, int request)
{
    if (!list) return nullptr;
    // The reading panes' selection, so the index's rows take the very fonts
    // and inks of the text; an allocation that fails is reported as any
    // other of the chooser's.
    return StyleFonts_Select(&list->fontCache, list->dc, list->font, request, (request & TreeWithColour) != 0, SafeAlloc)
        .previous;
}

int TreeList_SetIndex(TreeList* list, IndexText* index)
{
    if (!list) return -1;
    list->visibleRows = 0;
    list->maxTopRow = 0;
    list->highlight = TreeNoHighlight;
    if (!index) return 2;
    // The list owns what it is given: a new index replaces the one held
    // before, and a refused one is released at once (the list then has no
    // index, draws nothing and ignores taps).
    if (list->index && list->index != index) std::free(list->index);
    list->index = index;
    if (IndexRecord_IsEnd(index) || IndexRecord_Title(index)[0] == 0) {
        std::free(list->index);
        list->index = nullptr;
        list->rowCount = 0;
        if (list->rows) std::memset(&list->rows[0], 0, sizeof(TreeRow));
        return TreeRefused;
    }
    if (!list->rows || list->rowCapacity == 0) {
        std::free(list->rows);
        list->rows = nullptr;
        list->rowCapacity = 0;
        if (!GrowRows(list)) return TreeOutOfMemory;
    }

    const HFONT kept = TreeList_SelectStyle(list, 1);
    const int margin = InnerMargin(list);
    // The rows' room lies between the left margin and the right one, which
    // holds the icon and its gap too.
    const int32_t rightInset = margin ? margin + TreeIconGap + TreeIconSize : 0;
    const int32_t inner = list->width - margin - rightInset;
    int lineHeight = CellHeight(list->dc);
    uint8_t previousStyle = 1;
    int status = 0;
    uint32_t made = 0;
    // The reversed title; one buffer for the whole layout, grown as needed.
    uint8_t* reversed = nullptr;
    size_t reversedRoom = 0;

    for (const uint8_t* record = index; !IndexRecord_IsEnd(record) && status == 0; record = IndexRecord_Next(record)) {
        const uint8_t attribute = IndexRecord_Attribute(record);
        int indent = IndexRecord_Level(record) * TreeIndentStep;
        if (indent >= inner) indent = 0;
        if ((attribute ^ previousStyle) & RowStyleMask) {
            TreeList_SelectStyle(list, attribute);
            lineHeight = CellHeight(list->dc);
        }
        previousStyle = attribute;

        const uint8_t* title = IndexRecord_Title(record);
        const size_t n = IndexRecord_TitleLength(record);
        if (n + 1 > reversedRoom) {
            std::free(reversed);
            reversed = static_cast<uint8_t*>(SafeAlloc(n + 1));
            reversedRoom = reversed ? n + 1 : 0;
            if (!reversed) {
                status = TreeOutOfMemory;
                break;
            }
        }
        for (size_t i = 0; i < n; ++i) reversed[i] = title[n - 1 - i];
        reversed[n] = 0;

        const int32_t room = inner - indent > 0 ? inner - indent : 0;
        size_t pos = 0;
        for (;;) {
            while (reversed[pos] == Space) ++pos;
            if (reversed[pos] == 0) break;
            if (made == MostRows) break;  // the 16-bit limit: the rest is left out
            if (made == list->rowCapacity && !GrowRows(list)) {
                status = TreeOutOfMemory;
                break;
            }
            int32_t extent = room;
            int32_t fit = static_cast<int32_t>(n - pos > 0x7FFFFFFF ? 0x7FFFFFFF : n - pos);
            MeasureBookText(list->dc, reversed + pos, &extent, &fit);
            if (fit > 0 && reversed[pos + fit] != 0 && reversed[pos + fit] != Space) {
                int32_t b = fit - 1;
                while (b > 0 && reversed[pos + b] != Space) --b;
                if (b > 0) {
                    int32_t again = b;
                    int32_t width = extent;
                    MeasureBookText(list->dc, reversed + pos, &width, &again);
                    fit = again;
                    extent = width;
                }
            }
            if (fit <= 0) {
                // Not one code fits: it takes a row of its own, as wide as the room.
                fit = 1;
                extent = room;
            }
            if (fit > 0xFFFF) fit = 0xFFFF;
            TreeRow& row = list->rows[made];
            row.textOffset = static_cast<uint32_t>((title - index) + (n - pos - fit));
            row.textLength = static_cast<uint16_t>(fit);
            row.textWidth = static_cast<uint16_t>(extent);
            row.rowHeight = static_cast<uint16_t>(lineHeight);
            row.key = IndexRecord_Key(record);
            row.flags = attribute;
            row.x = static_cast<uint16_t>(list->left + list->width - rightInset - indent - extent);
            if (attribute & RowVisible) ++list->visibleRows;
            ++made;
            pos += fit;
        }
    }
    std::free(reversed);

    std::memset(&list->rows[made], 0, sizeof(TreeRow));
    list->rowCount = static_cast<uint16_t>(made);
    TreeList_UpdateMaxTopRow(list);
    if (kept) SelectObject(list->dc, kept);
    return status;
}

int TreeList_Resize(TreeList* list, int width, int height)
{
    if (!list) return -1;
    list->width = width;
    list->height = height;
    // The records stay in their order whatever the width makes of their
    // lines, so the highlight is carried across as the record's ordinal.
    int ordinal = -1;
    if (list->rows && list->highlight >= 0 && list->highlight < list->rowCount)
        for (int32_t i = 0; i <= list->highlight; ++i) ordinal += TreeList_StartsRecord(list, i);
    const int status = TreeList_SetIndex(list, list->index);
    for (int32_t i = 0; ordinal >= 0 && i < list->rowCount; ++i)
        if (TreeList_StartsRecord(list, i) && ordinal-- == 0) list->highlight = i;
    return status;
}

int TreeList_UpdateMaxTopRow(TreeList* list)
{
    if (!list || !list->rows || list->visibleRows == 0 || list->rowCount == 0) return -1;
    int remaining = static_cast<int16_t>(list->height);
    int fitting = 0;
    for (int i = list->rowCount - 1; i >= 0; --i) {
        const TreeRow& row = list->rows[i];
        if (row.rowHeight > remaining) break;
        if (row.flags & RowVisible) {
            remaining -= row.rowHeight;
            ++fitting;
        }
    }
    if (remaining < 0) --fitting;
    list->maxTopRow = static_cast<uint16_t>(list->visibleRows - fitting);
    return list->maxTopRow;
}
