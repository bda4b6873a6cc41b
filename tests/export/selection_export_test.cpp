// A selection exported: its text is the matching part of the whole
// lesson's export, line by line, in every mapping mode and either way of
// reversing; Copy puts it on the clipboard in the lesson's format, without
// a selection Copy still takes the whole lesson, and a selection of the
// whole lesson copies exactly what the lesson does. The primary selection
// is the text Copy gives other programs.
#include <cstdlib>
#include <string>

#include "clipboard/clipboard_internal.h"
#include "export/clipboard_export.h"
#include "export/plain_text.h"
#include "export/selection_export.h"
#include "export_fixture.h"
#include "view/selection.h"

namespace {

using SelectionExport = ExportTest;

// Strings: "abc de" 2..7 (indent 2, paragraph end); "fg hi" 11..15 with
// its hanging word; the reversed "lk", a point and "j" 19..22; "mn" 26..27.
ExportTest::Lesson Sample()
{
    ExportTest::Lesson lesson;
    lesson.add(0x81, 0x02, "abc de").add(0x01, 0xC0, "fg hi").add(0x31, 0, "lk\x15j").add(0x01, 0, "mn");
    return lesson;
}

// The clipboard's text without the 0 that ends it.
std::u16string Clipped(std::u16string text)
{
    while (!text.empty() && text.back() == 0) text.pop_back();
    return text;
}

std::u16string Rendered(WCHAR* text)
{
    std::u16string s = text ? std::u16string(text) : std::u16string(u"(none)");
    std::free(text);
    return s;
}

struct Case {
    const char* what;
    int anchor, focus;  // -1: Select All
};
const Case Cases[] = {
    {"across two records", 4, 13},
    {"backwards across them", 13, 4},
    {"in a line with a hanging word", 12, 15},
    {"from a caret on a point: the point stays with its letter", 22, 23},
    {"one letter", 26, 27},
    {"the whole lesson", -1, -1},
};

void SelectCase(TextView* view, const Case& c)
{
    if (c.anchor < 0) TextView_SelectAll(view);
    else TextView_Select(view, c.anchor, c.focus);
}

TEST_F(SelectionExport, TheSelectedTextIsTheMatchingPartOfTheLessonsText)
{
    UseMode(224);
    TextView* view = viewOf(Sample());
    int result = -1;
    const std::u16string whole = Rendered(Export_RenderView(view, false, &result));
    // One unit a code in this mode, the point dropped: "abc de", the indent
    // and two line ends; "fg hi" and a line end; "lkj" and one; "mn" and one.
    ASSERT_EQ(whole.size(), 28u) << Narrow(whole);
    ASSERT_EQ(whole.substr(6, 6), u"  \r\n\r\n");
    ASSERT_EQ(whole.substr(17, 2), u"\r\n");
    ASSERT_EQ(whole.substr(22, 2), u"\r\n");
    const std::u16string expected[] = {
        whole.substr(2, 10) + whole.substr(12, 2),  // "c de", the indent, both line ends, "fg"
        whole.substr(2, 10) + whole.substr(12, 2),
        whole.substr(13, 3),  // "g h"
        whole.substr(21, 1),  // "j"
        whole.substr(24, 1),  // "m"
        whole,                // the lesson, its last line end too
    };
    for (size_t i = 0; i < std::size(Cases); ++i) {
        SelectCase(view, Cases[i]);
        EXPECT_EQ(Rendered(Export_RenderSelection(view, false, &result)), expected[i]) << Cases[i].what;
        EXPECT_EQ(result, PlainTextDone) << Cases[i].what;
    }
}

TEST_F(SelectionExport, InEveryModeAndWayOfReversingTheSelectionIsFoundInTheLessonsText)
{
    for (int32_t mode : {97, 224, 1488}) {
        UseMode(mode);
        TextView* view = viewOf(Sample());
        for (bool reversed : {false, true}) {
            int result = -1;
            const std::u16string whole = Rendered(Export_RenderView(view, reversed, &result));
            for (const Case& c : Cases) {
                SelectCase(view, c);
                const std::u16string part = Rendered(Export_RenderSelection(view, reversed, &result));
                EXPECT_FALSE(part.empty()) << c.what;
                // Line by line: a reversed run keeps its line's indent after
                // the whole run, so the indent is left out of the comparison.
                size_t from = 0;
                while (from <= part.size()) {
                    size_t to = part.find(u"\r\n", from);
                    if (to == std::u16string::npos) to = part.size();
                    std::u16string line = part.substr(from, to - from);
                    while (!line.empty() && line.back() == u' ') line.pop_back();
                    EXPECT_NE(whole.find(line), std::u16string::npos)
                        << c.what << " mode " << mode << (reversed ? " reversed" : "") << ": " << Narrow(line);
                    from = to + 2;
                }
            }
        }
    }
}

TEST_F(SelectionExport, CopyTakesTheSelectionInTheLessonsFormatOrTheWholeLessonWithoutOne)
{
    UseMode(224);
    TextView* view = viewOf(Sample());
    EXPECT_EQ(ExportSelection(view, 0), PlainTextDone);
    int result = -1;
    const std::u16string whole = Rendered(Export_RenderView(view, false, &result));
    EXPECT_EQ(Clipped(ClipText()), whole) << "no selection: the lesson";
    TextView_Select(view, 26, 27);
    EXPECT_EQ(ExportSelection(view, 0), PlainTextDone);
    EXPECT_EQ(Clipped(ClipText()), whole.substr(24, 1));
    EXPECT_EQ(ExportSelection(view, 1), PlainTextDone);
    EXPECT_EQ(Clipped(ClipText()), whole.substr(24, 1) + whole.substr(24, 1)) << "Append adds it";

    // In the Unicode mode both go to the clipboard as RTF; the selection's
    // document holds its letters as the lesson's document holds them. (One
    // line, as runs are reversed in this mode.)
    UseMode(1488);
    view = viewOf(Sample());
    EXPECT_EQ(ExportLesson(view, 0), PlainTextDone);
    const std::string lesson = Clip(RtfFormat());
    TextView_Select(view, 3, 7);
    EXPECT_EQ(ExportSelection(view, 0), PlainTextDone);
    const std::string selection = Clip(RtfFormat());
    ASSERT_FALSE(lesson.empty());
    ASSERT_FALSE(selection.empty());
    size_t head = 0;
    while (head < selection.size() && head < lesson.size() && selection[head] == lesson[head]) ++head;
    size_t tail = 0;
    while (tail < selection.size() - head && selection[selection.size() - 1 - tail] == lesson[lesson.size() - 1 - tail]) ++tail;
    const std::string body = selection.substr(head, selection.size() - head - tail);
    EXPECT_FALSE(body.empty());
    EXPECT_NE(lesson.find(body), std::string::npos) << body;
    EXPECT_LT(selection.size(), lesson.size());
}

TEST_F(SelectionExport, TheWholeOfTheLargestLessonCopiesAsTheLessonDoes)
{
    // A lesson as large as the loader unpacks (16-bit lengths): records of
    // pointed words, hanging words, reversed runs and rules, 64 KB in all.
    ExportTest::Lesson lesson;
    const std::string words = "ab\x15"
                              "c de\x16"
                              "f gh ij\x17"
                              "k lm no\x18"
                              "p qr st uv wx yz";
    for (int i = 0; lesson.bytes.size() < 0xFFFF - 200; ++i) {
        switch (i % 4) {
        case 0: lesson.add(0x81, 0x02, words); break;
        case 1: lesson.add(0x01, 0xC0, words); break;
        case 2: lesson.add(0x31, 0, words); break;
        default: lesson.add(0x07, 80, ""); break;
        }
    }
    ASSERT_LT(lesson.bytes.size(), 0xFFFFu);
    for (int32_t mode : {97, 224, 1488}) {
        UseMode(mode);
        TextView* view = viewOf(lesson);
        ASSERT_EQ(ExportLesson(view, 0), PlainTextDone) << mode;
        const std::string whole = Clip(mode == 1488 ? RtfFormat() : CF_UNICODETEXT);
        const std::string wholeText = Clip(CF_UNICODETEXT);
        // Select All, and the same selection made backwards by hand (from the
        // last record's reading end to the first one's start).
        for (bool byHand : {false, true}) {
            TextView_SelectAll(view);
            ASSERT_TRUE(TextView_HasSelection(view));
            if (byHand) TextView_Select(view, view->selFocus, view->selAnchor);
            EXPECT_EQ(ExportSelection(view, 0), PlainTextDone) << mode;
            EXPECT_EQ(Clip(mode == 1488 ? RtfFormat() : CF_UNICODETEXT), whole) << mode << (byHand ? " by hand" : "");
            EXPECT_EQ(Clip(CF_UNICODETEXT), wholeText) << mode << (byHand ? " by hand" : "");
        }
    }
}

// What a middle click pastes is what Copy of the same selection gives other
// programs, in every mode, either way of the Reverse option, and for the
// whole lesson too: in the Unicode mode the letters with their points, no
// presentation forms.
TEST_F(SelectionExport, ThePrimarySelectionIsCopysText)
{
    // A shin with its dot (65) and a bet with a dagesh (69) among the points.
    ExportTest::Lesson pointed;
    pointed
        .add(0x81, 0x02,
             "ab\x15"
             "c A\x18"
             "E")
        .add(0x01, 0xC0, "fg E hi")
        .add(0x31, 0,
             "lk\x15"
             "j A");
    for (int32_t mode : {224, 1488}) {
        for (bool reverse : {false, true}) {
            UseMode(mode, reverse);
            TextView* view = viewOf(pointed);
            for (const Case& c : {Case{"across records", 3, 14}, Case{"backwards", 14, 3}, Case{"the whole lesson", -1, -1}}) {
                SCOPED_TRACE(std::string(c.what) + " in mode " + std::to_string(mode) + (reverse ? " reversed" : ""));
                SelectCase(view, c);
                Export_OfferPrimary(view);
                std::u16string primary;
                ASSERT_TRUE(platform::clipboard::PrimaryText(primary));
                ASSERT_EQ(ExportSelection(view, 0), PlainTextDone);
                EXPECT_EQ(primary, Clipped(ClipText()));
                for (char16_t unit : primary) EXPECT_FALSE(unit >= 0xFB1D && unit <= 0xFB4F) << std::hex << int(unit);
            }
        }
    }
}

}  // namespace
