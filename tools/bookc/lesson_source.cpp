// Compiling lesson sources into records and writing records back as source.
//
// Each block's attribute group is read into a RecordSpec, checked for
// contradictions, and turned into the attribute and parameter bytes; its
// text is encoded into clusters and put into stored order. The dump goes the
// other way, and confirms every record it writes by compiling it again: a
// record whose text does not come back byte for byte in reading order is
// written in stored order ("visual"), and one whose bytes no attribute words
// describe gets "attr=" and "param=".
#include "lesson_source.h"

#include <optional>

#include "bidi.h"
#include "view/lesson_records.h"

namespace bookc {
namespace {

constexpr uint8_t AlignLeft = 0x00;
constexpr uint8_t AlignCenter = 0x40;
constexpr uint8_t AlignLeft2 = 0x60;
// Width at which WrapText breaks dumped text into source lines.
constexpr size_t DumpWidth = 72;

struct AlignName {
    const char* name;
    uint8_t bits;
};
constexpr AlignName AlignNames[] = {{"left", AlignLeft}, {"right", AlignRight}, {"center", AlignCenter}, {"left2", AlignLeft2}};

struct StyleName {
    const char* name;
    uint8_t bits;
};
// Styles are OR-ed together, and "blue" is the union of "large" and "bold", so "large bold"
// compiles the same as "blue". Setting "alt", "small" and "large" together fills bits 0 to 2,
// which IsRule would read as a rule.
constexpr StyleName StyleNames[] = {{"alt", 0x01}, {"small", 0x02}, {"large", 0x04}, {"bold", 0x08}, {"blue", 0x0C}};

// What an attribute group says about a record.
struct RecordSpec {
    bool title = false;
    bool subtitle = false;
    bool rule = false;
    // Holds the parameter byte already encoded by RuleParameter, not the written number.
    int ruleLength = 0;
    // Left empty when no alignment word is given, so that CompileBlock can pick a default that
    // depends on the record's kind and direction.
    std::optional<uint8_t> align;
    uint8_t style = 0;
    bool styleGiven = false;
    // The optionals stay empty when unset, and CompileBlock then applies its defaults:
    // right-to-left, paragraph end on, indent 0, and hang 1 for a continuation or else 0.
    std::optional<bool> rtl;
    std::optional<bool> end;
    std::optional<int> indent;
    std::optional<int> hang;
    bool cont = false;
    bool visual = false;
    // Raw byte overrides, applied after the attribute and parameter are computed from the words.
    std::optional<int> attr;
    std::optional<int> param;
    const Attribute* first = nullptr;  // for messages about the whole group
};

// A rule's length: "40px" (0 to 160 pixels) or "50%" (2 to 190 per cent of
// the view's width, even numbers only).
int RuleParameter(const Attribute& attribute)
{
    // Text without a suffix is read as pixels. For example, "40px" gives 40, "50%" gives 160 + 25
    // = 185, "2%" gives 161 and "190%" gives 255, so the pixel and percentage ranges share one
    // byte without overlapping.
    ExpectValue(attribute);
    std::string text = attribute.value;
    bool percent = false;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "px") == 0) {
        text.resize(text.size() - 2);
    } else if (text.size() > 1 && text.back() == '%') {
        text.resize(text.size() - 1);
        percent = true;
    }
    // A copy with the suffix stripped, so AttributeNumber reports its errors at the original
    // attribute's position.
    Attribute number = attribute;
    number.value = text;
    if (!percent) return static_cast<int>(AttributeNumber(number, 0, 160));
    const long value = AttributeNumber(number, 2, 190);
    if (value % 2 != 0) throw SourceError(attribute.at, "rule percentages go in steps of 2, from 2% to 190%");
    return static_cast<int>(160 + value / 2);
}

