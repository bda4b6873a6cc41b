// The keyboard picture's keys, the characters they insert and the search
// box's text turned into book code.
#include "search/keyboard.h"

#include <cstring>

#include "shell/app_state.h"

// FIXME: the edit messages belong with the platform's edit control, which
// the search box needs; until then they are named here.
#ifndef EM_GETSEL
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#endif

const char KeyOrder[] = "abcdefghijlkmonqprsutwvxyz{";

namespace {

constexpr uint8_t FirstLetterCode = 'a';
constexpr int LetterCount = 27;
// The space bar: key columns 2 to 6 of the row below the letters.
constexpr int FirstSpaceColumn = 2;
constexpr int LastSpaceColumn = 6;
// Where the picture stands in the dialog, in dialog units.
constexpr int KeyboardLeftUnits = 7;
constexpr int KeyboardTopUnits = 71;

}  // namespace

int KeyboardKeyAt(int x, int y)
{
    if (x < 0 || x >= KeyboardWidth || y < 0 || y >= KeyboardHeight) return -1;
    const int row = y / KeyHeight, column = x / KeyWidth;
    // Nine keys of 17 pixels leave the picture's last pixel column to none.
    if (row < KeyboardLetterRows) return column < KeyboardColumns ? KeyboardColumns * (row + 1) - column : -1;
    return column >= FirstSpaceColumn && column <= LastSpaceColumn ? SpaceKey : -1;
}

WCHAR KeyboardKeyCharacter(int key)
{
    if (key < 0 || key > LastKey) return 0;
    if (key == SpaceKey) return u' ';
    return static_cast<WCHAR>(appState.font.FontAsciiBase + (static_cast<uint8_t>(KeyOrder[key - 1]) - FirstLetterCode));
}

int KeyboardHitTest(HWND dialog, int x, int y)
{
    const LONG base = GetDialogBaseUnits();
    const int left = KeyboardLeftUnits * LOWORD(base) / 4, top = KeyboardTopUnits * HIWORD(base) / 8;
    const int key = KeyboardKeyAt(x - left, y - top);
    if (key < 0) return 1;
    KeyboardInsert(dialog, key);
    return 0;
}

void KeyboardInsert(HWND dialog, int key)
{
    if (!GetDlgItem(dialog, SearchBoxId) || key < 0 || key > LastKey) return;
    const WCHAR text[2] = {KeyboardKeyCharacter(key), 0};
    SendDlgItemMessageW(dialog, SearchBoxId, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
    DWORD start = 0;
    SendDlgItemMessageW(dialog, SearchBoxId, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    // Left of the character just put in: the next one lands to its left.
    const WPARAM caret = start > 0 ? start - 1 : 0;
    SendDlgItemMessageW(dialog, SearchBoxId, EM_SETSEL, caret, static_cast<LPARAM>(caret));
}

void SearchTextToBookCode(const WCHAR* text)
{
    const int32_t base = appState.font.FontAsciiBase;
    size_t n = 0;
    for (const WCHAR* u = text; *u && n < sizeof appState.searchString - 1; ++u) {
        if (*u == u' ' && u[1] == u' ') continue;
        const int32_t unit = *u;
        const uint8_t code = unit >= base && unit < base + LetterCount ? static_cast<uint8_t>(FirstLetterCode + (unit - base))
                                                                       : static_cast<uint8_t>(unit & 0xFF);
        // A unit whose low 8 bits are 0 would end the string early.
        if (code == 0) continue;
        appState.searchString[n++] = static_cast<char>(code);
    }
    std::memset(appState.searchString + n, 0, sizeof appState.searchString - n);
}
