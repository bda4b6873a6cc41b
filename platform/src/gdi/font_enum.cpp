// Font enumeration: the installed families, as the font chooser lists them.
//
// Each family is reported once with a LOGFONTW naming it (cut to the 31
// units a face name can hold) and a TEXTMETRICW whose tmCharSet tells
// whether it has the Hebrew letters. The metrics are nominal: the chooser
// only reads the character set, and opening every face to measure it would
// make a machine with hundreds of families wait.
#include <algorithm>

#include "gdi/font_list.h"
#include "gdi/gdi_internal.h"

int EnumFontFamiliesW(HDC, LPCWSTR family, FONTENUMPROCW procedure, LPARAM param)
{
    if (!procedure) return 0;
    std::u16string only;
    if (family)
        for (const WCHAR* p = family; *p; ++p) only += *p;
    int result = 1;
    for (const auto& [name, charSet] : platform::gdi::ListFontFamilies()) {
        if (family && name != only) continue;
        LOGFONTW lf{};
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = static_cast<BYTE>(charSet);
        const size_t n = std::min<size_t>(name.size(), LF_FACESIZE - 1);
        std::copy_n(name.begin(), n, lf.lfFaceName);
        lf.lfFaceName[n] = 0;
        TEXTMETRICW tm{};
        tm.tmHeight = 16;
        tm.tmAscent = 13;
        tm.tmDescent = 3;
        tm.tmAveCharWidth = 7;
        tm.tmMaxCharWidth = 16;
        tm.tmWeight = FW_NORMAL;
        tm.tmCharSet = static_cast<BYTE>(charSet);
        result = procedure(&lf, &tm, TRUETYPE_FONTTYPE, param);
        if (!result) break;
    }
    return result;
}
