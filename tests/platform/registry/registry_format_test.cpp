// The text form on its own: case folding, what each kind of line parses to,
// and a bounded random-input run over the parser that also checks that
// whatever was read is written back in a form that reads the same.

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "registry/registry_file.h"
#include "registry/registry_path.h"
#include "registry_test_support.h"

using namespace platform::registry;
using namespace registry_test;

namespace {

// Checks the text format alone: case folding, UTF-8/UTF-16 conversion, parsing of value lines and
// section headers, detection of the first line and encoding, and the order in which keys are
// written. Most inputs are prefixed with kHeader so that only the lines under test can mark a
// parse as damaged. seedFile builds one well-formed file. Mutator derives broken variants of it,
// and expectStableRoundTrip requires each variant to reach a fixed point under parse and format.
// The last test, built on the RegistryTest fixture, feeds the same kind of inputs through the API.
// It checks that a damaged file is kept byte for byte beside path_ and that a later write drops
// nothing readable.
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

// Pairs from Latin-1, Latin Extended, Greek, Cyrillic, Armenian and fullwidth forms must fold
// together. × and ÷ sit inside the Latin-1 letter ranges 0x20 apart, so they are included to catch
// folding by offset alone. Dotless ı must stay apart from i, and Ё must stay apart from е.
TEST(RegistryFold, FoldsTheCommonScriptsAndNothingElse)
{
    struct Case {
        std::u16string a;
        std::u16string b;
        bool same;
    };
    const Case cases[] = {
        {u"FontName", u"fONTnAME", true},
        {u"ÀÉÎÕÜÝÞ", u"àéîõüýþ", true},
        {u"ŸĀĹŽ", u"ÿāĺž", true},
        {u"ΆΈΌΏΑΣΩ", u"άέόώασω", true},
        {u"ЁЖЯѢӀӁ", u"ёжяѣӏӂ", true},
        {u"ԱՖ", u"աֆ", true},
        {u"ḀỲ", u"ḁỳ", true},
        {u"ＡＺ", u"ａｚ", true},
        {u"×", u"÷", false},
        {u"A", u"B", false},
        {u"[", u"{", false},
        {u"ı", u"i", false},
        {u"Ё", u"е", false},
    };
    for (const Case& c : cases) {
        // Only whether two folded forms are equal is checked, so the test leaves open which case
        // FoldCase maps to.
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same) << Utf16ToUtf8(c.a) << " / " << Utf16ToUtf8(c.b);
    }
}

// Each byte of an overlong, surrogate, out-of-range or truncated sequence becomes its own U+FFFD.
// For example, ED A0 80 gives three replacements and F4 90 80 80 gives four.
TEST(RegistryText, Utf8ConversionReplacesWhatIsMalformed)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
        bool malformed;
    };
    const Case cases[] = {
        {"plain", u"plain", false},
        {"\xC3\xA9\xF0\x9D\x84\x9E", u"é𝄞", false},
        {"a\xFF"
         "b",
         u"a\uFFFDb", true},
        {"\xC0\x80", u"\uFFFD\uFFFD", true},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", true},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", true},  // above U+10FFFF
        {"\xE2\x82", u"\uFFFD\uFFFD", true},                      // cut short
    };
    for (const Case& c : cases) {
        // This is reset for each case so that an expected false cannot be spoiled by an earlier
        // case.
        bool malformed = false;
        EXPECT_EQ(Utf8ToUtf16(c.utf8, &malformed), c.utf16) << c.utf8;
        EXPECT_EQ(malformed, c.malformed) << c.utf8;
    }
    // A lone low surrogate 0xDC00 must come out as EF BF BD, the UTF-8 form of U+FFFD, after the
    // plain 'x'.
    const char16_t lone[] = {u'x', 0xDC00, 0};
    EXPECT_EQ(Utf16ToUtf8(lone), "x\xEF\xBF\xBD");
}

// ---- Lines ----------------------------------------------------------------

struct LineCase {
    std::string lines;  // after the header and a section [HKEY_CURRENT_USER\K]
    // Whether the whole parse is expected to be flagged, even when value "a" still reads.
    bool damaged;
    DWORD type;  // of value "a" when it must exist; REG_NONE with no data = absent
    std::vector<BYTE> data;
    // Whether value "a" must exist at all; type and data are compared only when it does.
    bool present;
};

