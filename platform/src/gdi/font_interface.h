// What the rest of the drawing module needs from the font code.
#pragma once

#include "gdi/gdi_internal.h"

namespace platform::gdi {

// The stock fonts (SYSTEM_FONT, DEFAULT_GUI_FONT); null for other numbers.
HGDIOBJ StockFont(int which);
// The description a font was created from; false when object is no font.
bool GetFontLogFont(HGDIOBJ font, LOGFONTW& out);

}  // namespace platform::gdi
