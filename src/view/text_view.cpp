// The text view object: creation, destruction, font changes and the growth
// of its line table.
#include "view/text_view.h"

#include <cstdlib>
#include <cstring>

#include "view/view_internal.h"
#include "view/view_memory.h"

namespace {

// The line table grows by this many entries at a time.
constexpr int LineTableStep = 128;
constexpr int LargestCapacity = 0xFFFF;

}  // namespace

// Finds the dc's font by selecting the stock system font in and the returned previous font
// straight back, so the dc ends as it began; the result is null when that first selection fails.
HFONT CurrentFont(HDC dc)
{
    HGDIOBJ current = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    if (current) SelectObject(dc, current);
    return current;
}

void DeleteStyleFont(HDC dc, HFONT font)
{
    if (!font) return;
    // A font still selected into the dc is swapped for the stock system font before deletion, so
    // the dc never holds a deleted object.
    if (dc && CurrentFont(dc) == font) SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TextView* TextView_Create(HDC dc, const RECT* rect, const FontSpec* fontSpec, int capacity)
{
    if (!dc) return nullptr;
    auto* view = static_cast<TextView*>(ViewAlloc(sizeof(TextView)));
    if (!view) return nullptr;
    std::memset(view, 0, sizeof(*view));
    view->dc = dc;
    if (fontSpec) view->font = *fontSpec;
    if (rect) {
        view->x = rect->left;
        view->y = rect->top;
        view->width = rect->right - rect->left;
        view->height = rect->bottom - rect->top;
    }
    // Capacity is cut to 0xFFFF, and one more entry is allocated for the terminator. Only that
    // first entry is zeroed, since a line whose flags are 0 ends the table; for example, capacity
    // 200 allocates 201 records.
    if (capacity > LargestCapacity) capacity = LargestCapacity;
    if (capacity > 0) {
        view->lines = static_cast<LineRecord*>(ViewAlloc((static_cast<size_t>(capacity) + 1) * sizeof(LineRecord)));
        // Without a table the layout makes one.
        if (view->lines) {
            std::memset(view->lines, 0, sizeof(LineRecord));
            view->capacity = static_cast<uint16_t>(capacity);
        }
    }
    return view;
}

int TextView_Destroy(TextView* view, int releaseObject)
{
    if (!view) return ViewMissing;
    std::free(view->text);
    view->text = nullptr;
    std::free(view->lines);
    view->lines = nullptr;
    view->capacity = 0;
    view->lineCount = 0;
    // Each cache entry's font is deleted before its entry is freed. With releaseObject 0 the
    // emptied view's own memory stays with the caller.
    for (StyleFont* entry = view->fonts; entry;) {
        StyleFont* next = entry->next;
        DeleteStyleFont(view->dc, entry->font);
        std::free(entry);
        entry = next;
    }
    view->fonts = nullptr;
    view->widths = nullptr;
    if (releaseObject) std::free(view);
    return ViewDone;
}

int TextView_SetFont(TextView* view, const FontSpec* fontSpec)
{
    if (!view) return ViewMissing;
    if (!fontSpec) {
        // Entries are kept but fontless. StyleFonts_Select treats a null font as missing and makes
        // a fresh entry for that style.
        for (StyleFont* entry = view->fonts; entry; entry = entry->next) {
            DeleteStyleFont(view->dc, entry->font);
            entry->font = nullptr;
        }
        return ViewDone;
    }
    view->font = *fontSpec;
    // Each font is remade from the new spec with its widths marked unmeasured, so the layout that
    // follows measures them again.
    for (StyleFont* entry = view->fonts; entry; entry = entry->next) {
        DeleteStyleFont(view->dc, entry->font);
        TextView_CreateStyleFont(view, entry, entry->style);
    }
    if (TextView_LayOutAgain(view, false) != ViewDone) return 1;
    return TextView_Paint(view, 1);
}

int TextView_GrowLines(TextView* view, int index)
{
    if (!view) return ViewMissing;
    // For example, capacity 128 grows to 256, which allocates 257 records and copies the old 128
    // entries across.
    const int grown = view->capacity + LineTableStep;
    // Offsets and line numbers are 16-bit, so a table never needs more.
    LineRecord* lines = nullptr;
    if (grown <= LargestCapacity)
        lines = static_cast<LineRecord*>(ViewAlloc((static_cast<size_t>(grown) + 1) * sizeof(LineRecord)));
    if (!lines) {
        // On failure the old table stays, and entry index is zeroed when it lies within the table,
        // so the table ends there.
        if (view->lines && index >= 0 && index <= view->capacity) std::memset(&view->lines[index], 0, sizeof(LineRecord));
        return ViewNotGrown;
    }
    if (view->lines) std::memcpy(lines, view->lines, view->capacity * sizeof(LineRecord));
    std::free(view->lines);
    view->lines = lines;
    view->capacity = static_cast<uint16_t>(grown);
    return ViewDone;
}