// Each case sits under section K, so the key exists even when its line is rejected. In the
// examples, a DWORD takes at most eight hex digits, so 123456789 fails. A type in hex(...) must
// fit in 32 bits, so FFFFFFFF passes and 100000000 fails. Hex bytes are one or two digits with a
// trailing comma allowed, but an empty item such as 01,,02 is not. A continuation ends the value
// at a blank line or at the end of the input, and both count as damage. A later "A" replaces "a",
// since names fold.
TEST(RegistryParse, ValueLines)
{
    const std::vector<LineCase> cases = {
        {"\"a\"=\"x\"", false, REG_SZ, sz(u"x"), true},
        {"\"a\" = \"x\"", false, REG_SZ, sz(u"x"), true},
        {"\"a\"=\"C:\\path\"", false, REG_SZ, sz(u"C:\\path"), true},
        {"\"a\"=\"\\\\\\\"\"", false, REG_SZ, sz(u"\\\""), true},
        {"\"a\"=\"x\" junk", true, 0, {}, false},
        {"\"a\"=\"x", true, 0, {}, false},
        {"\"a\"=\"x\\\"", true, 0, {}, false},
        {"\"a\"=dword:1", false, REG_DWORD, dword(1), true},
        {"\"a\"=DWORD:FFFFFFFF", false, REG_DWORD, dword(0xFFFFFFFF), true},
        {"\"a\"=dword:123456789", true, 0, {}, false},
        {"\"a\"=dword:", true, 0, {}, false},
        {"\"a\"=dword:-1", true, 0, {}, false},
        {"\"a\"=hex:1,2,ff", false, REG_BINARY, {1, 2, 0xFF}, true},
        {"\"a\"=hex:01,02,", false, REG_BINARY, {1, 2}, true},
        {"\"a\"=hex: 01 , 02", false, REG_BINARY, {1, 2}, true},
        {"\"a\"=hex:", false, REG_BINARY, {}, true},
        {"\"a\"=hex(0):", false, REG_NONE, {}, true},
        {"\"a\"=hex(4):01,00,00,00", false, REG_DWORD, dword(1), true},
        {"\"a\"=hex(FFFFFFFF):00", false, 0xFFFFFFFF, {0}, true},
        {"\"a\"=hex(100000000):00", true, 0, {}, false},
        {"\"a\"=hex():00", true, 0, {}, false},
        {"\"a\"=hex(2:00", true, 0, {}, false},
        {"\"a\"=hex:01,,02", true, 0, {}, false},
        {"\"a\"=hex:123", true, 0, {}, false},
        {"\"a\"=hex:0g", true, 0, {}, false},
        {"\"a\"=hex:01,\\\n  02,\\\n  03", false, REG_BINARY, {1, 2, 3}, true},
        {"\"a\"=hex:01,\\\n\n  02", true, 0, {}, false},
        {"\"a\"=hex:01,\\", true, 0, {}, false},
        {"\"a\"=hex(zz):01,\\\n  02", true, 0, {}, false},  // the continuation is stepped over
        {"\"a\"=-", true, 0, {}, false},
        {"\"a\"=", true, 0, {}, false},
        {"\"a\"", true, 0, {}, false},
        {"\"a\"=str:\"x\"", true, 0, {}, false},
        {"\"a\"=\"first\"\n\"A\"=\"second\"", false, REG_SZ, sz(u"second"), true},
        {"; a comment\n\n\t\"a\"=\"x\"  ", false, REG_SZ, sz(u"x"), true},
        {"garbage\n\"a\"=\"x\"", true, REG_SZ, sz(u"x"), true},
    };
    for (const LineCase& c : cases) {
        // The trailing newline makes each case end in a complete line.
        const ParseResult result = ParseRegistryText(kHeader + "[HKEY_CURRENT_USER\\K]\n" + c.lines + "\n");
        EXPECT_EQ(result.damaged, c.damaged) << c.lines;
        const Key* key = result.hive.findKey(u"K");
        ASSERT_NE(key, nullptr) << c.lines;
        const Value* value = key->findValue(u"a");
        EXPECT_EQ(value != nullptr, c.present) << c.lines;
        if (value && c.present) {
            EXPECT_EQ(value->type, c.type) << c.lines;
            EXPECT_EQ(value->data, c.data) << c.lines;
        }
        // This stays at one even in the duplicate case, so a name differing only in case replaces
        // the value and does not add a second one.
        EXPECT_LE(key->values.size(), 1u) << c.lines;
    }
}

