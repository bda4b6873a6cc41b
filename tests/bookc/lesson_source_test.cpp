// Lesson sources: what each attribute word makes of the record bytes, the
// errors of bad sources with their positions, and the dump of records that
// no ordinary source would produce.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lesson_source.h"
#include "source_errors.h"

namespace {

using bookc::LessonRecord;

// Turns each char of an ASCII string into one code.
std::vector<uint8_t> Codes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Book code letters are the bytes 97 to 123 ('a' is alef, 'b' bet, ...), so
// expected strings are written in ASCII.
TEST(LessonSource, AttributeWordsMakeTheRecordBytes)
{
    // One source that must compile to exactly one record with these bytes.
    struct Case {
        const char* source;
        uint8_t attribute;
        uint8_t parameter;
        std::string text;
    };
    // With no words the attribute is 0xB0 and right-to-left text is reversed. ltr keeps the order,
    // and visual keeps the text as written. indent and hang share the parameter, so hang=3
    // indent=63 gives 3<<6 | 63 = 0xFF. Pixel rules store their value, and percent rules store 160
    // plus half the percent, so 190% gives 160 + 95 = 255.
    const Case cases[] = {
        {"אב", 0xB0, 0x00, "ba"},
        {"{title} אב", 0xDC, 0x00, "ba"},
        {"{subtitle} אב", 0xD1, 0x00, "ba"},
        {"{left} א", 0x90, 0, "a"},
        {"{center} א", 0xD0, 0, "a"},
        {"{left2} א", 0xF0, 0, "a"},
        {"{alt small} א", 0xB3, 0, "a"},
        {"{large bold} א", 0xBC, 0, "a"},
        {"{blue noend} א", 0x3C, 0, "a"},
        {"{indent=63 hang=3} אב ג", 0xB0, 0xFF, "c ba"},
        {"{ltr center} (12) אב", 0xC0, 0, "(12) ab"},
        {"{ltr alt} א", 0x81, 0, "a"},
        {"{rule=160px}", 0xC7, 160, ""},
        {"{rule=2%}", 0xC7, 161, ""},
        {"{rule=190% left noend}", 0x07, 255, ""},
        {"{rule=0} אב", 0xC7, 0, "ba"},
        {"{visual} אב", 0xB0, 0, "ab"},
        {"{visual} {16}ב", 0xB0, 0,
         "\x10"
         "b"},
        {"{attr=0x21 param=0x85 visual} א", 0x21, 0x85, "a"},
        // Lines of a block join with one space; leading and trailing spaces
        // of lines go, escaped ones stay.
        {"  א  \n ב {32}", 0xB0, 0, "  b a"},
    };
    for (const Case& c : cases) {
        std::vector<LessonRecord> records;
        // Compiling must neither throw nor yield more or fewer than one record.
        ASSERT_NO_THROW(records = bookc::CompileLesson(c.source)) << c.source;
        ASSERT_EQ(records.size(), 1u) << c.source;
        EXPECT_EQ(records[0].attribute, c.attribute) << c.source;
        EXPECT_EQ(records[0].parameter, c.parameter) << c.source;
        EXPECT_EQ(records[0].text, Codes(c.text)) << c.source;
    }
}

TEST(LessonSource, BlocksAndContinuations)
{
    const char* source = "# a comment line\n"
                         "{title} אב\n"
                         "{subtitle} גד\n"
                         "\n"
                         "{hang=2} הו ז\n"
                         "# comments inside a block are skipped\n"
                         "ח\n"
                         "{cont} טי\n"
                         "{ltr alt cont hang=3} טי\n";
    // Comment lines are skipped even inside a block, so "ח" joins the block above. An attribute
    // group at a line's start begins a new record without a blank line, which gives five records.
    const std::vector<LessonRecord> records = bookc::CompileLesson(source);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].attribute, 0xDC);
    EXPECT_EQ(records[1].attribute, 0xD1);
    // hang=2 puts 2 in parameter bits 6 and 7 (0x80).
    EXPECT_EQ(records[2], (LessonRecord{0xB0, 0x80, Codes("h g fe")}));
    // A continuation's stored string begins with a space: in a right-to-left
    // record that is the space after its last word.
    EXPECT_EQ(records[3], (LessonRecord{0xB0, 0x40, Codes(" ji")}));
    EXPECT_EQ(records[4], (LessonRecord{0x81, 0xC0, Codes(" ij")}));
    // Each record costs its attribute and parameter bytes, its text and a 0 byte. The third
    // record, "h g fe", costs 2 + 6 + 1.
    EXPECT_EQ(bookc::LessonBytes(records).size(), (2 + 2 + 1) + (2 + 2 + 1) + (2 + 6 + 1) + (2 + 3 + 1) + (2 + 3 + 1));
}

