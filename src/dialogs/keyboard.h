// The on-screen Hebrew keyboard of the search dialog and the conversion of
// the search box's text to book code.
//
// The keyboard is bitmap 119, 154 x 95 pixels: three rows of nine keys 17
// pixels wide and 25 high, numbered from the top right (1 to 9, 10 to 18,
// 19 to 27) with the 27 letters in alphabetical order, each final form left
// of its ordinary form; below them the space bar, key 0, under the middle
// five key columns. A key's character is its letter in the glyph mapping
// mode in use (FontAsciiBase): U+05D0 onwards in mode 1488, 0xE0 onwards in
// mode 224, the book codes themselves in mode 97.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// The search box of the search dialog.
constexpr int SearchBoxId = 1013;

constexpr int KeyboardWidth = 154;
constexpr int KeyboardHeight = 95;
constexpr int KeyWidth = 17;
constexpr int KeyHeight = 25;
constexpr int KeyboardColumns = 9;
constexpr int KeyboardLetterRows = 3;
constexpr int SpaceKey = 0;
constexpr int LastKey = 27;

// How the picture is drawn, the same in the handheld's bitmap and in the
// drawing at a scale factor: each key's frame one pixel inside its cell
// (left, top, right and bottom at 1, 1, 16 and 24 of the cell, inclusive)
// with its corner pixels left out; the space bar's frame from 36, 78 to
// 116, 91 (inclusive) with corners cut by diagonals of 3 pixels. The
// bitmap's letters stand on a baseline 18 pixels below their cell's top.
constexpr int KeyFrameInset = 1;
constexpr int KeyLetterBaseline = 18;
constexpr int SpaceBarLeft = 36;
constexpr int SpaceBarTop = 78;
constexpr int SpaceBarRight = 116;
constexpr int SpaceBarBottom = 91;
constexpr int SpaceBarCorner = 3;

// The book code of key numbers 1 to 27: key k has the code at index k - 1.
extern const char KeyOrder[];

// The key under the point x, y of the picture (from its top left corner),
// or -1 where there is none.
int KeyboardKeyAt(int x, int y);

// The character key number key inserts in the mapping mode in use; 0 for
// a number that is no key.
WCHAR KeyboardKeyCharacter(int key);

// The picture's top left corner in the dialog's client area, where the hit
// test looks for it: 7 and 71 dialog units, truncated to whole pixels.
POINT KeyboardOrigin();

// The dialog's picture: its bitmap static control, or none.
HWND KeyboardPicture(HWND dialog);

// Moves the dialog's picture (its bitmap static control) to KeyboardOrigin,
// so that every key stands where the hit test finds it.
void KeyboardPlacePicture(HWND dialog);

// A tap at x, y in the dialog's client area: inserts the character of the
// key under it into the search box and returns 0, or returns 1 when the tap
// missed the keys.
int KeyboardHitTest(HWND dialog, int x, int y);

// Inserts the character of key number key at the search box's caret (or in
// place of its selection) and puts the caret to its left, so that keys
// tapped in reading order build the text from right to left.
void KeyboardInsert(HWND dialog, int key);

// The unit of the first letter code ("a") for the keys and the search box:
// FontAsciiBase, the mapping mode in use (1488, 224 or 97), or 224 for a
// stored mode from which the 27 letters would not all be UTF-16 units.
int32_t SearchLetterBase();

// Converts the search box's text (0-terminated UTF-16) into searchString:
// characters of the mapping mode's 27 letters become the letter codes,
// every other unit keeps its low 8 bits, and of a run of spaces only the
// last is kept. At most 33 bytes are stored.
void SearchTextToBookCode(const WCHAR* text);

// The search box's text for searchString, into text (capacity units with
// the 0): the inverse of SearchTextToBookCode in every mode, so that a
// string shown and taken back with OK stays as it was. Letter codes become
// the characters their keys insert, any other code the unit of its value
// (or 256 above it where that unit is a letter of the mode). The text is
// in stored order whatever the Reverse option says: the box builds it from
// right to left as the book stores its records, so that is the order the
// search compares.
void SearchStringToText(WCHAR* text, size_t capacity);
