// Clipping a context to a rectangle, and saving and restoring its state.
//
// A context's clip is one rectangle in its logical coordinates (the limit
// the drawing primitives test); a painting context starts with the update
// rectangle, other contexts with none. IntersectClipRect only ever narrows
// it. SaveDC pushes the clip with the selected objects, colours and modes;
// RestoreDC selects the objects back through SelectObject, so that their
// selection counts stay right, and drops the saves above the level.
#include <algorithm>

#include "gdi/gdi_internal.h"

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    if (!platform::gdi::IsValidDc(dc)) return ERROR;
    RECT clip{left, top, right, bottom};
    if (dc->limited) {
        clip = RECT{std::max(clip.left, dc->limit.left), std::max(clip.top, dc->limit.top), std::min(clip.right, dc->limit.right),
                    std::min(clip.bottom, dc->limit.bottom)};
    }
    clip.right = std::max(clip.right, clip.left);
    clip.bottom = std::max(clip.bottom, clip.top);
    dc->limited = true;
    dc->limit = clip;
    return clip.right > clip.left && clip.bottom > clip.top ? SIMPLEREGION : NULLREGION;
}

int SaveDC(HDC dc)
{
    if (!platform::gdi::IsValidDc(dc)) return 0;
    dc->saved.push_back(
        PlatformDc::Saved{dc->pen, dc->brush, dc->font, dc->textColor, dc->bkColor, dc->bkMode, dc->limited, dc->limit});
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int level)
{
    if (!platform::gdi::IsValidDc(dc)) return FALSE;
    const int depth = static_cast<int>(dc->saved.size());
    const int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth) return FALSE;
    const PlatformDc::Saved state = dc->saved[static_cast<size_t>(target - 1)];
    dc->saved.resize(static_cast<size_t>(target - 1));
    for (HGDIOBJ object : {state.pen, state.brush, state.font})
        if (object) SelectObject(dc, object);
    dc->textColor = state.textColor;
    dc->bkColor = state.bkColor;
    dc->bkMode = state.bkMode;
    dc->limited = state.limited;
    dc->limit = state.limit;
    return TRUE;
}