TEST(LessonSource, BadSourcesAreReportedWhereTheyGoWrong)
{
    // Columns count characters from 1. In "שלום a" the Latin letter is the sixth character: four
    // letters, a space, then 'a'.
    const bookc_test::SourceErrorCase<const char*> cases[] = {
        {"שלום a", 1, 6, "Latin letter 'a' (U+0061) cannot be stored"},
        {"א\nבָֽ", 2, 3, "U+05BD HEBREW POINT METEG"},
        {"חּ", 1, 2, "U+05BC HEBREW POINT DAGESH OR MAPIQ on"},
        {"בׁ", 1, 2, "U+05C1 HEBREW POINT SHIN DOT on"},
        {"שּּ", 1, 3, "twice on one letter"},
        {"ש\u05C1\u05C2", 1, 1, "no form of 'ש' (U+05E9) with these marks together"},
        {"א ְב", 1, 3, "U+05B0 HEBREW POINT SHEVA has no letter before it"},
        {"א {x}", 1, 3, "'{' in text starts an escape"},
        {"א {300}", 1, 3, "book codes go up to 255"},
        {"{0} א", 1, 1, "code 0 ends a string"},
        {"א\tב", 1, 2, "tab in text"},
        {"א – ב", 1, 3, "U+2013 EN DASH cannot be stored"},
        {"א } ב", 1, 3, "mirror image has no book code"},
        {"{centre} א", 1, 2, "unknown attribute 'centre'"},
        {"{left right} א", 1, 7, "two alignments"},
        {"{indent=64} א", 1, 2, "'indent' must be from 0 to 63"},
        {"{hang=x} א", 1, 2, "'hang' needs a number"},
        {"{cont=1} א", 1, 2, "'cont' takes no value"},
        {"{rule} א", 1, 2, "'rule' needs a value"},
        {"{rule=51%}", 1, 2, "steps of 2"},
        {"{rule=161px}", 1, 2, "'rule' must be from 0 to 160"},
        {"{rule=20px bold}", 1, 12, "a rule has no style"},
        {"{rule=20px hang=1}", 1, 12, "takes no 'hang'"},
        {"{center}", 1, 1, "the first record needs text"},
        {"{hang=1}", 1, 1, "'hang' needs text"},
        {"{cont} א", 1, 2, "cannot be a continuation"},
        {"א\n{cont hang=0} ב", 2, 2, "needs a hanging part"},
        {"א\n{hang=1} ב {32}", 2, 1, "makes the record a continuation"},
        {"{ltr} 12", 1, 1, "attribute bits 0 to 6 clear"},
        {"{alt small large} א", 1, 1, "would make a rule record"},
        {"{attr=0x21} א", 1, 2, "need 'visual' text"},
        {"א\n\n{title} ב", 3, 1, "'title' must be the lesson's first record"},
        {"א\nב\n{subtitle} ג", 3, 1, "'subtitle' must be"},
        {"{title center} א", 1, 8, "fixes the record's attributes"},
        {"{ltr rtl} א", 1, 6, "'ltr' and 'rtl' together"},
        {"{visual} ש\u05C1", 1, 11, "no book code of its own"},
        {"{center bold", 1, 1, "'{' without a closing '}'"},
        {"{Center} א", 1, 2, "unexpected 'C'"},
        {"א\xff", 1, 2, "malformed UTF-8"},
        {"א\x01", 1, 2, "control character U+0001"},
    };
    bookc_test::ExpectSourceErrors(cases, [](const char* source) { bookc::CompileLesson(source); });
}

