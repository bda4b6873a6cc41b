// The matcher of the search: folding book codes for comparison, the record
// list of a lesson text, and the wildcard match that scans one record's
// string downward.
//
// A search string is compared with the text in stored order, its last byte
// at the highest position of the match. Both sides are compared by folded
// value: the code page 1255 byte of a code (FoldedCode), so that a letter
// with a point or dagesh matches the bare letter. Text codes that fold to 0
// (the vowel points, codes 124 to 127) are passed over inside a match and
// below its lowest matched code, and count in its length. "?" stands for
// one code that does not fold to 0, "*" for a run of any length; stars that
// stand together (anywhere but as the last byte, which is always literal)
// are one star, and a star (or run of stars) that begins the pattern adds
// nothing.
#pragma once

#include <cstdint>

// "*" and "?" in a search string.
constexpr uint8_t WildcardRun = '*';
constexpr uint8_t WildcardOne = '?';

// The value a code is compared by: 0 for the codes that are passed over
// (0, the vowel points and 124 to 127), the code page 1255 byte for codes
// 16 to 127. Codes 1 to 15 and 128 to 255 have no letter in that table;
// each folds to 256 + itself, so it matches only itself and never a letter.
uint16_t FoldedCode(uint8_t code);

// One record of a lesson text: its attribute byte and the 0 byte that ends
// its string (the string begins at record + 2).
struct RecordSpan {
    RecordSpan* next;
    const uint8_t* record;
    const uint8_t* end;
};

// The records of text in text order, up to the 0 attribute byte that ends
// the stream; null for a text without records. The nodes come from SafeAlloc
// in blocks of many (its failure ends the program, and the list built so far
// is freed); free the list with FreeRecordSpans.
RecordSpan* BuildRecordSpans(const uint8_t* text);
void FreeRecordSpans(RecordSpan* first);

// Looks for pattern (count bytes, count >= 1) in the string that begins at
// lowest, trying anchors from `from` down to lowest: the pattern's last byte
// at the anchor, each byte before it at the next lower position whose code
// does not fold to 0. Returns the first anchor that matches and, when length
// is given, stores the match's length (it covers anchor - length + 1 to
// anchor); null when nothing matches. The pattern's last byte is compared by
// folded value only, so a "*" or "?" there matches only itself. Each "*"
// nests one call, so a pattern of n bytes nests at most n - 1 levels.
const uint8_t* WildcardFind(const uint8_t* lowest, const uint8_t* pattern, int count, const uint8_t* from, int* length);
