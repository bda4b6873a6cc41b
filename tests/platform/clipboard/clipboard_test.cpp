// The clipboard: opened by one caller at a time, blocks owned once set,
// registered names that always give the same number, the log line of each
// block set, the plain text the desktop gets for an RTF document, the
// line ends of text that goes to the desktop and comes from it, and one
// deadline for every read of other programs' data in one opening.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "backend/headless/headless_screen.h"
#include "clipboard/clipboard_internal.h"
#include "platform/kernel.h"
#include "platform/runtime.h"

namespace {

namespace clip = platform::clipboard;

// The log sink: context is the fixture's log_, and each line is appended in the order it is
// written, so a test can compare the whole log at once.
void Collect(const char* line, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(line); }

// Each test runs against a freshly started headless platform whose log lines are collected in
// log_; TearDown undoes SetUp in reverse order, clearing the sink before the platform stops.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform_StartHeadless(0, 0));
        Platform_SetLogSink(&Collect, &log_);
    }
    void TearDown() override
    {
        Platform_SetLogSink(nullptr, nullptr);
        Platform_Stop();
    }

    // Copies the bytes into a new movable block of exactly their size, writing through the handle
    // directly. A string built with an explicit length keeps its NULs: std::string("a\0\0", 4)
    // gives 'a' and three zero bytes, four in all.
    static HLOCAL Block(const std::string& bytes)
    {
        HLOCAL block = LocalAlloc(LMEM_MOVEABLE, bytes.size());
        std::memcpy(block, bytes.data(), bytes.size());
        return block;
    }

    std::vector<std::string> log_;
};

// Names are matched regardless of case ("rich text FORMAT" gets the same number). Registered
// numbers start at 0xC000, an empty name gets 0, FormatFromName resolves both registered names and
// CF_ names, and the log quotes a registered name.
TEST_F(Clipboard, RegisteredNamesKeepTheirNumbers)
{
    const UINT rtf = RegisterClipboardFormatW(u"Rich Text Format");
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"rich text FORMAT"), rtf);
    const UINT other = RegisterClipboardFormatW(u"HTML Format");
    EXPECT_NE(other, rtf);
    EXPECT_EQ(RegisterClipboardFormatW(u"Rich Text Format"), rtf);
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
    EXPECT_EQ(clip::FormatFromName("Rich Text Format"), rtf);
    EXPECT_EQ(clip::FormatFromName("CF_UNICODETEXT"), static_cast<UINT>(CF_UNICODETEXT));
    EXPECT_EQ(clip::FormatNameForLog(rtf), "\"Rich Text Format\"");
}

// Blocks can be set and read only while the clipboard is open. A second OpenClipboard fails until
// CloseClipboard, and a second close fails. Availability is still answered after closing.
TEST_F(Clipboard, IsUsedBetweenOpenAndCloseByOneCallerAtATime)
{
    HLOCAL block = Block(std::string("a\0\0", 4));
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);  // not open: the caller keeps it
    EXPECT_FALSE(EmptyClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    // Once the clipboard is open, SetClipboardData returns the block, which the clipboard now
    // owns.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), block);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    // A new block of the same format replaces (and frees) the old one.
    HLOCAL second = Block(std::string("b\0\0\0", 4));
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, second), second);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // closed
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    // One line per block set while open: the set before OpenClipboard logs nothing, so the two
    // lines are the 4-byte block and its 4-byte replacement.
    EXPECT_EQ(log_, (std::vector<std::string>{"clipboard CF_UNICODETEXT 4 bytes", "clipboard CF_UNICODETEXT 4 bytes"}));

    // An opening that only empties leaves no format available once closed.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// LocalSize reports the requested size, and 0 for nullptr. BytesOfBlock reads exactly that many
// bytes. TextOfBlock reads UTF-16 units: 5 bytes give 2 whole units, and the odd byte is left out.
TEST_F(Clipboard, BlocksKnowTheirSizeAndAreReadWithinIt)
{
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 5);
    EXPECT_EQ(LocalSize(block), 5u);
    EXPECT_EQ(LocalSize(nullptr), 0u);
    std::memcpy(block, "abcde", 5);
    EXPECT_EQ(clip::BytesOfBlock(block), "abcde");
    EXPECT_EQ(clip::TextOfBlock(block).size(), 2u);
    EXPECT_EQ(LocalFree(block), nullptr);
}

TEST_F(Clipboard, TheTextOfAnRtfDocument)
{
    const struct {
        const char* rtf;
        std::u16string text;
    } cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset177 David;}}{\\colortbl\\red0;}\\uc0\r\n\\u1488  \\u1489\\par\\par\r\n}",
         u"\u05D0 \u05D1\n\n"},
        {"{\\rtf1 a\\par b\\line c\\tab d}", u"a\nb\nc\td"},
        {"{\\rtf1 \\\\ \\{ \\} \\'e9}", u"\\ { } \u00E9"},
        {"{\\rtf1 \\u1488?\\uc2\\u1489xy z}", u"\u05D0\u05D1 z"},
        {"{\\rtf1 \\u-1488 xy}", u"\uFA30y"},
        {"{\\rtf1 {\\*\\generator hidden;}shown}", u"shown"},
        {"\\", u""},
        {"{{{{", u""},
        {"}}}} text", u" text"},
        {"\\u99999999999999999999 \\'", u"\uE3FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(clip::RtfToPlainText(c.rtf), c.text) << c.rtf;
}

