// The font families a user may choose from.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::gdi {

// The installed outline font families, sorted by name (letter case aside),
// each with HEBREW_CHARSET (177) when the family has all the Hebrew letters
// U+05D0..U+05EA and 0 otherwise. The built-in test face is not listed.
std::vector<std::pair<std::u16string, int>> ListFontFamilies();

}  // namespace platform::gdi
