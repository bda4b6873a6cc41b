// The font chooser dialog.
//
// The face list is built afresh at every opening: EnumFontFamiliesW reports
// each installed family to FaceEnumProc, which keeps it in a FaceNode taken
// from blocks of 25, marked when the family has the pointed Hebrew letters,
// and the sorted list box then gets the marked names, or every name while
// "All Fonts" is checked (it opens checked when the face to select is not a
// marked one). The size list holds a fixed row of sizes, with a stored size
// below 10 put first and an offered size (the desktop's, at a first start)
// in its place; without a stored size it selects the height the panes draw
// at. The two radio buttons stand for the mapping modes 224 and 1488; a mode
// of 97 checks neither and stays unless the user picks one. The preview is
// a right-aligned multi-line edit control that shows, in the face and size
// picked so far, the first words of a pointed sentence of the lesson shown,
// in the mode checked, as many as fit one line (font_preview.h); without a
// lesson it shows the mode's 27 letters, from the last down to the first.
//
// Desktop extensions: the handheld listed every family, showed the bare
// alphabet and listed an unlisted size nowhere. The face list's filter, the
// sentence and the offered size are for a desktop's hundreds of families
// and a first size that is rarely one of the list's. A dialog no wider than
// the handheld's 240 pixels keeps the handheld's picture exactly: every
// family listed, no "All Fonts" box, the 27 letters in the preview.
// Nothing reaches the FontSpec before OK, except that a FontSpec without a
// mode (0) gets 1488 as soon as the dialog opens.
#include "dialogs/font_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "dialogs/dialog_screen.h"
#include "dialogs/font_preview.h"
#include "state/app_state.h"
#include "state/resource_ids.h"
#include "state/shell_switches.h"
#include "view/text_view.h"

FontDialogState fontDialogState;

namespace {

constexpr int StandardSizes[] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};
constexpr int FirstStandardSize = 10;
static_assert(StandardSizes[0] == SmallestTextSize && std::size(StandardSizes) > 0 &&
              StandardSizes[std::size(StandardSizes) - 1] == LargestTextSize);
// The height font creation uses for a size of 0.
constexpr int DefaultFontHeight = 16;
constexpr int PreviewLetters = 27;
// Full screen without a menu bar, the caption's OK button, the input panel down.
constexpr DWORD FontDialogScreenFlags = 0x1E;
// The check box under the face list: the rows it takes from the list, the
// gap above it, and its height.
constexpr int AllFontsRoom = 14;
constexpr int AllFontsGap = 2;
constexpr int ButtonHeight = 10;
// The handheld's dialog width: a dialog this wide or narrower is laid out
// and filled as the handheld's was.
constexpr int HandheldDialogWidth = 240;

WCHAR previewText[PreviewLetters + 1];
// The edit control's inner margin on each side, left out of the width the
// preview sentence is fitted to.
constexpr int PreviewMargin = 4;
// The Hebrew letters and the points a listed family must have: the points
// from sheva to dagesh and the shin and sin dots, except the holam for vav
// (U+05BA), which the book never draws and which faces made before it was
// encoded lack though they point the book's text well.
constexpr WCHAR FirstLetter = 0x05D0, LastLetter = 0x05EA;
constexpr WCHAR FirstPoint = 0x05B0, LastPoint = 0x05BC;
constexpr WCHAR HolamForVav = 0x05BA;
constexpr WCHAR ShinDot = 0x05C1, SinDot = 0x05C2;

const std::u16string& PointedHebrew()
{
    static const std::u16string characters = [] {
        std::u16string c;
        for (WCHAR u = FirstLetter; u <= LastLetter; ++u) c += u;
        for (WCHAR u = FirstPoint; u <= LastPoint; ++u)
            if (u != HolamForVav) c += u;
        c += ShinDot;
        c += SinDot;
        return c;
    }();
    return characters;
}

// The decimal text of a size.
void SizeText(int size, WCHAR* out, int capacity)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", size);
    int i = 0;
    for (; digits[i] && i < capacity - 1; ++i) out[i] = static_cast<WCHAR>(digits[i]);
    out[i] = 0;
}

bool SameFace(const WCHAR* a, const WCHAR* b)
{
    int i = 0;
    for (; a[i] && a[i] == b[i]; ++i) { }
    return a[i] == b[i];
}

