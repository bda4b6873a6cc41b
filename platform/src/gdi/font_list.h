// The font families a user may choose from.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::gdi {

// The installed outline font families, sorted by name (letter case aside),
// each with HEBREW_CHARSET (177) when the family has all the Hebrew letters
// U+05D0..U+05EA and 0 otherwise. The built-in test face is not listed.
// Each listing also keeps the character sets of every family's faces for
// FamilyHasCharacters.
std::vector<std::pair<std::u16string, int>> ListFontFamilies();

// Whether one face of the family of the last listing (named as listed, cut
// to the 31 units a face name holds) has every character; a first call
// lists the families.
bool FamilyHasCharacters(const std::u16string& family, const std::u16string& characters);

// The pixel size fontconfig gives the family "sans-serif" at dpi dots per
// inch (its configured pixel size, else its size in points at dpi); 0 when
// it gives none.
double InterfaceFontPixelSize(double dpi);

}  // namespace platform::gdi
