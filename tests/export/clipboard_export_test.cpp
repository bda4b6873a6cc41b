// Copy and Append on the clipboard: the text, or the document with its
// text beside it, afterwards; the old text or document kept in front of the
// new lesson; the Reverse option never reaching the copy; and old clipboard
// data of any shape read within its block.
#include <cstdlib>
#include <cstring>
#include <string>

#include "clipboard/clipboard_internal.h"
#include "export/clipboard_export.h"
#include "export/plain_text.h"
#include "export/rtf.h"
#include "export/selection_export.h"
#include "export_fixture.h"
#include "state/app_state.h"
#include "support/rtf_reader.h"
#include "view/selection.h"

namespace {

using ClipboardExport = ExportTest;

constexpr uint8_t Text = 0x20;
constexpr uint8_t End = 0x80;

ExportTest::Lesson SmallLesson()
{
    ExportTest::Lesson lesson;
    lesson.add(Text | End, 0, "ab c").add(0x07, 4, "").add(Text, 1, "d{");
    return lesson;
}

// The document a Copy of text makes: header, body, closing, and the two
// spare bytes cleared.
std::string Document(const std::u16string& text)
{
    auto* body = RtfBody(text.c_str());
    std::string document = std::string(RtfHeader) + body + "}\r\n" + std::string(3, '\0');
    std::free(body);
    return document;
}

std::string BodyOf(const std::u16string& text)
{
    auto* body = RtfBody(text.c_str());
    std::string b = body;
    std::free(body);
    return b;
}

// The text with the table's presentation forms as their letters and points.
std::u16string Decomposed(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text) {
        const DecompositionRow* row = FindDecomposition(c);
        if (!row) out += c;
        else
            for (uint16_t part : row->parts)
                if (part) out += static_cast<char16_t>(part);
    }
    return out;
}

// The clipboard's text up to its 0.
std::u16string TextUpToZero(const std::u16string& block) { return block.substr(0, block.find(u'\0')); }

// The rendering alone: the view's lesson with its runs reversed or not as
// asked, whatever the option says, which stays as it was; the clipboard is
// not touched.
TEST_F(ClipboardExport, AViewRendersWithTheReversalItIsGiven)
{
    const std::string mixed = std::string("ab(c") + '\x10' + "d";
    ExportTest::Lesson lesson;
    lesson.add(Text | End, 0, mixed).add(Text, 2, "xyz");
    struct Case {
        bool optionReversed;
        bool asked;
    };
    for (const Case& c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string("option ") + (c.optionReversed ? "on" : "off") + ", asked " + (c.asked ? "on" : "off"));
        UseMode(1488, c.asked);
        const std::u16string expected = Render(lesson);
        UseMode(1488, c.optionReversed);
        const uint32_t flags = appState.Flags;
        int result = -1;
        WCHAR* text = Export_RenderView(viewOf(lesson), c.asked, &result);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(result, PlainTextDone);
        EXPECT_EQ(std::u16string(text), expected);
        std::free(text);
        EXPECT_EQ(appState.Flags, flags);
    }
    UseMode(1488);
    const std::u16string straight = Render(lesson);
    UseMode(1488, true);
    EXPECT_NE(Render(lesson), straight) << "the lesson reads differently reversed";
    int result = -1;
    EXPECT_EQ(Export_RenderView(nullptr, true, &result), nullptr);
    EXPECT_EQ(result, PlainTextDone);
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

TEST_F(ClipboardExport, CopyInACodePageModeLeavesOnlyTheText)
{
    UseMode(224);
    PutOutside(RtfFormat(), "{\\rtf1 old}");
    ExportLesson(viewOf(SmallLesson()), 0);
    EXPECT_EQ(ClipText(), Render(SmallLesson()) + u'\0');
    EXPECT_EQ(Clip(RtfFormat()), "");
    EXPECT_FALSE(IsClipboardFormatAvailable(RtfFormat()));
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "clipboard CF_UNICODETEXT " + std::to_string(ClipText().size() * 2) + " bytes");
}