// Walks the attributes in source order and only records what they say. Repeating the same
// alignment, direction or end word is accepted, and only contradicting pairs throw here. Conflicts
// between kinds, such as title with rule, are checked by CompileBlock.
RecordSpec ReadSpec(const AttributeGroup& group)
{
    RecordSpec spec;
    for (const Attribute& a : group.items) {
        if (spec.first == nullptr) spec.first = &a;
        const std::string& name = a.name;
        if (name == "title" || name == "subtitle") {
            ExpectNoValue(a);
            (name == "title" ? spec.title : spec.subtitle) = true;
            continue;
        }
        if (name == "rule") {
            spec.rule = true;
            spec.ruleLength = RuleParameter(a);
            continue;
        }
        // Alignment and style names are matched in the two tables. Any name matching neither falls
        // through to the remaining words, and an unknown name throws.
        bool known = false;
        for (const AlignName& align : AlignNames) {
            if (name != align.name) continue;
            ExpectNoValue(a);
            if (spec.align && *spec.align != align.bits) throw SourceError(a.at, "two alignments for one record");
            spec.align = align.bits;
            known = true;
        }
        for (const StyleName& style : StyleNames) {
            if (name != style.name) continue;
            ExpectNoValue(a);
            spec.style |= style.bits;
            spec.styleGiven = true;
            known = true;
        }
        if (known) continue;
        if (name == "ltr" || name == "rtl") {
            ExpectNoValue(a);
            if (spec.rtl && *spec.rtl != (name == "rtl")) throw SourceError(a.at, "'ltr' and 'rtl' together");
            spec.rtl = name == "rtl";
        } else if (name == "end" || name == "noend") {
            ExpectNoValue(a);
            if (spec.end && *spec.end != (name == "end")) throw SourceError(a.at, "'end' and 'noend' together");
            spec.end = name == "end";
        } else if (name == "indent") {
            spec.indent = static_cast<int>(AttributeNumber(a, 0, 63));
        } else if (name == "hang") {
            spec.hang = static_cast<int>(AttributeNumber(a, 0, 3));
        } else if (name == "cont") {
            ExpectNoValue(a);
            spec.cont = true;
        } else if (name == "visual") {
            ExpectNoValue(a);
            spec.visual = true;
        } else if (name == "attr") {
            spec.attr = static_cast<int>(AttributeNumber(a, 1, 255));
        } else if (name == "param") {
            spec.param = static_cast<int>(AttributeNumber(a, 0, 255));
        } else {
            throw SourceError(a.at, "unknown attribute '" + name + "'");
        }
    }
    return spec;
}

// Returns the first attribute, in group order, whose name is any of the given names, or null.
// Callers use it to point an error at the offending attribute.
const Attribute* Find(const AttributeGroup& group, std::initializer_list<const char*> names)
{
    for (const Attribute& a : group.items)
        for (const char* name : names)
            if (a.name == name) return &a;
    return nullptr;
}

// The stored codes of a record's text. A continuation gets its leading
// stored space here: in right-to-left text it is a space after the last
// word, which the reordering puts at the front.
std::vector<uint8_t> StoredText(const std::vector<TextUnit>& units, bool rtl, bool visual, bool cont, SourcePosition at)
{
    // Visual text is already in stored order, so a continuation's space goes straight to the
    // front. In reading-order right-to-left text the space is appended instead, and ToStoredOrder
    // moves it to the front.
    if (visual) {
        std::vector<uint8_t> codes = EncodeStoredOrder(units);
        if (cont) codes.insert(codes.begin(), ' ');
        return codes;
    }
    std::vector<Cluster> clusters = EncodeText(units);
    if (cont) {
        const Cluster space{{' '}, at};
        if (rtl) clusters.push_back(space);
        else clusters.insert(clusters.begin(), space);
    }
    if (rtl) clusters = ToStoredOrder(std::move(clusters));
    return ClusterCodes(clusters);
}

