// Reading book sources: UTF-8 decoding into lines of characters that know
// where they stand, and the error that names a place in a source file.
//
// Every character of a source keeps its line and column (both counted from 1,
// the column in characters, not bytes), so that any later stage can report
// "file:line:column: message" for the character it stumbles on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bookc {

struct SourcePosition {
    int line = 0;
    int column = 0;
};

// An error in a source. The file name is added by whoever knows it; the
// position is 0:0 when the error concerns the whole file.
class SourceError : public std::runtime_error {
public:
    SourceError(SourcePosition at, const std::string& message) : std::runtime_error(message), at_(at) { }
    SourcePosition at() const { return at_; }
    // "file:line:column: message", or "file: message" without a position.
    std::string describe(const std::string& fileName) const;

private:
    SourcePosition at_;
};

struct SourceChar {
    char32_t ch;
    SourcePosition at;
};

using SourceLine = std::vector<SourceChar>;

// Splits a UTF-8 source into lines of characters. A byte order mark at the
// start is skipped, "\r\n" counts as one line end, and a final line without
// a line end is kept. Malformed UTF-8 and control characters other than tab
// raise a SourceError at the offending character.
std::vector<SourceLine> DecodeSourceLines(std::string_view utf8);

// Appends the UTF-8 form of ch to out.
void AppendUtf8(std::string& out, char32_t ch);
std::string ToUtf8(std::u32string_view text);

// A readable name for a character in messages: the character itself in
// quotes for printable ones, followed by its code point, such as
// "'x' (U+0078)" or "U+05BD HEBREW POINT METEG" for the Hebrew marks.
std::string DescribeChar(char32_t ch);

// Leading and trailing spaces and tabs removed.
SourceLine Trim(const SourceLine& line);

}  // namespace bookc
