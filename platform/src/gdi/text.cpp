// Text: measuring strings, drawing a run at a point (ExtTextOutW) and
// formatting text in a rectangle (DrawTextW).
//
// All of it works on the advances the realised font gives for each UTF-16
// unit; there is no shaping and no bidi, so a run is drawn left to right in
// the order its units are stored. The text cell of a run is its extent wide
// and the font's height tall, with the top at the y given.
//
// DrawTextW lays the text out in lines: every line break ("\n", "\r\n" or
// "\r") starts a new line unless DT_SINGLELINE is given; a break at the very
// end of the text adds no empty line. With DT_WORDBREAK a line also breaks
// at spaces where the next word would pass the right edge; the spaces at
// the break are dropped, and a word wider than the rectangle is kept whole
// on its own line. Vertical alignment (DT_VCENTER, DT_BOTTOM) applies to
// single lines only, as on the platform. Without DT_NOPREFIX an ampersand
// is not drawn and underlines the unit after it; "&&" draws one ampersand.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "gdi/font.h"

using namespace platform::gdi;

namespace {

struct Line {
    int start = 0;
    int end = 0;  // exclusive
    int width = 0;
};

int Width(const std::vector<int>& adv, int start, int end)
{
    int w = 0;
    for (int i = start; i < end; ++i) w += adv[static_cast<size_t>(i)];
    return w;
}

bool IsBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

// Breaks one paragraph [start, end) into lines no wider than maxWidth where
// spaces allow. Spaces at the start of the paragraph are kept (indentation);
// spaces where a line breaks are dropped.
void Wrap(const std::u16string& s, const std::vector<int>& adv, int start, int end, int maxWidth, std::vector<Line>& lines)
{
    Line line{start, start, 0};
    bool paragraphStart = true;
    int i = start;
    while (i < end) {
        int spaces = i, spaceWidth = 0;
        while (spaces < end && s[static_cast<size_t>(spaces)] == u' ') spaceWidth += adv[static_cast<size_t>(spaces++)];
        if (spaces == end) break;
        int wordEnd = spaces, wordWidth = 0;
        while (wordEnd < end && s[static_cast<size_t>(wordEnd)] != u' ') wordWidth += adv[static_cast<size_t>(wordEnd++)];
        if (paragraphStart) {
            line = Line{start, wordEnd, spaceWidth + wordWidth};
            paragraphStart = false;
        } else if (line.width + spaceWidth + wordWidth <= maxWidth) {
            line.end = wordEnd;
            line.width += spaceWidth + wordWidth;
        } else {
            lines.push_back(line);
            line = Line{spaces, wordEnd, wordWidth};
        }
        i = wordEnd;
    }
    lines.push_back(line);
}

// Lays the text out into lines (cleared first, its capacity kept).
void Layout(const std::u16string& s, const std::vector<int>& adv, UINT format, int maxWidth, std::vector<Line>& lines)
{
    lines.clear();
    const int n = static_cast<int>(s.size());
    if (format & DT_SINGLELINE) {
        lines.push_back(Line{0, n, Width(adv, 0, n)});
        return;
    }
    int start = 0;
    for (;;) {
        int end = start;
        while (end < n && !IsBreak(s[static_cast<size_t>(end)])) ++end;
        if (format & DT_WORDBREAK) Wrap(s, adv, start, end, maxWidth, lines);
        else lines.push_back(Line{start, end, Width(adv, start, end)});
        if (end >= n) break;
        start = end + 1;
        if (s[static_cast<size_t>(end)] == u'\r' && start < n && s[static_cast<size_t>(start)] == u'\n') ++start;
        if (start >= n) break;
    }
}

void Underline(HDC dc, const FontMetrics& m, int x0, int x1, int top, uint32_t pixel, const RECT* clip)
{
    if (x1 < x0) std::swap(x0, x1);
    const int y = top + m.ascent + m.underlineOffset;
    FillClipped(dc, RECT{x0, y, x1, y + 1}, pixel, clip);
}

}  // namespace

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* partialExtents, SIZE* size)
{
    Font* font = DcFont(dc);
    if (!font || count < 0 || (count > 0 && !text)) return FALSE;
    // Measuring is frequent (every word of a page); short strings avoid the
    // heap.
    int local[128];
    std::vector<int> heap;
    int* adv = local;
    if (count > 128) {
        heap.resize(static_cast<size_t>(count));
        adv = heap.data();
    }
    font->instance->advances(text, count, adv);
    int total = 0, fitted = 0;
    for (int i = 0; i < count; ++i) {
        total += adv[i];
        if (partialExtents) partialExtents[i] = total;
        if (fitted == i && total <= maxExtent) fitted = i + 1;
    }
    if (fit) *fit = fitted;
    if (size) *size = SIZE{total, font->instance->metrics().height};
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    if (!size) return FALSE;
    return GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx)
{
    Font* font = DcFont(dc);
    if (!font || (count > 0 && !text)) return FALSE;
    const int n = static_cast<int>(std::min<UINT>(count, INT_MAX));
    FontInstance& face = *font->instance;
    const FontMetrics& m = face.metrics();

    // Each unit advances by its dx entry when given, else by the font's
    // advance.
    std::vector<int> adv(static_cast<size_t>(n));
    if (dx) std::copy(dx, dx + n, adv.begin());
    else face.advances(text, n, adv.data());
    std::vector<int> pen(static_cast<size_t>(n));
    int end = x;
    for (int i = 0; i < n; ++i) {
        pen[static_cast<size_t>(i)] = end;
        end += adv[static_cast<size_t>(i)];
    }

    const RECT* clip = (options & ETO_CLIPPED) && rect ? rect : nullptr;
    if ((options & ETO_OPAQUE) && rect) FillPixels(dc, *rect, ToPixel(dc->bkColor));
    else if (dc->bkMode == OPAQUE && n > 0)
        FillClipped(dc, RECT{std::min(x, end), y, std::max(x, end), y + m.height}, ToPixel(dc->bkColor), clip);
    const uint32_t ink = ToPixel(dc->textColor);
    face.draw(dc, text, n, pen.data(), y, ink, clip);
    if (font->logFont.lfUnderline && n > 0) Underline(dc, m, x, end, y, ink, clip);
    return TRUE;
}

