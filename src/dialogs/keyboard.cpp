// The keyboard picture's keys, the characters they insert and the search
// box's text turned into book code.
#include "dialogs/keyboard.h"

#include <cstring>
#include <iterator>

#include "state/app_state.h"
#include "view/book_code.h"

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

// A unit that SearchTextToBookCode takes for a letter.
bool IsLetterUnit(int32_t unit, int32_t base) { return unit >= base && unit - base < LetterCount; }

}  // namespace

int32_t SearchLetterBase()
{
    const int32_t base = appState.font.FontAsciiBase;
    return base >= 1 && base <= 0xFFFF - (LetterCount - 1) ? base : MappingCodePage;
}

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
    return static_cast<WCHAR>(SearchLetterBase() + (static_cast<uint8_t>(KeyOrder[key - 1]) - FirstLetterCode));
}

POINT KeyboardOrigin()
{
    const LONG base = GetDialogBaseUnits();
    return POINT{KeyboardLeftUnits * LOWORD(base) / 4, KeyboardTopUnits * HIWORD(base) / 8};
}

HWND KeyboardPicture(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) return child;
    return nullptr;
}

void KeyboardPlacePicture(HWND dialog)
{
    // The dialog manager rounds dialog units to the nearest pixel (7 units
    // are 10.5 pixels, so 11), the hit test truncates (10): the picture
    // goes where the hit test looks for its keys.
    const POINT origin = KeyboardOrigin();
    if (HWND picture = KeyboardPicture(dialog))
        SetWindowPos(picture, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int KeyboardHitTest(HWND dialog, int x, int y)
{
    const POINT origin = KeyboardOrigin();
    const int key = KeyboardKeyAt(x - origin.x, y - origin.y);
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
    const int32_t base = SearchLetterBase();
    size_t n = 0;
    for (const WCHAR* u = text; *u && n < sizeof appState.searchString - 1; ++u) {
        if (*u == u' ' && u[1] == u' ') continue;
        const int32_t unit = *u;
        const uint8_t code =
            IsLetterUnit(unit, base) ? static_cast<uint8_t>(FirstLetterCode + (unit - base)) : static_cast<uint8_t>(unit & 0xFF);
        // A unit whose low 8 bits are 0 would end the string early.
        if (code == 0) continue;
        appState.searchString[n++] = static_cast<char>(code);
    }
    std::memset(appState.searchString + n, 0, sizeof appState.searchString - n);
}

void SearchStringToText(WCHAR* text, size_t capacity)
{
    if (!text || capacity == 0) return;
    const int32_t base = SearchLetterBase();
    size_t n = 0;
    for (const char* c = appState.searchString; c < std::end(appState.searchString) && *c && n + 1 < capacity; ++c) {
        const uint8_t code = static_cast<uint8_t>(*c);
        int32_t unit = code;
        // A letter code is the character its key inserts; any other code is
        // the unit of its own value, unless that unit would be read back as
        // a letter (224 to 250 in mode 224): then the unit 256 above it,
        // which keeps the same low 8 bits.
        if (code >= FirstLetterCode && code < FirstLetterCode + LetterCount) unit = base + (code - FirstLetterCode);
        else if (IsLetterUnit(unit, base)) unit += 0x100;
        text[n++] = static_cast<WCHAR>(unit);
    }
    text[n] = 0;
}
