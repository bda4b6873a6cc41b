// Index sources: keys, levels, the initial open and visible state, errors,
// and the dump of any records.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "index_source.h"
#include "source_errors.h"
#include "source_text.h"

namespace {

using bookc::IndexRecord;

// Turns each char of an ASCII string into one code, so the expected titles are written in ASCII.
std::vector<uint8_t> Codes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(IndexSource, RecordsFollowTheTree)
{
    const char* source = "# The book's own line, open, over everything.\n"
                         "{line open} אב\n"
                         "  {group open} גד\n"
                         "    {lesson=1} ה\n"
                         "    {group bold} ו\n"
                         "      {lesson=3} ז\n"
                         "      {group open} ח\n"
                         "        {lesson=5 shown} ט\n"
                         "  {group n=1500 hidden blue} י (2)\n"
                         "{line style=3 hidden} כ\n";
    const std::vector<IndexRecord> records = bookc::CompileIndex(source);
    // Titles are stored reversed from reading order, so "אב" becomes "ba". Lines take keys
    // counting from 3001, groups take 0x8000 with numbers from 1001 unless n= sets one, and
    // lessons take 0x4000 with the lesson number. The level is the indentation depth in steps of
    // two spaces.
    const std::vector<IndexRecord> expected = {
        {3001, 0xC1, 0, Codes("ba")},
        {0x8000 | 1001, 0xC1, 1, Codes("dc")},
        {0x4000 | 1, 0x81, 2, Codes("e")},
        {0x8000 | 1002, 0x89, 2, Codes("f")},
        // Under a closed group: hidden, even a group stored open.
        {0x4000 | 3, 0x01, 3, Codes("g")},
        {0x8000 | 1003, 0x41, 3, Codes("h")},
        {0x4000 | 5, 0x81, 4, Codes("i")},
        {0x8000 | 1500, 0x0D, 1, Codes("(2) j")},
        {3002, 0x03, 0, Codes("l")},
    };
    EXPECT_EQ(records, expected);

    // The records turn into bytes and are read back unchanged, and checking them against 36
    // lessons finds nothing.
    const std::vector<uint8_t> bytes = bookc::IndexBytes(records);
    // Keys are little-endian; five 0 bytes end the index.
    EXPECT_EQ(bytes[0], 3001 & 0xFF);
    EXPECT_EQ(bytes[1], 3001 >> 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 5, bytes.end()), std::vector<uint8_t>(5, 0));
    std::vector<IndexRecord> back;
    std::string error;
    ASSERT_TRUE(bookc::ReadIndex(bytes, back, error)) << error;
    EXPECT_EQ(back, records);
    EXPECT_TRUE(bookc::IndexProblems(records, 36).empty());
}

TEST(IndexSource, BadSources)
{
    // Each case pairs a source with the line, column and message fragment expected in the error.
    const bookc_test::SourceErrorCase<const char*> cases[] = {
        {"אב", 1, 1, "starts with an attribute group"},
        {"{open} א", 1, 1, "say what the record is"},
        {"{group line} א", 1, 8, "one of group, lesson=N and line"},
        {"{lesson=0} א", 1, 2, "'lesson' must be from 1 to 16383"},
        {"{lesson=3 n=4} א", 1, 11, "takes no 'n='"},
        {"{group} א\n   {lesson=1} ב", 2, 1, "indentation of 3 spaces"},
        {"{group} א\n\t{lesson=1} ב", 2, 1, "tab in the indentation"},
        {"# a comment\n{group}", 2, 1, "the first record needs a title"},
        {"{line style=0 hidden} א", 1, 1, "would be 0"},
        {"{group style=2 bold} א", 1, 1, "'style=' and style words together"},
        {"{group shown hidden} א", 1, 14, "'shown' and 'hidden' together"},
        {"{group folded} א", 1, 8, "unknown attribute 'folded'"},
        {"{group} a", 1, 9, "Latin letter"},
    };
    bookc_test::ExpectSourceErrors(cases, [](const char* source) { bookc::CompileIndex(source); });
    // A source with comments but no records is also an error.
    EXPECT_THROW(bookc::CompileIndex("# nothing but a comment\n"), bookc::SourceError);
}