namespace {

// What DrawTextW works in, kept between calls.
struct Scratch {
    std::u16string text;
    std::vector<char> mnemonic;
    std::vector<int> advances;
    std::vector<Line> lines;
    std::vector<int> pen;
};

}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    Font* font = DcFont(dc);
    if (!font || !rect || (count != 0 && !text)) return 0;
    if (count < 0) {
        count = 0;
        while (text[count]) ++count;
    }

    // The text as drawn, and which of its units carry a mnemonic underline;
    // the buffers are kept from call to call (text is drawn a letter at a
    // time by some callers, and nothing drawn here draws text again).
    thread_local Scratch scratch;
    std::u16string& s = scratch.text;
    std::vector<char>& mnemonic = scratch.mnemonic;
    s.clear();
    mnemonic.clear();
    s.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        char16_t c = text[i];
        bool marked = false;
        if (c == u'&' && !(format & DT_NOPREFIX)) {
            if (++i >= count) break;
            c = text[i];
            marked = c != u'&';
        }
        s += c;
        mnemonic.push_back(marked ? 1 : 0);
    }

    if (s.empty()) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }

    FontInstance& face = *font->instance;
    const FontMetrics& m = face.metrics();
    const int n = static_cast<int>(s.size());
    std::vector<int>& adv = scratch.advances;
    adv.assign(static_cast<size_t>(n), 0);
    face.advances(s.data(), n, adv.data());
    std::vector<Line>& lines = scratch.lines;
    Layout(s, adv, format, rect->right - rect->left, lines);
    const int lineHeight = m.height;
    const int textHeight = static_cast<int>(lines.size()) * lineHeight;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    int y = rect->top;
    const bool single = (format & DT_SINGLELINE) != 0;
    if (single && (format & DT_VCENTER)) y = rect->top + ((rect->bottom - rect->top - lineHeight) >> 1);
    else if (single && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;
    const int firstTop = y;

    const RECT clipRect = *rect;
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &clipRect;
    const uint32_t ink = ToPixel(dc->textColor);
    const uint32_t paper = ToPixel(dc->bkColor);
    std::vector<int>& pen = scratch.pen;
    for (const Line& line : lines) {
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + ((rect->right - rect->left - line.width) >> 1);
        else if (format & DT_RIGHT) x = rect->right - line.width;
        const int len = line.end - line.start;
        pen.resize(static_cast<size_t>(len));
        int p = x;
        for (int i = 0; i < len; ++i) {
            pen[static_cast<size_t>(i)] = p;
            p += adv[static_cast<size_t>(line.start + i)];
        }
        if (dc->bkMode == OPAQUE && line.width > 0) FillClipped(dc, RECT{x, y, x + line.width, y + lineHeight}, paper, clip);
        face.draw(dc, s.data() + line.start, len, pen.data(), y, ink, clip);
        for (int i = 0; i < len; ++i) {
            if (!mnemonic[static_cast<size_t>(line.start + i)]) continue;
            const int a = pen[static_cast<size_t>(i)];
            Underline(dc, m, a, a + adv[static_cast<size_t>(line.start + i)], y, ink, clip);
        }
        if (font->logFont.lfUnderline && line.width > 0) Underline(dc, m, x, x + line.width, y, ink, clip);
        y += lineHeight;
    }
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return firstTop - rect->top + textHeight;
    return textHeight;
}