// Turns one block into a record. Index is the block's position in the lesson, and afterTitle says
// whether record 0 is a title; together they decide where title and subtitle may appear and
// whether a continuation is allowed.
LessonRecord CompileBlock(const Block& block, size_t index, bool afterTitle)
{
    const RecordSpec spec = ReadSpec(block.group);
    const AttributeGroup& group = block.group;
    const std::vector<TextUnit> units = ParseText(block.text);
    // Errors about the whole record point at the attribute group when there is one, otherwise at
    // the block.
    const SourcePosition at = group.present ? group.at : block.at;
    LessonRecord record;

    // A title or subtitle has a fixed attribute byte, so only its parameter and the form of its
    // text can vary. Its text is always encoded right-to-left.
    if (spec.title || spec.subtitle) {
        const char* name = spec.title ? "title" : "subtitle";
        if (spec.title && spec.subtitle) throw SourceError(at, "'title' and 'subtitle' together");
        if (const Attribute* other = Find(group, {"rule", "left", "right", "center", "left2", "alt", "small", "large", "bold",
                                                  "blue", "ltr", "rtl", "end", "noend", "hang", "cont", "attr"}))
            throw SourceError(other->at, std::string("'") + name +
                                             "' fixes the record's attributes; only 'indent', "
                                             "'param' and 'visual' go with it");
        if (spec.title && index != 0) throw SourceError(at, "'title' must be the lesson's first record");
        if (spec.subtitle && index != 0 && !(index == 1 && afterTitle))
            throw SourceError(at, "'subtitle' must be the lesson's first record or follow the title");
        record.attribute = spec.title ? TitleAttribute : SubtitleAttribute;
        // A raw param wins over indent. For example, "indent=5 param=0x90 visual" stores 0x90.
        record.parameter = static_cast<uint8_t>(spec.param.value_or(spec.indent.value_or(0)));
        record.text = StoredText(units, true, spec.visual, false, at);
    } else if (spec.rule) {
        // Find cannot return null here, because styleGiven is set only when a style name was read.
        if (spec.styleGiven) throw SourceError(Find(group, {"alt", "small", "large", "bold", "blue"})->at, "a rule has no style");
        if (const Attribute* other = Find(group, {"indent", "hang", "cont"}))
            throw SourceError(other->at, "a rule's parameter is its length; it takes no '" + other->name + "'");
        // A rule defaults to centred and to ending its paragraph.
        record.attribute =
            static_cast<uint8_t>(RuleMask | spec.align.value_or(AlignCenter) | (spec.end.value_or(true) ? ParagraphEnd : 0));
        record.parameter = static_cast<uint8_t>(spec.ruleLength);
        record.text = StoredText(units, spec.rtl.value_or(true), spec.visual, false, at);
    } else {
        const bool rtl = spec.rtl.value_or(true);
        // A continuation without an explicit hang gets hang 1, which DumpRecord relies on when it
        // omits "hang=1" after "cont".
        const int hang = spec.hang.value_or(spec.cont ? 1 : 0);
        record.attribute =
            static_cast<uint8_t>((spec.end.value_or(true) ? ParagraphEnd : 0) |
                                 spec.align.value_or(rtl ? AlignRight : AlignLeft) | (rtl ? ReversedBit : 0) | spec.style);
        // Indent fills bits 0 to 5 and hang bits 6 and 7. For example, indent=10 with hang=2 gives
        // 10 | 2 << 6 = 138.
        record.parameter = static_cast<uint8_t>(spec.indent.value_or(0) | hang << 6);
        // With raw bytes the checks below are skipped, since "attr" and "param" replace the values
        // they would judge.
        const bool raw = spec.attr || spec.param;
        if (!raw) {
            if ((spec.style & 7) == 7) throw SourceError(at, "'alt', 'small' and 'large' together would make a rule record");
            if ((record.attribute & 0x7F) == 0)
                throw SourceError(at, "an ordinary left-aligned record without style would have "
                                      "attribute bits 0 to 6 clear; give it a style such as 'alt'");
            if (spec.cont && index == 0)
                throw SourceError(Find(group, {"cont"})->at, "the first record cannot be a continuation");
            if (spec.cont && hang == 0)
                throw SourceError(Find(group, {"cont"})->at, "a continuation needs a hanging part (hang=1 to 3)");
            if (hang != 0 && !spec.cont && units.empty())
                throw SourceError(at, "'hang' needs text: its first word is the hanging word");
        }
        record.text = StoredText(units, rtl, spec.visual, spec.cont, at);
        // DumpRecord treats a stored leading space in a hanging record after the first as "cont".
        // Without this check, right-to-left text ending in a space would dump back as a
        // continuation.
        if (!raw && hang != 0 && !spec.cont && index > 0 && !record.text.empty() && record.text[0] == ' ')
            throw SourceError(at, "the stored text would begin with a space, which makes the record "
                                  "a continuation; use 'cont'");
    }
    // These overrides apply to every kind of record. DumpRecord's last resort writes them together
    // with "visual", which this rule demands.
    if (spec.attr || spec.param) {
        if (!spec.visual)
            throw SourceError(Find(group, {"attr", "param"})->at, "'attr' and 'param' give raw bytes and need 'visual' text");
        if (spec.attr) record.attribute = static_cast<uint8_t>(*spec.attr);
        if (spec.param) record.parameter = static_cast<uint8_t>(*spec.param);
    }
    // Only a rule may be an empty first record.
    if (index == 0 && !IsRule(record.attribute) && record.text.empty())
        throw SourceError(at, "the first record needs text: the reader refuses a lesson whose "
                              "first record is empty");
    return record;
}

