// The font chooser: "Choose Font", dialog 105. The user picks a face from
// the installed families that have the pointed Hebrew letters (all of them
// with "All Fonts"), a size and the glyph mapping mode (224 or 1488) with a
// preview of a pointed sentence of the lesson shown (the mode's 27 letters
// without one); OK writes the choice into the FontSpec the dialog was
// opened on. A face that has the Hebrew letters
// switches the mode to 1488 when it is picked. Opened for the panes, the
// "Bottom" check box turns the size list over to the commentary pane's own
// size; a size picked there becomes the commentary's, and the main text's
// size is the one picked with the box clear.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "state/font_settings.h"

// Control identifiers of dialog 105.
constexpr int FaceListControl = 1001;
constexpr int PreviewControl = 1002;
constexpr int Mode224Button = 1004;
constexpr int Mode1488Button = 1005;
constexpr int SizeListControl = 1006;
constexpr int BottomSizeButton = 1007;
constexpr int AllFontsButton = 1008;

// The two ways FontDialogApply previews, and the one in which it stores.
constexpr int ApplyPreview = 0;
constexpr int ApplyStore = 1;
constexpr int ApplyPreviewPicked = 2;

// One installed family. Nodes come in blocks of FaceBlockNodes; the first
// node of a block carries firstOfBlock and frees the block.
struct FaceNode {
    FaceNode* next;
    WCHAR faceName[32];
    uint8_t charSet;
    uint8_t firstOfBlock;
    uint8_t pointed;  // the family has the Hebrew letters and points
};
constexpr int FaceBlockNodes = 25;

// The dialog's one global block, cleared when it opens and when it closes.
struct FontDialogState {
    FaceNode* firstNode;
    FaceNode** appendLink;
    FaceNode* nextFree;
    HFONT previewFont;
    int freeNodes;
    LOGFONTW choice;  // lfHeight and lfFaceName carry the choice
    FontSpec* fontSpec;
    WCHAR drawnFace[LF_FACESIZE];  // the family drawn when no face is stored
    // Opened for the panes: the commentary's size (0: the main text's) and
    // the two sizes picked so far; the size list shows the commentary's
    // while showingBottom is set.
    int32_t* commentarySize;
    LONG topSize;
    LONG bottomSize;
    bool bottomPicked;
    bool showingBottom;
    // A size the panes start with though none is stored, listed in its
    // place among the list's own sizes (0: none).
    int32_t offeredSize;
    // The mode whose text the preview shows.
    int32_t previewMode;
    // Laid out for a desktop (wider than the handheld's dialog): the face
    // list filtered, "All Fonts" shown and the sentence previewed.
    bool desktopLayout;
};
extern FontDialogState fontDialogState;

// Runs dialog 105 modally over owner on fontSpec; returns what the dialog
// ended with (IDOK, IDCANCEL, or -1 when it could not be shown).
// With offerSize, the FontSpec's size is the one the panes start with
// though none is stored (shell/desktop_text_size.h): the size list shows it
// selected, in its place among its own sizes, and OK stores it.
INT_PTR FontDialog_Open(HWND owner, FontSpec* fontSpec, bool offerSize = false);
// The same for the reading panes: the "Bottom" box is shown, and OK writes
// a size picked with it into commentarySize.
INT_PTR FontDialog_OpenForPanes(HWND owner, FontSpec* fontSpec, int32_t* commentarySize, bool offerSize = false);

// The characters a family must have to be listed without "All Fonts": the
// Hebrew letters and the points the book uses.
bool FontDialog_FamilyIsPointed(const WCHAR* family);

// The size one step from size through the size list the dialog offers:
// the next bigger one (step > 0) or the next smaller one (step < 0). A size
// the list does not hold steps to its nearest neighbour on that side; at an
// end of the list the size stays. Size 0 (the layer's default) counts as 16.
int FontDialog_StepSize(int size, int step);

BOOL FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// What the dialog is opened on: the FontSpec, and for the panes the
// commentary's size (null: no "Bottom" box).
struct FontDialogRequest {
    FontSpec* fontSpec;
    int32_t* commentarySize;
    bool offerSize;
};
void FontDialogInit(HWND dialog, const FontDialogRequest& request);
void FontDialogApply(HWND dialog, int how);
void SetPreviewText(HWND dialog, int base);
int FaceEnumProc(const LOGFONTW* logFont, const TEXTMETRICW* textMetric, DWORD fontType, LPARAM param);
void FaceList_Reset();
void FaceList_Free();
// The dialog's layout for a client area of width x height pixels.
void FontDialog_Layout(HWND dialog, int width, int height);