// The document for programs that read RTF, and beside it, for those that
// paste plain text, the lesson's own text with its presentation forms taken
// apart as the document has them, never a reading of the document.
TEST_F(ClipboardExport, CopyInTheUnicodeModeLeavesTheDocumentAndTheLessonsText)
{
    ExportTest::Lesson pointed;
    pointed
        .add(Text | End, 4,
             "ab A\x18"
             "E")
        .add(Text, 0,
             "c\x16"
             "d");        // a shin with its dot, a bet with a dagesh
    UseMode(1488, true);  // reading order: the export reverses the book's runs
    const std::u16string text = Render(pointed);
    UseMode(1488);
    PutOutsideText(u"old");
    ExportLesson(viewOf(pointed), 0);
    const std::string expected = Document(text);
    EXPECT_EQ(Clip(RtfFormat()), expected);
    ASSERT_NE(Decomposed(text), text) << "the lesson has presentation forms";
    EXPECT_EQ(ClipText(), Decomposed(text) + u'\0');
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0], "clipboard \"Rich Text Format\" " + std::to_string(expected.size()) + " bytes");
    EXPECT_EQ(log_[1], "clipboard CF_UNICODETEXT " + std::to_string(ClipText().size() * 2) + " bytes");
    const tavrel::test::RtfText read = tavrel::test::ReadRtf(Clip(RtfFormat()));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.text, tavrel::test::ParagraphsOf(TextUpToZero(ClipText())));
}

TEST_F(ClipboardExport, CopyWithThePointsHiddenIsTheLessonsTextWithoutThem)
{
    // Points between letters, a shin with its dot (65), a bet with a dagesh
    // (69), a final kaf with a qamats (16).
    ExportTest::Lesson pointed;
    pointed
        .add(Text | End, 0,
             "a\x16"
             "bc\x17"
             " A\x18"
             "E")
        .add(Text, 1,
             "d\x10"
             "e");
    UseMode(1488, true);  // the rendering for the export turns the option
    const std::u16string shown = Render(pointed);
    std::u16string bare;
    for (char16_t c : shown) {
        if (c >= 0x0591 && c <= 0x05C7) continue;
        const DecompositionRow* row = FindDecomposition(c);
        bare += row ? static_cast<char16_t>(row->parts[0]) : c;
    }
    ASSERT_NE(bare, shown);
    UseMode(1488);
    appState.pointsHidden = 1;
    ExportLesson(viewOf(pointed), 0);
    EXPECT_EQ(Clip(RtfFormat()), Document(bare));
    appState.pointsHidden = 0;
    ExportLesson(viewOf(pointed), 0);
    EXPECT_EQ(Clip(RtfFormat()), Document(shown));
}

// Reverse turns runs for a screen that lays them out the other way; other
// programs lay Hebrew out themselves, so what leaves the reader is the same
// either way: in reading order in the Unicode mode, as drawn in the code page
// modes.
TEST_F(ClipboardExport, TheReverseOptionNeverReachesTheCopiedText)
{
    Lesson lesson;
    lesson.add(Text, 0, "ab");
    const struct {
        int32_t mode;
        std::u16string text;
    } cases[] = {
        {1488, u"\u05D1\u05D0\r\n"},
        {224, u"\u00E0\u00E1\r\n"},
        {97, u"\u00E0\u00E1\r\n"},
    };
    for (const auto& c : cases) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(std::to_string(c.mode) + (reverse ? " reversed" : ""));
            UseMode(c.mode, reverse);
            const uint32_t flags = appState.Flags;
            TextView* view = viewOf(lesson);
            ExportLesson(view, 0);
            EXPECT_EQ(appState.Flags, flags);
            EXPECT_EQ(ClipText(), c.text + u'\0');
            if (c.mode == 1488) {
                EXPECT_EQ(Clip(RtfFormat()), Document(c.text));
            }
            // A selection of one letter, and the primary selection with it.
            TextView_Select(view, 2, 3);
            ExportSelection(view, 0);
            EXPECT_EQ(ClipText(), c.text.substr(c.mode == 1488 ? 1 : 0, 1) + u'\0');
            Export_OfferPrimary(view);
            std::u16string primary;
            ASSERT_TRUE(platform::clipboard::PrimaryText(primary));
            EXPECT_EQ(primary + u'\0', ClipText());
        }
    }
}

TEST_F(ClipboardExport, AppendInACodePageModeFollowsTheOldText)
{
    UseMode(97);
    PutOutsideText(u"abc");
    ExportLesson(viewOf(SmallLesson()), 1);
    EXPECT_EQ(ClipText(), u"abc" + Render(SmallLesson()) + u'\0');
    ExportLesson(viewOf(SmallLesson()), 1);
    EXPECT_EQ(ClipText(), u"abc" + Render(SmallLesson()) + Render(SmallLesson()) + u'\0');
}

