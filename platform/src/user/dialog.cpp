// The dialog manager: dialogs made from templates and run modally.
//
// DialogBoxIndirectParamW reads the template, makes the dialog window
// (class "Dialog") hidden, gives it and its controls the template's font,
// sends WM_INITDIALOG, shows the dialog and runs the shared modal loop until
// EndDialog is called or the dialog goes away. The state of one run lives on
// the stack of DialogBoxIndirectParamW, which outlives the window in every
// case; the window finds it through a table that forgets the window when it
// is destroyed. So a dialog destroyed from its own procedure, or with its
// owner, only ends its loop, and nothing touches the dead window afterwards.
//
// The dialog window's procedure hands every message to the dialog procedure
// first and does the default for the messages that procedure leaves (FALSE):
// WM_CLOSE becomes IDCANCEL, the background is white. The keys Enter, Escape
// and Tab are taken in the modal loop (IsDialogMessageW) before they reach
// the focused control.
#include <algorithm>
#include <climits>
#include <map>

#include "kernel/log.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "resources/resource_table.h"
#include "user/dialog_template.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

constexpr char16_t DialogClass[] = u"Dialog";

struct DialogRun {
    DLGPROC proc = nullptr;
    bool done = false;
    INT_PTR result = IDCANCEL;
};

std::map<HWND, DialogRun*>& Dialogs()
{
    static std::map<HWND, DialogRun*> dialogs;
    return dialogs;
}

// The run of the dialog being created, adopted by its first message.
DialogRun* g_creating = nullptr;

DialogRun* RunOf(HWND w)
{
    auto it = Dialogs().find(w);
    return it == Dialogs().end() ? nullptr : it->second;
}

int Scale(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>(product >= 0 ? (product + denominator / 2) / denominator : (product - denominator / 2) / denominator);
}

RECT DialogUnitsToPixels(int x, int y, int cx, int cy)
{
    const LONG base = GetDialogBaseUnits();
    const int bx = LOWORD(base), by = HIWORD(base);
    return RECT{Scale(x, bx, 4), Scale(y, by, 8), Scale(x + cx, bx, 4), Scale(y + cy, by, 8)};
}