TEST(IndexSource, ProblemsTheChooserWouldHave)
{
    // Each record has one fault for a 36-lesson book, and the problems come back in record order,
    // one per record.
    const std::vector<IndexRecord> records = {
        {0x4000 | 37, 0x81, 0, Codes("a")},  // no such lesson
        {5, 0x81, 0, Codes("b")},            // a plain line numbered like lesson 5
        {0, 0x81, 0, Codes("c")},            // key 0
    };
    const std::vector<std::string> problems = bookc::IndexProblems(records, 36);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("lesson 37"), std::string::npos);
    EXPECT_NE(problems[1].find("like lesson 5"), std::string::npos);
    EXPECT_NE(problems[2].find("key 0"), std::string::npos);
}

TEST(IndexSource, ReadingBackNeedsTheEndRecord)
{
    std::vector<IndexRecord> records;
    std::string error;
    // A single record with key 0x4001 (little-endian), attribute 0x81, level 0 and title "a".
    const std::vector<uint8_t> one = {0x01, 0x40, 0x81, 0x00, 'a', 0};
    // The unpacker's 0 after the data can end it when the key bytes are
    // there.
    std::vector<uint8_t> bytes = one;
    // Two more zero bytes are accepted even though five make a full end record. Without any,
    // reading fails. With six, one byte trails the end record, so reading fails with that message.
    bytes.insert(bytes.end(), {0, 0});
    EXPECT_TRUE(bookc::ReadIndex(bytes, records, error)) << error;
    EXPECT_FALSE(bookc::ReadIndex(one, records, error));
    bytes = one;
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(bookc::ReadIndex(bytes, records, error));
    EXPECT_NE(error.find("follow the end record"), std::string::npos) << error;
}

// Any records come back from their dump: odd keys, attributes and titles
// included.
TEST(IndexDump, ArbitraryRecordsCompileBackExactly)
{
    // A fixed seed makes the 300 rounds the same on every run.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        std::vector<IndexRecord> records;
        const int count = 1 + static_cast<int>(random() % 8);
        int level = 0;
        for (int r = 0; r < count; ++r) {
            IndexRecord record;
            // Kinds 0 to 2 give group, lesson and line keys. The other two of the five kinds give
            // any 16-bit key.
            const unsigned kind = random() % 5;
            record.key = static_cast<uint16_t>(kind == 0   ? 0x8000 | (1001 + r)
                                               : kind == 1 ? 0x4000 | (1 + random() % 36)
                                               : kind == 2 ? 3001 + r
                                                           : random() % 65536);
            // Attributes range from 1 to 255 and are never 0.
            record.attribute = static_cast<uint8_t>(1 + random() % 255);
            // In one round out of three the level jumps anywhere from 0 to 29. Otherwise it moves
            // by -1, 0 or +1 and stays at 0 or above.
            level = random() % 3 == 0 ? static_cast<int>(random() % 30) : std::max(0, level + static_cast<int>(random() % 3) - 1);
            record.level = static_cast<uint8_t>(level);
            // The first record always gets a title of at least one code, since a first record
            // without one is refused.
            const int length = static_cast<int>(random() % 10) + (r == 0 ? 1 : 0);
            for (int k = 0; k < length; ++k) {
                const unsigned pick = random() % 6;
                // Codes are drawn from letters 97 to 123, spaces, characters that also mean
                // something in the source syntax, or any byte from 1 to 255. They are never 0,
                // which ends a string.
                record.title.push_back(pick < 3    ? static_cast<uint8_t>(97 + random() % 27)
                                       : pick == 3 ? ' '
                                       : pick == 4 ? static_cast<uint8_t>("01(){}.-"[random() % 8])
                                                   : static_cast<uint8_t>(1 + random() % 255));
            }
            records.push_back(record);
        }
        // The dump must compile without error and give back exactly the same records. If it fails,
        // the dump is printed and the test stops.
        const std::string source = bookc::DumpIndex(records);
        std::vector<IndexRecord> back;
        try {
            back = bookc::CompileIndex(source);
        } catch (const bookc::SourceError& error) {
            ADD_FAILURE() << error.describe("dump") << "\n" << source;
            return;
        }
        ASSERT_EQ(back, records) << source;
    }
}

TEST(IndexDump, OrdinaryIndexComesBackAsWritten)
{
    const std::string source = "{line open} ספר הקולמוס\n"
                               "  {group open bold} שער ראשון: על הכלים, ועל הידיים שאוחזות בהם (א-ג)\n"
                               "    {lesson=1} מאמר 1: על הקולמוס\n"
                               "    {group} תת-שער\n"
                               "      {lesson=3} מאמר 2\n"
                               "{line n=3100} סוף\n";
    // For an ordinary source the dump reproduces the text byte for byte, indentation and attribute
    // words included.
    EXPECT_EQ(bookc::DumpIndex(bookc::CompileIndex(source)), source);
}

}  // namespace
