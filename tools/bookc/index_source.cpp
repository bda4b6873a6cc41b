// Compiling index sources and writing index records back as source.
//
// A record's key and attribute depend on the records before it: groups and
// plain lines are numbered in order, and a row's initial visibility follows
// from its ancestors (the nearest earlier record of each smaller level). The
// compiler walks the lines once, keeping the chain of ancestors; the dump
// makes the same walk to leave out what the compiler would work out itself.
#include "index_source.h"

#include <optional>

#include "bidi.h"
#include "markup.h"

namespace bookc {
namespace {

// Each level of nesting is two leading spaces, so an indentation of 6 spaces gives level 3.
constexpr size_t IndentPerLevel = 2;
// Records at these deeper levels are also dumped with no indentation at all.
constexpr int DeepestIndentedLevel = 20;  // deeper levels are written as level=N
// This is the style a record gets when neither style= nor a style word is given; style words are
// ORed onto it.
constexpr uint8_t PlainStyle = 1;

enum class Kind { None, Group, Lesson, Line };

// One link of the ancestor chain: the level and final attribute byte of the nearest earlier record
// at that level. The chain stays ordered by increasing level.
struct Ancestor {
    int level;
    uint8_t attribute;
};

// Whether a record at level starts visible: when every ancestor is open
// and visible. Pops the ancestors that are not above level.
bool AutoVisible(std::vector<Ancestor>& chain, int level)
{
    while (!chain.empty() && chain.back().level >= level) chain.pop_back();
    // A record with no shallower record before it, such as any top-level record, starts visible.
    if (chain.empty()) return true;
    const uint8_t parent = chain.back().attribute;
    return (parent & IndexVisible) != 0 && (parent & IndexOpen) != 0;
}

// A visual title is taken as already in stored order. Any other title is encoded in reading order,
// and for a right-to-left title its clusters are reordered into stored order before their codes
// are joined.
std::vector<uint8_t> CompileTitle(const SourceLine& text, bool rtl, bool visual)
{
    const std::vector<TextUnit> units = ParseText(text);
    if (visual) return EncodeStoredOrder(units);
    std::vector<Cluster> clusters = EncodeText(units);
    if (rtl) clusters = ToStoredOrder(std::move(clusters));
    return ClusterCodes(clusters);
}

struct Counters {
    int groups = 0;
    int lines = 0;
};

// This shares the numbering counters and the ancestor chain with the calls before it, so lines
// must be passed in file order.
IndexRecord CompileLine(const SourceLine& raw, Counters& counters, std::vector<Ancestor>& chain)
{
    size_t spaces = 0;
    // Only leading spaces count towards the level, and a tab among them is an error rather than
    // being counted.
    while (spaces < raw.size() && (raw[spaces].ch == ' ' || raw[spaces].ch == '\t')) {
        if (raw[spaces].ch == '\t') throw SourceError(raw[spaces].at, "tab in the indentation; indent with two spaces per level");
        ++spaces;
    }
    const SourceLine line = Trim(raw);
    AttributeGroup group;
    const size_t after = ParseAttributeGroup(line, group);
    if (!group.present)
        throw SourceError(line[0].at, "an index record starts with an attribute group such as "
                                      "{group}, {lesson=1} or {line}");
    Kind kind = Kind::None;
    int number = 0;
    bool open = false;
    std::optional<bool> shown;
    std::optional<int> level;
    std::optional<int> key;
    std::optional<int> style;
    std::optional<int> attr;
    uint8_t styleBits = 0;
    bool ltr = false;
    bool visual = false;
    std::optional<int> explicitNumber;
    const Attribute* numberAttribute = nullptr;
    for (const Attribute& a : group.items) {
        // The lambda catches a second kind attribute, such as {group line}.
        auto setKind = [&](Kind k) {
            if (kind != Kind::None) throw SourceError(a.at, "a record is one of group, lesson=N and line");
            kind = k;
        };
        if (a.name == "group") {
            ExpectNoValue(a);
            setKind(Kind::Group);
        } else if (a.name == "line") {
            ExpectNoValue(a);
            setKind(Kind::Line);
        } else if (a.name == "lesson") {
            setKind(Kind::Lesson);
            number = static_cast<int>(AttributeNumber(a, 1, KeyNumber));
        } else if (a.name == "n") {
            explicitNumber = static_cast<int>(AttributeNumber(a, 1, KeyNumber));
            numberAttribute = &a;
        } else if (a.name == "open") {
            ExpectNoValue(a);
            open = true;
        } else if (a.name == "shown" || a.name == "hidden") {
            ExpectNoValue(a);
            // Repeating the same word is allowed; only the opposite pair is refused.
            if (shown && *shown != (a.name == "shown")) throw SourceError(a.at, "'shown' and 'hidden' together");
            shown = a.name == "shown";
        } else if (a.name == "level") {
            level = static_cast<int>(AttributeNumber(a, 0, 255));
        } else if (a.name == "key") {
            key = static_cast<int>(AttributeNumber(a, 0, 0xFFFF));
        } else if (a.name == "style") {
            style = static_cast<int>(AttributeNumber(a, 0, 31));
        } else if (a.name == "attr") {
            attr = static_cast<int>(AttributeNumber(a, 1, 255));
        } else if (a.name == "small" || a.name == "large" || a.name == "bold" || a.name == "blue") {
            ExpectNoValue(a);
            // The words combine by OR, so bold and large together give 0x0C, the same bits as
            // blue.
            styleBits |= a.name == "small" ? 0x02 : a.name == "large" ? 0x04 : a.name == "bold" ? 0x08 : 0x0C;
        } else if (a.name == "ltr") {
            ExpectNoValue(a);
            ltr = true;
        } else if (a.name == "visual") {
            ExpectNoValue(a);
            visual = true;
        } else {
            throw SourceError(a.at, "unknown attribute '" + a.name + "'");
        }
    }
    if (kind == Kind::None) throw SourceError(group.at, "say what the record is: group, lesson=N or line");
    if (style && styleBits != 0) throw SourceError(group.at, "'style=' and style words together");
    if (kind == Kind::Lesson && explicitNumber)
        throw SourceError(numberAttribute->at, "an entry's number is its lesson; it takes no 'n='");
    // With an explicit level= the indentation is not checked; without it the spaces must make a
    // whole number of levels.
    if (!level && spaces % IndentPerLevel != 0)
        throw SourceError(raw[0].at, "indentation of " + std::to_string(spaces) + " spaces; indent with two spaces per level");

    IndexRecord record;
    record.level = static_cast<uint8_t>(level.value_or(static_cast<int>(spaces / IndentPerLevel)));
    // This catches indentation of 512 spaces or more, whose level would not fit the level byte.
    if (!level && spaces / IndentPerLevel > 255) throw SourceError(raw[0].at, "indentation deeper than level 255");
    switch (kind) {
    case Kind::Group:
        // An explicit n= replaces the running number, but the counter still advances. So the third
        // group without n= gets FirstGroupNumber + 2 whatever the first two were given.
        record.key = static_cast<uint16_t>(KeyGroup | explicitNumber.value_or(FirstGroupNumber + counters.groups));
        ++counters.groups;
        break;
    case Kind::Line:
        record.key = static_cast<uint16_t>(explicitNumber.value_or(FirstLineNumber + counters.lines));
        ++counters.lines;
        break;
    case Kind::Lesson:
    // Kind::None was rejected above and cannot arrive here.
    case Kind::None: record.key = static_cast<uint16_t>(KeySelectable | number); break;
    }
    // key= overrides the key the kind produced, but the kind's counter has already advanced.
    if (key) record.key = static_cast<uint16_t>(*key);
    // value_or evaluates its argument first, so AutoVisible runs for every record. It therefore
    // trims the chain to this record's ancestors even when shown or hidden decides the visibility.
    const bool visible = shown.value_or(AutoVisible(chain, record.level));
    // For example, {group open bold} under visible, open ancestors gives IndexVisible | IndexOpen
    // | 0x09. style= replaces PlainStyle entirely, so style=0 on a hidden, closed record leaves 0.
    record.attribute =
        static_cast<uint8_t>((visible ? IndexVisible : 0) | (open ? IndexOpen : 0) | style.value_or(PlainStyle | styleBits));
    // attr= sets the whole byte, discarding the visibility, open flag and style worked out above.
    if (attr) record.attribute = static_cast<uint8_t>(*attr);
    if (record.attribute == 0)
        throw SourceError(group.at, "this record's attribute byte would be 0, which ends the index; "
                                    "give it a style");
    // The record is pushed with its final attribute so that deeper records after it see whether it
    // is visible and open.
    chain.push_back(Ancestor{record.level, record.attribute});
    SourceLine title(line.begin() + static_cast<long>(after), line.end());
    // Titles are right-to-left unless ltr is given.
    record.title = CompileTitle(Trim(title), !ltr, visual);
    return record;
}

// The value is written as 0x and exactly four uppercase hex digits, highest nibble first.
std::string Hex4(uint16_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
    return out;
}

// This drops two leading zero digits: 0x2A becomes "0x002A", then "2A", then "0x2A".
std::string Hex2(uint8_t value) { return "0x" + Hex4(value).substr(4); }

// A title in stored order, with escapes for spaces at its ends, which
// trimming would take away.
std::string StoredTitleSource(const std::vector<uint8_t>& title)
{
    std::string text;
    for (size_t i = 0; i < title.size(); ++i) {
        // Inner spaces need no escape, and a title that is a single space is escaped as well.
        const bool edge = i == 0 || i + 1 == title.size();
        text += edge && title[i] == ' ' ? "{32}" : StoredCodeSource(title[i]);
    }
    return text;
}

// A title in source form: in reading order when that compiles back to the
// same codes, else in stored order.
std::string TitleSource(const std::vector<uint8_t>& title, bool& visual)
{
    std::vector<Cluster> clusters;
    visual = false;
    // A title in which a point is not followed by a letter cannot be split into clusters, so it
    // goes straight to stored order.
    if (SplitClusters(title, clusters)) {
        std::string text;
        for (const Cluster& cluster : GuessReadingOrder(clusters)) text += ClusterSource(cluster);
        try {
            const std::vector<SourceLine> lines = DecodeSourceLines(text);
            // The reading-order text is kept only when it decodes to one line, leaves Trim nothing
            // to drop, and compiles as a right-to-left title to the very same codes.
            if (lines.size() == 1 && Trim(lines[0]).size() == lines[0].size() && CompileTitle(lines[0], true, false) == title)
                return text;
        } catch (const SourceError&) { }
    }
    visual = true;
    return StoredTitleSource(title);
}

// With raw set, every record gets an explicit key, attribute and level and a stored-order title.
// Otherwise it keeps the same counters and ancestor chain as CompileLine, and writes only what the
// compiler would not work out itself.
std::string DumpRecords(const std::vector<IndexRecord>& records, bool raw)
{
    std::string out;
    Counters counters;
    std::vector<Ancestor> chain;
    for (const IndexRecord& record : records) {
        std::vector<std::string> tokens;
        const uint16_t bits = record.key & (KeyGroup | KeySelectable);
        const int number = record.key & KeyNumber;
        if (raw) {
            tokens = {"line", "key=" + Hex4(record.key), "attr=" + Hex2(record.attribute),
                      "level=" + std::to_string(record.level), "visual"};
        } else {
            if (bits == KeyGroup) {
                tokens.push_back("group");
                // n= is written only when the number differs from the one the compiler would
                // assign next. The counter advances either way, as in CompileLine.
                if (number != FirstGroupNumber + counters.groups) tokens.push_back("n=" + std::to_string(number));
                ++counters.groups;
            } else if (bits == KeySelectable && number != 0) {
                tokens.push_back("lesson=" + std::to_string(number));
            } else {
                tokens.push_back("line");
                // A line whose key has either kind bit set, or has number 0, cannot be expressed
                // with n=, so it is written with a full key=.
                if (bits != 0 || number == 0) tokens.push_back("key=" + Hex4(record.key));
                else if (number != FirstLineNumber + counters.lines) tokens.push_back("n=" + std::to_string(number));
                ++counters.lines;
            }
            const uint8_t a = record.attribute;
            // An attribute with bit 0x20 set cannot be built from open, shown, hidden and the
            // style bits, so it is written whole.
            if (a & 0x20) {
                tokens.push_back("attr=" + Hex2(a));
            } else {
                if (a & IndexOpen) tokens.push_back("open");
                const bool autoVisible = AutoVisible(chain, record.level);
                // shown or hidden is written only when the visible bit differs from what the
                // ancestors would give.
                if (((a & IndexVisible) != 0) != autoVisible) tokens.push_back((a & IndexVisible) ? "shown" : "hidden");
                const uint8_t style = a & 0x1F;
                // Style words are used only when bit 0 is set and bit 0x10 is clear, which is what
                // PlainStyle plus style words produce. Any other style is written as style=N.
                if ((style & 0x11) == PlainStyle) {
                    // 0x0C is written as blue, never as large bold, since the compiler turns both
                    // into the same bits.
                    if ((style & 0x0C) == 0x0C) {
                        tokens.push_back("blue");
                    } else {
                        if (style & 0x04) tokens.push_back("large");
                        if (style & 0x08) tokens.push_back("bold");
                    }
                    if (style & 0x02) tokens.push_back("small");
                } else {
                    tokens.push_back("style=" + std::to_string(style));
                }
            }
            chain.push_back(Ancestor{record.level, record.attribute});
            if (record.level > DeepestIndentedLevel) tokens.push_back("level=" + std::to_string(record.level));
        }
        // Raw output always uses stored-order titles, and its token list already ends in visual.
        bool visual = true;
        const std::string title = raw ? StoredTitleSource(record.title) : TitleSource(record.title, visual);
        if (visual && !raw) tokens.push_back("visual");
        std::string line;
        // Deeper records get no indentation and rely on their level= token.
        if (!raw && record.level <= DeepestIndentedLevel) line.assign(record.level * IndentPerLevel, ' ');
        line += "{";
        for (size_t i = 0; i < tokens.size(); ++i) line += (i ? " " : "") + tokens[i];
        line += "}";
        if (!title.empty()) line += " " + title;
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::vector<IndexRecord> CompileIndex(std::string_view source)
{
    std::vector<IndexRecord> records;
    Counters counters;
    std::vector<Ancestor> chain;
    SourcePosition first;
    for (const SourceLine& line : DecodeSourceLines(source)) {
        const SourceLine trimmed = Trim(line);
        // Blank lines and comment lines starting with # are skipped and advance no counter.
        if (trimmed.empty() || trimmed[0].ch == '#') continue;
        if (records.empty()) first = line[0].at;
        records.push_back(CompileLine(line, counters, chain));
    }
    if (records.empty()) throw SourceError({}, "the index has no records");
    if (records[0].title.empty())
        throw SourceError(first, "the first record needs a title: the chooser refuses an index whose "
                                 "first title is empty");
    // The whole unpacked index is built, end record included, only to measure it against the
    // 16-bit length of a resource.
    const size_t size = IndexBytes(records).size();
    if (size > 0xFFFF) throw SourceError({}, "the index unpacks to " + std::to_string(size) + " bytes; at most 65535 fit");
    return records;
}

std::vector<uint8_t> IndexBytes(const std::vector<IndexRecord>& records)
{
    std::vector<uint8_t> bytes;
    for (const IndexRecord& record : records) {
        // The key is stored low byte first, then the attribute, the level, the title codes and a 0
        // that ends the title.
        bytes.push_back(static_cast<uint8_t>(record.key & 0xFF));
        bytes.push_back(static_cast<uint8_t>(record.key >> 8));
        bytes.push_back(record.attribute);
        bytes.push_back(record.level);
        bytes.insert(bytes.end(), record.title.begin(), record.title.end());
        bytes.push_back(0);
    }
    // These five zero bytes end the index; ReadIndex stops at the first record whose attribute
    // byte, its third byte, is 0.
    bytes.insert(bytes.end(), 5, 0);
    return bytes;
}

bool ReadIndex(const std::vector<uint8_t>& data, std::vector<IndexRecord>& records, std::string& error)
{
    records.clear();
    size_t at = 0;
    for (;;) {
        // The unpacker's 0 after the data may serve as the end record's
        // attribute byte.
        if (at + 2 >= data.size()) {
            // Exactly two bytes left means the end record's key is present, with the unpacker's 0
            // supplying its attribute byte.
            if (at + 2 == data.size()) break;
            error = "the index ends inside the record at offset " + std::to_string(at);
            return false;
        }
        // From the end record on only zeros may follow, at most five of them counting from its
        // key.
        if (data[at + 2] == 0) {
            for (size_t k = at; k < data.size(); ++k) {
                if (data[k] != 0 || k > at + 4) {
                    error = std::to_string(data.size() - at - 5) + " bytes follow the end record at offset " + std::to_string(at);
                    return false;
                }
            }
            break;
        }
        if (at + 3 >= data.size()) {
            error = "the record at offset " + std::to_string(at) + " has no level byte";
            return false;
        }
        // The title starts after the 4 fixed bytes and runs up to the next 0, which is not part of
        // it.
        size_t end = at + 4;
        while (end < data.size() && data[end] != 0) ++end;
        if (end == data.size()) {
            error = "the title of the record at offset " + std::to_string(at) + " has no 0 byte";
            return false;
        }
        records.push_back(
            IndexRecord{static_cast<uint16_t>(data[at] | data[at + 1] << 8), data[at + 2], data[at + 3],
                        std::vector<uint8_t>(data.begin() + static_cast<long>(at) + 4, data.begin() + static_cast<long>(end))});
        // The next record's key starts just past the 0 that ends this title.
        at = end + 1;
    }
    if (records.empty()) {
        error = "the index has no records";
        return false;
    }
    return true;
}

std::vector<std::string> IndexProblems(const std::vector<IndexRecord>& records, int lessonCount)
{
    std::vector<std::string> problems;
    if (!records.empty() && records[0].title.empty())
        problems.push_back("the first record has an empty title, which the chooser refuses");
    size_t offset = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const IndexRecord& record = records[i];
        const int number = record.key & KeyNumber;
        const std::string which = "record " + std::to_string(i + 1);
        // A key with only the selectable bit must name a lesson from 1 to lessonCount.
        if ((record.key & (KeyGroup | KeySelectable)) == KeySelectable && (number < 1 || number > lessonCount))
            problems.push_back(which + " leads to lesson " + std::to_string(number) + ", which the book lacks");
        if ((record.key & (KeyGroup | KeySelectable)) == 0 && number >= 1 && number <= lessonCount)
            problems.push_back(which + " is a plain line numbered like lesson " + std::to_string(number) +
                               ", which the chooser's reveal would take for the lesson");
        if (record.key == 0) problems.push_back(which + " has key 0, which ends the chooser's saved state");
        // A title sits 4 bytes into its record, and each record takes its title length plus 5
        // bytes. This flags a title starting beyond 65535 bytes into the index.
        if (offset + 4 > 0xFFFF) problems.push_back(which + "'s title starts past offset 65535");
        offset += record.title.size() + 5;
    }
    return problems;
}

std::string DumpIndex(const std::vector<IndexRecord>& records)
{
    std::string source = DumpRecords(records, false);
    try {
        // The readable dump is used only when it compiles back to exactly the same records.
        // Otherwise the raw form, which spells out every key, attribute and level, is returned.
        if (CompileIndex(source) == records) return source;
    } catch (const SourceError&) { }
    return DumpRecords(records, true);
}

}  // namespace bookc
