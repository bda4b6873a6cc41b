// The "Choose Section" dialog: the index, with the bookmark group in front
// of it, as a tree list filling a full-screen dialog. Returns the lesson the
// user taps, the lesson current at opening after OK, or 0 after Cancel.
#pragma once

#include <cstdint>

#include "chooser/tree_list.h"
#include "platform/platform.h"

// The dialog's one global block, zeroed each time it opens.
struct ChooserState {
    uint16_t result;
    uint16_t initialLesson;
    HWND dialog;
    HDC dc;           // from GetDC, kept while the dialog lives
    RECT clientRect;  // the client area less a scroll bar's width
    TreeList* list;   // owned
    const FontSpec* font;
};

extern ChooserState chooserState;

uint16_t ChooseSection(HINSTANCE instance, HWND owner, uint16_t lesson, const FontSpec* fontSpec);
BOOL ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void Chooser_BuildTree();
void Chooser_UpdateScrollBar();
