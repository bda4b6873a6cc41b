// The edit control ("EDIT"): a text the user types into, in the control's
// font, with a selection (START..END in UTF-16 units; the caret is at END).
//
// A single-line control shows its text on one line, scrolled sideways so
// that the caret stays in view. A multi-line one (ES_MULTILINE) wraps the
// text at the control's width, between words where it can and inside a
// word that is wider than the control, and breaks it at line feeds; with
// ES_AUTOVSCROLL its lines scroll so that the caret's line shows. Each line
// is placed by ES_LEFT, ES_CENTER or ES_RIGHT. Typed characters replace the
// selection, Backspace and Delete remove it (or one unit), Left, Right, Home
// and End move the caret; every change the user makes is reported to the
// parent as EN_CHANGE. SetWindowText puts the caret at the start.
// EM_LIMITTEXT caps what the user types and what EM_REPLACESEL puts in (a
// longer text is cut); SetWindowText is not capped.
//
// A single-line text narrower than the control stands where its alignment
// puts it; a wider one is scrolled sideways from the left edge. A tap puts
// the caret at the boundary between units nearest to the pen.
//
// FIXME: no pen selection (dragging) and no clipboard keys.
#include <algorithm>
#include <cstdlib>

#include "gdi/gdi_internal.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "user/palette.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

constexpr int Margin = 2;

struct EditState : ControlState {
    int start = 0;
    int end = 0;
    int firstLine = 0;  // multi-line: the first line shown
    int scrollX = 0;    // single-line: pixels scrolled to the left
    int limit = 0;      // the most units the user may put in; 0: no limit
};

struct Line {
    size_t from;
    size_t count;
};

HGDIOBJ FontOf(HWND w) { return w->font ? w->font : GetStockObject(SYSTEM_FONT); }

bool Multi(HWND w) { return (w->style & ES_MULTILINE) != 0; }

int Length(HWND w) { return static_cast<int>(w->text.size()); }

int TextWidth(HDC dc, const char16_t* text, size_t count)
{
    SIZE size{0, 0};
    if (count) GetTextExtentPoint32W(dc, text, static_cast<int>(count), &size);
    return size.cx;
}

// The lines of the text for a width (multi-line), or the one line.
std::vector<Line> Lines(HWND w, HDC dc, int width)
{
    const std::u16string& t = w->text;
    if (!Multi(w)) return {Line{0, t.size()}};
    std::vector<Line> lines;
    size_t at = 0;
    while (true) {
        size_t stop = t.find(u'\n', at);
        const size_t paragraphEnd = stop == std::u16string::npos ? t.size() : stop;
        size_t from = at;
        do {
            int fit = 0;
            const size_t rest = paragraphEnd - from;
            if (rest > 0) {
                SIZE size;
                GetTextExtentExPointW(dc, t.data() + from, static_cast<int>(rest), std::max(width, 0), &fit, nullptr, &size);
            }
            size_t take = static_cast<size_t>(fit);
            if (take < rest) {
                // Break after the last space that fits, else inside the word.
                size_t space = take;
                while (space > 0 && t[from + space - 1] != u' ') --space;
                take = space > 0 ? space : std::max<size_t>(take, 1);
            }
            size_t count = take;
            if (from + count > paragraphEnd) count = paragraphEnd - from;
            lines.push_back(Line{from, count});
            from += count;
        } while (from < paragraphEnd);
        if (stop == std::u16string::npos) break;
        // A carriage return before the line feed is not shown.
        if (!lines.empty() && lines.back().count > 0 && t[lines.back().from + lines.back().count - 1] == u'\r')
            --lines.back().count;
        at = stop + 1;
    }
    return lines;
}

// The line the caret at pos is on: the last one that starts at or before it.
int LineOf(const std::vector<Line>& lines, int pos)
{
    int found = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].from <= static_cast<size_t>(pos)) found = static_cast<int>(i);
    return found;
}

int LineX(HWND w, HDC dc, const RECT& box, const Line& line)
{
    const int width = TextWidth(dc, w->text.data() + line.from, line.count);
    switch (w->style & 3) {
    case ES_RIGHT: return box.right - width;
    case ES_CENTER: return box.left + (box.right - box.left - width) / 2;
    default: return box.left;
    }
}

void Notify(HWND w)
{
    HWND parent = GetParent(w);
    if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), EN_CHANGE), reinterpret_cast<LPARAM>(w));
}

RECT TextBox(HWND w)
{
    RECT c;
    GetClientRect(w, &c);
    return RECT{c.left + Margin, c.top + Margin / 2, c.right - Margin, c.bottom - Margin / 2};
}

// Where a single-line text starts: placed by its alignment when it fits the
// box, otherwise from the box's left edge less the sideways scroll.
int SingleLineX(HWND w, HDC dc, const RECT& box, const EditState& s)
{
    const Line line{0, w->text.size()};
    const int width = TextWidth(dc, w->text.data(), line.count);
    if (width <= box.right - box.left) return LineX(w, dc, box, line);
    return box.left - s.scrollX;
}