// --- dump ---------------------------------------------------------------

std::string JoinTokens(const std::vector<std::string>& tokens)
{
    std::string out;
    for (const std::string& token : tokens) out += (out.empty() ? "" : " ") + token;
    return out;
}

// Two upper-case hex digits, so 0xDC gives "0xDC" and 5 gives "0x05".
std::string Hex(uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 15];
}

// Leading and trailing spaces of a text as escapes, so that trimming the
// source lines keeps them.
std::string ProtectEdges(const std::string& text)
{
    // For example, "  ab " becomes "{32}{32}ab{32}". A text of spaces only is handled first, so
    // that the leading and trailing runs are not counted twice.
    size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    if (first == text.size()) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) out += "{32}";
        return out;
    }
    size_t last = text.size();
    while (last > first && text[last - 1] == ' ') --last;
    std::string out;
    for (size_t i = 0; i < first; ++i) out += "{32}";
    out += text.substr(first, last - first);
    for (size_t i = last; i < text.size(); ++i) out += "{32}";
    return out;
}

// Returns nothing when the codes do not split into clusters, and DumpRecord then falls back to
// stored order. The reading order is only a guess, which Confirms checks by recompiling.
std::optional<std::string> ReadingOrderSource(const std::vector<uint8_t>& codes, bool rtl)
{
    std::vector<Cluster> clusters;
    if (!SplitClusters(codes, clusters)) return std::nullopt;
    if (rtl) clusters = GuessReadingOrder(std::move(clusters));
    std::string text;
    for (const Cluster& cluster : clusters) text += ClusterSource(cluster);
    return ProtectEdges(text);
}

std::string StoredOrderSource(const std::vector<uint8_t>& codes)
{
    std::string text;
    for (uint8_t code : codes) text += StoredCodeSource(code);
    return ProtectEdges(text);
}

std::string BlockSource(const std::vector<std::string>& tokens, const std::string& text)
{
    std::string head;
    // A group is written when there are tokens, and also, even empty as "{}", when the text is
    // empty or starts with '#'.
    if (!tokens.empty() || text.empty() || text[0] == '#') head = "{" + JoinTokens(tokens) + "}";
    if (text.empty()) return head;
    std::vector<std::string> lines = WrapText(text, DumpWidth);
    // The first wrapped line shares the group's line, and later lines follow on their own lines.
    std::string out = head.empty() ? lines[0] : head + " " + lines[0];
    for (size_t i = 1; i < lines.size(); ++i) out += "\n" + lines[i];
    return out;
}

// Recompiles a candidate source at the same position in the lesson. It accepts the source only if
// the source is exactly one block giving back the same record. Any SourceError, or wrapping that
// splits the text into several blocks, rejects it.
bool Confirms(const std::string& source, size_t index, bool afterTitle, const LessonRecord& record)
{
    try {
        const std::vector<Block> blocks = SplitBlocks(DecodeSourceLines(source));
        return blocks.size() == 1 && CompileBlock(blocks[0], index, afterTitle) == record;
    } catch (const SourceError&) {
        return false;
    }
}

