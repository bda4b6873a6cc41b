// The light markup shared by lesson and index sources.
//
// A record may start with an attribute group in braces, "{center bold}",
// whose words are names or name=value pairs. In text, braces hold a book
// code written as a number, "{32}". Braces are free for markup because the
// book code cannot store "{" (its code is the letter tav); a group whose
// content is only a number is an escape, not a group.
#pragma once

#include <string>
#include <vector>

#include "book_code.h"
#include "source_text.h"

namespace bookc {

struct Attribute {
    std::string name;
    std::string value;
    bool hasValue = false;
    SourcePosition at;
};

struct AttributeGroup {
    bool present = false;
    std::vector<Attribute> items;
    SourcePosition at;
};

// Reads an attribute group at the start of line (which must not start with
// blanks). Returns the index of the first character after it, 0 when the
// line does not start with a group.
size_t ParseAttributeGroup(const SourceLine& line, AttributeGroup& group);

// Reads text with escapes into text units.
std::vector<TextUnit> ParseText(const SourceLine& line);

// The value of a name=value attribute as a number from low to high, written
// in decimal or as 0x and hexadecimal digits. Throws SourceError otherwise.
long AttributeNumber(const Attribute& attribute, long low, long high);

// Throws SourceError when the attribute has a value (for names that take
// none) or lacks one (for names that need one).
void ExpectNoValue(const Attribute& attribute);
void ExpectValue(const Attribute& attribute);

// A block of a lesson source: its attribute group and its text, the source
// lines joined with single spaces.
struct Block {
    AttributeGroup group;
    SourceLine text;
    SourcePosition at;
};

// Splits a source into blocks: a blank line ends a block and a line that
// starts with an attribute group begins one; lines whose first non-blank
// character is "#" are comments and are skipped.
std::vector<Block> SplitBlocks(const std::vector<SourceLine>& lines);

// Source text wrapped at single spaces to lines of about width characters;
// a line never starts with "#" (it would read as a comment) and never at a
// space that is part of a run of spaces.
std::vector<std::string> WrapText(const std::string& text, size_t width);

}  // namespace bookc
