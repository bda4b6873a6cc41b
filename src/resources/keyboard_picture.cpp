// The keyboard picture, composed when it is registered: key frames, the
// letters and the space bar drawn into a 154 x 95 field of white, then put
// in the platform's bitmap resource form (16-bit width and height, then
// 32-bit 0x00RRGGBB pixels, top row first).
//
// The letters are pixel rows drawn after DejaVu Sans at 18 pixels, with
// strokes two pixels wide, so that they stay legible without grey. Each
// key is a frame with its corners cut, one pixel inside its 17 x 25 cell,
// so that a pixel of white parts two keys; a letter stands centred across
// the frame, its body (the height of alef) in the middle rows, lamed's
// mast above it and the final forms' tails below.
#include "resources/keyboard_picture.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "dialogs/keyboard.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "state/resource_ids.h"

namespace {

// The picture's size and its grid of keys are the hit test's.
constexpr int PictureWidth = KeyboardWidth;
constexpr int PictureHeight = KeyboardHeight;
constexpr int CellWidth = KeyWidth;
constexpr int CellHeight = KeyHeight;
constexpr int Columns = KeyboardColumns;
constexpr int LetterRows = KeyboardLetterRows;
// A letter's baseline, from the top of its cell: the body of ten rows
// stands in rows 8 to 17 of the cell's 25.
constexpr int Baseline = KeyLetterBaseline;
// The space bar, in the bottom row under key columns 2 to 6 (x 34 to 118).
constexpr int SpaceLeft = SpaceBarLeft, SpaceRight = SpaceBarRight, SpaceTop = SpaceBarTop, SpaceBottom = SpaceBarBottom;
constexpr int SpaceCorner = SpaceBarCorner;

constexpr const char* Alef[] = {
    "##.....##", ".##....##", "..##...##", "..##...##", ".####.###",
    "###.####.", "##...##..", "##...##..", "##....##.", "##.....##",
};

constexpr const char* Bet[] = {
    "######...", "#######..", ".....###.", "......##.", "......##.",
    "......##.", "......##.", "......##.", "#########", "#########",
};

constexpr const char* Gimel[] = {
    "###...", "####..", "..###.", "...##.", "...##.", "...##.", "...##.", "..###.", "#####.", "##..##",
};

constexpr const char* Dalet[] = {
    "#########", "#########", ".....##..", ".....##..", ".....##..",
    ".....##..", ".....##..", ".....##..", ".....##..", ".....##..",
};

constexpr const char* He[] = {
    "#######..", "########.", "......###", ".......##", ".#.....##",
    "##.....##", "##.....##", "##.....##", "##.....##", "##.....##",
};

constexpr const char* Vav[] = {
    "##", "##", "##", "##", "##", "##", "##", "##", "##", "##",
};

constexpr const char* Zayin[] = {
    "#####", "#####", ".##..", ".##..", ".##..", ".##..", ".##..", ".##..", ".##..", ".##..",
};

constexpr const char* Het[] = {
    "#######..", "########.", "##....###", "##.....##", "##.....##",
    "##.....##", "##.....##", "##.....##", "##.....##", "##.....##",
};

constexpr const char* Tet[] = {
    "##..####.", "##..####.", "##....###", "##.....##", "##.....##",
    "##.....##", "##.....##", "###...###", ".#######.", "..#####..",
};

constexpr const char* Yod[] = {
    "##", "##", "##", "##", "##", "#.",
};

constexpr const char* FinalKaf[] = {
    "######..", "#######.", ".....###", "......##", "......##", "......##", "......##",
    "......##", "......##", "......##", "......##", "......##", "......##", "......##",
};

constexpr const char* Kaf[] = {
    "######..", "#######.", ".....##.", "......##", "......##", "......##", "......##", ".....##.", "#######.", "######..",
};

constexpr const char* Lamed[] = {
    "##.......", "##.......", "##.......", "#########", "#########", ".......##", "......##.",
    "......##.", ".....##..", ".....##..", "....##...", "....##...", "...##....",
};

constexpr const char* FinalMem[] = {
    "#######..", "########.", "##....###", "##.....##", "##.....##",
    "##.....##", "##.....##", "##.....##", "#########", "#########",
};

constexpr const char* Mem[] = {
    "##..#####..", ".#########.", "..###...###", "..###....##", "..##.....##",
    "..##.....##", "..##.....##", ".###.....##", ".##...#####", ".##...#####",
};

constexpr const char* FinalNun[] = {
    "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##",
};

constexpr const char* Nun[] = {
    "####.", "#####", "...##", "...##", "...##", "...##", "...##", "...##", "#####", "#####",
};

constexpr const char* Samekh[] = {
    "########..", "#########.", "##.....###", "##......##", "##......##",
    "##......##", "##......##", "###....###", ".########.", "..######..",
};

constexpr const char* Ayin[] = {
    "##.....##", "##.....##", ".##....##", ".##....##", ".##....##", "..##...##",
    "..##..##.", "..##.###.", "..#####..", ".#####...", "####.....", "#........",
};

constexpr const char* FinalPe[] = {
    "#######..", "########.", "##....###", "##.....##", "####...##", ".###...##", ".......##",
    ".......##", ".......##", ".......##", ".......##", ".......##", ".......##", ".......##",
};

constexpr const char* Pe[] = {
    "######...", "########.", "##....##.", "##.....##", "####...##",
    ".###...##", ".......##", "......##.", "########.", "######...",
};

constexpr const char* FinalTsadi[] = {
    "###.....##", ".###....##", "..##....##", "...##..##.", "...######.", "....###...", "....##....",
    "....##....", "....##....", "....##....", "....##....", "....##....", "....##....", "....##....",
};

constexpr const char* Tsadi[] = {
    "##.....##", ".##....##", "..##...##", "...##..##", "...##.##.",
    "....####.", ".....##..", ".....###.", "########.", "#########",
};

constexpr const char* Qof[] = {
    "##########", "##########", "........##", ".......##.", ".......##.", ".#....##..", "##....##..",
    "##...##...", "##...##...", "##..##....", "##........", "##........", "##........", "##........",
};

constexpr const char* Resh[] = {
    "######..", "#######.", ".....###", "......##", "......##", "......##", "......##", "......##", "......##", "......##",
};

constexpr const char* Shin[] = {
    "##...##...##", "##...##...##", "##...##...##", "###.###...#.", "######...##.",
    ".####....##.", ".##.....##..", ".##....###..", ".########...", ".######.....",
};

constexpr const char* Tav[] = {
    "#########..", "##########.", "..##....###", "..##.....##", "..##.....##",
    "..##.....##", "..##.....##", "..##.....##", "####.....##", "###......##",
};

constexpr KeyGlyph Letters[] = {
    {u'\u05D0', 10, std::size(Alef), Alef},
    {u'\u05D1', 10, std::size(Bet), Bet},
    {u'\u05D2', 10, std::size(Gimel), Gimel},
    {u'\u05D3', 10, std::size(Dalet), Dalet},
    {u'\u05D4', 10, std::size(He), He},
    {u'\u05D5', 10, std::size(Vav), Vav},
    {u'\u05D6', 10, std::size(Zayin), Zayin},
    {u'\u05D7', 10, std::size(Het), Het},
    {u'\u05D8', 10, std::size(Tet), Tet},
    {u'\u05D9', 10, std::size(Yod), Yod},
    {u'\u05DA', 10, std::size(FinalKaf), FinalKaf},
    {u'\u05DB', 10, std::size(Kaf), Kaf},
    {u'\u05DC', 13, std::size(Lamed), Lamed},
    {u'\u05DD', 10, std::size(FinalMem), FinalMem},
    {u'\u05DE', 10, std::size(Mem), Mem},
    {u'\u05DF', 10, std::size(FinalNun), FinalNun},
    {u'\u05E0', 10, std::size(Nun), Nun},
    {u'\u05E1', 10, std::size(Samekh), Samekh},
    {u'\u05E2', 10, std::size(Ayin), Ayin},
    {u'\u05E3', 10, std::size(FinalPe), FinalPe},
    {u'\u05E4', 10, std::size(Pe), Pe},
    {u'\u05E5', 10, std::size(FinalTsadi), FinalTsadi},
    {u'\u05E6', 10, std::size(Tsadi), Tsadi},
    {u'\u05E7', 10, std::size(Qof), Qof},
    {u'\u05E8', 10, std::size(Resh), Resh},
    {u'\u05E9', 10, std::size(Shin), Shin},
    {u'\u05EA', 10, std::size(Tav), Tav},
};

// The keys' letters, row by row from the top, each row from the right.
constexpr char16_t KeyLetters[LetterRows][Columns] = {
    {u'\u05D0', u'\u05D1', u'\u05D2', u'\u05D3', u'\u05D4', u'\u05D5', u'\u05D6', u'\u05D7', u'\u05D8'},
    {u'\u05D9', u'\u05DB', u'\u05DA', u'\u05DC', u'\u05DE', u'\u05DD', u'\u05E0', u'\u05DF', u'\u05E1'},
    {u'\u05E2', u'\u05E4', u'\u05E3', u'\u05E6', u'\u05E5', u'\u05E7', u'\u05E8', u'\u05E9', u'\u05EA'},
};

// The picture as one flag per pixel, true for black.
struct Canvas {
    std::vector<bool> ink = std::vector<bool>(PictureWidth * PictureHeight, false);
    void Set(int x, int y) { ink[y * PictureWidth + x] = true; }
};

// A 1-pixel frame from left, top to right, bottom (inclusive) with corner
// triangles of the given size left out.
void DrawFrame(Canvas& canvas, int left, int top, int right, int bottom, int corner)
{
    for (int x = left + corner; x <= right - corner; ++x) {
        canvas.Set(x, top);
        canvas.Set(x, bottom);
    }
    for (int y = top + corner; y <= bottom - corner; ++y) {
        canvas.Set(left, y);
        canvas.Set(right, y);
    }
    // The rounding: a diagonal from each side's end to the next side's.
    for (int i = 1; i < corner; ++i) {
        canvas.Set(left + corner - i, top + i);
        canvas.Set(right - corner + i, top + i);
        canvas.Set(left + corner - i, bottom - i);
        canvas.Set(right - corner + i, bottom - i);
    }
}

void DrawLetter(Canvas& canvas, const KeyGlyph& letter, int cellLeft, int cellTop)
{
    const int width = static_cast<int>(std::strlen(letter.rows[0]));
    // Centred between the frame's sides, cell columns 1 and 16.
    const int left = cellLeft + (CellWidth + 1 - width) / 2;
    const int top = cellTop + Baseline - letter.ascent;
    for (int y = 0; y < letter.height; ++y)
        for (int x = 0; x < width; ++x)
            if (letter.rows[y][x] == '#') canvas.Set(left + x, top + y);
}

std::vector<uint8_t> Compose()
{
    Canvas canvas;
    for (int row = 0; row < LetterRows; ++row)
        for (int column = 0; column < Columns; ++column) {
            const int left = column * CellWidth, top = row * CellHeight;
            DrawFrame(canvas, left + KeyFrameInset, top + KeyFrameInset, left + CellWidth - KeyFrameInset,
                      top + CellHeight - KeyFrameInset, 1);
            DrawLetter(canvas, *KeyboardGlyph(KeyLetters[row][Columns - 1 - column]), left, top);
        }
    DrawFrame(canvas, SpaceLeft, SpaceTop, SpaceRight, SpaceBottom, SpaceCorner);

    std::vector<uint8_t> out;
    auto putWord = [&out](unsigned w) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    };
    putWord(PictureWidth);
    putWord(PictureHeight);
    for (bool black : canvas.ink) {
        const uint32_t pixel = black ? 0x000000u : 0xFFFFFFu;
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(pixel >> shift));
    }
    return out;
}

}  // namespace

const KeyGlyph* KeyboardGlyph(char16_t letter)
{
    for (const KeyGlyph& g : Letters)
        if (g.letter == letter) return &g;
    return nullptr;
}

void RegisterKeyboardPicture()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Registered resources must live as long as the program.
    static const std::vector<uint8_t> picture = Compose();
    Platform_RegisterResource(RT_BITMAP, KeyboardBitmapResource, picture.data(), picture.size());
}
