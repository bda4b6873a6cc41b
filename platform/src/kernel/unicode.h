// Text conversions shared by the platform's modules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::unicode {

constexpr char16_t Replacement = 0xFFFD;
inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Whether the units at i and i + 1 form a surrogate pair.
inline bool IsPairAt(std::u16string_view text, std::size_t i)
{
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
}
// The code point a surrogate pair stands for.
inline char32_t CombineSurrogates(char16_t high, char16_t low)
{
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (low - 0xDC00);
}

// UTF-8 to UTF-16; malformed sequences become U+FFFD and set *malformed.
std::u16string Utf8ToUtf16(std::string_view text, bool* malformed = nullptr);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to code points; malformed sequences become U+FFFD.
std::u32string Utf8ToCodePoints(std::string_view text);
// Appends one code point as UTF-8.
void AppendUtf8Char(std::string& out, char32_t cp);
// True when every surrogate in text is part of a pair.
bool IsWellFormedUtf16(std::u16string_view text);

// Simple case folding of one UTF-16 unit: ASCII, Latin-1, Latin Extended-A
// and parts of B, Latin Extended Additional, Greek, Cyrillic, Armenian and the
// full-width Latin letters. Independent of the C locale.
char16_t FoldChar(char16_t c);
std::u16string FoldCase(std::u16string_view text);

}  // namespace platform::unicode
