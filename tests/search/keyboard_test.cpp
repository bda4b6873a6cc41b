// The keyboard picture's keys and the search box's text in book code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/keyboard.h"
#include "shell/app_state.h"

namespace {

TEST(Keyboard, KeysStandWhereThePictureShowsThem)
{
    struct Case {
        int x, y, key;
    };
    const Case cases[] = {
        {152, 0, 1},   {136, 24, 1},  {0, 0, 9},    {152, 25, 10},  {16, 49, 18},  {152, 50, 19},
        // Right of the last key: no key (not the space bar, nor the row above's last).
        {153, 0, -1},  {153, 30, -1}, {153, 74, -1},
        {0, 74, 27},   {76, 60, 23},  // row 2, column 4: 27 - 4
        // The space bar: columns 2 to 6 of the bottom row, pixels 34 to 118.
        {0, 80, -1},   {33, 94, -1},  {34, 75, 0},  {118, 94, 0},  {119, 80, -1}, {153, 80, -1},
        {-1, 10, -1},  {154, 10, -1}, {10, -1, -1}, {10, 95, -1},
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
        {1488, u"\u05D0  \u05D1", "a b"},      // a run of spaces keeps one
        {1488, u"\u05D0*\u05D1?", "a*b?"},      // wildcards keep their code
        {1488, u"\u05EA\u05EB", "{\xEB"},       // past the 27 letters: the low 8 bits
        {1488, u"a\u0100b", "ab"},              // a unit that would end the string early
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

}  // namespace