// A bare @ names the default value, stored under the empty name, while a quoted "@" is an ordinary
// value called @. Escapes in names are decoded, lookup ignores case, and the stored name keeps the
// case from the file.
TEST(RegistryParse, DefaultValueAndQuotedNames)
{
    const ParseResult result = ParseRegistryText(kHeader + "[HKEY_CURRENT_USER\\K]\n"
                                                           "@ = \"at\"\n"
                                                           "\"a\\\"b\\\\c\"=\"name with escapes\"\n"
                                                           "\"@\"=\"a value called @\"\n");
    EXPECT_FALSE(result.damaged);
    // Lowercase "k" finds the key written as K, because key lookup folds case too.
    const Key* key = result.hive.findKey(u"k");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->findValue(u""), nullptr);
    EXPECT_EQ(key->findValue(u"")->data, sz(u"at"));
    ASSERT_NE(key->findValue(u"A\"B\\C"), nullptr);
    EXPECT_EQ(key->findValue(u"A\"B\\C")->name, u"a\"b\\c");
    ASSERT_NE(key->findValue(u"@"), nullptr);
    EXPECT_EQ(key->findValue(u"@")->data, sz(u"a value called @"));
}

TEST(RegistryParse, SectionHeaders)
{
    struct Case {
        std::string header;
        bool damaged;
        std::u16string key;  // the key the header names, when readable
    };
    // With a depth of 3 this gives "[HKEY_CURRENT_USER\k\k\k]" and key "k\k\k". The case built
    // below drops the "]" and appends "\k]" to go one level past MaxKeyDepth.
    std::string deep = "[HKEY_CURRENT_USER";
    std::u16string deepKey;
    for (std::size_t i = 0; i < MaxKeyDepth; ++i) {
        deep += "\\k";
        deepKey += deepKey.empty() ? u"k" : u"\\k";
    }
    deep += "]";
    // In the examples, only the last "]" closes the header, so "A]]" names "A]". Spaces around the
    // brackets are dropped but spaces inside are kept. 255 characters per name pass and 256 fail.
    // Empty components, other roots, the "[-" form, tabs, text after the bracket and a missing "]"
    // all fail.
    const Case cases[] = {
        {"[HKEY_CURRENT_USER\\A]", false, u"A"},
        {"[hkey_current_user\\A\\B]", false, u"A\\B"},
        {"[HKEY_CURRENT_USER\\A]]", false, u"A]"},
        {"  [HKEY_CURRENT_USER\\A (B)]  ", false, u"A (B)"},
        {"[HKEY_CURRENT_USER]", false, u""},
        {"[HKEY_CURRENT_USER\\" + std::string(255, 'n') + "]", false, std::u16string(255, u'n')},
        {"[HKEY_CURRENT_USER\\" + std::string(256, 'n') + "]", true, u""},
        {deep, false, deepKey},
        {deep.substr(0, deep.size() - 1) + "\\k]", true, u""},
        {"[HKEY_CURRENT_USER\\A\\\\B]", true, u""},
        {"[HKEY_CURRENT_USER\\]", true, u""},
        {"[HKEY_CURRENT_USER\\A\\]", true, u""},
        {"[HKEY_CURRENT_USERX\\A]", true, u""},
        {"[HKEY_LOCAL_MACHINE\\A]", true, u""},
        {"[-HKEY_CURRENT_USER\\A]", true, u""},
        {"[HKEY_CURRENT_USER\\A] junk", true, u""},
        {"[HKEY_CURRENT_USER\\A\tB]", true, u""},
        {"[HKEY_CURRENT_USER\\A", true, u""},
    };
    for (const Case& c : cases) {
        const ParseResult result = ParseRegistryText(kHeader + c.header + "\n\"v\"=dword:00000001\n");
        EXPECT_EQ(result.damaged, c.damaged) << c.header.substr(0, 80);
        // For unreadable headers c.key is empty, so this looks up the root, which must exist and
        // must not have picked up "v".
        const Key* key = result.hive.findKey(c.key);
        const bool readable = !c.damaged;
        // A readable header gets the value; an unreadable one's values are dropped.
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->findValue(u"v") != nullptr, readable) << c.header.substr(0, 80);
        // The root case is skipped here. For the others, the stored path must keep the case from
        // the file even though the root name was matched ignoring case.
        if (readable && !c.key.empty()) {
            EXPECT_EQ(key->path, c.key);
        }
    }
}