bool AllFontsShown(HWND dialog) { return SendDlgItemMessageW(dialog, AllFontsButton, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Fills the face list (the pointed families, or all with "All Fonts") and
// selects the first entry that begins with face.
void FillFaceList(HWND dialog, const WCHAR* face)
{
    const bool all = AllFontsShown(dialog) || !fontDialogState.desktopLayout;
    SendDlgItemMessageW(dialog, FaceListControl, LB_RESETCONTENT, 0, 0);
    for (FaceNode* node = fontDialogState.firstNode; node; node = node->next)
        if (all || node->pointed)
            SendDlgItemMessageW(dialog, FaceListControl, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->faceName));
    SendDlgItemMessageW(dialog, FaceListControl, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face));
}

// The face the list opens on: the stored one, else the one the panes draw.
const WCHAR* FaceToSelect(const FontSpec* spec) { return spec->faceName[0] ? spec->faceName : fontDialogState.drawnFace; }

// Whether an installed family that begins with face lacks the points: the
// list then opens with "All Fonts", so that the face is shown.
bool FaceNeedsAllFonts(const WCHAR* face)
{
    if (!face[0]) return false;
    for (FaceNode* node = fontDialogState.firstNode; node; node = node->next) {
        int i = 0;
        while (face[i] && node->faceName[i] == face[i]) ++i;
        if (!face[i]) return !node->pointed;
    }
    return false;
}

// The family the panes draw with when no face is stored: the one the font
// layer stands in with for book text. Selecting it at a first start makes
// OK without a pick keep what the user sees (an empty name would select
// whichever family sorts first).
void FindDrawnFace(HDC dc, const FontSpec* spec)
{
    fontDialogState.drawnFace[0] = 0;
    if (spec->faceName[0] || !dc) return;
    LOGFONTW lf = {};
    lf.lfHeight = spec->size;
    lf.lfCharSet = HEBREW_CHARSET;
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return;
    HGDIOBJ old = SelectObject(dc, font);
    GetTextFaceW(dc, LF_FACESIZE, fontDialogState.drawnFace);
    SelectObject(dc, old);
    DeleteObject(font);
}

