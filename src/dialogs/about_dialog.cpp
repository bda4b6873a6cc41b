// The About box. Its link is an owner-drawn push button: blue underlined
// text on white, the same in every state; a tap opens the home page with the
// button as the owner and leaves the box open. The box stays a small window
// centred on the screen.
#include "dialogs/about_dialog.h"

#include "dialogs/web_links.h"
#include "resources/resource_ids.h"
#include "shell/app_state.h"

HFONT aboutFont;

namespace {

constexpr int LinkTextCapacity = 100;
constexpr LONG LinkWeight = 800;
constexpr int LinkPoints = 10;
constexpr COLORREF LinkInk = 0xFF0000;    // blue
constexpr COLORREF LinkPaper = 0xFFFFFF;  // white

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

void DrawLinkButton(HWND dialog, int controlId, const DRAWITEMSTRUCT* drawItem)
{
    if (!drawItem) return;
    WCHAR text[LinkTextCapacity];
    const UINT n = GetDlgItemTextW(dialog, controlId, text, LinkTextCapacity);
    HDC dc = drawItem->hDC;
    const COLORREF oldInk = SetTextColor(dc, LinkInk);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldPaper = SetBkColor(dc, LinkPaper);
    ExtTextOutW(dc, GetSystemMetrics(SM_CXEDGE) / 2, 0, ETO_OPAQUE, &drawItem->rcItem, text, n, nullptr);
    SetBkColor(dc, oldPaper);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldInk);
}

BOOL AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: aboutFont = SetupLinkButton(dialog); return FALSE;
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