// The cases cover UTF-8 with or without a BOM, CRLF endings, and UTF-16LE behind FF FE. A stray
// odd byte in UTF-16, a missing or older header, or a blank line before the header marks the parse
// damaged, yet the body is still read. Empty or whitespace-only input is not damaged and has no
// keys.
TEST(RegistryParse, FirstLineAndEncodings)
{
    struct Case {
        std::string bytes;
        bool damaged;
        bool hasValue;
    };
    const std::string body = "[HKEY_CURRENT_USER\\K]\n\"v\"=\"é\"\n";
    // Each UTF-16 unit is written low byte first after the FF FE mark, so é (U+00E9) becomes E9
    // 00.
    const std::string utf16 = [&] {
        std::string out = "\xFF\xFE";
        for (char16_t c : Utf8ToUtf16(kHeader + body)) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        return out;
    }();
    const Case cases[] = {
        {kHeader + body, false, true},
        {"\xEF\xBB\xBF" + kHeader + body, false, true},
        {"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"v\"=\"é\"\r\n", false, true},
        {utf16, false, true},
        {utf16 + "x", true, true},
        {body, true, true},
        {"REGEDIT4\n" + body, true, true},
        {"\n" + kHeader + body, true, true},
        {"", false, false},
        {" \n\r\n", false, false},
    };
    for (const Case& c : cases) {
        const ParseResult result = ParseRegistryText(c.bytes);
        EXPECT_EQ(result.damaged, c.damaged) << c.bytes;
        const Key* key = result.hive.findKey(u"K");
        // A key that is missing and a key without "v" both count as no value.
        EXPECT_EQ(key && key->findValue(u"v"), c.hasValue) << c.bytes;
        if (key && key->findValue(u"v")) {
            EXPECT_EQ(key->findValue(u"v")->data, sz(u"é"));
        }
    }
}

// Keys are created out of order, and "a\b" folds onto the existing "A\B", so one header is
// expected for it. Every sub-key must follow its parent, and "A\..." must come before "A B" even
// though a space sorts below a backslash by byte. B has no values but must still be written.
// Parsing the text again must give an equal hive.
TEST(RegistryFormat, KeysComeBeforeTheirSubkeysInOrder)
{
    Hive hive;
    for (const char16_t* path : {u"B", u"A B", u"A\\Z", u"A", u"A\\B\\C", u"a\\b"}) hive.createKey(path);
    hive.createKey(u"A").setValue(u"x", REG_DWORD, dword(1));
    const std::string text = FormatRegistryText(hive);
    const std::vector<std::string> order = {"[HKEY_CURRENT_USER\\A]",       "[HKEY_CURRENT_USER\\A\\B]",
                                            "[HKEY_CURRENT_USER\\A\\B\\C]", "[HKEY_CURRENT_USER\\A\\Z]",
                                            "[HKEY_CURRENT_USER\\A B]",     "[HKEY_CURRENT_USER\\B]"};
    std::size_t at = 0;
    for (const auto& header : order) {
        // The search starts after the previous header, so a header found earlier in the text does
        // not count. The newline makes the header end the line.
        const std::size_t found = text.find(header + "\n", at);
        ASSERT_NE(found, std::string::npos) << header << " in\n" << text;
        at = found + header.size();
    }
    const ParseResult again = ParseRegistryText(text);
    EXPECT_FALSE(again.damaged);
    EXPECT_EQ(again.hive, hive);
}

// ---- Random input ----------------------------------------------------------

