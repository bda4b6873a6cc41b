// The search dialog's keyboard on a screen drawn at scale 2: the picture is
// drawn at the device's resolution (finer than the handheld's bitmap made
// twice as large), each key's letter stands inside its frame and is the
// letter the key inserts, and every drawn device pixel still inserts the
// key it shows.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dialogs/keyboard.h"
#include "dialogs/search_dialog.h"
#include "platform/runtime.h"
#include "reader_session.h"
#include "startup/runtime.h"
#include "state/app_state.h"
#include "state/resource_ids.h"

namespace {

using KeyboardAtScale = ReaderSession;

constexpr int Scale = 2;
constexpr uint32_t White = 0xFFFFFF;

// The picture's device pixels, Scale x its logical size, 0x00RRGGBB.
struct DevicePicture {
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * KeyboardWidth * Scale + x]; }
    // Dark enough to count as ink: below the middle grey.
    bool ink(int x, int y) const { return (at(x, y) & 0xFF) < 0x80; }
};

// The distinct colours of the handheld's bitmap, which a pixel-doubled copy
// shares.
std::set<uint32_t> BitmapColours()
{
    std::set<uint32_t> colours;
    HBITMAP bitmap = LoadBitmapW(Platform_ModuleInstance(), MAKEINTRESOURCEW(KeyboardBitmapResource));
    EXPECT_NE(bitmap, nullptr);
    if (!bitmap) return colours;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int y = 0; y < KeyboardHeight; ++y)
        for (int x = 0; x < KeyboardWidth; ++x) colours.insert(GetPixel(memory, x, y));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return colours;
}

// Ink as rows of flags, cut to its bounding box.
using Ink = std::vector<std::vector<bool>>;

template <typename IsInk> Ink CutInk(int width, int height, IsInk isInk)
{
    int x0 = width, x1 = 0, y0 = height, y1 = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isInk(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        ink.emplace_back();
        for (int x = x0; x < x1; ++x) ink.back().push_back(isInk(x, y));
    }
    return ink;
}

// How much two inks overlap with their top left corners together: shared
// ink over all ink.
double Overlap(const Ink& a, const Ink& b)
{
    int both = 0, either = 0;
    const size_t rows = std::max(a.size(), b.size());
    for (size_t y = 0; y < rows; ++y) {
        const size_t columns = std::max(y < a.size() ? a[y].size() : 0, y < b.size() ? b[y].size() : 0);
        for (size_t x = 0; x < columns; ++x) {
            const bool p = y < a.size() && x < a[y].size() && a[y][x];
            const bool q = y < b.size() && x < b[y].size() && b[y][x];
            both += p && q;
            either += p || q;
        }
    }
    return either ? static_cast<double>(both) / either : 0;
}

// A letter drawn on its own in a memory bitmap in the book face, bold, with
// a cell as tall as a key's letter at the scale: the ink the key should show.
Ink LetterAlone(WCHAR letter)
{
    constexpr int Size = 80;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, Size, Size);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    const RECT all{0, 0, Size, Size};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    LOGFONTW lf{};
    lf.lfHeight = 19 * Scale;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = HEBREW_CHARSET;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(memory, font);
    SetBkMode(memory, TRANSPARENT);
    ExtTextOutW(memory, 10, 10, 0, nullptr, &letter, 1, nullptr);
    const Ink ink = CutInk(Size, Size, [&](int x, int y) { return GetRValue(GetPixel(memory, x, y)) < 0x80; });
    SelectObject(memory, oldFont);
    DeleteObject(font);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return ink;
}

