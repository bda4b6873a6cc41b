// The chooser's three 9 x 9 tree icons, as RT_BITMAP resources:
//
//   RT_BITMAP 201   a closed group: a plus sign in a square
//   RT_BITMAP 202   an open group: a minus sign in a square
//   RT_BITMAP 203   an entry: a page with a folded corner and lines of text
//
// each followed by its renditions for scaled screens.
#pragma once

// Registers the three bitmaps (once).
void RegisterTreeIcons();