// Whatever the parser makes of some bytes must be written back as a clean
// file that reads to the very same registry, and writing that again must give
// the same text.
void expectStableRoundTrip(const std::string& bytes, const char* what)
{
    const ParseResult first = ParseRegistryText(bytes);
    const std::string text = FormatRegistryText(first.hive);
    const ParseResult second = ParseRegistryText(text);
    // The 2000-character cut keeps failure messages readable when mutated inputs hold very long
    // lines.
    EXPECT_FALSE(second.damaged) << what << "\n" << text.substr(0, 2000);
    EXPECT_TRUE(second.hive == first.hive) << what << "\n" << text.substr(0, 2000);
    // This is the fixed point: format(parse(format(hive))) must equal format(hive) exactly.
    EXPECT_EQ(FormatRegistryText(second.hive), text) << what;
}

// The seed covers quotes and backslashes in a string, a three-byte REG_SZ, a default REG_MULTI_SZ
// with embedded NULs, and a non-ASCII name with type 11. It also has a path differing only in case
// that folds into the first key, and a key with no values. The appended text lands in whichever
// section the formatter wrote last. It adds a continuation that mixes CRLF and LF, a comment, and
// a section with an escaped backslash.
std::string seedFile()
{
    Hive hive;
    Key& app = hive.createKey(u"Software\\Quillmark\\Tavrel (Selvandor)");
    app.setValue(u"FontName", REG_SZ, sz(u"DejaVu \"Sans\" \\"));
    app.setValue(u"Flags", REG_DWORD, dword(0xD1140040));
    app.setValue(u"Bookmarks", REG_BINARY, {3, 0, 5, 0, 0, 0});
    app.setValue(u"Odd", REG_SZ, {0x61, 0, 0x62});
    app.setValue(u"", REG_MULTI_SZ, sz(std::u16string_view(u"a\0b\0", 4)));
    app.setValue(u"Ünï", 11, {1, 2, 3, 4, 5, 6, 7, 8});
    hive.createKey(u"software\\Quillmark").setValue(u"MenuBarOnBottom", REG_DWORD, dword(1));
    hive.createKey(u"Empty");
    return FormatRegistryText(hive) + "\"Wrapped\"=hex:01,02,\\\r\n  03,04,\\\n  05\n"
                                      "; comment\n"
                                      "[HKEY_CURRENT_USER\\Other]\n\"s\"=\"x\\\\y\"\n";
}

// The generator is seeded, so every case number maps to the same input on every run and a failure
// can be replayed.
class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) { }

    // This returns a uniform value in [0, n-1], or 0 when n is 0, so callers can pass sizes of
    // empty strings without a special case.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    std::string randomBytes(std::size_t length)
    {
        std::string out(length, '\0');
        for (char& c : out) c = static_cast<char>(below(256));
        return out;
    }

    // Pieces that mean something to the parser, so mutations reach deep.
    std::string token()
    {
        static const char* const kTokens[] = {"[",
                                              "]",
                                              "\\",
                                              "\"",
                                              "=",
                                              "@",
                                              "\n",
                                              "\r\n",
                                              "hex:",
                                              "hex(",
                                              ")",
                                              "dword:",
                                              ",",
                                              ",\\\n",
                                              "  ",
                                              "ff",
                                              "0",
                                              ";",
                                              "\xFF",
                                              "\xC3",
                                              "\x00",
                                              "\xEF\xBB\xBF",
                                              "\xFF\xFE",
                                              "[HKEY_CURRENT_USER\\",
                                              "[HKEY_CURRENT_USER]",
                                              "\"v\"=\"",
                                              "\"v\"=hex:",
                                              "\\\\",
                                              "\\\"",
                                              "é",
                                              "\t"};
        // The "\x00" entry reads as an empty C string, so it is rebuilt here as a string holding
        // one NUL byte.
        const char* t = kTokens[below(std::size(kTokens))];
        return t[0] == '\0' ? std::string(1, '\0') : std::string(t);
    }

    std::string mutate(std::string text)
    {
        // Each call applies between 1 and 8 edits, each at a position from 0 to size inclusive, so
        // text can also be appended at the end.
        const std::size_t rounds = 1 + below(8);
        for (std::size_t r = 0; r < rounds; ++r) {
            const std::size_t at = below(text.size() + 1);
            switch (below(8)) {
            case 0:  // flip a byte
                if (!text.empty()) text[below(text.size())] = static_cast<char>(below(256));
                break;
            case 1: text.insert(at, token()); break;
            // erase and substr clamp their lengths at the end of the string, so random counts past
            // the end are fine.
            case 2: text.erase(at, below(40)); break;
            case 3:  // duplicate a stretch
                text.insert(at, text.substr(below(text.size() + 1), below(200)));
                break;
            case 4: text.insert(at, randomBytes(below(32))); break;
            // This truncates at the chosen position, often leaving a line or an escape cut in
            // half.
            case 5: text.resize(at); break;
            case 6: {  // a very long line
                std::string line = "\"long" + std::to_string(r) + "\"=hex:";
                // This writes 2000 to 21999 "ab," items, giving 6000 to 65997 bytes on a single
                // line.
                for (std::size_t i = 0, n = 2000 + below(20000); i < n; ++i) line += "ab,";
                text.insert(at, "\n" + line + "\n");
                break;
            }
            default: {  // a long continued value or a long name
                // The 300-character name is longer than the 255 allowed, so that variant always
                // carries an unreadable header. Up to 299 continuation lines may follow either
                // piece.
                std::string piece = below(2) ? "\"x\"=hex(7):00,\\\n" : "[HKEY_CURRENT_USER\\" + std::string(300, 'k') + "]\n";
                for (std::size_t i = 0, n = below(300); i < n; ++i) piece += "  01,02,\\\n";
                text.insert(at, piece);
                break;
            }
            }
        }
        return text;
    }