// Scrolls so that the caret shows.
void KeepCaretInView(HWND w, EditState& s)
{
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, FontOf(w));
    const RECT box = TextBox(w);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (Multi(w)) {
        const auto lines = Lines(w, dc, box.right - box.left);
        const int caretLine = LineOf(lines, s.end);
        const int rows = std::max(1, static_cast<int>((box.bottom - box.top) / std::max<LONG>(1, tm.tmHeight)));
        if (!(w->style & ES_AUTOVSCROLL)) s.firstLine = 0;
        else if (caretLine < s.firstLine) s.firstLine = caretLine;
        else if (caretLine >= s.firstLine + rows) s.firstLine = caretLine - rows + 1;
        s.firstLine = std::clamp(s.firstLine, 0, std::max(0, static_cast<int>(lines.size()) - 1));
    } else {
        const int caretX = TextWidth(dc, w->text.data(), static_cast<size_t>(s.end));
        const int width = box.right - box.left;
        const int textWidth = TextWidth(dc, w->text.data(), w->text.size());
        if (caretX - s.scrollX > width) s.scrollX = caretX - width;
        if (caretX < s.scrollX) s.scrollX = caretX;
        // Nothing to scroll while the text fits, nor past its end.
        s.scrollX = std::clamp(s.scrollX, 0, std::max(0, textWidth - width));
    }
    SelectObject(dc, old);
    ReleaseDC(w, dc);
}

void Paint(HWND w, HDC dc, EditState& s)
{
    RECT c;
    GetClientRect(w, &c);
    gdi::FillSolid(dc, c, palette::Current().paper);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(w));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, IsWindowEnabled(w) ? palette::Current().ink : palette::Current().greyInk);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int height = std::max<LONG>(1, tm.tmHeight);
    const RECT box = TextBox(w);
    const auto lines = Lines(w, dc, box.right - box.left);
    const int selFrom = std::min(s.start, s.end), selTo = std::max(s.start, s.end);
    const bool focused = GetFocus() == w;
    int y = box.top;
    for (size_t i = Multi(w) ? static_cast<size_t>(s.firstLine) : 0; i < lines.size() && y < c.bottom; ++i, y += height) {
        const Line& line = lines[i];
        int x = Multi(w) ? LineX(w, dc, box, line) : SingleLineX(w, dc, box, s);
        const char16_t* text = w->text.data() + line.from;
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &c, text, static_cast<UINT>(line.count), nullptr);
        // The selected part of the line, drawn again over the selection colour.
        const int a = std::max<int>(selFrom, static_cast<int>(line.from));
        const int b = std::min<int>(selTo, static_cast<int>(line.from + line.count));
        if (focused && a < b) {
            const int left = x + TextWidth(dc, text, static_cast<size_t>(a) - line.from);
            const int right = x + TextWidth(dc, text, static_cast<size_t>(b) - line.from);
            RECT mark{left, y, right, y + height};
            gdi::FillSolid(dc, mark, palette::Current().selection);
            SetTextColor(dc, palette::Current().lightInk);
            ExtTextOutW(dc, left, y, ETO_CLIPPED, &mark, w->text.data() + a, static_cast<UINT>(b - a), nullptr);
            SetTextColor(dc, palette::Current().ink);
        }
        if (focused && selFrom == selTo && LineOf(lines, s.end) == static_cast<int>(i)) {
            const int caret = x + TextWidth(dc, text, static_cast<size_t>(s.end) - line.from);
            RECT bar{caret, y, caret + 1, y + height};
            FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void SetSel(HWND w, EditState& s, int start, int end)
{
    const int n = Length(w);
    if (start < 0) start = end = std::clamp(s.end, 0, n);  // -1: no selection, the caret stays
    if (end < 0 || end > n) end = n;
    s.start = std::clamp(start, 0, n);
    s.end = std::clamp(end, 0, n);
    KeepCaretInView(w, s);
    InvalidateRect(w, nullptr, TRUE);
}

// Replaces the selection; with limited, cuts `with` to the room the limit
// leaves.
void Replace(HWND w, EditState& s, std::u16string with, bool limited = false)
{
    const int from = std::min(s.start, s.end), to = std::max(s.start, s.end);
    if (limited && s.limit > 0) {
        const int room = std::max(0, s.limit - (Length(w) - (to - from)));
        if (static_cast<int>(with.size()) > room) with.resize(static_cast<size_t>(room));
    }
    w->text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), with);
    s.start = s.end = from + static_cast<int>(with.size());
    KeepCaretInView(w, s);
    InvalidateRect(w, nullptr, TRUE);
}

void OnChar(HWND w, EditState& s, char16_t c)
{
    if (w->style & ES_READONLY) return;
    if (c == VK_BACK) {
        if (s.start == s.end) {
            if (s.end == 0) return;
            s.start = s.end - 1;
        }
        Replace(w, s, u"");
    } else if (c == u'\r' || c == u'\n') {
        if (!Multi(w)) return;
        Replace(w, s, u"\r\n", true);
    } else if (c >= 0x20 || c == u'\t') {
        const int selected = std::abs(s.end - s.start);
        // A full box takes no more, and the selection stays.
        if (s.limit > 0 && Length(w) - selected >= s.limit) return;
        Replace(w, s, std::u16string(1, c), true);
    } else {
        return;
    }
    Notify(w);
}

