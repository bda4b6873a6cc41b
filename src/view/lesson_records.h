// The records of a lesson text and the walk over them.
//
// A lesson text is a run of records followed by a 0 byte. Each record is an
// attribute byte (never 0: a 0 there ends the text), a parameter byte and a
// 0-terminated string of book code. A record whose attribute has its three
// low bits set is a rule; every other record is a text record. Offsets into
// a lesson (line starts, search hits, the highlight) count bytes from its
// first attribute byte and are 16-bit, so a lesson holds at most 65535
// bytes.
//
// Attribute byte of a text record: bits 0-4 the style index (font and
// colour; bit 4 is also the reversed bit: the string is stored in the
// reverse of its reading order), bits 5-6 the alignment (left, right,
// centred, left again), bit 7 the paragraph end (a blank row after the
// record's last line). Parameter byte: bits 0-5 the indent in pixels, bits
// 6-7 the hanging part (the first word set apart in a column of its own).
// A rule's parameter byte is its length: 0 no rule, 1 to 160 pixels, 161 to
// 255 two per cent steps of the view width.
//
// The walk trusts the text: every string ends in a 0 byte and a 0 byte
// stands where the attribute byte after the last record would be. The
// loader puts five 0 bytes after the unpacked bytes, so even a damaged
// lesson that ends inside a record is walked to its end within its block.
#pragma once

#include <cstdint>

// An unpacked lesson; its bytes are the records. The loader allocates it
// with malloc and whoever owns it frees it with free.
typedef uint8_t LessonText;

// Attribute bits.
constexpr uint8_t RuleMask = 0x07;
constexpr uint8_t StyleMask = 0x1F;
constexpr uint8_t StyleSmall = 0x02;
constexpr uint8_t StyleLarge = 0x04;
constexpr uint8_t StyleBold = 0x08;
constexpr uint8_t ReversedBit = 0x10;
constexpr uint8_t AlignMask = 0x60;
constexpr uint8_t AlignRight = 0x20;
constexpr uint8_t AlignCentre = 0x40;
constexpr uint8_t ParagraphEnd = 0x80;

// Parameter bits.
constexpr uint8_t IndentMask = 0x3F;
constexpr int HangShift = 6;

// The two title records a lesson may begin with.
constexpr uint8_t FirstTitleAttribute = 0xDC;
constexpr uint8_t SecondTitleAttribute = 0xD1;

// Rule lengths above this parameter are a share of the view width.
constexpr uint8_t RuleLongestInPixels = 160;

constexpr uint8_t SpaceCode = 0x20;
constexpr uint8_t HyphenCode = 0x2D;

inline bool Record_IsEnd(const uint8_t* record) { return record[0] == 0; }
inline bool Record_IsRule(const uint8_t* record) { return (record[0] & RuleMask) == RuleMask; }
inline uint8_t Record_Attribute(const uint8_t* record) { return record[0]; }
inline uint8_t Record_Parameter(const uint8_t* record) { return record[1]; }
inline const uint8_t* Record_String(const uint8_t* record) { return record + 2; }
inline uint8_t* Record_String(uint8_t* record) { return record + 2; }

// The number of bytes of the record's string, its terminating 0 excluded.
int Record_StringLength(const uint8_t* record);

// The record after this one: one byte past the string's terminating 0.
const uint8_t* Record_Next(const uint8_t* record);
