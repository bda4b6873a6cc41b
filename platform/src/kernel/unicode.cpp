// Text conversions shared by the platform's modules: UTF-8 and UTF-16 in
// both directions (bad input becomes U+FFFD, never an error), and a simple
// case folding that does not depend on the C locale.
#include "kernel/unicode.h"

namespace platform::unicode {
namespace {

// Upper case at even code points, lower case at the odd one after it.
char16_t FoldEvenPair(char16_t c) { return (c & 1) ? c : static_cast<char16_t>(c + 1); }
// Upper case at odd code points, lower case at the even one after it.
char16_t FoldOddPair(char16_t c) { return (c & 1) ? static_cast<char16_t>(c + 1) : c; }

// Code points from 0x10000 become a surrogate pair: for 0x1F600 the offset 0xF600 gives high
// 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

// The byte count is picked by range; U+00E9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

void AppendUtf8Char(std::string& out, char32_t cp) { AppendUtf8(out, cp); }

char16_t FoldChar(char16_t c)
{
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // The multiplication sign 0xD7 sits inside the upper-case run 0xC0-0xDE and is kept; 0xC9
    // folds to 0xE9.
    if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<char16_t>(c + 32) : c;
    if (c < 0x180) {
        // Dotted and dotless i, kra, n preceded by apostrophe and long s have
        // no simple partner.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        // 0x178 folds outside its block, to the Latin-1 letter 0xFF.
        if (c == 0x178) return 0xFF;
        // Here pairs start at even points, so 0x100 folds to 0x101 and 0x101 stays.
        if (c <= 0x137 || (c >= 0x14A && c <= 0x177)) return FoldEvenPair(c);
        return FoldOddPair(c);  // 0x139-0x148 and 0x179-0x17E
    }
    if (c < 0x250) {
        if (c >= 0x1CD && c <= 0x1DC) return FoldOddPair(c);
        if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233)) return FoldEvenPair(c);
        return c;
    }
    if (c >= 0x386 && c <= 0x3AB) {
        if (c == 0x386) return 0x3AC;
        // Accented Greek capitals have scattered partners: 0x388 + 37 = 0x3AD, 0x38E + 63 = 0x3CD.
        if (c >= 0x388 && c <= 0x38A) return static_cast<char16_t>(c + 37);
        if (c == 0x38C) return 0x3CC;
        if (c == 0x38E || c == 0x38F) return static_cast<char16_t>(c + 63);
        // 0x3A2 is left as is inside the run that is otherwise shifted by 32.
        if (c >= 0x391 && c != 0x3A2) return static_cast<char16_t>(c + 32);
        return c;
    }
    if (c >= 0x400 && c <= 0x52F) {
        // The first sixteen Cyrillic capitals fold 80 higher, 0x400 to 0x450; the next thirty-two
        // fold 32 higher.
        if (c <= 0x40F) return static_cast<char16_t>(c + 80);
        if (c <= 0x42F) return static_cast<char16_t>(c + 32);
        if (c >= 0x460 && c <= 0x481) return FoldEvenPair(c);
        if (c >= 0x48A && c <= 0x4BF) return FoldEvenPair(c);
        if (c == 0x4C0) return 0x4CF;
        if (c >= 0x4C1 && c <= 0x4CE) return FoldOddPair(c);
        if (c >= 0x4D0) return FoldEvenPair(c);
        return c;
    }
    if (c >= 0x531 && c <= 0x556) return static_cast<char16_t>(c + 48);
    if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return FoldEvenPair(c);
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 32);
    return c;
}

// Folding is per unit, so surrogate halves fall through every range in FoldChar and are kept.
std::u16string FoldCase(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) c = FoldChar(c);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text, bool* malformed)
{
    std::u16string out;
    out.reserve(text.size());
    bool bad = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            out += static_cast<char16_t>(b0);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // Lead bytes 0xC0, 0xC1 and 0xF5 and above, and stray continuation bytes, leave length at
        // 0 and are treated as bad.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2, cp = b0 & 0x1F, minimum = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3, cp = b0 & 0x0F, minimum = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4, cp = b0 & 0x07, minimum = 0x10000;
        }
        // A sequence cut off by the end of the text is bad, so each of its remaining bytes becomes
        // one replacement.
        bool ok = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // The minimum rejects overlong forms, for example E0 80 80 decodes to 0, which is below
        // 0x800; encoded surrogates and values above 0x10FFFF are rejected too.
        if (ok && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            // One replacement per bad byte; the next byte may start a good sequence.
            out += Replacement;
            bad = true;
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += length;
    }
    // *malformed is only ever set to true, never cleared, so the caller has to initialize it.
    if (malformed && bad) *malformed = true;
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A pair is joined into one four-byte sequence; a lone half of either kind becomes U+FFFD.
        if (IsPairAt(text, i)) {
            AppendUtf8(out, CombineSurrogates(c, text[i + 1]));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(out, Replacement);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

bool IsWellFormedUtf16(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i])) {
            // A high surrogate at the end, or one followed by a unit that is not a low surrogate,
            // makes the text ill-formed.
            if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
            ++i;
        } else if (IsLowSurrogate(text[i])) {
            return false;
        }
    }
    return true;
}

std::u32string Utf8ToCodePoints(std::string_view text)
{
    std::u32string out;
    // The conversion goes through UTF-16, so bad bytes arrive here as U+FFFD and only valid pairs
    // are joined again.
    const std::u16string units = Utf8ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (IsPairAt(units, i)) {
            out += CombineSurrogates(c, units[i + 1]);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform::unicode