// A desktop that records what the program offers and when it asks for other
// programs' data, and has text and a document of another program to give.
class RecordingDesktop : public platform::backend::HeadlessScreen {
public:
    RecordingDesktop() : HeadlessScreen(platform::backend::ScreenOptions{}) { }
    // Publishing is recorded rather than passed on, so the test can inspect what the program
    // offered.
    void publishClipboard(const platform::backend::ClipboardContents& contents) override { published.push_back(contents); }
    // A null primary text is recorded as "(none)" so it can be told apart from an empty string.
    void publishPrimary(const std::string* text) override { primary.push_back(text ? *text : std::string("(none)")); }
    // Each fetch records its deadline and succeeds. Text requests get othersText, and every other
    // kind gets a fixed RTF document.
    bool fetchClipboard(platform::backend::ClipboardKind kind, std::string& out,
                        std::chrono::steady_clock::time_point deadline) override
    {
        deadlines.push_back(deadline);
        out = kind == platform::backend::ClipboardKind::Text ? othersText : "{\\rtf1 x}";
        return true;
    }

    // Mixes bare \n and \r\n and ends in a blank line, to show how each is converted on the way
    // in.
    std::string othersText = "one\ntwo\r\nthree\n\n";
    std::vector<platform::backend::ClipboardContents> published;
    std::vector<std::string> primary;
    std::vector<std::chrono::steady_clock::time_point> deadlines;
};

// DesktopText turns UTF-16 into UTF-8 (U+05D0 becomes D7 90) and each CR LF into LF. ProgramText
// reverses this but leaves an existing CR LF alone, so "a\nb\r\n\n" becomes "a\r\nb\r\n\r\n". A
// lone CR passes through unchanged both ways.
TEST_F(Clipboard, TextReachesTheDesktopWithItsLineEndsAndComesBackWithTheProgramsOwn)
{
    const struct {
        std::u16string program;
        std::string desktop;
    } cases[] = {
        {u"a\r\nb\r\n\r\n", "a\nb\n\n"},
        {u"\u05D0\u05B8 \r\n", "\xD7\x90\xD6\xB8 \n"},
        {u"lone\rcr\r", "lone\rcr\r"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clip::DesktopText(c.program), c.desktop);
        EXPECT_EQ(clip::ProgramText(c.desktop), c.program);
    }
    EXPECT_EQ(clip::ProgramText("a\nb\r\n\n"), u"a\r\nb\r\n\r\n");

    RecordingDesktop desktop;
    clip::Attach(&desktop);
    const std::u16string text = u"line\r\n\r\nnext\r\n";
    // The size includes the UTF-16 terminator: two bytes for each of the 15 units.
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, (text.size() + 1) * 2);
    std::memcpy(block, text.c_str(), (text.size() + 1) * 2);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    ASSERT_EQ(desktop.published.size(), 1u);
    EXPECT_EQ(desktop.published[0].text, "line\n\nnext\n");
    // The primary selection goes to the desktop converted, while PrimaryText hands back the
    // program's original CR LF text.
    SetPrimarySelectionText(text.c_str());
    ASSERT_EQ(desktop.primary.size(), 1u);
    EXPECT_EQ(desktop.primary[0], "line\n\nnext\n");
    std::u16string kept;
    ASSERT_TRUE(clip::PrimaryText(kept));
    EXPECT_EQ(kept, text) << "the program keeps its own text";

    // Another program's text, as an Append reads it.
    desktop.published.clear();
    // After attaching again, reads go to fetchClipboard. Each bare LF of othersText gains a CR,
    // and its existing CR LF stays one line end.
    clip::Attach(&desktop);  // the desktop clipboard is another program's
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(clip::TextOfBlock(GetClipboardData(CF_UNICODETEXT)), u"one\r\ntwo\r\nthree\r\n\r\n");
    CloseClipboard();
    // Detached before the test ends, because desktop is a local object destroyed with the test.
    clip::Attach(nullptr);
}

// The deadline is fixed when the clipboard is opened, at opening time plus ClipboardFetchDeadline,
// so both reads of one opening get the same time point. The bounds taken before opening and after
// closing bracket it.
TEST_F(Clipboard, TheReadsOfOneOpeningShareOneDeadline)
{
    RecordingDesktop desktop;
    clip::Attach(&desktop);
    const UINT rtf = RegisterClipboardFormatW(u"Rich Text Format");
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Nothing has been set since attaching, so both reads go to the desktop's fetch: the
    // registered RTF format as well as CF_UNICODETEXT.
    EXPECT_NE(GetClipboardData(rtf), nullptr);
    EXPECT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
    CloseClipboard();
    ASSERT_EQ(desktop.deadlines.size(), 2u);
    EXPECT_EQ(desktop.deadlines[1], desktop.deadlines[0]);
    EXPECT_GE(desktop.deadlines[0], before + platform::backend::ClipboardFetchDeadline);
    EXPECT_LE(desktop.deadlines[0], std::chrono::steady_clock::now() + platform::backend::ClipboardFetchDeadline);
    // The next opening has a deadline of its own.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
    CloseClipboard();
    ASSERT_EQ(desktop.deadlines.size(), 3u);
    EXPECT_GE(desktop.deadlines[2], desktop.deadlines[0]);
    clip::Attach(nullptr);
}

}  // namespace