bool IsDescendant(HWND ancestor, HWND w)
{
    for (; w; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

bool IsPushButton(HWND w)
{
    if (!EqualNoCase(w->className, u"BUTTON")) return false;
    const DWORD kind = w->style & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

// The id Enter stands for: the focused push button, else the default push
// button, else IDOK.
HWND DefaultButton(HWND dialog, HWND focus)
{
    if (focus && focus != dialog && IsDescendant(dialog, focus) && IsPushButton(focus)) return focus;
    for (HWND c : dialog->children)
        if (EqualNoCase(c->className, u"BUTTON") && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && IsWindowEnabled(c)) return c;
    return nullptr;
}

void SendCommand(HWND dialog, int id, HWND control)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

LRESULT DialogWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogRun* run = RunOf(w);
    if (!run && g_creating) {
        run = g_creating;
        g_creating = nullptr;
        Dialogs()[w] = run;
    }
    if (!run) return DefDlgProcW(w, message, wParam, lParam);
    const BOOL handled = run->proc ? run->proc(w, message, wParam, lParam) : FALSE;
    if (message == WM_DESTROY) {
        // The loop ends with the window; EndDialog's value, if any, stays.
        run->done = true;
        Dialogs().erase(w);
        return 0;
    }
    if (!IsWindow(w)) return 0;
    if (handled) {
        switch (message) {
        case WM_INITDIALOG:
        case WM_CTLCOLORSTATIC:
        case WM_GETDLGCODE: return handled;
        default: return w->dialogResult;
        }
    }
    if (message == WM_INITDIALOG) return FALSE;
    return DefDlgProcW(w, message, wParam, lParam);
}

void RegisterDialogClass() { RegisterClassOnce(DialogClass, &DialogWindowProc, GetSysColorBrush(COLOR_WINDOW)); }

// Moves the focus to control, selecting the whole text of an edit control
// entered with Tab.
void FocusControl(HWND control, bool selectAll)
{
    if (!control) return;
    SetFocus(control);
    if (selectAll && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) SendMessageW(control, EM_SETSEL, 0, -1);
}

// The window (of the dialog's screen area) that would need to be shown for
// the whole dialog: clamped to the screen.
RECT PlaceDialog(const DialogDescription& d, HWND owner)
{
    const RECT client = DialogUnitsToPixels(0, 0, d.cx, d.cy);
    int width = client.right, height = client.bottom;
    const bool caption = (d.style & WS_CAPTION) == WS_CAPTION;
    const bool frame = (d.style & (WS_CAPTION | WS_BORDER | WS_DLGFRAME)) != 0;
    if (frame) {
        width += 2 * BorderWidth;
        height += (caption ? CaptionHeight : BorderWidth) + BorderWidth;
    }
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    width = std::min(width, sw);
    height = std::min(height, sh);
    int x, y;
    if (d.style & DS_CENTER) {
        x = (sw - width) / 2;
        y = (sh - height) / 2;
    } else {
        const RECT at = DialogUnitsToPixels(d.x, d.y, 0, 0);
        POINT origin{0, 0};
        if (IsWindow(owner) && !(d.style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
        x = std::clamp(static_cast<int>(origin.x + at.left), 0, sw - width);
        y = std::clamp(static_cast<int>(origin.y + at.top), 0, sh - height);
    }
    return RECT{x, y, x + width, y + height};
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(dialog)) return 0;
    switch (message) {
    case WM_CLOSE: SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL)); return 0;
    case WM_SETFOCUS:
        // A dialog given the focus hands it to its first tab stop, if any.
        if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) FocusControl(first, true);
        return 0;
    default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param)
{
    // A template from the resources is read within its resource; one built
    // by the caller is trusted to be whole.
    size_t size = RegisteredResourceSize(dialogTemplate);
    if (size == 0) size = SIZE_MAX;
    DialogDescription d;
    if (!ReadDialogTemplate(dialogTemplate, size, d)) return -1;
    RegisterDialogClass();

    if (IsWindow(owner))
        while (owner->parent) owner = owner->parent;
    else owner = nullptr;
    const RECT place = PlaceDialog(d, owner);
    DialogRun run;
    run.proc = procedure;
    g_creating = &run;
    HWND dialog = CreateWindowExW(d.exStyle, DialogClass, d.caption.c_str(),
                                  (d.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD)) | WS_POPUP, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, owner, nullptr, instance, nullptr);
    g_creating = nullptr;
    if (!dialog) return -1;
    auto ours = [&] { return RunOf(dialog) == &run && IsWindow(dialog); };

    HFONT font = nullptr;
    if (d.style & DS_SETFONT) {
        LOGFONTW lf{};
        lf.lfHeight = -Scale(d.pointSize, 96, 72);
        lf.lfWeight = FW_NORMAL;
        std::copy_n(d.face.begin(), std::min<size_t>(d.face.size(), LF_FACESIZE - 1), lf.lfFaceName);
        font = CreateFontIndirectW(&lf);
        if (font && ours()) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    bool made = ours();
    for (const DialogItem& item : d.items) {
        if (!made) break;
        const RECT r = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
        HWND control = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(),
                                       (item.style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP), r.left, r.top, r.right - r.left,
                                       r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)),
                                       instance, nullptr);
        // A control of a class that does not exist makes the dialog fail,
        // as a damaged template must not show half a dialog.
        if (!control) made = false;
        else if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        made = made && ours();
    }
    if (!made) {
        if (ours()) DestroyWindow(dialog);
        if (font) DeleteObject(font);
        return -1;
    }

    HWND disabledOwner = nullptr;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabledOwner = owner;
    }
    HWND previousFocus = GetFocus();
    platform::Log("dialog " + platform::QuoteForLog(d.caption));

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT focusFirst = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (ours() && !run.done) {
        if (focusFirst) FocusControl(first ? first : dialog, first != nullptr);
        ShowWindow(dialog, SW_SHOW);
        // The keyboard goes to the new dialog: a focus left in another
        // window (a dialog underneath, when the procedure set none of its
        // own) would send Enter and Escape there.
        if (ours() && !IsDescendant(dialog, GetFocus())) SetFocus(dialog);
    }
    // However the loop ends (answered, cut because the owner goes, the quit
    // message, the dialog destroyed under it), the run's state is on this
    // stack and the window is touched again only if it is still ours.
    if (ours() && !run.done) static_cast<void>(RunModalLoop(dialog, run.done));

    // The owner comes back before the dialog goes, so that it is the one
    // activated.
    if (disabledOwner && IsWindow(disabledOwner)) EnableWindow(disabledOwner, TRUE);
    if (ours()) DestroyWindow(dialog);
    Dialogs().erase(dialog);
    if (font) DeleteObject(font);
    if (IsWindow(previousFocus)) SetFocus(previousFocus);
    platform::Log("dialog " + platform::QuoteForLog(d.caption) + " -> " + std::to_string(run.result));
    return run.result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogRun* run = RunOf(dialog);
    if (!run || !IsWindow(dialog)) return FALSE;
    if (!run->done) {
        run->result = result;
        run->done = true;
    }
    return TRUE;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!msg || !RunOf(dialog) || !IsWindow(dialog) || !IsDescendant(dialog, msg->hwnd)) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR) return FALSE;
    const LRESULT code =
        msg->hwnd != dialog ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
    if (code & DLGC_WANTALLKEYS) return FALSE;
    if (msg->message == WM_CHAR) {
        // The characters of the keys taken here go no further.
        if (msg->wParam == u'\t') return (code & DLGC_WANTTAB) ? FALSE : TRUE;
        return (msg->wParam == u'\r' || msg->wParam == 0x1B) ? TRUE : FALSE;
    }
    switch (msg->wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return FALSE;
        HWND focus = GetFocus();
        HWND next = GetNextDlgTabItem(dialog, IsDescendant(dialog, focus) ? focus : nullptr,
                                      (GetKeyState(VK_SHIFT) & 0x8000) ? TRUE : FALSE);
        FocusControl(next, true);
        return TRUE;
    }
    case VK_RETURN: {
        HWND button = DefaultButton(dialog, GetFocus());
        SendCommand(dialog, button ? button->id : IDOK, button);
        return TRUE;
    }
    case VK_ESCAPE: SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL)); return TRUE;
    default: return FALSE;
    }
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog)) return nullptr;
    std::vector<HWND> stops;
    for (HWND c : dialog->children)
        if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) stops.push_back(c);
    if (stops.empty()) return nullptr;
    auto at = std::find(stops.begin(), stops.end(), control);
    if (at == stops.end()) return previous ? stops.back() : stops.front();
    const size_t i = static_cast<size_t>(at - stops.begin()), n = stops.size();
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (!IsWindow(dialog) || !rect) return FALSE;
    const RECT r = DialogUnitsToPixels(rect->left, rect->top, 0, 0);
    const RECT e = DialogUnitsToPixels(rect->right, rect->bottom, 0, 0);
    *rect = RECT{r.left, r.top, e.left, e.top};
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        if (buffer && capacity > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, buffer, capacity));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) { return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0)); }

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (!IsWindow(dialog)) return FALSE;
    for (HWND c : std::vector<HWND>(dialog->children))
        if (IsWindow(c) && c->id >= first && c->id <= last)
            SendMessageW(c, BM_SETCHECK, c->id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
