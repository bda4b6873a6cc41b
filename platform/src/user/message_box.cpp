// Message boxes: a modal window centred on the screen with a caption, an
// icon, the text (wrapped, several lines where it has "\n") and a row of
// buttons. Return chooses the focused button, Escape the Cancel button (or
// OK when that is the only one). An answer queued by the automation or a
// test returns at once without showing anything. Every box writes a log line
// `messagebox "TEXT" "CAPTION" -> ID`.
//
// The box's state lives in RunBox's frame; the window only points to it.
// When the owner is closed while the box is up, the box's loop is cut and the
// box returns 0 before the owner goes; when the box's own window is destroyed
// under it, it returns 0 too and its dead handle is not touched again.
#include <algorithm>
#include <deque>
#include <string>

#include "gdi/gdi_internal.h"
#include "kernel/log.h"
#include "platform/controls.h"
#include "platform/runtime.h"
#include "user/palette.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

constexpr char16_t BoxClass[] = u"#MessageBox";
constexpr int Margin = 8;
constexpr int IconSize = 24;
constexpr int ButtonWidth = 56;
constexpr int ButtonHeight = 22;
constexpr int ButtonGap = 6;
// What a box returns when it ends without an answer: its owner went away,
// its window was destroyed or the program is quitting. No button means 0,
// so the caller does none of the things the buttons stand for.
constexpr int NoAnswer = 0;

std::deque<int> g_answers;

struct Button {
    int id;
    const char16_t* label;
};

struct BoxState {
    std::u16string text;
    UINT type = 0;
    std::vector<Button> buttons;
    int result = 0;
    bool done = false;
    RECT textRect{0, 0, 0, 0};
};

std::vector<Button> ButtonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    default: return {{IDOK, u"OK"}};
    }
}

bool HasButton(const BoxState& s, int id)
{
    return std::any_of(s.buttons.begin(), s.buttons.end(), [id](const Button& b) { return b.id == id; });
}

// The button Escape stands for; 0 when Escape does nothing (Yes/No boxes).
int EscapeResult(const BoxState& s)
{
    if (HasButton(s, IDCANCEL)) return IDCANCEL;
    if (s.buttons.size() == 1) return s.buttons.front().id;
    return 0;
}

void Finish(HWND box, int id)
{
    auto* s = reinterpret_cast<BoxState*>(box->dialogUser);
    if (!s || s->done) return;
    s->result = id;
    s->done = true;
}

