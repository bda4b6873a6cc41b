// The search dialog: the messages of dialog 115 and the search box's
// right-to-left typing.
//
// The book stores its records in the order they are drawn, and the keyboard
// picture builds the search box's text from right to left. A word typed on
// a desktop keyboard comes in reading order, and inserted at the caret as
// usual it would stand backwards in the box and be searched for reversed.
// So the search box puts a typed character to the left of the one typed
// before it, as a tapped key does, and Backspace removes the character typed
// last (the one right of the caret); typing a word gives the same
// searchString as tapping its keys. The box opens with the stored string
// converted by the inverse of what OK does (SearchStringToText), in stored
// order in every mode, so open and OK leave it as it was.
#include "dialogs/search_dialog.h"

#include <cstdlib>
#include <cstring>

#include "dialogs/keyboard.h"
#include "dialogs/keyboard_drawing.h"
#include "search/search_engine.h"
#include "state/app_state.h"
#include "state/resource_ids.h"
#include "state/shell_switches.h"
#include "view/book_code.h"
#include "view/text_view.h"

SearchDialogState searchDialog;

namespace {

// The search box holds at most 33 characters; with its terminating 0 the
// text fits the 34-byte searchString.
constexpr int SearchBoxLimit = 33;
constexpr int SearchTextCapacity = SearchBoxLimit + 1;

void DeleteBoxFont()
{
    if (!searchDialog.boxFont) return;
    DeleteObject(searchDialog.boxFont);
    searchDialog.boxFont = nullptr;
}

void SearchDialogInit(HWND dialog)
{
    // The stored string as OK would take it back (not BookCodeToUnicode,
    // whose code page letters in mode 97 and reversal are not undone by OK).
    WCHAR text[SearchTextCapacity] = {};
    SearchStringToText(text, SearchTextCapacity);

    const LONG base = GetDialogBaseUnits();
    searchDialog.baseUnitX = LOWORD(base);
    searchDialog.baseUnitY = HIWORD(base);

    const FontSpec& spec = appState.topView ? appState.topView->font : appState.font;
    LOGFONTW lf = {};
    lf.lfHeight = StyleFontHeight(spec.size, 0);  // any stored size, as the panes take it
    lf.lfCharSet = HEBREW_CHARSET;                // the search box shows book text
    std::memcpy(lf.lfFaceName, spec.faceName, sizeof lf.lfFaceName);
    DeleteBoxFont();
    searchDialog.boxFont = CreateFontIndirectW(&lf);
    SendDlgItemMessageW(dialog, SearchBoxId, WM_SETFONT, reinterpret_cast<WPARAM>(searchDialog.boxFont), TRUE);
    SendDlgItemMessageW(dialog, SearchBoxId, EM_LIMITTEXT, SearchBoxLimit, 0);

    KeyboardPlacePicture(dialog);
    if (HWND picture = KeyboardPicture(dialog)) {
        searchDialog.pictureProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(picture, GWL_WNDPROC));
        SetWindowLongPtrW(picture, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&KeyboardPictureProc));
    }
    if (HWND box = GetDlgItem(dialog, SearchBoxId)) {
        searchDialog.boxProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWL_WNDPROC));
        SetWindowLongPtrW(box, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SearchBoxProc));
    }
    SetDlgItemTextW(dialog, SearchBoxId, text);
}

void CloseSearchDialog(HWND dialog, int result)
{
    EndDialog(dialog, result);
    SHSipPreference(appState.mainWindow, SIP_FORCEDOWN);
    SipShowIM(SIPF_OFF);
    SHFullScreen(appState.mainWindow, SHFS_HIDESIPBUTTON);
}

