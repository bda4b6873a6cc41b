// UTF-8 decoding with positions, and the names of characters in messages.
#include "source_text.h"

#include <cstdio>

namespace bookc {
namespace {

std::string CodePoint(char32_t ch)
{
    char buffer[16];
    // At least four upper-case hex digits, e.g. 0x5BD gives "U+05BD"; the largest code point needs
    // 8 characters plus the terminator.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(ch));
    return buffer;
}

// Names of the characters of the Hebrew block and of the direction marks
// that a writer of pointed Hebrew is likely to meet in an error.
const char* HebrewName(char32_t ch)
{
    switch (ch) {
    case 0x05B0: return "HEBREW POINT SHEVA";
    case 0x05B1: return "HEBREW POINT HATAF SEGOL";
    case 0x05B2: return "HEBREW POINT HATAF PATAH";
    case 0x05B3: return "HEBREW POINT HATAF QAMATS";
    case 0x05B4: return "HEBREW POINT HIRIQ";
    case 0x05B5: return "HEBREW POINT TSERE";
    case 0x05B6: return "HEBREW POINT SEGOL";
    case 0x05B7: return "HEBREW POINT PATAH";
    case 0x05B8: return "HEBREW POINT QAMATS";
    case 0x05B9: return "HEBREW POINT HOLAM";
    case 0x05BA: return "HEBREW POINT HOLAM HASER FOR VAV";
    case 0x05BB: return "HEBREW POINT QUBUTS";
    case 0x05BC: return "HEBREW POINT DAGESH OR MAPIQ";
    case 0x05BD: return "HEBREW POINT METEG";
    case 0x05BE: return "HEBREW PUNCTUATION MAQAF";
    case 0x05BF: return "HEBREW POINT RAFE";
    case 0x05C0: return "HEBREW PUNCTUATION PASEQ";
    case 0x05C1: return "HEBREW POINT SHIN DOT";
    case 0x05C2: return "HEBREW POINT SIN DOT";
    case 0x05C3: return "HEBREW PUNCTUATION SOF PASUQ";
    case 0x05C4: return "HEBREW MARK UPPER DOT";
    case 0x05C5: return "HEBREW MARK LOWER DOT";
    case 0x05C6: return "HEBREW PUNCTUATION NUN HAFUKHA";
    case 0x05C7: return "HEBREW POINT QAMATS QATAN";
    case 0x05F3: return "HEBREW PUNCTUATION GERESH";
    case 0x05F4: return "HEBREW PUNCTUATION GERSHAYIM";
    case 0x200E: return "LEFT-TO-RIGHT MARK";
    case 0x200F: return "RIGHT-TO-LEFT MARK";
    case 0x2013: return "EN DASH";
    case 0x2014: return "EM DASH";
    default: break;
    }
    // Accents without their own entry share one generic name; any other code point gets nullptr,
    // and DescribeChar then falls back to other forms.
    if (ch >= 0x0591 && ch <= 0x05AF) return "HEBREW ACCENT (a cantillation mark)";
    return nullptr;
}

// Marking it noreturn lets the decoder's else branch leave ch and length unset.
[[noreturn]] void Malformed(SourcePosition at) { throw SourceError(at, "malformed UTF-8"); }

}  // namespace

std::string SourceError::describe(const std::string& fileName) const
{
    if (at_.line == 0) return fileName + ": " + what();
    return fileName + ":" + std::to_string(at_.line) + ":" + std::to_string(at_.column) + ": " + what();
}

std::vector<SourceLine> DecodeSourceLines(std::string_view utf8)
{
    // Starting with one empty line means empty input yields one empty line, not none.
    std::vector<SourceLine> lines(1);
    size_t i = 0;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    int line = 1;
    int column = 1;
    while (i < utf8.size()) {
        // The position is taken before decoding, so errors point at the column of the character's
        // first byte.
        const SourcePosition at{line, column};
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t ch;
        size_t length;
        if (lead < 0x80) {
            ch = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            ch = lead & 0x1F;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            ch = lead & 0x0F;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            ch = lead & 0x07;
            length = 4;
        } else {
            Malformed(at);
        }
        // A sequence cut off by the end of the input is malformed.
        if (utf8.size() - i < length) Malformed(at);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) Malformed(at);
            // Each continuation byte adds six bits, e.g. D7 90 gives (0x17 << 6) | 0x10 = 0x5D0.
            ch = ch << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((length == 3 && ch < 0x800) || (length == 4 && (ch < 0x10000 || ch > 0x10FFFF)) || (ch >= 0xD800 && ch <= 0xDFFF))
            Malformed(at);
        i += length;
        // The '\r' of "\r\n" is dropped without taking a column, and the '\n' then ends the line;
        // a lone '\r' reaches the control check and is rejected.
        if (ch == '\r' && i < utf8.size() && utf8[i] == '\n') continue;
        if (ch == '\n') {
            lines.emplace_back();
            ++line;
            column = 1;
            continue;
        }
        if ((ch < 0x20 && ch != '\t') || ch == 0x7F)
            throw SourceError(at, "control character " + CodePoint(ch) + " in the source");
        lines.back().push_back(SourceChar{ch, at});
        ++column;
    }
    // A final line end leaves no extra empty line, so "a\n" gives one line and "a\n\n" gives "a"
    // and one empty line.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

void AppendUtf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | ch >> 6);
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | ch >> 12);
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ch >> 18);
        out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string ToUtf8(std::u32string_view text)
{
    std::string out;
    for (char32_t ch : text) AppendUtf8(out, ch);
    return out;
}

std::string DescribeChar(char32_t ch)
{
    // Named Hebrew characters come first and are shown without the character itself; printable
    // ASCII is quoted, space and tab are spelled out, and from 0xA1 up the character is quoted;
    // everything else gets the code point alone.
    if (const char* name = HebrewName(ch)) return CodePoint(ch) + " " + name;
    if (ch >= 0x21 && ch < 0x7F) return "'" + std::string(1, static_cast<char>(ch)) + "' (" + CodePoint(ch) + ")";
    if (ch == ' ') return "space (U+0020)";
    if (ch == '\t') return "tab (U+0009)";
    if (ch >= 0xA1) return "'" + ToUtf8(std::u32string(1, ch)) + "' (" + CodePoint(ch) + ")";
    return CodePoint(ch);
}

SourceLine Trim(const SourceLine& line)
{
    size_t first = 0;
    size_t last = line.size();
    // Only space and tab count as blanks; other whitespace characters are kept.
    auto blank = [](char32_t c) { return c == ' ' || c == '\t'; };
    while (first < last && blank(line[first].ch)) ++first;
    while (last > first && blank(line[last - 1].ch)) --last;
    // The characters keep their original positions, so error columns still refer to the untrimmed
    // line.
    return SourceLine(line.begin() + static_cast<long>(first), line.begin() + static_cast<long>(last));
}

}  // namespace bookc
