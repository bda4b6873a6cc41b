// The About box. Its link is an owner-drawn push button: blue underlined
// text on white, the same in every state; a tap opens the home page with the
// button as the owner and leaves the box open. The box stays a small window
// centred on the screen.
#include "dialogs/about_dialog.h"

#include <algorithm>
#include <string>

#include "dialogs/web_links.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/resource_ids.h"

HFONT aboutFont;

namespace {

constexpr int LinkTextCapacity = 100;
constexpr LONG LinkWeight = 800;
constexpr int LinkPoints = 10;

// The link button gets the dialog's font back before the link font goes,
// so that it never holds a deleted font.
void DeleteAboutFont(HWND dialog)
{
    if (!aboutFont) return;
    HWND button = dialog ? GetDlgItem(dialog, LinkButton) : nullptr;
    if (button && reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)) == aboutFont)
        SendMessageW(button, WM_SETFONT, static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0)), FALSE);
    DeleteObject(aboutFont);
    aboutFont = nullptr;
}

}  // namespace

HFONT SetupLinkButton(HWND dialog)
{
    HWND button = GetDlgItem(dialog, LinkButton);
    HDC dc = button ? GetDC(button) : nullptr;
    HFONT font = nullptr;
    if (button && dc) {
        LOGFONTW lf = {};
        GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)), sizeof lf, &lf);
        lf.lfUnderline = 1;
        if (!lf.lfFaceName[0]) {
            constexpr char16_t tahoma[] = u"Tahoma";
            for (int i = 0; tahoma[i]; ++i) lf.lfFaceName[i] = tahoma[i];
        }
        if (lf.lfHeight == 0) lf.lfHeight = (-LinkPoints * GetDeviceCaps(dc, LOGPIXELSY)) / 72;
        lf.lfWeight = LinkWeight;
        font = CreateFontIndirectW(&lf);
        if (font) {
            HGDIOBJ old = SelectObject(dc, font);
            WCHAR text[LinkTextCapacity];
            const int n = GetWindowTextW(button, text, LinkTextCapacity);
            SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            SIZE size = {0, 0};
            GetTextExtentExPointW(dc, text, n, 0, nullptr, nullptr, &size);
            const int width = size.cx + 2 * GetSystemMetrics(SM_CXEDGE);
            const int height = size.cy + 2 * GetSystemMetrics(SM_CYEDGE);
            SetWindowPos(button, dialog, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
            SelectObject(dc, old);
        }
    }
    if (button && dc) ReleaseDC(button, dc);
    return font;
}

void FitTextLines(HWND dialog)
{
    RECT client;
    if (!GetClientRect(dialog, &client)) return;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        WCHAR className[16];
        const int classLength = GetClassNameW(control, className, 16);
        const bool isStatic = classLength == 6 && std::u16string(className, 6) == u"STATIC";
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        if (!isStatic || (style & SS_TYPEMASK) != SS_LEFT) continue;
        WCHAR text[LinkTextCapacity];
        const int n = GetWindowTextW(control, text, LinkTextCapacity);
        if (n <= 0) continue;
        HDC dc = GetDC(control);
        if (!dc) continue;
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
        RECT needed{0, 0, 0, 0};
        DrawTextW(dc, text, n, &needed, DT_CALCRECT | DT_SINGLELINE | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
        if (old) SelectObject(dc, old);
        ReleaseDC(control, dc);
        // The control's place in the dialog's client area.
        RECT place;
        GetWindowRect(control, &place);
        POINT topLeft{place.left, place.top};
        ScreenToClient(dialog, &topLeft);
        const int width = place.right - place.left, height = place.bottom - place.top;
        const int roomX = std::max(width, static_cast<int>(client.right - topLeft.x));
        const int roomY = std::max(height, static_cast<int>(client.bottom - topLeft.y));
        const int wantX = std::min(std::max(width, static_cast<int>(needed.right - needed.left)), roomX);
        const int wantY = std::min(std::max(height, static_cast<int>(needed.bottom - needed.top)), roomY);
        if (wantX != width || wantY != height)
            SetWindowPos(control, nullptr, 0, 0, wantX, wantY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void DrawLinkButton(HWND dialog, int controlId, const DRAWITEMSTRUCT* drawItem)
{
    if (!drawItem) return;
    WCHAR text[LinkTextCapacity];
    const UINT n = GetDlgItemTextW(dialog, controlId, text, LinkTextCapacity);
    HDC dc = drawItem->hDC;
    const COLORREF oldInk = SetTextColor(dc, Colours_Current().titleInk);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldPaper = SetBkColor(dc, Colours_Paper());
    ExtTextOutW(dc, GetSystemMetrics(SM_CXEDGE) / 2, 0, ETO_OPAQUE, &drawItem->rcItem, text, n, nullptr);
    SetBkColor(dc, oldPaper);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldInk);
}

BOOL AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        aboutFont = SetupLinkButton(dialog);
        // The version line shows whole in any user-interface font.
        FitTextLines(dialog);
        return FALSE;
    case WM_DRAWITEM:
        DrawLinkButton(dialog, static_cast<int>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            DeleteAboutFont(dialog);
            return TRUE;
        case LinkButton: OpenHomePage(GetDlgItem(dialog, LinkButton)); return FALSE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

INT_PTR AboutBox_Open(HWND owner)
{
    // One box at a time: the link font is one global handle, and a second
    // box asked for while one is open (WM_HELP from another program) would
    // take it from the first.
    static bool open = false;
    if (open) return IDCANCEL;
    HRSRC resource = FindResourceW(appState.instance, MAKEINTRESOURCEW(AboutDialogResource), RT_DIALOG);
    if (!resource) return -1;
    open = true;
    const auto* dialogTemplate = static_cast<LPCDLGTEMPLATEW>(LoadResource(appState.instance, resource));
    const INT_PTR result = DialogBoxIndirectParamW(appState.instance, dialogTemplate, owner, &AboutProc, 0);
    // A box that went away without OK or Cancel (its owner destroyed) leaves
    // no font behind.
    DeleteAboutFont(nullptr);
    open = false;
    return result;
}
