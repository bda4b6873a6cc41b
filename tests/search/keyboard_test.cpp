// The keyboard picture's keys and the search box's text in book code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/keyboard.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "resources/keyboard_picture.h"
#include "state/app_state.h"
#include "state/resource_ids.h"

namespace {

// Bitmap 119 read back pixel by pixel, true for black; fails the test on
// any pixel that is neither black nor white.
std::vector<std::vector<bool>> ReadKeyboardPicture()
{
    HBITMAP bitmap = LoadBitmapW(Platform_ModuleInstance(), MAKEINTRESOURCEW(KeyboardBitmapResource));
    EXPECT_NE(bitmap, nullptr);
    if (!bitmap) return {};
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, KeyboardWidth);
    EXPECT_EQ(info.bmHeight, KeyboardHeight);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    std::vector<std::vector<bool>> ink(info.bmHeight, std::vector<bool>(info.bmWidth));
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) {
            const COLORREF c = GetPixel(memory, x, y);
            EXPECT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << ", " << y;
            ink[y][x] = c == RGB(0, 0, 0);
        }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return ink;
}

// The black pixels of a rectangle (right and bottom exclusive), cut to
// the rows and columns that hold any.
std::vector<std::string> InkWithin(const std::vector<std::vector<bool>>& ink, int left, int top, int right, int bottom)
{
    int x0 = right, x1 = left, y0 = bottom, y1 = top;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (ink[y][x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    std::vector<std::string> rows;
    for (int y = y0; y < y1; ++y) {
        std::string row;
        for (int x = x0; x < x1; ++x) row += ink[y][x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(KeyboardPicture, EveryKeyShowsTheLetterItInsertsInsideItsFrame)
{
    const auto ink = ReadKeyboardPicture();
    ASSERT_EQ(ink.size(), static_cast<size_t>(KeyboardHeight));
    // Nothing is drawn where a tap finds no key.
    for (int y = 0; y < KeyboardHeight; ++y)
        for (int x = 0; x < KeyboardWidth; ++x)
            EXPECT_TRUE(!ink[y][x] || KeyboardKeyAt(x, y) >= 0) << "ink outside the keys at " << x << ", " << y;

    appState.font.FontAsciiBase = 1488;
    for (int row = 0; row < KeyboardLetterRows; ++row)
        for (int column = 0; column < KeyboardColumns; ++column) {
            const int left = column * KeyWidth, top = row * KeyHeight;
            const int key = KeyboardKeyAt(left, top);
            // The frame: one pixel in from the cell, its corners cut.
            for (int x = left + 2; x < left + KeyWidth - 1; ++x)
                EXPECT_TRUE(ink[top + 1][x] && ink[top + KeyHeight - 1][x]) << "key " << key << " x " << x;
            for (int y = top + 2; y < top + KeyHeight - 1; ++y)
                EXPECT_TRUE(ink[y][left + 1] && ink[y][left + KeyWidth - 1]) << "key " << key << " y " << y;
            EXPECT_FALSE(ink[top + 1][left + 1]) << "key " << key;
            // The letter, clear of the frame by a pixel all round.
            const auto letter = InkWithin(ink, left + 2, top + 2, left + KeyWidth - 1, top + KeyHeight - 1);
            const std::vector<std::string> clear = InkWithin(ink, left + 3, top + 3, left + KeyWidth - 2, top + KeyHeight - 2);
            EXPECT_EQ(letter, clear) << "key " << key << " touches its frame";
            const KeyGlyph* glyph = KeyboardGlyph(KeyboardKeyCharacter(key));
            ASSERT_NE(glyph, nullptr) << "key " << key;
            EXPECT_EQ(letter, std::vector<std::string>(glyph->rows, glyph->rows + glyph->height)) << "key " << key;
        }
    appState.font.FontAsciiBase = 0;
}

TEST(KeyboardPicture, TheSpaceBarIsARoundedOutlineUnderTheMiddleColumns)
{
    const auto ink = ReadKeyboardPicture();
    ASSERT_EQ(ink.size(), static_cast<size_t>(KeyboardHeight));
    const auto bar = InkWithin(ink, 0, 3 * KeyHeight, KeyboardWidth, KeyboardHeight);
    ASSERT_FALSE(bar.empty());
    const int top = 3 * KeyHeight;
    int left = KeyboardWidth, right = 0;
    for (int y = top; y < KeyboardHeight; ++y) {
        for (int x = 0; x < KeyboardWidth; ++x) {
            if (ink[y][x]) left = std::min(left, x), right = std::max(right, x);
        }
    }
    // Nearly the whole span a tap takes for a space, 34 to 118.
    EXPECT_LE(left, 38);
    EXPECT_GE(right, 114);
    // An outline: the middle column crosses it twice; the corners are round.
    int crossings = 0;
    for (int y = top; y < KeyboardHeight; ++y) crossings += ink[y][76];
    EXPECT_EQ(crossings, 2);
    EXPECT_EQ(bar.front().front(), '.');
    EXPECT_EQ(bar.back().back(), '.');
}

TEST(Keyboard, KeysStandWhereThePictureShowsThem)
{
    struct Case {
        int x, y, key;
    };
    const Case cases[] = {
        {152, 0, 1},
        {136, 24, 1},
        {0, 0, 9},
        {152, 25, 10},
        {16, 49, 18},
        {152, 50, 19},
        // Right of the last key: no key (not the space bar, nor the row above's last).
        {153, 0, -1},
        {153, 30, -1},
        {153, 74, -1},
        {0, 74, 27},
        {76, 60, 23},  // row 2, column 4: 27 - 4
        // The space bar: columns 2 to 6 of the bottom row, pixels 34 to 118.
        {0, 80, -1},
        {33, 94, -1},
        {34, 75, 0},
        {118, 94, 0},
        {119, 80, -1},
        {153, 80, -1},
        {-1, 10, -1},
        {154, 10, -1},
        {10, -1, -1},
        {10, 95, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyboardKeyAt(c.x, c.y), c.key) << c.x << ", " << c.y;
}

TEST(Keyboard, KeysGiveTheLetterOfTheMappingMode)
{
    appState.font.FontAsciiBase = 97;
    // Final forms stand left of (after) their ordinary forms.
    std::string codes;
    for (int key : {11, 12, 14, 15, 16, 17, 20, 21, 22, 23}) codes += static_cast<char>(KeyboardKeyCharacter(key));
    EXPECT_EQ(codes, "lkonqputwv");
    EXPECT_EQ(KeyboardKeyCharacter(1), u'a');
    EXPECT_EQ(KeyboardKeyCharacter(0), u' ');
    EXPECT_EQ(KeyboardKeyCharacter(28), 0);
    EXPECT_EQ(KeyboardKeyCharacter(-1), 0);
    appState.font.FontAsciiBase = 1488;
    EXPECT_EQ(KeyboardKeyCharacter(1), 0x05D0);
    EXPECT_EQ(KeyboardKeyCharacter(27), 0x05EA);
    EXPECT_EQ(KeyboardKeyCharacter(12), 0x05DA) << "final kaf";
    appState.font.FontAsciiBase = 224;
    EXPECT_EQ(KeyboardKeyCharacter(1), 0xE0);
    EXPECT_EQ(KeyboardKeyCharacter(27), 0xFA);
}

TEST(Keyboard, TheSearchBoxTextBecomesBookCode)
{
    struct Case {
        int32_t mode;
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {1488, u"\u05D2\u05D1\u05D0", "cba"},
        {1488, u"\u05D0  \u05D1", "a b"},   // a run of spaces keeps one
        {1488, u"\u05D0*\u05D1?", "a*b?"},  // wildcards keep their code
        {1488, u"\u05EA\u05EB", "{\xEB"},   // past the 27 letters: the low 8 bits
        {1488, u"a\u0100b", "ab"},          // a unit that would end the string early
        {224, u"\u00E0\u00E1 ", "ab "},
        {97, u"abc", "abc"},
        {1488, u"", ""},
        {1488, std::u16string(40, u'\u05D0'), std::string(33, 'a')},
    };
    for (const Case& c : cases) {
        appState.font.FontAsciiBase = c.mode;
        std::memset(appState.searchString, 'x', sizeof appState.searchString);
        SearchTextToBookCode(c.text.c_str());
        EXPECT_EQ(std::string(appState.searchString), c.expected) << "mode " << c.mode;
    }
    appState.font.FontAsciiBase = 0;
    std::memset(appState.searchString, 0, sizeof appState.searchString);
}

// The search box opens with SearchStringToText and OK stores its text with
// SearchTextToBookCode: the two are inverses in every mode, for every code
// a stored string can hold (a run of spaces and the 0 byte aside, which OK
// never stores).
TEST(Keyboard, TheStoredStringComesBackIntoTheBoxAsOkTakesIt)
{
    struct Case {
        int32_t mode;
        std::string stored;
        std::u16string box;
    };
    const Case cases[] = {
        {1488, "cba", u"\u05D2\u05D1\u05D0"},
        {224, "cba", u"\u00E2\u00E1\u00E0"},
        {97, "cba", u"cba"},  // not the code page letters BookCodeToUnicode gives
        {224, "\xE0\xFA\xFB", u"\u01E0\u01FA\u00FB"},
        {97, "a*b? ", u"a*b? "},
        {1488,
         "\x10\x59"
         "A",
         u"\u0010\u0059A"},
        {0, "a", u"\u00E0"},  // modes no chooser sets take mode 224's letters
        {0x7FFFFFFF, "a{", u"\u00E0\u00FA"},
        {0xFFE5, "a{", u"\uFFE5\uFFFF"},
        {0xFFE6, "a", u"\u00E0"},
        {1488, std::string(33, 'a'), std::u16string(33, u'\u05D0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " \"" + c.stored + "\"");
        appState.font.FontAsciiBase = c.mode;
        std::memset(appState.searchString, 0, sizeof appState.searchString);
        std::memcpy(appState.searchString, c.stored.data(), c.stored.size());
        WCHAR box[34] = {};
        SearchStringToText(box, 34);
        EXPECT_EQ(std::u16string(box), c.box);
        SearchTextToBookCode(box);
        EXPECT_EQ(std::string(appState.searchString), c.stored);
    }
    // Every code alone and among letters, in the three modes and beyond.
    for (int32_t mode : {1488, 224, 97, 0, -1, 1, 0x7FFFFFFF, 0xFFE5, 0xFF00}) {
        appState.font.FontAsciiBase = mode;
        for (int code = 1; code < 256; ++code) {
            const std::string stored = "a" + std::string(1, static_cast<char>(code)) + "z";
            std::memset(appState.searchString, 0, sizeof appState.searchString);
            std::memcpy(appState.searchString, stored.data(), stored.size());
            WCHAR box[34] = {};
            SearchStringToText(box, 34);
            SearchTextToBookCode(box);
            EXPECT_EQ(std::string(appState.searchString), stored) << "mode " << mode << " code " << code;
        }
        // And a key's character, typed into the box, comes back as itself.
        for (int key = 1; key <= LastKey; ++key) {
            const WCHAR typed[2] = {KeyboardKeyCharacter(key), 0};
            SearchTextToBookCode(typed);
            WCHAR box[34] = {};
            SearchStringToText(box, 34);
            EXPECT_EQ(box[0], typed[0]) << "mode " << mode << " key " << key;
            EXPECT_EQ(appState.searchString[0], KeyOrder[key - 1]) << "mode " << mode << " key " << key;
        }
    }
    appState.font.FontAsciiBase = 0;
    std::memset(appState.searchString, 0, sizeof appState.searchString);
}

}  // namespace