void SearchDialogOk(HWND dialog)
{
    WCHAR text[SearchTextCapacity] = {};
    GetDlgItemTextW(dialog, SearchBoxId, text, SearchTextCapacity);
    SearchTextToBookCode(text);
    if (appState.searchString[0] == 0) {
        CloseSearchDialog(dialog, IDOK);
        return;
    }
    const SearchFrom from = searchDialog.from ? searchDialog.from() : SearchFrom{};
    const SearchHit hit = Search_FindNext(appState.searchString, from);
    if (hit.found) {
        searchDialog.hit = hit;
        CloseSearchDialog(dialog, IDOK);
        return;
    }
    // Not found: the box's text selected, to be typed over or tried again.
    MessageBoxW(dialog, NotFoundText, AppTitle, MB_OK);
    if (IsWindow(dialog)) SendDlgItemMessageW(dialog, SearchBoxId, EM_SETSEL, 0, -1);
}

}  // namespace

LRESULT KeyboardPictureProc(HWND picture, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC own = searchDialog.pictureProc;
    if (!own) return DefWindowProcW(picture, message, wParam, lParam);
    if (message != WM_PAINT) return CallWindowProcW(own, picture, message, wParam, lParam);
    // At the handheld's scale the bitmap is the picture, pixel for pixel.
    HDC probe = GetDC(picture);
    const bool sharp = probe && Keyboard_DrawsAboveLogicalSize(probe);
    if (probe) ReleaseDC(picture, probe);
    if (!sharp) return CallWindowProcW(own, picture, message, wParam, lParam);
    PAINTSTRUCT paint;
    if (HDC dc = BeginPaint(picture, &paint)) {
        Keyboard_DrawPicture(dc, 0, 0);
        EndPaint(picture, &paint);
    }
    return 0;
}

LRESULT SearchBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC own = searchDialog.boxProc;
    if (!own) return DefWindowProcW(box, message, wParam, lParam);
    if (message != WM_CHAR) return CallWindowProcW(own, box, message, wParam, lParam);
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (wParam == VK_BACK) {
        // The character typed last stands right of the caret.
        if (start != end) return CallWindowProcW(own, box, message, wParam, lParam);
        CallWindowProcW(own, box, WM_KEYDOWN, VK_DELETE, 0);
        return 0;
    }
    if (wParam < 0x20) return CallWindowProcW(own, box, message, wParam, lParam);
    const int before = GetWindowTextLengthW(box);
    const LRESULT result = CallWindowProcW(own, box, message, wParam, lParam);
    // Taken (not refused by the limit): the caret goes left of it.
    if (IsWindow(box) && GetWindowTextLengthW(box) == before - static_cast<int>(end - start) + 1) {
        SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        const WPARAM caret = start > 0 ? start - 1 : 0;
        SendMessageW(box, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    }
    return result;
}

BOOL SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: SearchDialogInit(dialog); return TRUE;
    case WM_LBUTTONDOWN: return KeyboardHitTest(dialog, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: SearchDialogOk(dialog); return TRUE;
        case IDCANCEL: CloseSearchDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) return FALSE;
        if (AllowSipInHebrewSearch) SHFullScreen(appState.mainWindow, SHFS_SHOWSIPBUTTON);
        if (LOWORD(wParam) == WA_ACTIVE && taskBarWindow) ShowWindow(taskBarWindow, SW_HIDE);
        return FALSE;
    case WM_DESTROY: DeleteBoxFont(); return TRUE;
    default: return FALSE;
    }
}

INT_PTR SearchDialog_Open(HWND owner, SearchFromFunction from, SearchHit* hit)
{
    *hit = SearchHit{};
    // One dialog at a time: the box's font is one global handle, and a
    // second dialog asked for while one is open (command 116 from another
    // program) would take it from the first.
    static bool open = false;
    if (open) return IDCANCEL;
    HRSRC resource = FindResourceW(appState.instance, MAKEINTRESOURCEW(SearchDialogResource), RT_DIALOG);
    if (!resource) return -1;
    open = true;
    searchDialog.from = from;
    searchDialog.hit = SearchHit{};
    const auto* dialogTemplate = static_cast<LPCDLGTEMPLATEW>(LoadResource(appState.instance, resource));
    const INT_PTR result = DialogBoxIndirectParamW(appState.instance, dialogTemplate, owner, &SearchDialogProc, 0);
    DeleteBoxFont();
    open = false;
    *hit = searchDialog.hit;
    searchDialog.hit = SearchHit{};
    searchDialog.from = nullptr;
    return result;
}