TEST(LessonSource, ErrorsNameTheFileAndPosition)
{
    // A position gives file:line:column: message, and an empty position gives just file: message.
    const bookc::SourceError error({3, 14}, "something is wrong");
    EXPECT_EQ(error.describe("book/05.txt"), "book/05.txt:3:14: something is wrong");
    EXPECT_EQ(bookc::SourceError({}, "too long").describe("book/05.txt"), "book/05.txt: too long");
}

TEST(LessonSource, TooLongALessonIsAnError)
{
    // 12 paragraphs of 2000 pointed words, 5 codes each: 120 000 bytes. The
    // error concerns the whole lesson, so it has no position.
    std::string paragraph;
    for (int i = 0; i < 2000; ++i) paragraph += "שָׁבָ ";
    std::string source;
    // A blank line follows each paragraph, so each paragraph becomes its own record.
    for (int i = 0; i < 12; ++i) source += paragraph + "\n\n";
    const bookc_test::SourceErrorCase<std::string> cases[] = {{source, 0, 0, "at most 65535"}};
    bookc_test::ExpectSourceErrors(cases, [](const std::string& text) { bookc::CompileLesson(text); });
}

TEST(LessonSource, ReadingRecordsBackNeedsThemToWalkToTheEnd)
{
    std::vector<LessonRecord> records;
    std::string error;
    // Eight bytes make two records: "ab" with attribute 0xB0, then a rule 0xC7 with an empty text.
    // The data ending right after the last record's 0 is accepted.
    EXPECT_TRUE(bookc::ReadLesson(Codes(std::string("\xB0\x00"
                                                    "ab\0\xC7\x10\0",
                                                    8)),
                                  records, error));
    EXPECT_EQ(records.size(), 2u);
    // An explicit 0 at the end is fine too; anything after it is not.
    EXPECT_TRUE(bookc::ReadLesson(Codes(std::string("\xB0\x00"
                                                    "ab\0\0",
                                                    6)),
                                  records, error));
    // One byte after the closing 0 is refused, and the error counts the bytes that follow.
    EXPECT_FALSE(bookc::ReadLesson(Codes(std::string("\xB0\x00"
                                                     "ab\0\0x",
                                                     7)),
                                   records, error));
    EXPECT_NE(error.find("1 bytes follow"), std::string::npos) << error;
    // A text without its 0 byte is refused, and so is a record cut off after its attribute byte.
    EXPECT_FALSE(bookc::ReadLesson({0xB0, 0x00, 'a', 'b'}, records, error));
    EXPECT_NE(error.find("no 0 byte"), std::string::npos) << error;
    EXPECT_FALSE(bookc::ReadLesson({0xB0}, records, error));

    // Two of the three records have problems. The first record's problem mentions the first
    // record. The first record takes 2 + 0 + 1 = 3 bytes, so the second record starts at offset 3.
    const std::vector<std::string> problems = bookc::LessonProblems({{0xB0, 0, {}}, {0x80, 0, Codes("a")}, {0xC7, 0, {}}});
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("first record"), std::string::npos);
    EXPECT_NE(problems[1].find("offset 3"), std::string::npos);
}

