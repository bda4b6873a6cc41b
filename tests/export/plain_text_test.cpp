// The plain-text rendering: one line per record, rules as dashes, indents
// as trailing spaces, an empty line after a paragraph end, and a buffer
// that every valid lesson fits.
#include <cstdlib>
#include <cstring>

#include "export/plain_text.h"
#include "export_fixture.h"
#include "state/app_state.h"

namespace {

using PlainText = ExportTest;

constexpr uint8_t Text = 0x20;  // a right-aligned text record
constexpr uint8_t Rule = 0x07;
constexpr uint8_t End = 0x80;  // paragraph end

TEST_F(PlainText, WritesEachKindOfRecordAsItsLine)
{
    UseMode(224);
    struct Case {
        const char* name;
        uint8_t attribute;
        uint8_t parameter;
        std::string codes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"rule of 20", Rule, 20, "xyz", std::u16string(20, u'-') + u"\r\n"},
        {"rule of 170 is 2 x 10", Rule, 170, "", std::u16string(20, u'-') + u"\r\n"},
        {"rule of 0", Rule, 0, "", u"\r\n"},
        {"indent 0x45 is 5 spaces", Text, 0x45, "12", u"12     \r\n"},
        {"empty string", Text, 3, "", u"   \r\n"},
        {"paragraph end", Text | End, 0, "1", u"1\r\n\r\n"},
        {"rule with paragraph end", Rule | End, 2, "", u"--\r\n\r\n"},
    };
    for (const Case& c : cases) {
        Lesson lesson;
        lesson.add(c.attribute, c.parameter, c.codes);
        EXPECT_EQ(Render(lesson), c.expected) << c.name;
    }
}

TEST_F(PlainText, JoinsRecordsInOrderWithAnEmptyLineAfterEachParagraph)
{
    UseMode(224);
    Lesson lesson;
    lesson.add(Text | End, 0, "12").add(Text, 1, "3").add(Rule, 3, "").add(Text | End, 0, "4");
    EXPECT_EQ(Render(lesson), u"12\r\n\r\n3 \r\n---\r\n4\r\n\r\n");
}

TEST_F(PlainText, ConvertsInTheMappingModeAndItsReverseOption)
{
    Lesson lesson;
    lesson.add(Text, 0, "ab");  // alef, bet
    UseMode(1488);
    EXPECT_EQ(Render(lesson), u"\u05D0\u05D1\r\n");
    UseMode(1488, true);
    EXPECT_EQ(Render(lesson), u"\u05D1\u05D0\r\n");
    UseMode(224);
    EXPECT_EQ(Render(lesson), u"\u00E0\u00E1\r\n");
}

TEST_F(PlainText, SizesTheBufferFromTheLessonsCounts)
{
    UseMode(224);
    Lesson lesson;
    lesson.add(Text, 0x02, "abc");  // B = 6: 6 + 3 + 2 + 0 + 2 + 1 units
    size_t size = 0;
    LessonText* text = lesson.copy();
    WCHAR* buffer = PlainTextAlloc(text, &size);
    EXPECT_EQ(size, 28u);
    size_t room = 0, shortRules = 0, longRules = 0, indents = 0;
    EXPECT_EQ(PlainTextMeasure(text, &room, &shortRules, &longRules, &indents), 1u);
    EXPECT_EQ(room, 9u);
    EXPECT_EQ(indents, 2u);
    std::free(buffer);
    std::free(text);

    Lesson rules;
    rules.add(Rule | End, 20, "").add(Rule, 170, "").add(Text, 0x41, "");
    text = rules.copy();
    EXPECT_EQ(PlainTextMeasure(text, nullptr, &shortRules, &longRules, &indents), 4u);
    EXPECT_EQ(shortRules, 20u);
    EXPECT_EQ(longRules, 20u);
    EXPECT_EQ(indents, 1u);
    std::free(text);
}

// Codes 16 to 19, 89 and 90 become two units each in the Unicode mode, more
// than one and a half units per byte: such a lesson must still copy whole.
TEST_F(PlainText, ALessonOfTwoUnitCodesFitsItsBuffer)
{
    const std::string twoUnitCodes = "\x10\x11\x12\x13\x59\x5A";
    std::string codes;
    for (int i = 0; i < 50; ++i) codes += twoUnitCodes;
    Lesson lesson;
    for (int i = 0; i < 20; ++i) lesson.add(Text, 0, codes);
    UseMode(1488);
    LessonText* text = lesson.copy();
    size_t size = 0;
    WCHAR* buffer = PlainTextAlloc(text, &size);
    ASSERT_EQ(RenderPlainText(text, buffer, size), PlainTextDone);
    EXPECT_EQ(std::u16string(buffer).size(), 20u * (600 + 2));
    EXPECT_TRUE(log_.empty());
    std::free(buffer);
    std::free(text);
}

// A buffer too small for the text is never written past, and the rendering
// only reports it: telling the user is the main window's part.
TEST_F(PlainText, StopsAtTheEndOfATooSmallBufferAndShowsNothing)
{
    UseMode(224);
    Lesson lesson;
    lesson.add(Text, 0, "abcdef").add(Rule, 30, "");
    LessonText* text = lesson.copy();
    for (size_t units : {0u, 1u, 4u, 8u, 9u, 40u}) {
        std::vector<WCHAR> buffer(units + 1, 0x7777);  // the last unit is a guard
        log_.clear();
        EXPECT_EQ(RenderPlainText(text, buffer.data(), units * 2), PlainTextOverflow) << units;
        EXPECT_EQ(buffer[units], 0x7777) << units;
        EXPECT_TRUE(log_.empty()) << units << ": " << log_[0];
    }
    std::free(text);
}

}  // namespace
