// Attribute groups, escapes, blocks and wrapping of source text.
#include "markup.h"

#include <cerrno>
#include <cstdlib>

namespace bookc {
namespace {

// Names may hold only lower-case ASCII letters, digits and '-'; any other character ends the name
// and must then be '=', a blank or the closing brace.
bool IsNameChar(char32_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-'; }

bool AllDigits(const SourceLine& line, size_t from, size_t to)
{
    // An empty range does not count as digits, so "{}" at the start of a line parses as an
    // attribute group with no items rather than as an escape.
    if (from == to) return false;
    for (size_t i = from; i < to; ++i)
        if (line[i].ch < '0' || line[i].ch > '9') return false;
    return true;
}

// Re-encodes the characters in [from, to) as UTF-8 so that names, values and numbers can be
// compared and parsed as std::string.
std::string Narrow(const SourceLine& line, size_t from, size_t to)
{
    std::string out;
    for (size_t i = from; i < to; ++i) AppendUtf8(out, line[i].ch);
    return out;
}

// Combining marks take no column of their own when text is wrapped.
bool IsCombining(char32_t ch)
{
    // The range spans the accents and points that HebrewName in source_text.cpp lists, minus the
    // four it names as punctuation (maqaf, paseq, sof pasuq, nun hafukha), which still take a
    // column.
    return ch >= 0x0591 && ch <= 0x05C7 && ch != 0x05BE && ch != 0x05C0 && ch != 0x05C3 && ch != 0x05C6;
}

}  // namespace

size_t ParseAttributeGroup(const SourceLine& line, AttributeGroup& group)
{
    // Resetting first means a line without a group always comes back with present false, which
    // SplitBlocks uses to tell a continuation line from a new block.
    group = AttributeGroup{};
    if (line.empty() || line[0].ch != '{') return 0;
    size_t close = 1;
    while (close < line.size() && line[close].ch != '}') ++close;
    if (close == line.size()) throw SourceError(line[0].at, "'{' without a closing '}'");
    // "{32} text" starts with an escape, so 0 is returned and the braces stay in the text for
    // ParseText to read as a book code.
    if (AllDigits(line, 1, close)) return 0;  // an escape
    group.present = true;
    group.at = line[0].at;
    size_t i = 1;
    // Example: "{center size=2}" has its brace at index 14 and yields "center" without a value and
    // "size" with value "2", and the function returns 15.
    while (i < close) {
        if (line[i].ch == ' ' || line[i].ch == '\t') {
            ++i;
            continue;
        }
        Attribute attribute;
        attribute.at = line[i].at;
        size_t end = i;
        while (end < close && IsNameChar(line[end].ch)) ++end;
        if (end == i)
            throw SourceError(line[i].at,
                              "unexpected " + DescribeChar(line[i].ch) + " in attributes (names are lower-case words)");
        attribute.name = Narrow(line, i, end);
        // A value runs to the next blank or to the brace, so it may contain '=' or be empty as in
        // "size="; ExpectValue rejects the empty case later.
        if (end < close && line[end].ch == '=') {
            attribute.hasValue = true;
            size_t valueEnd = end + 1;
            while (valueEnd < close && line[valueEnd].ch != ' ' && line[valueEnd].ch != '\t') ++valueEnd;
            attribute.value = Narrow(line, end + 1, valueEnd);
            end = valueEnd;
        } else if (end < close && line[end].ch != ' ' && line[end].ch != '\t') {
            throw SourceError(line[end].at,
                              "unexpected " + DescribeChar(line[end].ch) + " after attribute '" + attribute.name + "'");
        }
        group.items.push_back(attribute);
        i = end;
    }
    return close + 1;
}

std::vector<TextUnit> ParseText(const SourceLine& line)
{
    std::vector<TextUnit> units;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i].ch != '{') {
            // Plain characters carry -1 in the second field; escapes below carry ch 0 and the book
            // code there instead.
            units.push_back(TextUnit{line[i].ch, -1, line[i].at});
            continue;
        }
        size_t close = i + 1;
        while (close < line.size() && line[close].ch != '}') ++close;
        // close - i > 4 limits an escape to three digits, so "{255}" passes but "{0032}" is
        // rejected even though its value is in range.
        if (close == line.size() || !AllDigits(line, i + 1, close) || close - i > 4)
            throw SourceError(line[i].at, "'{' in text starts an escape, a book code from 1 to 255 in "
                                          "braces such as {32}; '{' itself cannot be stored");
        // With at most three digits checked, atoi cannot overflow here.
        const int code = std::atoi(Narrow(line, i + 1, close).c_str());
        if (code > 255) throw SourceError(line[i].at, "escape {" + std::to_string(code) + "}: book codes go up to 255");
        units.push_back(TextUnit{0, code, line[i].at});
        // Jump to the '}'; the loop's ++i then steps past it.
        i = close;
    }
    return units;
}

