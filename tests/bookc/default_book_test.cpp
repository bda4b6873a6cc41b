// The default book in book/: it builds, passes the check, uses every code of
// the tables and every feature of the lesson and index formats, has the size
// and shape the reader expects, and every lesson lays out in the reader's
// own text view with the test face.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "book.h"
#include "book_code.h"
#include "book_pack.h"
#include "index_source.h"
#include "lesson_source.h"
#include "state/app_state.h"
#include "view/book_code.h"
#include "view/text_view.h"

namespace {

using bookc::IndexRecord;
using bookc::LessonRecord;

// Holds the built pack and what it decodes to. unpacked and lessons are keyed by lesson number,
// which is the resource id minus 1000, and index comes from the IndexId resource.
struct Book {
    std::vector<uint8_t> pack;
    std::map<int, std::vector<uint8_t>> unpacked;  // by lesson number
    std::map<int, std::vector<LessonRecord>> lessons;
    std::vector<IndexRecord> index;
};

// Builds the default book from TAVREL_BOOK_SOURCE the first time any test calls this, through a
// function-local static set up by a lambda, so every test shares one build. Build and read
// failures are reported into whichever test calls first.
const Book& DefaultBook()
{
    static const Book book = [] {
        Book b;
        std::vector<std::string> errors;
        // On a failed build each error is reported and an empty Book is returned, so later tests
        // see no lessons and PassesTheCheck fails on the count.
        if (!bookc::BuildBook(TAVREL_BOOK_SOURCE, b.pack, errors)) {
            for (const std::string& error : errors) ADD_FAILURE() << error;
            return b;
        }
        std::map<uint16_t, std::vector<uint8_t>> resources;
        std::string error;
        EXPECT_TRUE(bookc::ReadPack(b.pack, resources, error)) << error;
        // Every resource of the pack is unpacked. The index resource fills b.index and any other
        // id is taken as a lesson, so resource 1005 becomes lesson 5.
        for (const auto& [id, bytes] : resources) {
            const bookc::ResourceInfo info = bookc::ReadResource(bytes);
            EXPECT_TRUE(info.ok) << id;
            if (id == bookc::IndexId) {
                EXPECT_TRUE(bookc::ReadIndex(info.unpacked, b.index, error)) << error;
            } else {
                // The raw unpacked bytes are kept for the size test and for feeding the text view.
                b.unpacked[id - 1000] = info.unpacked;
                EXPECT_TRUE(bookc::ReadLesson(info.unpacked, b.lessons[id - 1000], error)) << error;
            }
        }
        return b;
    }();
    return book;
}

// A record is text when its attribute does not mark it as a rule.
bool IsText(const LessonRecord& record) { return !bookc::IsRule(record.attribute); }

TEST(DefaultBook, PassesTheCheck)
{
    // Warnings fail the test just as errors do, and the book must hold 36 lessons.
    const bookc::CheckReport report = bookc::CheckBook(DefaultBook().pack, "book");
    for (const std::string& error : report.errors) ADD_FAILURE() << error;
    for (const std::string& warning : report.warnings) ADD_FAILURE() << warning;
    EXPECT_EQ(DefaultBook().lessons.size(), 36u);
}

TEST(DefaultBook, UsesEveryCodeOfTheTables)
{
    // Collects every byte value used in any lesson text or index title.
    std::set<int> used;
    for (const auto& [lesson, records] : DefaultBook().lessons)
        for (const LessonRecord& record : records) used.insert(record.text.begin(), record.text.end());
    for (const IndexRecord& record : DefaultBook().index) used.insert(record.title.begin(), record.title.end());
    for (int code = 16; code <= 123; ++code) {
        // Only codes 16 to 31, 65 to 90 and 97 to 123 must appear. For example, 40 and 93 are
        // skipped, while 65 and 100 are required.
        const bool inTables = code <= 31 || (code >= 65 && code <= 90) || code >= 97;
        if (inTables) {
            EXPECT_TRUE(used.count(code)) << "code " << code << " appears nowhere";
        }
    }
}

TEST(DefaultBook, UsesEveryFeatureOfTheLessonFormat)
{
    std::set<int> alignments;
    std::set<int> styleBits;
    bool pixelRule = false, percentRule = false, endSet = false, endClear = false, indent = false;
    bool hangingWord = false, continuation = false, ordinary = false;
    // Every lesson must open with a title and then a subtitle record. The loop notes which
    // formatting features occur anywhere in the book, and the checks after it demand each one at
    // least once.
    for (const auto& [lesson, records] : DefaultBook().lessons) {
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[0].attribute, bookc::TitleAttribute) << "lesson " << lesson;
        EXPECT_EQ(records[1].attribute, bookc::SubtitleAttribute) << "lesson " << lesson;
        for (size_t i = 0; i < records.size(); ++i) {
            const LessonRecord& r = records[i];
            if (!IsText(r)) {
                // A rule parameter of 1 to 160 counts as a pixel rule and anything above 160 as a
                // percent rule. A parameter of 0 counts as neither.
                pixelRule |= r.parameter >= 1 && r.parameter <= 160;
                percentRule |= r.parameter > 160;
                continue;
            }
            // The 0x60 bits give the alignment, and all four values must occur.
            alignments.insert(r.attribute & 0x60);
            for (int bit = 1; bit <= 0x10; bit <<= 1)
                if (r.attribute & bit) styleBits.insert(bit);
            // The 0x80 bit is tallied only on records that have a record after them, so a lesson's
            // last record counts toward neither endSet nor endClear.
            if (i + 1 < records.size()) (r.attribute & 0x80 ? endSet : endClear) = true;
            indent |= (r.parameter & 0x3F) != 0;
            // A record with a nonzero hanging part (parameter bits 6 and 7) counts as a
            // continuation when it is not the first record and its text starts with a space.
            // Otherwise it counts as a hanging word.
            const bool cont = (r.parameter >> 6) != 0 && i > 0 && !r.text.empty() && r.text[0] == ' ';
            continuation |= cont;
            hangingWord |= (r.parameter >> 6) != 0 && !cont;
            ordinary |= (r.attribute & 0x10) == 0;
        }
    }
    EXPECT_EQ(alignments, (std::set<int>{0x00, 0x20, 0x40, 0x60}));
    EXPECT_EQ(styleBits, (std::set<int>{0x01, 0x02, 0x04, 0x08, 0x10}));
    EXPECT_TRUE(pixelRule);
    EXPECT_TRUE(percentRule);
    EXPECT_TRUE(endSet);
    EXPECT_TRUE(endClear);
    EXPECT_TRUE(indent);
    EXPECT_TRUE(hangingWord);
    EXPECT_TRUE(continuation);
    EXPECT_TRUE(ordinary);
}