// The clipboard's document up to its terminating 0, and whether only 0
// bytes follow it.
std::string UpToZero(const std::string& block, bool* clearAfter)
{
    const size_t zero = block.find('\0');
    if (zero == std::string::npos) {
        *clearAfter = false;
        return block;
    }
    *clearAfter = block.find_first_not_of('\0', zero) == std::string::npos;
    return block.substr(0, zero);
}

TEST_F(ClipboardExport, AppendInTheUnicodeModeMakesOneDocument)
{
    UseMode(1488);
    ExportLesson(viewOf(SmallLesson()), 0);
    bool clear = false;
    const std::string first = UpToZero(Clip(RtfFormat()), &clear);
    ASSERT_EQ(first.substr(first.size() - 3), "}\r\n");
    ExportLesson(viewOf(SmallLesson()), 1);
    const std::string block = Clip(RtfFormat());
    const std::string both = UpToZero(block, &clear);
    EXPECT_TRUE(clear);

    UseMode(1488, true);
    const std::u16string text = Render(SmallLesson());
    const std::string b = BodyOf(text);
    EXPECT_EQ(both, std::string(RtfHeader) + b + RtfSeparator + b + "}\r\n");
    EXPECT_EQ(block.size(), first.size() + b.size() + 58);
    // The text beside it: both lessons with the separator's line between.
    EXPECT_EQ(ClipText(), text + u"*  *  *  *  *\r\n\r\n" + text + u'\0');
}

// Another program's text (as any program copies it, or offered under the
// document's name too, as some do for every name they are asked) becomes
// the first paragraphs of a proper document, escaped as the body is, then
// the separator and the lesson; its plain text stays in front of the
// lesson's. Text that is only blanks is nothing to keep.
TEST_F(ClipboardExport, AppendInTheUnicodeModeKeepsAnotherProgramsText)
{
    UseMode(1488, true);
    const std::u16string text = Render(SmallLesson());
    const std::string b = BodyOf(text);
    UseMode(1488);
    const std::u16string separator = u"*  *  *  *  *\r\n\r\n";
    const struct {
        const char* name;
        std::u16string old;
        bool underDocumentsName;
        std::string document;
        std::u16string plain;
    } cases[] = {
        {"text", u"abc def", false, std::string(RtfHeader) + "abc def" + BodyOf(u"") + RtfSeparator + b + "}\r\n",
         u"abc def\r\n" + separator + text},
        {"text as a document too", u"abc def", true,
         std::string(RtfHeader) + "abc def" + BodyOf(u"") + RtfSeparator + b + "}\r\n", u"abc def\r\n" + separator + text},
        {"lines, braces, Hebrew", u"{x}\r\n\u05D0 1\r\n", false,
         std::string(RtfHeader) + BodyOf(u"{x}\r\n\u05D0 1\r\n") + RtfSeparator + b + "}\r\n",
         u"{x}\r\n\u05D0 1\r\n" + separator + text},
        {"blanks", u" \r\n\t", false, std::string(RtfHeader) + b + "}\r\n", text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.underDocumentsName) {
            // Both formats hold the same text, as such a program offers it.
            ASSERT_TRUE(OpenClipboard(nullptr));
            EmptyClipboard();
            const std::string narrow = Narrow(c.old);
            HLOCAL document = LocalAlloc(LMEM_MOVEABLE, narrow.size());
            std::memcpy(document, narrow.data(), narrow.size());
            SetClipboardData(RtfFormat(), document);
            HLOCAL units = LocalAlloc(LMEM_MOVEABLE, (c.old.size() + 1) * 2);
            std::memcpy(units, c.old.c_str(), (c.old.size() + 1) * 2);
            SetClipboardData(CF_UNICODETEXT, units);
            CloseClipboard();
        } else {
            PutOutsideText(c.old);
        }
        ExportLesson(viewOf(SmallLesson()), 1);
        bool clear = false;
        const std::string document = UpToZero(Clip(RtfFormat()), &clear);
        EXPECT_EQ(document, c.document);
        EXPECT_TRUE(clear);
        EXPECT_EQ(TextUpToZero(ClipText()), c.plain);
        const tavrel::test::RtfText read = tavrel::test::ReadRtf(document);
        EXPECT_TRUE(read.ok) << read.error;
    }
}