TEST_F(KeyboardAtScale, TheKeyboardIsDrawnSharpWithEachLetterInItsFrame)
{
    UseFullBook(10);
    screenScale_ = Scale;
    DevicePicture picture;
    POINT corner{-1, -1};
    struct Miss {
        int x, y, drawn, hit;
    };
    std::vector<Miss> misses;
    Run({[&] { PostMessageW(Main(), WM_COMMAND, CommandSearch, 0); },
         [&] {
             HWND dialog = GetForegroundWindow();
             HWND control = KeyboardPicture(dialog);
             ASSERT_NE(control, nullptr);
             RECT r{};
             GetWindowRect(control, &r);
             ASSERT_EQ(r.right - r.left, KeyboardWidth);
             ASSERT_EQ(r.bottom - r.top, KeyboardHeight);
             corner = POINT{r.left, r.top};
             ScreenToClient(dialog, &corner);
             const platform::backend::Screen* screen = platform::startup::RunningScreen();
             ASSERT_EQ(screen->deviceWidth(), screen->width() * Scale);
             for (int y = 0; y < KeyboardHeight * Scale; ++y)
                 for (int x = 0; x < KeyboardWidth * Scale; ++x)
                     picture.pixels.push_back(
                         screen->pixels()[static_cast<size_t>(r.top * Scale + y) * screen->deviceWidth() + r.left * Scale + x] &
                         0xFFFFFF);
             // Every inked device pixel, tapped, inserts the key drawn there.
             for (int y = 0; y < KeyboardHeight * Scale; ++y)
                 for (int x = 0; x < KeyboardWidth * Scale; ++x) {
                     if (!picture.ink(x, y)) continue;
                     const int drawn = KeyboardKeyAt(x / Scale, y / Scale);
                     SetDlgItemTextW(dialog, SearchBoxId, u"");
                     const int missed = KeyboardHitTest(dialog, corner.x + x / Scale, corner.y + y / Scale);
                     WCHAR box[4] = {};
                     GetDlgItemTextW(dialog, SearchBoxId, box, 4);
                     int hit = -1;
                     if (!missed && box[0] && !box[1])
                         for (int key = 0; key <= LastKey; ++key)
                             if (KeyboardKeyCharacter(key) == box[0]) hit = key;
                     if (hit != drawn) misses.push_back({x, y, drawn, hit});
                 }
             PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
         }});
    ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(KeyboardWidth * KeyboardHeight * Scale * Scale));
    EXPECT_EQ(corner.x, KeyboardOrigin().x);
    EXPECT_EQ(corner.y, KeyboardOrigin().y);
    EXPECT_TRUE(misses.empty()) << misses.size() << " inked device pixels insert another key, the first at " << misses[0].x
                                << ", " << misses[0].y << ": drawn key " << misses[0].drawn << ", inserted " << misses[0].hit;

    // Finer than the bitmap made larger: grey edges of letters drawn at the
    // device's size, which a pixel-doubled copy of the scale-1 picture (its
    // colours are the bitmap's) does not have.
    const std::set<uint32_t> doubled = BitmapColours();
    const std::set<uint32_t> drawn(picture.pixels.begin(), picture.pixels.end());
    EXPECT_GT(drawn.size(), doubled.size()) << "grey levels at 2: " << drawn.size()
                                            << ", of the doubled picture: " << doubled.size();

    appState.font.FontAsciiBase = 1488;
    std::vector<Ink> letters(LastKey + 1);
    for (int key = 1; key <= LastKey; ++key) letters[static_cast<size_t>(key)] = LetterAlone(KeyboardKeyCharacter(key));
    for (int row = 0; row < KeyboardLetterRows; ++row)
        for (int column = 0; column < KeyboardColumns; ++column) {
            const int key = KeyboardKeyAt(column * KeyWidth, row * KeyHeight);
            SCOPED_TRACE("key " + std::to_string(key));
            // In device pixels: the cell, the frame's lines (logical pixel 1
            // and 16 across, 1 and 24 down) and the inside between them.
            const int left = column * KeyWidth * Scale, top = row * KeyHeight * Scale;
            const int frameLeft = left + Scale, frameRight = left + (KeyWidth - 1) * Scale;
            const int frameTop = top + Scale, frameBottom = top + (KeyHeight - 1) * Scale;
            for (int y = frameTop + Scale; y < frameBottom; ++y)
                EXPECT_TRUE(picture.ink(frameLeft, y) && picture.ink(frameRight + Scale - 1, y)) << "frame side at " << y;
            for (int x = frameLeft + Scale; x < frameRight; ++x)
                EXPECT_TRUE(picture.ink(x, frameTop) && picture.ink(x, frameBottom + Scale - 1))
                    << "frame top or bottom at " << x;
            // The letter: ink only inside the frame, a device pixel clear of
            // it all round, and nothing between the frame and the cell's edge.
            int inked = 0, outside = 0, touching = 0;
            for (int y = top; y < top + KeyHeight * Scale; ++y)
                for (int x = left; x < left + KeyWidth * Scale; ++x) {
                    const bool onFrame =
                        ((x >= frameLeft && x < frameLeft + Scale) || (x >= frameRight && x < frameRight + Scale)) ||
                        ((y >= frameTop && y < frameTop + Scale) || (y >= frameBottom && y < frameBottom + Scale));
                    const bool inside = x >= frameLeft + Scale && x < frameRight && y >= frameTop + Scale && y < frameBottom;
                    if (picture.at(x, y) == White || onFrame) continue;
                    if (!inside) ++outside;
                    else if (x == frameLeft + Scale || x == frameRight - 1 || y == frameTop + Scale || y == frameBottom - 1)
                        ++touching;
                    else if (picture.ink(x, y)) ++inked;
                }
            EXPECT_EQ(outside, 0) << "marks outside the frame";
            EXPECT_EQ(touching, 0) << "the letter touches its frame";
            EXPECT_GT(inked, 20) << "no letter";

            // The letter is the key's: of the 27 letters drawn alone, the
            // one the key inserts matches the key's drawing best.
            const Ink drawn = CutInk(KeyWidth * Scale, KeyHeight * Scale, [&](int x, int y) {
                const int px = left + x, py = top + y;
                const bool inside = px >= frameLeft + Scale && px < frameRight && py >= frameTop + Scale && py < frameBottom;
                return inside && picture.ink(px, py);
            });
            int best = -1;
            double bestScore = -1;
            for (int other = 1; other <= LastKey; ++other) {
                const double score = Overlap(drawn, letters[static_cast<size_t>(other)]);
                if (score > bestScore) bestScore = score, best = other;
            }
            EXPECT_EQ(best, key) << "the drawing looks most like key " << best << "'s letter";
            EXPECT_GT(bestScore, 0.8);
        }
    appState.font.FontAsciiBase = 0;
}

}  // namespace