private:
    std::mt19937 random_;
};

// Every fifth case is pure random bytes of up to 4095 bytes. The rest are mutations of the seed.
TEST(RegistryFuzz, RandomAndMutatedFilesParseAndRoundTrip)
{
    Mutator mutator(20240611);
    const std::string seed = seedFile();
    expectStableRoundTrip(seed, "seed");
    for (int i = 0; i < 1500; ++i) {
        const std::string input = i % 5 == 0 ? mutator.randomBytes(mutator.below(4096)) : mutator.mutate(seed);
        expectStableRoundTrip(input, ("case " + std::to_string(i)).c_str());
        // The loop stops at the first failure, so one fault does not repeat across the remaining
        // cases.
        if (HasFailure()) break;
    }
}

// Each input is written to the backing file from outside. It then goes through the API, and the
// test checks how the functions treat the file.
TEST_F(RegistryTest, RandomFilesThroughTheFunctionsNeverLoseTheFile)
{
    Mutator mutator(77);
    const std::string seed = seedFile();
    for (int i = 0; i < 40; ++i) {
        const std::string input = i % 4 == 0 ? mutator.randomBytes(mutator.below(2048)) : mutator.mutate(seed);
        writeExternally(input);
        const bool damaged = ParseRegistryText(input).damaged;

        HKEY key = nullptr;
        // The open and query go through the functions after the external write. Their results are
        // not checked beyond the close succeeding.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quillmark\\Tavrel (Selvandor)", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD size = 0;
            RegQueryValueExW(key, u"Flags", nullptr, nullptr, nullptr, &size);
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        }
        // A file that is kept must exist exactly when the parser calls the input damaged, and it
        // must hold the input byte for byte.
        EXPECT_EQ(fileExists(path_ + ".bad"), damaged) << "case " << i;
        if (damaged) {
            EXPECT_EQ(readFile(path_ + ".bad"), input) << "case " << i;
        }

        ASSERT_EQ(set(HKEY_CURRENT_USER, u"Written", REG_DWORD, dword(static_cast<DWORD>(i))), ERROR_SUCCESS);
        const ParseResult written = ParseRegistryText(readFile(path_));
        EXPECT_FALSE(written.damaged) << "case " << i;
        // Everything readable before the write is still there after it.
        Hive expected = ParseRegistryText(input).hive;
        // The empty path is the HKEY_CURRENT_USER root itself, matching where the set call above
        // put "Written".
        expected.createKey(u"").setValue(u"Written", REG_DWORD, dword(static_cast<DWORD>(i)));
        EXPECT_TRUE(written.hive == expected) << "case " << i;
        // Removing the kept file means the next case's check of it sees only what that case
        // produced.
        std::filesystem::remove(path_ + ".bad");
    }
}

}  // namespace
