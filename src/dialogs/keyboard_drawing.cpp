// The keyboard picture drawn with lines and text, sharp at any scale.
//
// The layout is the handheld bitmap's: a frame one pixel inside each key's
// cell with its corner pixels left out, the letter centred between the
// frame's sides, and the rounded space bar. The bitmap's letters were drawn
// after a bold sans face 18 pixels to the em, with lamed's mast and the
// final forms' tails shortened to fit the frame; a face's own letters are
// not, so here the letter is the default book face in bold with its whole
// cell (ascent and descent) inside the frame, a row clear of it at the top
// and bottom: some 16 pixels to the em in the common faces.
#include "dialogs/keyboard_drawing.h"

#include "dialogs/keyboard.h"
#include "platform/device_caps.h"
#include "state/colours.h"

namespace {

constexpr WCHAR FirstHebrewLetter = 0x05D0;
constexpr char FirstLetterCode = 'a';
// The letters' cell height (ascent and descent) and its top in the key's
// cell, in logical pixels: rows 3 to 21, clear of the frame's rows 1 and 24.
constexpr LONG LetterCellHeight = 19;
constexpr int LetterCellTop = 3;

// One logical pixel wide rectangle of ink, right and bottom inclusive.
// FIXME: at a fractional scale a logical pixel is one or two device pixels
// by where it falls, so the frames' lines differ a little in width; the
// drawing calls have no way to ask for one device pixel.
void Stroke(HDC dc, HBRUSH ink, int left, int top, int right, int bottom)
{
    const RECT r{left, top, right + 1, bottom + 1};
    FillRect(dc, &r, ink);
}

// A frame from left, top to right, bottom (inclusive) with its corners cut:
// by one pixel left out, or by diagonals that the screen draws through its
// own pixels.
void Frame(HDC dc, HBRUSH ink, int left, int top, int right, int bottom, int corner)
{
    Stroke(dc, ink, left + corner, top, right - corner, top);
    Stroke(dc, ink, left + corner, bottom, right - corner, bottom);
    Stroke(dc, ink, left, top + corner, left, bottom - corner);
    Stroke(dc, ink, right, top + corner, right, bottom - corner);
    if (corner <= 1) return;
    // Each diagonal runs from the end of one side to the start of the next,
    // that end left out: the sides have their own pixels.
    const POINT ends[4][2] = {
        {{left + corner, top}, {left, top + corner}},
        {{right - corner, top}, {right, top + corner}},
        {{left + corner, bottom}, {left, bottom - corner}},
        {{right - corner, bottom}, {right, bottom - corner}},
    };
    for (const auto& end : ends) {
        MoveToEx(dc, end[0].x, end[0].y, nullptr);
        LineTo(dc, end[1].x, end[1].y);
    }
}

HFONT MakeLetterFont()
{
    LOGFONTW lf = {};
    lf.lfHeight = LetterCellHeight;
    lf.lfWeight = FW_BOLD;
    // No face named: the default face for book text, which has the letters.
    lf.lfCharSet = HEBREW_CHARSET;
    return CreateFontIndirectW(&lf);
}

}  // namespace

bool Keyboard_DrawsAboveLogicalSize(HDC dc)
{
    return GetDeviceCaps(dc, DESKTOPHORZRES) > GetDeviceCaps(dc, HORZRES) ||
           GetDeviceCaps(dc, DESKTOPVERTRES) > GetDeviceCaps(dc, VERTRES);
}

WCHAR Keyboard_KeyLetter(int key)
{
    if (key <= SpaceKey || key > LastKey) return 0;
    return static_cast<WCHAR>(FirstHebrewLetter + (KeyOrder[key - 1] - FirstLetterCode));
}

void Keyboard_DrawPicture(HDC dc, int x, int y)
{
    const COLORREF paperColour = Colours_Paper(), inkColour = Colours_Ink();
    HBRUSH paper = CreateSolidBrush(paperColour);
    HBRUSH ink = CreateSolidBrush(inkColour);
    HPEN pen = CreatePen(PS_SOLID, 0, inkColour);
    HFONT font = MakeLetterFont();
    if (!paper || !ink || !pen || !font) {
        // Nothing half drawn: without its objects the picture stays as it was.
        if (paper) DeleteObject(paper);
        if (ink) DeleteObject(ink);
        if (pen) DeleteObject(pen);
        if (font) DeleteObject(font);
        return;
    }
    const RECT all{x, y, x + KeyboardWidth, y + KeyboardHeight};
    FillRect(dc, &all, paper);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = SetTextColor(dc, inkColour);

    for (int row = 0; row < KeyboardLetterRows; ++row)
        for (int column = 0; column < KeyboardColumns; ++column) {
            const int left = x + column * KeyWidth, top = y + row * KeyHeight;
            Frame(dc, ink, left + KeyFrameInset, top + KeyFrameInset, left + KeyWidth - KeyFrameInset,
                  top + KeyHeight - KeyFrameInset, 1);
            const WCHAR letter = Keyboard_KeyLetter(KeyboardKeyAt(column * KeyWidth, row * KeyHeight));
            SIZE size = {};
            GetTextExtentPoint32W(dc, &letter, 1, &size);
            // Centred between the frame's sides, columns 1 and 16 of the cell.
            const int letterX = left + (KeyWidth + 1 - size.cx) / 2;
            ExtTextOutW(dc, letterX, top + LetterCellTop, 0, nullptr, &letter, 1, nullptr);
        }
    Frame(dc, ink, x + SpaceBarLeft, y + SpaceBarTop, x + SpaceBarRight, y + SpaceBarBottom, SpaceBarCorner);

    SetTextColor(dc, oldText);
    if (oldMode) SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(font);
    DeleteObject(pen);
    DeleteObject(ink);
    DeleteObject(paper);
}