void FillSizeList(HWND dialog, const FontSpec* spec)
{
    SendDlgItemMessageW(dialog, SizeListControl, LB_RESETCONTENT, 0, 0);
    const int stored = spec->size;
    WCHAR text[16];
    if (stored != 0 && stored < FirstStandardSize) {
        SizeText(stored, text, 16);
        SendDlgItemMessageW(dialog, SizeListControl, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // An offered size that the list lacks stands before the first larger
    // one (or last).
    const int offered = fontDialogState.offeredSize;
    const bool offerListed = offered < FirstStandardSize ||
                             std::find(std::begin(StandardSizes), std::end(StandardSizes), offered) != std::end(StandardSizes);
    bool offerAdded = offerListed;
    for (int size : StandardSizes) {
        if (!offerAdded && offered < size) {
            SizeText(offered, text, 16);
            SendDlgItemMessageW(dialog, SizeListControl, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            offerAdded = true;
        }
        SizeText(size, text, 16);
        SendDlgItemMessageW(dialog, SizeListControl, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    if (!offerAdded) {
        SizeText(offered, text, 16);
        SendDlgItemMessageW(dialog, SizeListControl, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // Without a stored size the panes draw at the font layer's default
    // height, and that is the size shown selected.
    SizeText(stored != 0 ? stored : DefaultFontHeight, text, 16);
    SendDlgItemMessageW(dialog, SizeListControl, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

// Scrolls a list so that its selected row shows whole; a list without a
// selection keeps its place.
void ShowSelectedRow(HWND dialog, int list)
{
    const LRESULT selected = SendDlgItemMessageW(dialog, list, LB_GETCURSEL, 0, 0);
    if (selected != LB_ERR) SendDlgItemMessageW(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The selected face, cut to the 31 units a face name holds; false when
// nothing is selected.
bool SelectedFace(HWND dialog, WCHAR* out)
{
    const LRESULT index = SendDlgItemMessageW(dialog, FaceListControl, LB_GETCURSEL, 0, 0);
    if (index < 0) return false;
    const LRESULT length = SendDlgItemMessageW(dialog, FaceListControl, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return false;
    auto* text = static_cast<WCHAR*>(std::calloc(static_cast<size_t>(length) + 1, sizeof(WCHAR)));
    if (!text) return false;
    SendDlgItemMessageW(dialog, FaceListControl, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    int i = 0;
    for (; i < LF_FACESIZE - 1 && text[i]; ++i) out[i] = text[i];
    out[i] = 0;
    std::free(text);
    return true;
}

// The selected size's value; false when nothing is selected.
bool SelectedSize(HWND dialog, LONG& out)
{
    const LRESULT index = SendDlgItemMessageW(dialog, SizeListControl, LB_GETCURSEL, 0, 0);
    if (index < 0) return false;
    const LRESULT length = SendDlgItemMessageW(dialog, SizeListControl, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0 || length > 15) return false;
    WCHAR text[16] = {};
    SendDlgItemMessageW(dialog, SizeListControl, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    LONG value = 0;
    for (int i = 0; text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
    out = value;
    return true;
}

// The preview control gets the dialog's own font back before the preview
// font goes, so that it never holds a deleted font.
void DeletePreviewFont(HWND dialog)
{
    if (!fontDialogState.previewFont) return;
    HWND preview = GetDlgItem(dialog, PreviewControl);
    if (preview && reinterpret_cast<HFONT>(SendMessageW(preview, WM_GETFONT, 0, 0)) == fontDialogState.previewFont)
        SendMessageW(preview, WM_SETFONT, static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0)), FALSE);
    DeleteObject(fontDialogState.previewFont);
    fontDialogState.previewFont = nullptr;
}

}  // namespace

void FaceList_Reset()
{
    std::memset(&fontDialogState, 0, sizeof fontDialogState);
    fontDialogState.appendLink = &fontDialogState.firstNode;
}

void FaceList_Free()
{
    FaceNode* node = fontDialogState.firstNode;
    // A block's nodes are linked in order, so the block is freed only once
    // its last node has been passed.
    FaceNode* block = nullptr;
    while (node) {
        FaceNode* next = node->next;
        if (node->firstOfBlock) {
            std::free(block);
            block = node;
        }
        node = next;
    }
    std::free(block);
    HFONT preview = fontDialogState.previewFont;
    FaceList_Reset();
    fontDialogState.previewFont = preview;
}

int FaceEnumProc(const LOGFONTW* logFont, const TEXTMETRICW* textMetric, DWORD, LPARAM)
{
    if (!logFont || !textMetric) return 1;
    if (fontDialogState.freeNodes == 0) {
        auto* block = static_cast<FaceNode*>(std::malloc(sizeof(FaceNode) * FaceBlockNodes));
        if (!block) return 0;
        std::memset(block, 0, sizeof(FaceNode) * FaceBlockNodes);
        block->firstOfBlock = 1;
        fontDialogState.nextFree = block;
        fontDialogState.freeNodes = FaceBlockNodes;
    }
    FaceNode* node = fontDialogState.nextFree++;
    --fontDialogState.freeNodes;
    int i = 0;
    for (; i < LF_FACESIZE - 1 && logFont->lfFaceName[i]; ++i) node->faceName[i] = logFont->lfFaceName[i];
    node->faceName[i] = 0;
    node->charSet = textMetric->tmCharSet;
    node->pointed = node->charSet == HEBREW_CHARSET && FontDialog_FamilyIsPointed(node->faceName) ? 1 : 0;
    *fontDialogState.appendLink = node;
    fontDialogState.appendLink = &node->next;
    return 1;
}

bool FontDialog_FamilyIsPointed(const WCHAR* family)
{
    const std::u16string& characters = PointedHebrew();
    return Platform_FontFamilyHasCharacters(family, characters.c_str(), static_cast<int>(characters.size())) != FALSE;
}

namespace {

// The preview sentence's first words that fit the preview's line in the
// font it has now; empty when the lesson shown has no pointed sentence.
std::u16string FittedSentence(HWND dialog, int32_t mode)
{
    const uint8_t* record = FontPreview_FindSentence(appState.topView ? appState.topView->text : nullptr);
    HWND preview = GetDlgItem(dialog, PreviewControl);
    if (!record || !preview) return {};
    RECT client{};
    GetClientRect(preview, &client);
    HDC dc = GetDC(preview);
    if (!dc) return {};
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(preview, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    std::u16string text = FontPreview_Fit(dc, record, mode, std::max<int>(1, client.right - client.left - 2 * PreviewMargin));
    if (old) SelectObject(dc, old);
    ReleaseDC(preview, dc);
    return text;
}

// Shows the preview text of the mode picked last.
void ShowPreview(HWND dialog)
{
    const int32_t base = fontDialogState.previewMode;
    const std::u16string sentence =
        fontDialogState.fontSpec && fontDialogState.desktopLayout ? FittedSentence(dialog, base) : std::u16string();
    if (!sentence.empty()) {
        SetDlgItemTextW(dialog, PreviewControl, sentence.c_str());
        return;
    }
    // The mode is a stored value and may be anything: added in 64 bits.
    for (int i = 0; i < PreviewLetters; ++i) previewText[i] = static_cast<WCHAR>(int64_t{base} + PreviewLetters - 1 - i);
    previewText[PreviewLetters] = 0;
    SetDlgItemTextW(dialog, PreviewControl, previewText);
}

}  // namespace

void SetPreviewText(HWND dialog, int base)
{
    fontDialogState.previewMode = base;
    ShowPreview(dialog);
}

void FontDialogInit(HWND dialog, const FontDialogRequest& request)
{
    FontSpec* fontSpec = request.fontSpec;
    HWND parent = GetParent(dialog);
    HDC dc = GetDC(parent);
    InitDialogScreen(dialog, FontDialogScreenFlags);
    FaceList_Reset();
    fontDialogState.fontSpec = fontSpec;
    // The screen set-up above laid the dialog out before the state was
    // cleared: the kind of layout is taken again from its size.
    RECT client{};
    GetClientRect(dialog, &client);
    fontDialogState.desktopLayout = client.right - client.left > HandheldDialogWidth;
    if (fontSpec->FontAsciiBase == 0) fontSpec->FontAsciiBase = 1488;
    SetPreviewText(dialog, fontSpec->FontAsciiBase);
    if (fontSpec->FontAsciiBase == 224) SendDlgItemMessageW(dialog, Mode224Button, BM_SETCHECK, BST_CHECKED, 0);
    if (fontSpec->FontAsciiBase == 1488) SendDlgItemMessageW(dialog, Mode1488Button, BM_SETCHECK, BST_CHECKED, 0);
    fontDialogState.commentarySize = request.commentarySize;
    fontDialogState.offeredSize = request.offerSize ? fontSpec->size : 0;
    fontDialogState.topSize = fontSpec->size;
    fontDialogState.bottomSize = request.commentarySize ? *request.commentarySize : 0;
    if (!request.commentarySize) ShowWindow(GetDlgItem(dialog, BottomSizeButton), SW_HIDE);
    EnumFontFamiliesW(dc, nullptr, &FaceEnumProc, 0);
    FindDrawnFace(dc, fontSpec);
    ReleaseDC(parent, dc);
    if (FaceNeedsAllFonts(FaceToSelect(fontSpec))) SendDlgItemMessageW(dialog, AllFontsButton, BM_SETCHECK, BST_CHECKED, 0);
    FillFaceList(dialog, FaceToSelect(fontSpec));
    FillSizeList(dialog, fontSpec);
    // On a desktop the preview opens in the selected face and the current
    // size, listed or not (OK stores the size from topSize, not from here).
    if (fontDialogState.desktopLayout) {
        fontDialogState.choice.lfHeight = fontSpec->size;
        FontDialogApply(dialog, ApplyPreview);
    }
    SetFocus(GetDlgItem(dialog, FaceListControl));
}

void FontDialogApply(HWND dialog, int how)
{
    LOGFONTW& choice = fontDialogState.choice;
    SelectedFace(dialog, choice.lfFaceName);
    if (SelectedSize(dialog, choice.lfHeight)) {
        if (!fontDialogState.showingBottom) fontDialogState.topSize = choice.lfHeight;
        else if (how == ApplyPreviewPicked) {
            fontDialogState.bottomSize = choice.lfHeight;
            fontDialogState.bottomPicked = true;
        }
    }
    DeletePreviewFont(dialog);
    if (how == ApplyPreviewPicked && choice.lfFaceName[0]) {
        for (FaceNode* node = fontDialogState.firstNode; node; node = node->next) {
            if (!SameFace(node->faceName, choice.lfFaceName)) continue;
            if (node->charSet == HEBREW_CHARSET &&
                SendDlgItemMessageW(dialog, Mode1488Button, BM_GETCHECK, 0, 0) != BST_CHECKED) {
                SendDlgItemMessageW(dialog, Mode224Button, BM_SETCHECK, BST_UNCHECKED, 0);
                SendDlgItemMessageW(dialog, Mode1488Button, BM_SETCHECK, BST_CHECKED, 0);
                SetPreviewText(dialog, 1488);
            }
            break;
        }
    }
    if (how == ApplyStore) {
        FontSpec* spec = fontDialogState.fontSpec;
        if (!spec) return;
        if (fontDialogState.topSize != 0) spec->size = fontDialogState.topSize;
        if (fontDialogState.commentarySize && fontDialogState.bottomPicked)
            *fontDialogState.commentarySize = fontDialogState.bottomSize;
        if (SendDlgItemMessageW(dialog, Mode224Button, BM_GETCHECK, 0, 0) == BST_CHECKED) spec->FontAsciiBase = 224;
        else if (SendDlgItemMessageW(dialog, Mode1488Button, BM_GETCHECK, 0, 0) == BST_CHECKED) spec->FontAsciiBase = 1488;
        if (choice.lfFaceName[0]) std::memcpy(spec->faceName, choice.lfFaceName, sizeof spec->faceName);
        return;
    }
    choice.lfCharSet = HEBREW_CHARSET;  // the preview shows book text
    fontDialogState.previewFont = CreateFontIndirectW(&choice);
    SendDlgItemMessageW(dialog, PreviewControl, WM_SETFONT, reinterpret_cast<WPARAM>(fontDialogState.previewFont), TRUE);
    // As many words as fit in the new face and size.
    ShowPreview(dialog);
}

void RefillFaceList(HWND dialog);

void FontDialog_Layout(HWND dialog, int w, int h)
{
    const int W = w - 14, H = h - 14;
    const int d = 2 * W / 3, e = 2 * H / 3;
    // On a desktop "All Fonts" stands under the face list, which gives it
    // its last rows; the handheld's dialog has no such box.
    const bool desktop = w > HandheldDialogWidth;
    const int boxRoom = desktop ? AllFontsRoom : 0;
    MoveWindow(GetDlgItem(dialog, FaceListControl), 7, 7, d - 7, e - 7 - boxRoom, TRUE);
    MoveWindow(GetDlgItem(dialog, AllFontsButton), 7, e - AllFontsRoom + AllFontsGap, d - 7, ButtonHeight, TRUE);
    ShowWindow(GetDlgItem(dialog, AllFontsButton), desktop ? SW_SHOW : SW_HIDE);
    if (desktop != fontDialogState.desktopLayout) {
        fontDialogState.desktopLayout = desktop;
        // Opened already: the list follows the new kind of layout.
        if (fontDialogState.fontSpec) RefillFaceList(dialog);
    }
    MoveWindow(GetDlgItem(dialog, SizeListControl), d + 7, 59, W - d, e - 59, TRUE);
    MoveWindow(GetDlgItem(dialog, PreviewControl), 7, e, W, H - e, TRUE);
    MoveWindow(GetDlgItem(dialog, Mode224Button), d + 7, 24, W - d, 10, TRUE);
    MoveWindow(GetDlgItem(dialog, Mode1488Button), d + 7, 41, W - d, 10, TRUE);
    MoveWindow(GetDlgItem(dialog, BottomSizeButton), d + 7, 7, W - d, 10, TRUE);
    // The lists keep their place through a new size; the selected face and
    // size are brought back into view, as the dialog may be given its size
    // only after it opened.
    ShowSelectedRow(dialog, FaceListControl);
    ShowSelectedRow(dialog, SizeListControl);
    // Opened already: the sentence is fitted to the new width.
    if (fontDialogState.fontSpec) ShowPreview(dialog);
}

// "All Fonts": the face list shows every family or the pointed ones again,
// keeping the selected face when it is still listed.
void RefillFaceList(HWND dialog)
{
    WCHAR face[LF_FACESIZE] = {};
    if (!SelectedFace(dialog, face)) std::memcpy(face, FaceToSelect(fontDialogState.fontSpec), sizeof face);
    FillFaceList(dialog, face);
    ShowSelectedRow(dialog, FaceListControl);
}

// The "Bottom" box: the size list shows the commentary's size (the main
// text's while it has none of its own) or the main text's again.
void ShowSizeOf(HWND dialog, bool bottom)
{
    fontDialogState.showingBottom = bottom;
    FontSpec shown = *fontDialogState.fontSpec;
    shown.size = bottom && fontDialogState.bottomSize ? fontDialogState.bottomSize : fontDialogState.topSize;
    FillSizeList(dialog, &shown);
    FontDialogApply(dialog, ApplyPreview);
}

BOOL FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: FontDialogInit(dialog, *reinterpret_cast<const FontDialogRequest*>(lParam)); return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: FontDialogApply(dialog, ApplyStore); [[fallthrough]];
        case IDCANCEL:
            FaceList_Free();
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case FaceListControl:
        case SizeListControl: FontDialogApply(dialog, ApplyPreviewPicked); return FALSE;
        case Mode224Button:
            SetPreviewText(dialog, 224);
            FontDialogApply(dialog, ApplyPreview);
            return FALSE;
        case Mode1488Button:
            SetPreviewText(dialog, 1488);
            FontDialogApply(dialog, ApplyPreview);
            return FALSE;
        case AllFontsButton: RefillFaceList(dialog); return FALSE;
        case BottomSizeButton:
            ShowSizeOf(dialog, SendDlgItemMessageW(dialog, BottomSizeButton, BM_GETCHECK, 0, 0) == BST_CHECKED);
            return FALSE;
        default: return FALSE;
        }
    case WM_SIZE: FontDialog_Layout(dialog, LOWORD(lParam), HIWORD(lParam)); return FALSE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_ACTIVE && taskBarWindow) ShowWindow(taskBarWindow, SW_HIDE);
        return FALSE;
    case WM_DESTROY: DeletePreviewFont(dialog); return TRUE;
    default: return FALSE;
    }
}

int FontDialog_StepSize(int size, int step)
{
    const int current = size != 0 ? size : DefaultFontHeight;
    // A stored size below the list's first one stands first in the list, so
    // the smallest step reaches no further than the size itself.
    if (step > 0) {
        for (int standard : StandardSizes)
            if (standard > current) return standard;
        return current;
    }
    if (step < 0) {
        for (auto it = std::rbegin(StandardSizes); it != std::rend(StandardSizes); ++it)
            if (*it < current) return *it;
        return current;
    }
    return current;
}

INT_PTR FontDialog_Open(HWND owner, FontSpec* fontSpec, bool offerSize)
{
    return FontDialog_OpenForPanes(owner, fontSpec, nullptr, offerSize);
}

INT_PTR FontDialog_OpenForPanes(HWND owner, FontSpec* fontSpec, int32_t* commentarySize, bool offerSize)
{
    // The dialog's state is one global block: while the chooser is open, a
    // second request (a command sent by another program) is turned away
    // instead of clearing the open dialog's face list under it.
    static bool open = false;
    if (open) return IDCANCEL;
    open = true;
    const FontDialogRequest request{fontSpec, commentarySize, offerSize};
    HRSRC resource = FindResourceW(appState.instance, MAKEINTRESOURCEW(FontDialogResource), RT_DIALOG);
    if (!resource) {
        open = false;
        return -1;
    }
    const auto* dialogTemplate = static_cast<LPCDLGTEMPLATEW>(LoadResource(appState.instance, resource));
    const INT_PTR result =
        DialogBoxIndirectParamW(appState.instance, dialogTemplate, owner, &FontDialogProc, reinterpret_cast<LPARAM>(&request));
    // A dialog that went away without OK or Cancel (its owner destroyed,
    // the quit message) still gives its face list back.
    FaceList_Free();
    open = false;
    return result;
}