void DrawIcon(HDC dc, UINT type, int x, int y)
{
    const UINT icon = type & 0xF0;
    if (!icon) return;
    COLORREF color = palette::Current().infoMark;
    const char16_t* mark = u"i";
    if (icon == MB_ICONHAND) {
        color = palette::Current().errorMark;
        mark = u"x";
    } else if (icon == MB_ICONQUESTION) {
        mark = u"?";
    } else if (icon == MB_ICONEXCLAMATION) {
        color = palette::Current().warningMark;
        mark = u"!";
    }
    HBRUSH brush = CreateSolidBrush(color);
    RECT r{x, y, x + IconSize, y + IconSize};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, palette::Current().markInk);
    DrawTextW(dc, mark, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

LRESULT BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<BoxState*>(box->dialogUser);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(box, &ps);
        if (s) {
            HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            const int oldMode = SetBkMode(dc, TRANSPARENT);
            DrawIcon(dc, s->type, Margin, Margin);
            RECT t = s->textRect;
            DrawTextW(dc, s->text.c_str(), static_cast<int>(s->text.size()), &t, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
            SetBkMode(dc, oldMode);
            SelectObject(dc, oldFont);
        }
        EndPaint(box, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (s && HIWORD(wParam) == BN_CLICKED && HasButton(*s, LOWORD(wParam))) Finish(box, LOWORD(wParam));
        else if (s && LOWORD(wParam) == IDOK && HasButton(*s, IDOK)) Finish(box, IDOK);
        return 0;
    case WM_KEYDOWN:
        if (!s) return 0;
        if (wParam == VK_ESCAPE) {
            if (int id = EscapeResult(*s)) Finish(box, id);
        } else if (wParam == VK_RETURN) {
            Finish(box, s->buttons.front().id);
        }
        return 0;
    case WM_CLOSE:
        // Closing the box (the input has ended) answers like Escape, or No
        // when the box has no Cancel button.
        if (s) Finish(box, EscapeResult(*s) ? EscapeResult(*s) : (HasButton(*s, IDNO) ? IDNO : s->buttons.back().id));
        return 0;
    default: return DefWindowProcW(box, message, wParam, lParam);
    }
}

void RegisterBoxClass() { RegisterClassOnce(BoxClass, &BoxProc, GetSysColorBrush(COLOR_WINDOW)); }

int RunBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)
{
    RegisterBoxClass();
    BoxState state;
    state.text = text;
    state.type = type;
    state.buttons = ButtonsFor(type);

    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int buttonsW = static_cast<int>(state.buttons.size()) * (ButtonWidth + ButtonGap) - ButtonGap;
    const int textLeft = Margin + ((type & 0xF0) ? IconSize + Margin : 0);
    int boxW = std::min(screenW - 16, 320);
    boxW = std::max(boxW, std::min(screenW, buttonsW + 2 * Margin + 2 * BorderWidth));

    // Measure the text at the width it has.
    HDC measure = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(measure, GetStockObject(SYSTEM_FONT));
    RECT textRect{textLeft, Margin, boxW - 2 * BorderWidth - Margin, Margin};
    DrawTextW(measure, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(measure, oldFont);
    DeleteDC(measure);
    textRect.right = boxW - 2 * BorderWidth - Margin;
    state.textRect = textRect;
    const int contentH = std::max<int>(textRect.bottom, (type & 0xF0) ? Margin + IconSize : 0);
    const int clientH = contentH + Margin + ButtonHeight + Margin;
    const int boxH = std::min(screenH, clientH + CaptionHeight + BorderWidth);

    HWND previousFocus = GetFocus();
    HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, BoxClass, caption.c_str(), WS_POPUP | WS_CAPTION,
                               std::max(0, (screenW - boxW) / 2), std::max(0, (screenH - boxH) / 2), boxW, boxH, owner, nullptr,
                               nullptr, nullptr);
    if (!box) return 0;
    box->dialogUser = reinterpret_cast<LONG_PTR>(&state);

    RECT client;
    GetClientRect(box, &client);
    int x = (client.right - buttonsW) / 2;
    const int y = client.bottom - Margin - ButtonHeight;
    HWND first = nullptr;
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        const Button& b = state.buttons[i];
        const bool isDefault = (i == 0 && !(type & MB_DEFBUTTON2)) || (i == 1 && (type & MB_DEFBUTTON2));
        HWND bw = CreateWindowExW(
            0, u"BUTTON", b.label, WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x, y,
            ButtonWidth, ButtonHeight, box, reinterpret_cast<HMENU>(static_cast<uintptr_t>(b.id)), nullptr, nullptr);
        if (isDefault || !first) first = bw;
        x += ButtonWidth + ButtonGap;
    }

    HWND disabledOwner = nullptr;
    if (IsWindow(owner)) {
        HWND top = owner;
        while (GetParent(top) && !(top->style & WS_POPUP) && top->parent) top = top->parent;
        if (IsWindowEnabled(top)) {
            EnableWindow(top, FALSE);
            disabledOwner = top;
        }
    }
    ShowWindow(box, SW_SHOW);
    SetFocus(first ? first : box);
    const ModalEnd end = RunModalLoop(box, state.done);
    if (disabledOwner && IsWindow(disabledOwner)) EnableWindow(disabledOwner, TRUE);
    // A box destroyed under its loop is gone with its handle; otherwise it
    // forgets the state before it goes.
    if (end != ModalEnd::WindowGone) {
        box->dialogUser = 0;
        DestroyWindow(box);
    }
    if (IsWindow(previousFocus)) SetFocus(previousFocus);
    return state.done ? state.result : NoAnswer;
}

}  // namespace

void ResetMessageBoxAnswers() { g_answers.clear(); }

}  // namespace platform::user

using namespace platform::user;
namespace gdi = platform::gdi;
namespace backend = platform::backend;

void Platform_QueueMessageBoxAnswer(int id) { g_answers.push_back(id); }

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    const std::u16string body = FromWide(text);
    // A box without a caption of its own is titled "Error", as on the platform.
    const std::u16string title = caption ? FromWide(caption) : std::u16string(u"Error");
    int result;
    if (!g_answers.empty()) {
        result = g_answers.front();
        g_answers.pop_front();
    } else {
        result = RunBox(owner, body, title, type);
    }
    platform::Log("messagebox " + platform::QuoteForLog(body) + " " + platform::QuoteForLog(title) + " -> " +
                  std::to_string(result));
    return result;
}
