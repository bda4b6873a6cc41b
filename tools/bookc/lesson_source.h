// Lessons: their source, their records and the bytes the reader unpacks.
//
// An unpacked lesson is a run of records, each an attribute byte, a
// parameter byte and a 0-terminated string of book code; the reader's
// unpacker appends the 0 byte that ends the run, so the stored lesson stops
// after the last record's string.
//
// In the source every record is a block of lines separated from the next by
// a blank line, optionally opened by an attribute group (book/README.md
// lists the attributes). Text is written in reading order; right-to-left
// records, the default, are stored reversed (see bidi.h), ordinary records
// ("ltr") as written, and "visual" text exactly in stored order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "markup.h"

namespace bookc {

struct LessonRecord {
    uint8_t attribute = 0;
    uint8_t parameter = 0;
    std::vector<uint8_t> text;

    bool operator==(const LessonRecord&) const = default;
};

constexpr uint8_t TitleAttribute = 0xDC;
constexpr uint8_t SubtitleAttribute = 0xD1;

inline bool IsRule(uint8_t attribute) { return (attribute & 7) == 7; }

// Compiles a lesson source. Throws SourceError.
std::vector<LessonRecord> CompileLesson(std::string_view source);

// The unpacked bytes of records (without the final 0 the unpacker adds).
std::vector<uint8_t> LessonBytes(const std::vector<LessonRecord>& records);

// Reads unpacked lesson bytes back into records. The records must walk to
// the end of the data exactly, where the unpacker's 0 byte ends them (an
// explicit 0 as the last byte is accepted too). Returns false with a message
// otherwise.
bool ReadLesson(const std::vector<uint8_t>& data, std::vector<LessonRecord>& records, std::string& error);

// What the reader cannot show well in a lesson: an empty first record (the
// layout refuses the lesson), a text record whose attribute has bits 0 to 6
// clear. One message per problem.
std::vector<std::string> LessonProblems(const std::vector<LessonRecord>& records);

// The source of records, which compiles back to the same records.
std::string DumpLesson(const std::vector<LessonRecord>& records);

}  // namespace bookc