// Any records at all, however odd, come back from their dump.
TEST(LessonDump, ArbitraryRecordsCompileBackExactly)
{
    // A fixed seed makes the rounds repeatable. One attribute in three is any byte from 1 to 255,
    // and the rest come from the list.
    std::mt19937 random(99);
    const uint8_t attributes[] = {0xB0, 0x90, 0xD0, 0xF0, 0x30, 0xDC, 0xD1, 0x81, 0x01, 0xC7, 0x07, 0xDF, 0x80, 0x10};
    for (int round = 0; round < 300; ++round) {
        std::vector<LessonRecord> records;
        const int count = 1 + static_cast<int>(random() % 6);
        for (int r = 0; r < count; ++r) {
            LessonRecord record;
            record.attribute =
                random() % 3 == 0 ? static_cast<uint8_t>(1 + random() % 255) : attributes[random() % std::size(attributes)];
            // One parameter in four is any byte. The rest are 0 or 0x40.
            record.parameter = static_cast<uint8_t>(random() % 4 == 0 ? random() % 256 : (random() % 2) << 6);
            const int length = static_cast<int>(random() % 12);
            for (int k = 0; k < length; ++k) {
                const unsigned pick = random() % 8;
                // Codes are drawn from letters, the codes 21 to 31, spaces, characters with
                // meaning in the source syntax, or any byte from 1 to 255. They are never 0.
                record.text.push_back(pick < 3    ? static_cast<uint8_t>(97 + random() % 27)
                                      : pick == 3 ? static_cast<uint8_t>(21 + random() % 11)
                                      : pick == 4 ? ' '
                                      : pick == 5 ? static_cast<uint8_t>("0123(){}[]<>.-"[random() % 14])
                                                  : static_cast<uint8_t>(1 + random() % 255));
            }
            records.push_back(record);
        }
        // The first record must have text, so an empty one gets "a".
        if (records[0].text.empty()) records[0].text.push_back('a');
        // The dump must compile without error and give back exactly the same records. If it fails,
        // the dump is printed and the test stops.
        const std::string source = bookc::DumpLesson(records);
        std::vector<LessonRecord> back;
        try {
            back = bookc::CompileLesson(source);
        } catch (const bookc::SourceError& error) {
            ADD_FAILURE() << error.describe("dump") << "\n" << source;
            return;
        }
        ASSERT_EQ(back, records) << source;
    }
}

// Text in the canonical form the dump writes, line by line.
std::u32string Canonical(const std::string& source)
{
    std::u32string text;
    // Decodes the source into lines and puts each line's characters in canonical form, one output
    // line per source line. Sources that differ only in the order of marks on a letter therefore
    // come out equal.
    for (const bookc::SourceLine& line : bookc::DecodeSourceLines(source)) {
        std::u32string chars;
        for (const bookc::SourceChar& c : line) chars += c.ch;
        text += bookc::CanonicalText(chars) + U"\n";
    }
    return text;
}

// Ordinary text comes back in reading order, without escapes or stored order;
// only the order of the marks on a letter may differ.
TEST(LessonDump, OrdinaryTextComesBackAsWritten)
{
    // The source covers pointed words, digits, brackets, quotes, punctuation, styles, a hanging
    // record with its continuation, a rule and left-to-right text.
    const std::string source = "{title} כותרת\n"
                               "\n"
                               "{subtitle} משנה (2)\n"
                               "\n"
                               "שָׁלוֹם לְךָ, מֶלֶךְ! בְּ-3 יָמִים [אוֹ 12.5] - זֶה הַכֹּל.\n"
                               "\n"
                               "{center bold} ספר, 1450: \"כתב\" 'יד'\n"
                               "\n"
                               "{small indent=4 hang=1} מִלָּה הסבר\n"
                               "\n"
                               "{cont} המשך\n"
                               "\n"
                               "{rule=40px}\n"
                               "\n"
                               "{ltr center} * * *\n";
    const std::string dumped = bookc::DumpLesson(bookc::CompileLesson(source));
    // Dump and source are compared through Canonical, so only the order of marks on a letter may
    // differ between them.
    EXPECT_EQ(Canonical(dumped), Canonical(source)) << dumped;
}

}  // namespace
