// The index of sections: its source, its records and its bytes.
//
// An unpacked index is a run of records, each a 16-bit key (little-endian),
// an attribute byte, a level byte and a 0-terminated title in book code,
// ended by a record whose attribute is 0 (written as five 0 bytes). The key
// holds the record's number in bits 0 to 13, "selectable" in bit 14 and
// "group" in bit 15; the attribute holds the style in bits 0 to 4, "open"
// in bit 6 and "visible" in bit 7.
//
// In the source every record is one line: two spaces of indentation per
// level, an attribute group saying what the record is ("group", "lesson=N"
// or "line") and how it starts out, then the title in reading order. Rows
// start visible when every group above them is open, unless "shown" or
// "hidden" says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bookc {

struct IndexRecord {
    uint16_t key = 0;
    uint8_t attribute = 0;
    uint8_t level = 0;
    std::vector<uint8_t> title;

    bool operator==(const IndexRecord&) const = default;
};

constexpr uint16_t KeySelectable = 0x4000;
constexpr uint16_t KeyGroup = 0x8000;
constexpr uint16_t KeyNumber = 0x3FFF;
constexpr uint8_t IndexOpen = 0x40;
constexpr uint8_t IndexVisible = 0x80;

// Numbers given to groups and plain lines that the source does not number:
// the n-th group (from 0) gets FirstGroupNumber + n, the n-th plain line
// FirstLineNumber + n. They stay clear of the lesson numbers, which a plain
// line must not share (the reader's reveal looks lessons up by number), and
// of the bookmark group's number.
constexpr int FirstGroupNumber = 1001;
constexpr int FirstLineNumber = 3001;

// Compiles an index source. Throws SourceError.
std::vector<IndexRecord> CompileIndex(std::string_view source);

// The unpacked bytes of records, the end record included.
std::vector<uint8_t> IndexBytes(const std::vector<IndexRecord>& records);

// Reads unpacked index bytes back into records up to the end record, which
// must be there; bytes after it are reported in error as well.
bool ReadIndex(const std::vector<uint8_t>& data, std::vector<IndexRecord>& records, std::string& error);

// What the reader cannot use well in an index: an empty first title, a
// selectable entry for a lesson outside 1 to lessonCount, a plain line whose
// number is a lesson's, a record number 0, titles starting past 65535.
std::vector<std::string> IndexProblems(const std::vector<IndexRecord>& records, int lessonCount);

// The source of records, which compiles back to the same records.
std::string DumpIndex(const std::vector<IndexRecord>& records);

}  // namespace bookc
