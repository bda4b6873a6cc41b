// The search dialog's keyboard picture, bitmap 119: 154 x 95 pixels, black
// on white. Three rows of nine framed keys, each in a cell 17 pixels wide
// and 25 high from the top left corner, show the 27 Hebrew letters in
// alphabetical order from the top right, each final form just left of its
// ordinary form; below them, in the cells of key columns 2 to 6, a rounded
// space bar. The picture holds only black and white pixels.
#pragma once

#include <cstdint>

// One letter as rows of pixels ('#' black, '.' white), tight around its ink,
// with the number of its rows that stand above the baseline.
struct KeyGlyph {
    char16_t letter;
    int ascent;
    int height;
    const char* const* rows;
};

// The drawing of a Hebrew letter (U+05D0 to U+05EA); nullptr for any other.
const KeyGlyph* KeyboardGlyph(char16_t letter);

// Registers the picture (once).
void RegisterKeyboardPicture();