// The caret position nearest to x (client coordinates) on a single line.
int PositionAt(HWND w, const EditState& s, int x)
{
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, FontOf(w));
    const RECT box = TextBox(w);
    const int origin = SingleLineX(w, dc, box, s);
    int best = 0, bestDistance = std::abs(x - origin);
    for (int i = 1; i <= Length(w); ++i) {
        const int distance = std::abs(x - (origin + TextWidth(dc, w->text.data(), static_cast<size_t>(i))));
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return best;
}

LRESULT OnPaint(HWND w, EditState& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    Paint(w, dc, s);
    EndPaint(w, &ps);
    return 0;
}

// A new text starts with the caret at its start; the limit stays.
LRESULT OnSetText(HWND w, EditState& s, WPARAM wParam, LPARAM lParam)
{
    const LRESULT r = DefWindowProcW(w, WM_SETTEXT, wParam, lParam);
    s.start = s.end = s.firstLine = s.scrollX = 0;
    InvalidateRect(w, nullptr, TRUE);
    return r;
}

// A new font or size moves the text under the caret.
LRESULT OnLayoutChange(HWND w, EditState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT r = DefWindowProcW(w, message, wParam, lParam);
    KeepCaretInView(w, s);
    InvalidateRect(w, nullptr, TRUE);
    return r;
}

LRESULT OnPenDown(HWND w, LPARAM lParam)
{
    SetFocus(w);
    if (!IsWindow(w)) return 0;
    // Taking the focus may have run anything; the state is looked up again.
    EditState& s = ControlStateOf<EditState>(w);
    // FIXME: in a multi-line control the tap still puts the caret at the end.
    const int to = Multi(w) ? Length(w) : PositionAt(w, s, static_cast<short>(LOWORD(lParam)));
    SetSel(w, s, to, to);
    return 0;
}

LRESULT OnKeyDown(HWND w, EditState& s, WPARAM wParam, LPARAM lParam)
{
    const int n = Length(w);
    switch (wParam) {
    case VK_LEFT: {
        const int to = std::max(0, std::min(s.start, s.end) - (s.start == s.end ? 1 : 0));
        SetSel(w, s, to, to);
        break;
    }
    case VK_RIGHT: {
        const int to = std::min(n, std::max(s.start, s.end) + (s.start == s.end ? 1 : 0));
        SetSel(w, s, to, to);
        break;
    }
    case VK_HOME: SetSel(w, s, 0, 0); break;
    case VK_END: SetSel(w, s, n, n); break;
    case VK_DELETE:
        if (w->style & ES_READONLY) break;
        if (s.start == s.end) {
            if (s.end >= n) break;
            s.end = s.start + 1;
        }
        Replace(w, s, u"");
        Notify(w);
        break;
    default:
        if (HWND parent = GetParent(w)) return SendMessageW(parent, WM_KEYDOWN, wParam, lParam);
        break;
    }
    return 0;
}

LRESULT OnGetSel(const EditState& s, WPARAM wParam, LPARAM lParam)
{
    const int from = std::min(s.start, s.end), to = std::max(s.start, s.end);
    if (auto* p = reinterpret_cast<DWORD*>(wParam)) *p = static_cast<DWORD>(from);
    if (auto* p = reinterpret_cast<DWORD*>(lParam)) *p = static_cast<DWORD>(to);
    return MAKELONG(from, to);
}

LRESULT OnReplaceSel(HWND w, EditState& s, LPARAM lParam)
{
    std::u16string with;
    if (const auto* p = reinterpret_cast<LPCWSTR>(lParam))
        for (; *p; ++p) with += *p;
    Replace(w, s, with, true);
    return 0;
}

LRESULT OnGetLineCount(HWND w)
{
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, FontOf(w));
    const RECT box = TextBox(w);
    const LRESULT n = static_cast<LRESULT>(Lines(w, dc, box.right - box.left).size());
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return n;
}

}  // namespace

LRESULT EditProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        w->control.reset();
        return DefWindowProcW(w, message, wParam, lParam);
    }
    EditState& s = ControlStateOf<EditState>(w);
    switch (message) {
    case WM_PAINT: return OnPaint(w, s);
    case WM_SETTEXT: return OnSetText(w, s, wParam, lParam);
    case WM_SETFONT:
    case WM_SIZE: return OnLayoutChange(w, s, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: return OnPenDown(w, lParam);
    case WM_CHAR: OnChar(w, s, static_cast<char16_t>(wParam)); return 0;
    case WM_KEYDOWN: return OnKeyDown(w, s, wParam, lParam);
    case EM_GETSEL: return OnGetSel(s, wParam, lParam);
    case EM_SETSEL: SetSel(w, s, static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam)); return 0;
    case EM_REPLACESEL: return OnReplaceSel(w, s, lParam);
    case EM_LIMITTEXT: s.limit = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)); return 0;
    case EM_GETLINECOUNT: return OnGetLineCount(w);
    default: return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace platform::user