long AttributeNumber(const Attribute& attribute, long low, long high)
{
    ExpectValue(attribute);
    const std::string& text = attribute.value;
    // The 0x prefix needs at least one character after it; "0x" alone is read as decimal and then
    // rejected at the 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(digits, &end, hex ? 16 : 10);
    // strtol would accept a sign, so a sign after the optional prefix is refused; errno catches
    // values beyond the range of long.
    if (text.empty() || *digits == '\0' || *end != '\0' || errno != 0 || *digits == '-' || *digits == '+')
        throw SourceError(attribute.at, "'" + attribute.name + "' needs a number, not '" + text + "'");
    // Example: size=0x10 with range 1 to 8 parses to 16 and fails with "must be from 1 to 8, not
    // 0x10", echoing the text as written.
    if (value < low || value > high)
        throw SourceError(attribute.at, "'" + attribute.name + "' must be from " + std::to_string(low) + " to " +
                                            std::to_string(high) + ", not " + text);
    return value;
}

void ExpectNoValue(const Attribute& attribute)
{
    if (attribute.hasValue) throw SourceError(attribute.at, "'" + attribute.name + "' takes no value");
}

void ExpectValue(const Attribute& attribute)
{
    // "name=" is treated the same as a bare name, as lacking a value.
    if (!attribute.hasValue || attribute.value.empty())
        throw SourceError(attribute.at, "'" + attribute.name + "' needs a value, as in " + attribute.name + "=...");
}

std::vector<Block> SplitBlocks(const std::vector<SourceLine>& lines)
{
    std::vector<Block> blocks;
    bool open = false;
    for (const SourceLine& raw : lines) {
        // Trimming makes indentation irrelevant; a line holding only blanks becomes empty and
        // closes the open block.
        const SourceLine line = Trim(raw);
        if (line.empty()) {
            open = false;
            continue;
        }
        // Comment lines are skipped without closing the block, so text on both sides of a comment
        // joins into one block.
        if (line[0].ch == '#') continue;
        AttributeGroup group;
        const size_t start = ParseAttributeGroup(line, group);
        // A group on a continuation line starts a new block even without a blank line before it.
        if (!open || group.present) {
            Block block;
            block.at = line[0].at;
            block.group = group;
            size_t first = start;
            while (first < line.size() && (line[first].ch == ' ' || line[first].ch == '\t')) ++first;
            block.text.assign(line.begin() + static_cast<long>(first), line.end());
            blocks.push_back(std::move(block));
            open = true;
            continue;
        }
        Block& block = blocks.back();
        // A block whose first line held only a group has empty text, so its first continuation
        // line is added without a leading space.
        if (!block.text.empty()) {
            // The joining space is placed one column after the previous line's last character, so
            // errors on it point just past that character.
            SourcePosition at = block.text.back().at;
            ++at.column;
            block.text.push_back(SourceChar{' ', at});
        }
        block.text.insert(block.text.end(), line.begin(), line.end());
    }
    return blocks;
}

std::vector<std::string> WrapText(const std::string& text, size_t width)
{
    std::vector<std::u32string> words;  // pieces between breakable spaces
    std::u32string all;
    {
        SourceLine decoded;
        // Line ends are dropped rather than turned into spaces, so the characters on either side
        // of a line end run together; malformed input throws SourceError.
        for (const SourceLine& line : DecodeSourceLines(text)) decoded.insert(decoded.end(), line.begin(), line.end());
        for (const SourceChar& c : decoded) all += c.ch;
    }
    std::u32string current;
    for (size_t i = 0; i < all.size(); ++i) {
        // A space breaks only when it stands alone between two non-spaces and is not followed by
        // '#'; in "a  b" and "x #y" the words stay joined.
        const bool breakable =
            all[i] == ' ' && i > 0 && all[i - 1] != ' ' && i + 1 < all.size() && all[i + 1] != ' ' && all[i + 1] != '#';
        if (breakable) {
            words.push_back(current);
            current.clear();
        } else {
            current += all[i];
        }
    }
    words.push_back(current);
    std::vector<std::string> lines;
    std::u32string line;
    size_t columns = 0;
    for (const std::u32string& word : words) {
        size_t wordColumns = 0;
        // Combining marks add no columns, so a word of three letters carrying three points counts
        // as 3.
        for (char32_t ch : word) wordColumns += IsCombining(ch) ? 0 : 1;
        // Example with width 10 and "aaaa bbbb cc": "aaaa bbbb" takes 9 columns, and adding " cc"
        // would make 12, so "cc" starts a new line; a word wider than width still sits alone on
        // its line.
        if (!line.empty() && columns + 1 + wordColumns > width) {
            lines.push_back(ToUtf8(line));
            line.clear();
            columns = 0;
        }
        if (!line.empty()) {
            line += ' ';
            ++columns;
        }
        line += word;
        columns += wordColumns;
    }
    // The result always holds at least one line, which is empty for empty text.
    lines.push_back(ToUtf8(line));
    return lines;
}

}  // namespace bookc