TEST(DefaultBook, LessonsAreAFewKilobytesAndTheMainTextsArePointed)
{
    // Each unpacked lesson must be at least 1500 and below 10000 bytes.
    for (const auto& [lesson, bytes] : DefaultBook().unpacked) {
        EXPECT_GE(bytes.size(), 1500u) << "lesson " << lesson;
        EXPECT_LT(bytes.size(), 10000u) << "lesson " << lesson;
        // Points against letters in the records after the titles: the main
        // text is pointed throughout, the commentary mostly not, apart from
        // the words it quotes.
        size_t points = 0, letters = 0;
        bool hanging = false;
        const std::vector<LessonRecord>& records = DefaultBook().lessons.at(lesson);
        // Starts at 2 to skip the title and subtitle records.
        for (size_t i = 2; i < records.size(); ++i) {
            hanging |= IsText(records[i]) && (records[i].parameter >> 6) != 0;
            for (uint8_t code : records[i].text) {
                points += bookc::IsPointCode(code);
                letters += bookc::IsLetterCode(code);
            }
        }
        // Guards the division below against a lesson with no letters.
        ASSERT_GT(letters, 0u);
        const double ratio = static_cast<double>(points) / static_cast<double>(letters);
        // Odd lessons are main texts and need more than 0.4 points per letter. Even lessons are
        // commentary, needing under 0.25 and at least one hanging record. For example, 50 points
        // over 100 letters (0.5) passes as main text but fails as commentary.
        if (lesson % 2 == 1) {
            EXPECT_GT(ratio, 0.4) << "main text lesson " << lesson;
        } else {
            EXPECT_LT(ratio, 0.25) << "commentary lesson " << lesson;
            EXPECT_TRUE(hanging) << "commentary lesson " << lesson << " has no hanging words";
        }
    }
}