// Tries up to three forms and returns the first that Confirms accepts: attribute words with
// reading-order text, attribute words with "visual" text, and finally raw "attr=" and "param="
// with visual text, which is returned without checking.
std::string DumpRecord(const LessonRecord& record, size_t index, bool afterTitle)
{
    std::vector<std::string> tokens;
    std::vector<uint8_t> text = record.text;
    bool rtl = true;
    bool described = true;
    const uint8_t a = record.attribute;
    const uint8_t p = record.parameter;
    // Mirrors CompileBlock's rule for where a subtitle may stand. A title or subtitle byte found
    // anywhere else is dumped as an ordinary record.
    const bool subtitlePlace = index == 0 || (index == 1 && afterTitle);
    if ((a == TitleAttribute && index == 0) || (a == SubtitleAttribute && subtitlePlace)) {
        tokens.push_back(a == TitleAttribute ? "title" : "subtitle");
        // A parameter with bits 6 or 7 set cannot be written as "indent" (0 to 63). It needs
        // "param", which only compiles with "visual", so the reading-order form is skipped.
        if (p != 0) tokens.push_back((p & 0xC0) == 0 ? "indent=" + std::to_string(p) : "param=" + Hex(p));
        described = (p & 0xC0) == 0;
    } else if (IsRule(a)) {
        for (const AlignName& align : AlignNames)
            if ((a & 0x60) == align.bits && align.bits != AlignCenter) tokens.push_back(align.name);
        if ((a & ParagraphEnd) == 0) tokens.push_back("noend");
        // For example, 40 gives "rule=40px" and 185 gives (185 - 160) * 2 = "rule=50%".
        tokens.push_back(p <= 160 ? "rule=" + std::to_string(p) + "px" : "rule=" + std::to_string((p - 160) * 2) + "%");
        // A rule with bits 3 or 4 set cannot be described, because a rule takes no style.
        described = (a & 0x18) == 0;
    } else {
        rtl = (a & ReversedBit) != 0;
        if (!rtl) tokens.push_back("ltr");
        const uint8_t defaultAlign = rtl ? AlignRight : AlignLeft;
        for (const AlignName& align : AlignNames)
            if ((a & 0x60) == align.bits && align.bits != defaultAlign) tokens.push_back(align.name);
        // Blue is tested first because its bits are those of large and bold together.
        if ((a & 0x0C) == 0x0C) {
            tokens.push_back("blue");
        } else {
            if (a & 0x04) tokens.push_back("large");
            if (a & 0x08) tokens.push_back("bold");
        }
        if (a & 0x02) tokens.push_back("small");
        if (a & 0x01) tokens.push_back("alt");
        if ((a & ParagraphEnd) == 0) tokens.push_back("noend");
        if (p & 0x3F) tokens.push_back("indent=" + std::to_string(p & 0x3F));
        const int hang = p >> 6;
        // The leading space is removed from the text because StoredText adds it back for "cont";
        // hang 1 is the default and is left unwritten.
        if (hang != 0 && index > 0 && !text.empty() && text[0] == ' ') {
            tokens.push_back("cont");
            if (hang != 1) tokens.push_back("hang=" + std::to_string(hang));
            text.erase(text.begin());
        } else if (hang != 0) {
            tokens.push_back("hang=" + std::to_string(hang));
        }
        described = (a & 0x7F) != 0 && (a & 7) != 7;
    }
    if (described) {
        if (const std::optional<std::string> reading = ReadingOrderSource(text, rtl)) {
            const std::string source = BlockSource(tokens, *reading);
            if (Confirms(source, index, afterTitle, record)) return source;
        }
        std::vector<std::string> visualTokens = tokens;
        visualTokens.push_back("visual");
        // Uses the text with any continuation space already removed, matching the "cont" token.
        const std::string source = BlockSource(visualTokens, StoredOrderSource(text));
        if (Confirms(source, index, afterTitle, record)) return source;
    }
    // Uses the record's untouched text, because these tokens carry no "cont".
    return BlockSource({"attr=" + Hex(a), "param=" + Hex(p), "visual"}, StoredOrderSource(record.text));
}

}  // namespace

