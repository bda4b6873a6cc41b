// Reading dialog templates (the form is described in platform/dialogs.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform::user {

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::u16string className;
    std::u16string text;
};

struct DialogDescription {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    WORD pointSize = 0;  // with DS_SETFONT
    std::u16string face;
    std::vector<DialogItem> items;
};

// Reads a template of at most size bytes. False, leaving out unspecified,
// when the template is cut short or claims more than it holds.
bool ReadDialogTemplate(const void* data, size_t size, DialogDescription& out);

}  // namespace platform::user
