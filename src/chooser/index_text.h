// The index: the book's table of contents as a run of records, and the
// blocks the chooser builds from it.
//
// A record is a 16-bit key (low byte first), an attribute byte, a level
// byte and a 0-terminated title in book code; the next record starts one
// byte after the title's 0. A record whose attribute is 0 ends the run. The
// loader puts five 0 bytes after an unpacked index and every index built
// here ends with five 0 bytes, so a walk that stops at the end record, or
// at a title cut short by the end of the data, stays inside the block.
//
// Key: bits 0-13 the record's number (for an entry, its lesson), bit 14
// selectable (a tap chooses the number), bit 15 group (opens and closes).
// Attribute: bits 0-4 the style, bit 6 open, bit 7 visible.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t IndexText;

constexpr uint16_t KeyNumberMask = 0x3FFF;
constexpr uint16_t KeySelectable = 0x4000;
constexpr uint16_t KeyGroup = 0x8000;

constexpr uint8_t RowStyleMask = 0x1F;
constexpr uint8_t RowOpen = 0x40;
constexpr uint8_t RowVisible = 0x80;

// Bytes a record takes besides its title: key, attribute, level and the
// title's terminating 0.
constexpr size_t IndexRecordOverhead = 5;
// The end record as the program writes it.
constexpr size_t IndexEndSize = 5;

inline uint16_t IndexRecord_Key(const uint8_t* record) { return static_cast<uint16_t>(record[0] | record[1] << 8); }
inline uint8_t IndexRecord_Attribute(const uint8_t* record) { return record[2]; }
inline uint8_t IndexRecord_Level(const uint8_t* record) { return record[3]; }
inline const uint8_t* IndexRecord_Title(const uint8_t* record) { return record + 4; }
inline bool IndexRecord_IsEnd(const uint8_t* record) { return record[2] == 0; }

// The title's length in bytes, its 0 excluded.
size_t IndexRecord_TitleLength(const uint8_t* record);

// The record after this one.
const uint8_t* IndexRecord_Next(const uint8_t* record);

// The bytes of every record before the end record.
size_t IndexText_RecordsSize(const IndexText* index);

// A new index with the records of first, then those of second, ended by
// five 0 bytes; frees both. With one of them null, returns the other. When
// memory runs out, frees first and returns second.
IndexText* IndexText_Concat(IndexText* first, IndexText* second);
