// The inverse of the glyph table and the cluster encoder.
//
// At first use the glyph table is read once: every code whose glyphs are a
// Hebrew letter (plain, or a presentation form with a dagesh, a dot or a
// point, or a point followed by a letter) becomes a letter form, a letter
// with a set of marks; every code whose glyph is a lone point becomes that
// point's code. Encoding a letter then means finding the letter form that
// takes in the most of its marks while every mark it leaves out is a point
// with a code of its own.
#include "book_code.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

#include "view/glyph_tables.h"

namespace bookc {
namespace {

constexpr char32_t Dagesh = 0x05BC;
constexpr char32_t ShinDot = 0x05C1;
constexpr char32_t SinDot = 0x05C2;
constexpr char32_t Holam = 0x05B9;
constexpr char32_t Qamats = 0x05B8;
constexpr char32_t FirstLetter = 0x05D0;  // alef
constexpr char32_t LastLetter = 0x05EA;   // tav
constexpr char32_t Shin = 0x05E9;
constexpr char32_t Vav = 0x05D5;

bool IsHebrewLetter(char32_t ch) { return ch >= FirstLetter && ch <= LastLetter; }

// The combining marks of the Hebrew block: accents, points, dots.
bool IsHebrewMark(char32_t ch)
{
    return (ch >= 0x0591 && ch <= 0x05BD) || ch == 0x05BF || ch == 0x05C1 || ch == 0x05C2 || ch == 0x05C4 || ch == 0x05C5 ||
           ch == 0x05C7;
}

// Marks that stand for another mark of the book code.
char32_t SubstituteMark(char32_t ch)
{
    if (ch == 0x05BA) return Holam;   // holam haser for vav
    if (ch == 0x05C7) return Qamats;  // qamats qatan
    return ch;
}

// Punctuation that stands for an ASCII sign.
char32_t SubstitutePunctuation(char32_t ch)
{
    switch (ch) {
    case 0x05BE: return '-';   // maqaf
    case 0x05C3: return ':';   // sof pasuq
    case 0x05F3: return '\'';  // geresh
    case 0x05F4: return '"';   // gershayim
    default: return ch;
    }
}

// Takes a letter or one of the Hebrew presentation forms apart into its
// letter and marks (in Unicode's canonical decomposition). Returns false for
// anything else.
bool DecomposeLetter(char32_t ch, char32_t& letter, std::vector<char32_t>& marks)
{
    marks.clear();
    if (IsHebrewLetter(ch)) {
        letter = ch;
        return true;
    }
    switch (ch) {
    case 0xFB1D:
        letter = 0x05D9;
        marks = {0x05B4};
        return true;  // yod with hiriq
    case 0xFB2A:
        letter = Shin;
        marks = {ShinDot};
        return true;
    case 0xFB2B:
        letter = Shin;
        marks = {SinDot};
        return true;
    case 0xFB2C:
        letter = Shin;
        marks = {Dagesh, ShinDot};
        return true;
    case 0xFB2D:
        letter = Shin;
        marks = {Dagesh, SinDot};
        return true;
    case 0xFB2E:
        letter = FirstLetter;
        marks = {0x05B7};
        return true;  // alef with patah
    case 0xFB2F:
        letter = FirstLetter;
        marks = {Qamats};
        return true;  // alef with qamats
    case 0xFB4B:
        letter = Vav;
        marks = {Holam};
        return true;
    case 0xFB4C:
        letter = 0x05D1;
        marks = {0x05BF};
        return true;  // bet with rafe
    case 0xFB4D:
        letter = 0x05DB;
        marks = {0x05BF};
        return true;  // kaf with rafe
    case 0xFB4E:
        letter = 0x05E4;
        marks = {0x05BF};
        return true;  // pe with rafe
    default: break;
    }
    // FB30 to FB4A: the letters with a dagesh, in the order of the alphabet
    // with gaps where no such form exists.
    if (ch >= 0xFB30 && ch <= 0xFB4A && ch != 0xFB37 && ch != 0xFB3D && ch != 0xFB3F && ch != 0xFB42 && ch != 0xFB45) {
        letter = FirstLetter + (ch - 0xFB30);
        marks = {Dagesh};
        return true;
    }
    return false;
}

int MarkRank(char32_t mark)
{
    if (mark == Dagesh) return 0;
    if (mark == ShinDot || mark == SinDot) return 1;
    return 2;
}

void SortMarks(std::vector<char32_t>& marks)
{
    std::stable_sort(marks.begin(), marks.end(), [](char32_t a, char32_t b) { return MarkRank(a) < MarkRank(b); });
}

struct LetterForm {
    char32_t letter;
    std::vector<char32_t> marks;  // canonical order
    uint8_t code;
};

struct Tables {
    std::map<char32_t, uint8_t> pointCode;       // point character to its code
    std::vector<LetterForm> forms;               // every letter code
    std::map<char32_t, uint8_t> ownCode;         // characters with a code of their own
    std::array<std::u32string, 256> letterText;  // letter codes in canonical text
    std::array<char32_t, 256> ownChar{};         // the reverse of ownCode, 0 for none
};

// Codes that stand for the character of the same value.
bool IsSelfCode(unsigned code)
{
    return (code >= 32 && code <= 64) || (code >= 91 && code <= 96) || (code >= 124 && code <= 126) || code >= 160;
}

Tables BuildTables()
{
    Tables tables;
    for (int index = 0; index < GlyphTableSize; ++index) {
        const auto code = static_cast<uint8_t>(GlyphTableFirst + index);
        if (IsSelfCode(code)) continue;
        const GlyphEntry& entry = GlyphTable[index];
        char32_t letter = 0;
        std::vector<char32_t> marks;
        for (const uint16_t unit : {entry.first, entry.second}) {
            if (unit == 0) continue;
            char32_t unitLetter;
            std::vector<char32_t> unitMarks;
            if (DecomposeLetter(unit, unitLetter, unitMarks)) {
                if (letter != 0) throw std::logic_error("glyph table entry with two letters");
                letter = unitLetter;
                marks.insert(marks.end(), unitMarks.begin(), unitMarks.end());
            } else if (IsHebrewMark(unit)) {
                marks.push_back(unit);
            } else {
                throw std::logic_error("glyph table entry that is neither letter nor point");
            }
        }
        SortMarks(marks);
        if (letter == 0) {
            if (marks.size() != 1) throw std::logic_error("glyph table point entry with two marks");
            tables.pointCode[marks[0]] = code;
            tables.ownCode[marks[0]] = code;
            tables.ownChar[code] = marks[0];
            continue;
        }
        tables.forms.push_back(LetterForm{letter, marks, code});
        std::u32string text(1, letter);
        text.append(marks.begin(), marks.end());
        tables.letterText[code] = text;
        // A code whose glyph is one unit can be written as that unit.
        if (entry.second == 0) {
            tables.ownCode[entry.first] = code;
            tables.ownChar[code] = entry.first;
        }
    }
    for (unsigned code = 1; code < 256; ++code) {
        if (!IsSelfCode(code)) continue;
        tables.ownCode[code] = static_cast<uint8_t>(code);
        tables.ownChar[code] = code;
    }
    return tables;
}

const Tables& GetTables()
{
    static const Tables tables = BuildTables();
    return tables;
}

std::string Escape(uint8_t code) { return "{" + std::to_string(code) + "}"; }

// The code of a character that is not a letter or a mark, or an error.
uint8_t OtherCode(const TextUnit& unit)
{
    const char32_t ch = SubstitutePunctuation(unit.ch);
    if (IsSelfCode(ch) && ch < 256) return static_cast<uint8_t>(ch);
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        throw SourceError(unit.at, "Latin letter " + DescribeChar(ch) +
                                       " cannot be stored in book code (its codes 65 to 122 "
                                       "are Hebrew letters)");
    if (ch == '{') throw SourceError(unit.at, "'{' cannot be stored in book code (its code is the letter tav)");
    if (ch == '\t') throw SourceError(unit.at, "tab in text; use spaces");
    throw SourceError(unit.at, DescribeChar(ch) + " cannot be stored in book code");
}

bool TakeMark(std::vector<char32_t>& marks, char32_t mark)
{
    const auto it = std::find(marks.begin(), marks.end(), mark);
    if (it == marks.end()) return false;
    marks.erase(it);
    return true;
}

struct Mark {
    char32_t ch;
    SourcePosition at;
};

Cluster EncodeLetter(char32_t letter, const std::vector<Mark>& marks, SourcePosition at)
{
    const Tables& tables = GetTables();
    // Dagesh and the dots can each stand once on a letter.
    for (size_t i = 0; i < marks.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (marks[i].ch == marks[j].ch && MarkRank(marks[i].ch) < 2)
                throw SourceError(marks[i].at, DescribeChar(marks[i].ch) + " twice on one letter");
    const LetterForm* best = nullptr;
    for (const LetterForm& form : tables.forms) {
        if (form.letter != letter) continue;
        std::vector<char32_t> left;
        for (const Mark& mark : marks) left.push_back(mark.ch);
        bool fits = true;
        for (char32_t mark : form.marks) fits = fits && TakeMark(left, mark);
        for (char32_t mark : left) fits = fits && tables.pointCode.count(mark) != 0;
        if (fits && (best == nullptr || form.marks.size() > best->marks.size())) best = &form;
    }
    if (best == nullptr) {
        // Name the first mark that no form of the letter takes and that is
        // no point of its own.
        for (const Mark& mark : marks) {
            bool taken = false;
            for (const LetterForm& form : tables.forms)
                if (form.letter == letter && std::find(form.marks.begin(), form.marks.end(), mark.ch) != form.marks.end())
                    taken = true;
            if (!taken && tables.pointCode.count(mark.ch) == 0)
                throw SourceError(mark.at,
                                  DescribeChar(mark.ch) + " on " + DescribeChar(letter) + " cannot be stored in book code");
        }
        throw SourceError(at, "the book code has no form of " + DescribeChar(letter) + " with these marks together");
    }
    std::vector<char32_t> left;
    for (const Mark& mark : marks) left.push_back(mark.ch);
    for (char32_t mark : best->marks) TakeMark(left, mark);
    Cluster cluster;
    cluster.at = at;
    for (auto it = left.rbegin(); it != left.rend(); ++it) cluster.codes.push_back(tables.pointCode.at(*it));
    cluster.codes.push_back(best->code);
    return cluster;
}

}  // namespace

bool IsPointCode(uint8_t code) { return code >= FirstPointCode && code <= LastPointCode; }

bool IsLetterCode(uint8_t code)
{
    return (code >= 16 && code <= 20) || (code >= 65 && code <= 90) || (code >= 97 && code <= 123);
}

std::vector<Cluster> EncodeText(const std::vector<TextUnit>& text)
{
    std::vector<Cluster> clusters;
    size_t i = 0;
    while (i < text.size()) {
        const TextUnit& unit = text[i];
        if (unit.rawCode >= 0) {
            if (unit.rawCode == 0) throw SourceError(unit.at, "escape {0}: code 0 ends a string and cannot be written");
            clusters.push_back(Cluster{{static_cast<uint8_t>(unit.rawCode)}, unit.at});
            ++i;
            continue;
        }
        char32_t letter;
        std::vector<char32_t> formMarks;
        if (DecomposeLetter(unit.ch, letter, formMarks)) {
            std::vector<Mark> marks;
            for (char32_t mark : formMarks) marks.push_back(Mark{mark, unit.at});
            ++i;
            while (i < text.size() && text[i].rawCode < 0 && IsHebrewMark(text[i].ch)) {
                marks.push_back(Mark{SubstituteMark(text[i].ch), text[i].at});
                ++i;
            }
            clusters.push_back(EncodeLetter(letter, marks, unit.at));
            continue;
        }
        if (IsHebrewMark(unit.ch)) throw SourceError(unit.at, DescribeChar(unit.ch) + " has no letter before it");
        clusters.push_back(Cluster{{OtherCode(unit)}, unit.at});
        ++i;
    }
    return clusters;
}

std::vector<uint8_t> EncodeStoredOrder(const std::vector<TextUnit>& text)
{
    const Tables& tables = GetTables();
    std::vector<uint8_t> codes;
    for (const TextUnit& unit : text) {
        if (unit.rawCode == 0) throw SourceError(unit.at, "escape {0}: code 0 ends a string and cannot be written");
        if (unit.rawCode > 0) {
            codes.push_back(static_cast<uint8_t>(unit.rawCode));
            continue;
        }
        const auto it = tables.ownCode.find(unit.ch);
        if (it == tables.ownCode.end())
            throw SourceError(unit.at, DescribeChar(unit.ch) + " has no book code of its own; in stored order write "
                                                               "it as an escape such as {16}");
        codes.push_back(it->second);
    }
    return codes;
}

std::vector<uint8_t> ClusterCodes(const std::vector<Cluster>& clusters)
{
    std::vector<uint8_t> codes;
    for (const Cluster& cluster : clusters) codes.insert(codes.end(), cluster.codes.begin(), cluster.codes.end());
    return codes;
}

bool SplitClusters(const std::vector<uint8_t>& codes, std::vector<Cluster>& clusters)
{
    clusters.clear();
    Cluster pending;
    for (uint8_t code : codes) {
        if (IsPointCode(code)) {
            pending.codes.push_back(code);
            continue;
        }
        if (!pending.codes.empty() && !IsLetterCode(code)) return false;
        pending.codes.push_back(code);
        clusters.push_back(std::move(pending));
        pending = Cluster{};
    }
    return pending.codes.empty();
}

std::string ClusterSource(const Cluster& cluster)
{
    const Tables& tables = GetTables();
    const uint8_t main = cluster.codes.back();
    std::string out;
    if (!IsLetterCode(main)) {
        if (cluster.codes.size() != 1) return "";
        return StoredCodeSource(main);
    }
    for (char32_t ch : tables.letterText[main]) AppendUtf8(out, ch);
    for (size_t k = cluster.codes.size() - 1; k-- > 0;) AppendUtf8(out, tables.ownChar[cluster.codes[k]]);
    return out;
}

std::string StoredCodeSource(uint8_t code)
{
    const char32_t ch = GetTables().ownChar[code];
    if (ch == 0) return Escape(code);
    std::string out;
    AppendUtf8(out, ch);
    return out;
}

char32_t BidiChar(uint8_t code)
{
    if (IsLetterCode(code)) return FirstLetter;
    if (IsPointCode(code)) return 0x05B0;
    if (IsSelfCode(code)) return code;
    return '!';
}

std::u32string CanonicalText(std::u32string_view text)
{
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t letter;
        std::vector<char32_t> marks;
        if (!DecomposeLetter(text[i], letter, marks)) {
            out += IsHebrewMark(text[i]) ? SubstituteMark(text[i]) : SubstitutePunctuation(text[i]);
            ++i;
            continue;
        }
        for (++i; i < text.size() && IsHebrewMark(text[i]); ++i) marks.push_back(SubstituteMark(text[i]));
        SortMarks(marks);
        out += letter;
        out.append(marks.begin(), marks.end());
    }
    return out;
}

}  // namespace bookc