TEST_F(ClipboardExport, AppendToAnEmptyClipboardActsAsCopy)
{
    for (int32_t mode : {224, 1488}) {
        UseMode(mode);
        ExportLesson(viewOf(SmallLesson()), 0);
        const std::string copied = Clip(mode == 224 ? CF_UNICODETEXT : RtfFormat());
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        ExportLesson(viewOf(SmallLesson()), 1);
        EXPECT_EQ(Clip(mode == 224 ? CF_UNICODETEXT : RtfFormat()), copied) << mode;
    }
}

// Old documents as other programs leave them, none ending in a 0: every
// one is read within its block, and one of which nothing stays once its
// blanks and closing brace are off is replaced by a new document.
TEST_F(ClipboardExport, AppendsToOldDocumentsOfAnyShapeWithinTheirBlocks)
{
    UseMode(1488);
    UseMode(1488, true);
    const std::u16string text = Render(SmallLesson());
    auto* body = RtfBody(text.c_str());
    const std::string b = body;
    std::free(body);
    UseMode(1488);
    const std::string fresh = std::string(RtfHeader) + b + "}\r\n";
    const std::string big = "{\\rtf1 " + std::string(3 << 20, 'x') + "}";
    const struct {
        const char* name;
        std::string old;
        std::string expected;
    } cases[] = {
        {"empty", "", fresh},
        {"only a brace", "}", fresh},
        {"only a brace and blanks", " } \r\n\t ", fresh},
        {"only blanks", "\r\n \t", fresh},
        {"no brace", "{\\rtf1 x", "{\\rtf1 x" + std::string(RtfSeparator) + b + "}\r\n"},
        {"a 0 inside", std::string("{\\rtf1 a\0b}", 11), "{\\rtf1 a" + std::string(RtfSeparator) + b + "}\r\n"},
        {"two braces", "{\\rtf1 x}}\r\n", "{\\rtf1 x}" + std::string(RtfSeparator) + b + "}\r\n"},
        {"blanks before it", "\r\n {\\rtf1 x}", "\r\n {\\rtf1 x" + std::string(RtfSeparator) + b + "}\r\n"},
        {"no document", "abc def}", fresh},
        {"a brace, no document", "{abc}", fresh},
        {"megabytes", big, big.substr(0, big.size() - 1) + RtfSeparator + b + "}\r\n"},
    };
    for (const auto& c : cases) {
        PutOutside(RtfFormat(), c.old);
        ExportLesson(viewOf(SmallLesson()), 1);
        bool clear = false;
        EXPECT_EQ(UpToZero(Clip(RtfFormat()), &clear), c.expected) << c.name;
        EXPECT_TRUE(clear) << c.name;
    }
}

TEST_F(ClipboardExport, AppendsToOldTextOfAnyShapeWithinItsBlock)
{
    UseMode(224);
    const std::u16string text = Render(SmallLesson());
    const struct {
        const char* name;
        std::string old;
        std::u16string kept;
    } cases[] = {
        {"odd byte count", std::string("a\0b\0c", 5), u"ab"},
        {"no terminating 0", std::string("a\0b\0", 4), u"ab"},
        {"a 0 inside", std::string("a\0\0\0b\0", 6), u"a"},
        {"one byte", "a", u""},
        {"empty", "", u""},
    };
    for (const auto& c : cases) {
        PutOutside(CF_UNICODETEXT, c.old);
        ExportLesson(viewOf(SmallLesson()), 1);
        EXPECT_EQ(ClipText(), c.kept + text + u'\0') << c.name;
    }
}

TEST_F(ClipboardExport, NothingHappensWithoutAViewOrAText)
{
    PutOutsideText(u"kept");
    ExportLesson(nullptr, 0);
    TextView empty{};
    ExportLesson(&empty, 1);
    EXPECT_EQ(ClipText(), std::u16string(u"kept", 4));
    EXPECT_TRUE(log_.empty());
}

TEST_F(ClipboardExport, AnOpenClipboardLeavesEverythingAsItWas)
{
    for (int32_t mode : {224, 1488}) {
        UseMode(mode);
        PutOutsideText(u"kept");
        ASSERT_TRUE(OpenClipboard(nullptr));  // held by someone else
        ExportLesson(viewOf(SmallLesson()), 0);
        CloseClipboard();
        EXPECT_EQ(ClipText(), std::u16string(u"kept", 4)) << mode;
    }
}

}  // namespace