std::vector<LessonRecord> CompileLesson(std::string_view source)
{
    const std::vector<Block> blocks = SplitBlocks(DecodeSourceLines(source));
    if (blocks.empty()) throw SourceError({}, "the lesson has no records");
    std::vector<LessonRecord> records;
    for (size_t i = 0; i < blocks.size(); ++i)
        records.push_back(CompileBlock(blocks[i], i, i > 0 && records[0].attribute == TitleAttribute));
    // Each record takes its text plus 3 bytes. A lesson of 100 records with 650 code bytes each
    // unpacks to 65300 bytes and passes, while 660 bytes each gives 66300 and throws.
    const size_t size = LessonBytes(records).size();
    if (size > 0xFFFF)
        throw SourceError({}, "the lesson unpacks to " + std::to_string(size) + " bytes; a lesson holds at most 65535");
    return records;
}

// For example, {0xDC, 0x00, "ab"} gives DC 00 61 62 00.
std::vector<uint8_t> LessonBytes(const std::vector<LessonRecord>& records)
{
    std::vector<uint8_t> bytes;
    for (const LessonRecord& record : records) {
        bytes.push_back(record.attribute);
        bytes.push_back(record.parameter);
        bytes.insert(bytes.end(), record.text.begin(), record.text.end());
        bytes.push_back(0);
    }
    return bytes;
}

bool ReadLesson(const std::vector<uint8_t>& data, std::vector<LessonRecord>& records, std::string& error)
{
    records.clear();
    size_t at = 0;
    while (at < data.size()) {
        // A 0 where an attribute byte belongs ends the records. It is accepted only as the data's
        // last byte.
        if (data[at] == 0) {
            if (at + 1 == data.size()) break;
            error = "the records end at offset " + std::to_string(at) + " but " + std::to_string(data.size() - at - 1) +
                    " bytes follow";
            return false;
        }
        if (at + 1 == data.size()) {
            error = "the record at offset " + std::to_string(at) + " has no parameter byte";
            return false;
        }
        // The search starts after the parameter byte, so a parameter of 0 is not taken for the end
        // of the string. For example, DC 00 61 00 gives one record and ends with at equal to the
        // size.
        size_t end = at + 2;
        while (end < data.size() && data[end] != 0) ++end;
        if (end == data.size()) {
            error = "the string of the record at offset " + std::to_string(at) + " has no 0 byte";
            return false;
        }
        records.push_back(
            LessonRecord{data[at], data[at + 1],
                         std::vector<uint8_t>(data.begin() + static_cast<long>(at) + 2, data.begin() + static_cast<long>(end))});
        at = end + 1;
    }
    if (records.empty()) {
        error = "the lesson has no records";
        return false;
    }
    return true;
}

std::vector<std::string> LessonProblems(const std::vector<LessonRecord>& records)
{
    std::vector<std::string> problems;
    if (!records.empty() && !IsRule(records[0].attribute) && records[0].text.empty())
        problems.push_back("the first record is an empty text record, which the reader refuses");
    // Tracks each record's starting offset as LessonBytes lays it out: two bytes, the text and its
    // 0.
    size_t offset = 0;
    for (const LessonRecord& record : records) {
        if (!IsRule(record.attribute) && (record.attribute & 0x7F) == 0)
            problems.push_back("the text record at offset " + std::to_string(offset) + " has attribute bits 0 to 6 clear");
        offset += record.text.size() + 3;
    }
    return problems;
}

std::string DumpLesson(const std::vector<LessonRecord>& records)
{
    std::string out;
    for (size_t i = 0; i < records.size(); ++i) {
        // Blocks are separated by a blank line, which is how SplitBlocks tells records apart.
        if (i != 0) out += "\n";
        out += DumpRecord(records[i], i, i > 0 && records[0].attribute == TitleAttribute) + "\n";
    }
    return out;
}

}  // namespace bookc
