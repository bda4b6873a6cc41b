// The two tables of the book code: the UTF-16 glyphs of each code (the
// Unicode mapping mode) and its byte in code page 1255 (the other two modes).
//
// Book code: 0 ends a string; 21 to 31 are vowel points (zero advance);
// 16 to 20 and 65 to 90 are marked letters (dagesh, shin and sin dots, a
// point on a letter), some of them two glyphs; 97 to 123 are the 27 letters,
// final forms included; 32 to 64 and 91 to 96 are ASCII.
#pragma once

#include <cstdint>

struct GlyphEntry {
    uint16_t first;
    uint16_t second;  // 0 when the code has one unit
};

constexpr int GlyphTableFirst = 16;
constexpr int GlyphTableSize = 108;         // codes 16 to 123
constexpr int CodePage1255TableSize = 112;  // codes 16 to 127

extern const GlyphEntry GlyphTable[GlyphTableSize];
extern const uint8_t CodePage1255Table[CodePage1255TableSize];
