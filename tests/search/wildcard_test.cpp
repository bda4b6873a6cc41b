// The matcher: folding, the record list and the wildcard match, checked
// against a small model built on the regular expressions of the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "search/wildcard.h"
#include "state/safe_alloc.h"

namespace {

// One record holding s: attribute, parameter, the string and its 0 byte,
// then the 0 that ends the text. The string begins at offset 2.
std::vector<uint8_t> Record(const std::string& s)
{
    std::vector<uint8_t> bytes{0x21, 0};
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

struct Match {
    int anchor = -1;  // offset into the string; -1 for none
    int length = 0;
    bool operator==(const Match&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Match& m)
{
    return out << "{anchor " << m.anchor << ", length " << m.length << "}";
}

Match Find(const std::string& text, const std::string& pattern, int from)
{
    const std::vector<uint8_t> bytes = Record(text);
    const uint8_t* lowest = bytes.data() + 2;
    int length = -1;
    const uint8_t* hit = WildcardFind(lowest, reinterpret_cast<const uint8_t*>(pattern.data()), static_cast<int>(pattern.size()),
                                      lowest + from, &length);
    if (!hit) return {};
    return {static_cast<int>(hit - lowest), length};
}

// The model: the text below the anchor without the codes that fold to 0,
// read downward, against the pattern read backwards as a regular
// expression: the last byte literal, "?" any one code, "*" the shortest
// run that lets the rest match.
Match ModelFind(const std::string& text, const std::string& pattern, int from)
{
    auto literal = [](uint16_t value) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04X", value);
        return std::wstring(buffer, buffer + std::strlen(buffer));
    };
    std::wstring expression = literal(FoldedCode(static_cast<uint8_t>(pattern.back())));
    for (int k = static_cast<int>(pattern.size()) - 2; k >= 0; --k) {
        if (pattern[k] == '*') expression += L".*?";
        else if (pattern[k] == '?') expression += L".";
        else expression += literal(FoldedCode(static_cast<uint8_t>(pattern[k])));
    }
    const std::wregex re(expression);
    for (int a = from; a >= 0; --a) {
        std::wstring down;
        std::vector<int> where;
        for (int t = a; t >= 0; --t) {
            const uint16_t f = FoldedCode(static_cast<uint8_t>(text[t]));
            if (f == 0 && t != a) continue;
            down.push_back(static_cast<wchar_t>(f));
            where.push_back(t);
        }
        std::wsmatch m;
        if (!std::regex_search(down, m, re, std::regex_constants::match_continuous)) continue;
        int t = where[m.length(0) - 1] - 1;
        while (t >= 0 && FoldedCode(static_cast<uint8_t>(text[t])) == 0) --t;
        return {a, a - t};
    }
    return {};
}

// Codes used below: letters a to z, 'E' the second letter with a dagesh
// (folds as "b"), \x16 a vowel point (folds to 0), \x7C a code that folds
// to 0, \xE0 and \x05 outside the table.
TEST(Wildcard, FindsWhatTheModelFindsFromEveryStart)
{
    struct Case {
        const char* text;
        const char* pattern;
    };
    const Case cases[] = {
        {"xxabcxx", "abc"},
        {"xxabcxxabc", "abc"},
        {"a\x16\x16"
         "bc",
         "abc"},  // points between matched codes
        {"\x16\x16"
         "abc",
         "a"},             // points below the lowest code
        {"xaEcx", "abc"},  // a marked letter folds to its letter
        {"abcabc", "a?c"},
        {"ab\x16"
         "cd",
         "a?c"},             // "?" is one code that counts
        {"abxyzc", "ab*c"},  // a run
        {"abc", "ab*c"},     // an empty run
        {"axbxcxd", "a*b*c*d"},
        {"qqaqqbqq", "a*b"},
        {"bbbab", "*ab"},  // a leading star adds nothing
        {"abab", "**ab"},
        // Stars that stand together are one star, wherever they stand.
        {"abc", "**c"},
        {"abc", "a**c"},
        {"axyzc", "a***c"},
        {"ac", "a**c"},
        {"axbyycz", "a**b*c**z"},
        {"cxbxc", "a**c"},
        {"x*y", "***"},  // the last byte is a literal star, the run before it one star
        {"xy", "***"},
        {"ab*", "a**"},
        {"a*", "a**"},
        {"a\x7C"
         "b",
         "ab"},  // codes 124 to 127 are passed over
        {"zyx wvu", "x w"},
        {"abcd", "*"},
        {"ab", "abc"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        for (int from = static_cast<int>(text.size()) - 1; from >= 0; --from)
            EXPECT_EQ(Find(text, c.pattern, from), ModelFind(text, c.pattern, from))
                << "\"" << c.pattern << "\" in \"" << c.text << "\" from " << from;
    }
}

TEST(Wildcard, FindsWhatTheModelFindsInLongTexts)
{
    // Long enough for the sixteen-at-a-time look for anchors, with points
    // between letters everywhere.
    const char alphabet[] = {'a', 'b', 'E', 'c', '\x16', '\x17', '\x7C', ' '};
    uint32_t seed = 7;
    for (int round = 0; round < 6; ++round) {
        std::string text;
        for (int i = 0; i < 150; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % sizeof alphabet];
        }
        for (const char* pattern : {"abc", "ba", "a*cb", "b?a", "Eab", "cc", "c*c*c", "a**c***b"}) {
            for (int from : {149, 120, 77, 16, 15})
                EXPECT_EQ(Find(text, pattern, from), ModelFind(text, pattern, from))
                    << "\"" << pattern << "\" from " << from << " in round " << round;
        }
    }
}

TEST(Wildcard, TheLastByteOfThePatternIsTakenLiterally)
{
    struct Case {
        const char* text;
        const char* pattern;
        Match expected;
    };
    const Case cases[] = {
        {"ab", "a*", {}},  // "*" last: only a "*" in the text
        {"a*", "a*", {1, 2}},
        {"ab", "a?", {}},
        {"xa?", "a?", {2, 2}},
        // A run that the part before it cannot end: no lower anchor either.
        {"cxbxc", "a*c", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.text, c.pattern, static_cast<int>(std::strlen(c.text)) - 1), c.expected)
            << "\"" << c.pattern << "\" in \"" << c.text << "\"";
}

TEST(Wildcard, CodesOutsideTheTableMatchOnlyThemselves)
{
    // 0xE0 is the code page byte of the first letter, "a" (97).
    EXPECT_EQ(Find("\xE0", "a", 0), Match{});
    EXPECT_EQ(Find("a", "\xE0", 0), Match{});
    EXPECT_EQ(Find("x\xE0", "\xE0", 1), (Match{1, 1}));
    EXPECT_EQ(Find("x\x05", "\x05", 1), (Match{1, 1}));
    for (int code = 1; code < 256; ++code) {
        if (code >= 16 && code < 128) continue;
        for (int letter = 97; letter <= 123; ++letter)
            EXPECT_NE(FoldedCode(static_cast<uint8_t>(code)), FoldedCode(static_cast<uint8_t>(letter)))
                << code << " folds like letter " << letter;
        EXPECT_NE(FoldedCode(static_cast<uint8_t>(code)), 0) << code;
    }
    EXPECT_EQ(FoldedCode(0), 0);
}

TEST(Wildcard, RecordSpansCoverEveryRecordInOrder)
{
    const uint8_t text[] = {0x21, 0, 'a', 'b', 0, 0xA1, 5, 0, 0x27, 40, 'c', 0, 0};
    RecordSpan* first = BuildRecordSpans(text);
    std::vector<std::pair<int, int>> seen;
    for (const RecordSpan* s = first; s; s = s->next)
        seen.emplace_back(static_cast<int>(s->record - text), static_cast<int>(s->end - text));
    FreeRecordSpans(first);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 4}, {5, 7}, {8, 11}}));
    const uint8_t empty[] = {0, 0, 0};
    EXPECT_EQ(BuildRecordSpans(empty), nullptr);
}

TEST(Wildcard, ALongPatternOfStarsNestsWithoutTrouble)
{
    // 17 letters with a star between each pair: 16 levels of nesting.
    std::string pattern, text;
    for (int i = 0; i < 17; ++i) {
        if (i) pattern += '*';
        pattern += static_cast<char>('a' + i);
        text += static_cast<char>('a' + i);
        text += "zz";
    }
    const Match m = Find(text, pattern.substr(0, 33), static_cast<int>(text.size()) - 1);
    EXPECT_EQ(m, ModelFind(text, pattern.substr(0, 33), static_cast<int>(text.size()) - 1));
    EXPECT_NE(m.anchor, -1);
}

}  // namespace
