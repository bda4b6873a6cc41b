// The keyboard picture drawn at the screen's own resolution. The handheld's
// bitmap (resources/keyboard_picture.h) is made of whole pixels; on a
// screen drawn at a scale factor it would only be made larger, its letters
// in blocks. There the search dialog draws the picture instead: the same
// frames and space bar as lines, and each key's letter as text in a face
// with the Hebrew letters, which the screen rasterises at its device size.
// The keys keep their cells in logical pixels, so the hit test is the same.
#pragma once

#include "platform/platform.h"

// Whether dc draws on more pixels than its logical size: a screen drawn at
// a scale factor, where a bitmap shows enlarged.
bool Keyboard_DrawsAboveLogicalSize(HDC dc);

// The Hebrew letter a letter key shows (the one it inserts in the Unicode
// mapping mode), 0 for the space bar or a number that is no key.
WCHAR Keyboard_KeyLetter(int key);

// Draws the whole picture, KeyboardWidth x KeyboardHeight logical pixels,
// with its top left corner at x, y of dc, in the controls' paper and ink.
// Every font, pen, brush, colour and mode it sets is put back.
void Keyboard_DrawPicture(HDC dc, int x, int y);