TEST(DefaultBook, IndexHasTheShapeTheChooserShows)
{
    const std::vector<IndexRecord>& index = DefaultBook().index;
    std::set<int> entries;
    int plainLines = 0, openGroups = 0, closedGroups = 0, nestedGroups = 0, wrapping = 0;
    // Holds the chain of records above the current one. Before each record, entries at its level
    // or deeper are popped, which leaves only records at strictly lower levels.
    std::vector<const IndexRecord*> ancestors;
    for (const IndexRecord& record : index) {
        while (!ancestors.empty() && ancestors.back()->level >= record.level) ancestors.pop_back();
        // Selectable-only records are lesson entries numbered by KeyNumber, and records with
        // neither bit are plain lines. Group-only records count as open or closed by IndexOpen,
        // and as nested when any ancestor is a group. A record with both bits counts in none.
        const uint16_t kind = record.key & (bookc::KeyGroup | bookc::KeySelectable);
        if (kind == bookc::KeySelectable) entries.insert(record.key & bookc::KeyNumber);
        if (kind == 0) ++plainLines;
        if (kind == bookc::KeyGroup) {
            ++(record.attribute & bookc::IndexOpen ? openGroups : closedGroups);
            for (const IndexRecord* ancestor : ancestors)
                if (ancestor->key & bookc::KeyGroup) {
                    ++nestedGroups;
                    break;
                }
        }
        // The test face is 6 pixels a code at size 12; points take none.
        int width = 0;
        for (uint8_t code : record.title) width += bookc::IsPointCode(code) ? 0 : 6;
        // The title wraps when its width exceeds 240 minus 13 per level. At level 2 the limit is
        // 214, so 36 non-point codes (216 pixels) wrap.
        wrapping += width > 240 - 13 * record.level;
        ancestors.push_back(&record);
    }
    // Every odd lesson from 1 to 35 needs a selectable entry.
    for (int lesson = 1; lesson <= 35; lesson += 2) EXPECT_TRUE(entries.count(lesson)) << "lesson " << lesson;
    EXPECT_GE(plainLines, 2);
    EXPECT_GE(openGroups, 1);
    EXPECT_GE(closedGroups, 1);
    EXPECT_GE(nestedGroups, 1);
    EXPECT_GE(wrapping, 2);
}

// The reader's own layout takes every lesson: none is refused, each record
// makes lines, and painting goes through.
TEST(DefaultBook, EveryLessonLaysOutWithTheTestFace)
{
    // The global appState is saved here and restored at the end, because the layout reads the font
    // mapping and flags from it.
    const AppState saved = appState;
    appState.font.FontAsciiBase = MappingUnicode;
    appState.Flags = DefaultFlags;
    // Creates a memory DC with a 240 by 320 bitmap for the views to lay out and paint into.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 240, 320);
    SelectObject(dc, bitmap);
    FontSpec spec{};
    const std::u16string face = u"Test Fixed";
    // spec is value-initialised, so the face name copied without a terminator is still followed by
    // zeros.
    std::memcpy(spec.faceName, face.data(), face.size() * sizeof(char16_t));
    spec.size = 12;
    spec.FontAsciiBase = MappingUnicode;
    // Each lesson is laid out at full width and at half width, so wrapping is exercised at two
    // widths.
    for (const int width : {240, 120}) {
        for (const auto& [lesson, bytes] : DefaultBook().unpacked) {
            const RECT pane{0, 0, width, 320};
            TextView* view = TextView_Create(dc, &pane, &spec, 100);
            ASSERT_NE(view, nullptr);
            auto* text = static_cast<LessonText*>(std::malloc(bytes.size() + 2));
            std::memcpy(text, bytes.data(), bytes.size());
            text[bytes.size()] = 0;  // what the unpacker appends
            EXPECT_EQ(TextView_SetText(view, text, 1), 0) << "lesson " << lesson << " at width " << width;
            // Layout must give at least one line per record after the title and subtitle.
            EXPECT_GE(view->lineCount, DefaultBook().lessons.at(lesson).size() - 2) << "lesson " << lesson;
            EXPECT_EQ(TextView_Paint(view, 1), 0) << "lesson " << lesson;
            TextView_Destroy(view, 1);
        }
    }
    // Releases the DC and bitmap, then puts back the saved state.
    DeleteDC(dc);
    DeleteObject(bitmap);
    appState = saved;
}

}  // namespace
