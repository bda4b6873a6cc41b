// The text form of the registry: the platform's own export syntax.
//
//     Windows Registry Editor Version 5.00
//
//     [HKEY_CURRENT_USER\Software\Maker\Program]
//     "FontName"="DejaVu Sans"
//     "Flags"=dword:d1140040
//     "Bookmarks"=hex:03,00,05,00,00,00
//
// The parser never fails: whatever it cannot read it skips and reports as
// damage. The formatter writes REG_SZ as quoted text only when the data is
// clean text, so any bytes of any type survive a round trip exactly.
#pragma once

#include <string>
#include <string_view>

#include "registry/registry_tree.h"

namespace platform::registry {

inline constexpr std::string_view FileHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view RootName = "HKEY_CURRENT_USER";

struct ParseResult {
    Hive hive;
    // Something could not be read: a wrong or missing first line, a line that
    // is not a section, value or comment, a section header or value that does
    // not parse, a section of another root, text that is not UTF-8.
    bool damaged = false;
};

// Reads the text form; never fails. Accepts UTF-8 (with or without a byte
// order mark) and UTF-16LE with a byte order mark, LF or CRLF line ends, hex
// values continued over lines with a trailing backslash, and `;` comments.
ParseResult ParseRegistryText(std::string_view bytes);

// Writes the text form (UTF-8, LF line ends, hex on one line per value).
std::string FormatRegistryText(const Hive& hive);

}  // namespace platform::registry
