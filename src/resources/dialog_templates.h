// Dialog templates of the reader, written as tables and encoded into the
// platform's template form (see platform/dialogs.h) when registered as
// RT_DIALOG resources.
//
//   RT_DIALOG 118   "Choose Section": no controls; the chooser fills it
//                   with its list and sizes it to the screen
//   RT_DIALOG 105   "Choose Font": face and size lists, the preview and the
//                   two mapping mode buttons
//   RT_DIALOG 103   the About box: title, logo, version, notice and link
//   RT_DIALOG 115   the search dialog: title, search box and keyboard picture
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"

struct DialogControlEntry {
    const char16_t* className;
    const char16_t* text;
    WORD id;
    short x, y, cx, cy;  // dialog units
    DWORD style;         // WS_CHILD is added
    DWORD exStyle;
};

struct DialogEntry {
    WORD id;
    const char16_t* caption;
    short x, y, cx, cy;  // dialog units, the client area
    DWORD style;
    DWORD exStyle;
    WORD pointSize;  // with DS_SETFONT
    const char16_t* face;
    std::span<const DialogControlEntry> controls;
};

// The template bytes of one dialog.
std::vector<uint8_t> EncodeDialog(const DialogEntry& dialog);
// Registers every dialog template (once).
void RegisterDialogTemplates();
