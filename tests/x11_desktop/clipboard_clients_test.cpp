// The program's clipboard on a private Xvfb server, against real clients:
// xclip reads what Copy put there (the document, and the lesson's own text
// with LF line ends beside it) and the primary selection, which is Copy's
// text; xclip and an owner of plain text alone put what Append keeps;
// LibreOffice reads the RTF documents back as exactly their text; and the
// clipboard manager of cinnamon-settings-daemon keeps a copy after the
// program has closed its screen. The program's side runs in this process on the X11 screen and
// serves the clipboard whenever a client waits; each test skips, saying
// why, when a tool it needs is not installed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "backend/x11/x11_screen.h"
#include "clipboard/clipboard_internal.h"
#include "content/lesson_loader.h"
#include "export/clipboard_export.h"
#include "export/plain_text.h"
#include "export/rtf.h"
#include "export/selection_export.h"
#include "kernel/unicode.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "state/app_state.h"
#include "support/child_process.h"
#include "support/rtf_reader.h"
#include "support/run_while_serving.h"
#include "support/xvfb_server.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string FindTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path ? path : "") + ":/usr/bin:/bin";
    std::stringstream in(dirs);
    for (std::string dir; std::getline(in, dir, ':');) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The Hebrew letters and points of a text, in order.
std::u16string HebrewOf(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text)
        if ((c >= 0x0591 && c <= 0x05C7) || (c >= 0x05D0 && c <= 0x05EA)) out += c;
    return out;
}

// The text other programs get for a text of the program: the table's
// presentation forms as their letters and points, LF line ends, UTF-8.
std::string DesktopTextOf(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        if (const DecompositionRow* row = FindDecomposition(text[i])) {
            for (uint16_t part : row->parts)
                if (part) out += static_cast<char16_t>(part);
        } else {
            out += text[i];
        }
    }
    return platform::unicode::Utf16ToUtf8(out);
}

class ClipboardClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string xvfb = tavrel::test::FindXvfb();
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
        xclip_ = FindTool("xclip");
        if (xclip_.empty()) GTEST_SKIP() << "xclip is not installed";
        std::string error;
        ASSERT_TRUE(server_.start(xvfb, error)) << error;
        setenv("DISPLAY", server_.name().c_str(), 1);
        platform::backend::ScreenOptions options;
        options.title = u"Tavrel (Selvandor)";
        auto screen = platform::backend::CreateX11Screen(options, error);
        ASSERT_TRUE(screen) << error;
        screen_ = screen.get();
        ASSERT_TRUE(platform::startup::StartScreen(std::move(screen)));
        char message[256];
        ASSERT_TRUE(Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, message, sizeof message));
        std::memset(&appState, 0, sizeof appState);
        appState.Flags = DefaultFlags;
        appState.font.FontAsciiBase = 1488;
        dir_ = fs::temp_directory_path() / ("tavrel-clip-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        display_ = XOpenDisplay(server_.name().c_str());
        ASSERT_TRUE(display_);
    }

    void TearDown() override
    {
        for (pid_t pid : children_) tavrel::test::EndChild(pid);
        for (TextView* view : views_) {
            std::free(view->text);
            delete view;
        }
        if (display_) XCloseDisplay(display_);
        if (screen_) platform::startup::StopScreen();
        server_.stop();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    TextView* lessonView(int lesson)
    {
        int32_t code = 0;
        auto* view = new TextView{};
        view->text = LoadLesson(lesson, &code);
        EXPECT_TRUE(view->text) << "lesson " << lesson << " code " << code;
        views_.push_back(view);
        return view;
    }

    // Runs a shell command while this process serves the clipboard; its
    // standard output.
    std::string run(const std::string& command, int* status = nullptr)
    {
        return tavrel::test::RunWhileServing(
            command,
            [this] {
                if (screen_) screen_->pump(false);
            },
            status);
    }

    std::string xclipOut(const std::string& target) { return run(xclip_ + " -selection clipboard -o -t '" + target + "'"); }

    // Starts xclip as the owner of one target with data (xclip answers
    // every target with it), and waits until it owns the clipboard.
    void xclipIn(const std::string& target, const std::string& data)
    {
        const fs::path file = dir_ / "in.data";
        std::ofstream(file, std::ios::binary) << data;
        ownerIn([&] {
            execl(xclip_.c_str(), "xclip", "-quiet", "-selection", "clipboard", "-t", target.c_str(), "-i", file.c_str(),
                  static_cast<char*>(nullptr));
        });
    }

    // Starts an owner of plain text alone (UTF8_STRING), as an ordinary
    // program that copied text, and waits until it owns the clipboard.
    void textOwnerIn(const std::string& text)
    {
        ownerIn([&] {
            freopen("/dev/null", "w", stdout);
            execl(HOSTILE_PEER, "hostile_clipboard_peer", "text-owner", text.c_str(), static_cast<char*>(nullptr));
        });
    }

    void ownerIn(const std::function<void()>& exec)
    {
        Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
        const Window before = XGetSelectionOwner(display_, clipboard);
        const pid_t pid = tavrel::test::SpawnChild(exec);
        ASSERT_GE(pid, 0);
        children_.push_back(pid);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (XGetSelectionOwner(display_, clipboard) == before || XGetSelectionOwner(display_, clipboard) == None) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "xclip did not take the clipboard";
            screen_->pump(false);
            std::this_thread::sleep_for(5ms);
        }
        screen_->pump(false);  // the loss of the selection reaches the program
    }

    static std::string ProgramRtf()
    {
        std::string block;
        platform::clipboard::BlockBytes(RegisterClipboardFormatW(RtfFormatName), block);
        return block.substr(0, block.find('\0'));
    }

    static std::u16string ProgramText()
    {
        std::string block;
        platform::clipboard::BlockBytes(CF_UNICODETEXT, block);
        std::u16string text(block.size() / 2, 0);
        std::memcpy(text.data(), block.data(), text.size() * 2);
        return text.substr(0, text.find(u'\0'));
    }

    // The text a lesson exports in the current mode: in reading order, which
    // is the book's runs reversed in the Unicode mode, whatever Reverse says.
    std::u16string ExportedText(int lesson)
    {
        TextView* view = lessonView(lesson);
        size_t size = 0;
        WCHAR* buffer = PlainTextAlloc(view->text, &size);
        std::u16string text;
        if (PlainText_Render(view->text, buffer, size, appState.font.FontAsciiBase > RtfExportAbove) == PlainTextDone)
            text = buffer;
        std::free(buffer);
        return text;
    }

    // LibreOffice's text of each RTF document, converted in one run: UTF-8
    // without its byte-order mark, and each blank of a run of blanks, which
    // it writes as a narrow space and a space, as one space.
    std::vector<std::u16string> libreOfficeTexts(const std::string& soffice, const std::vector<std::string>& documents)
    {
        std::string files;
        for (size_t i = 0; i < documents.size(); ++i) {
            const fs::path file = dir_ / ("doc" + std::to_string(i) + ".rtf");
            std::ofstream(file, std::ios::binary) << documents[i];
            files += " '" + file.string() + "'";
        }
        int status = -1;
        run("HOME='" + dir_.string() + "' '" + soffice + "' -env:UserInstallation=file://" + (dir_ / "profile").string() +
                " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + dir_.string() + "'" + files +
                " >/dev/null 2>&1",
            &status);
        EXPECT_EQ(status, 0);
        std::vector<std::u16string> texts;
        for (size_t i = 0; i < documents.size(); ++i) {
            std::u16string text = platform::unicode::Utf8ToUtf16(ReadFile(dir_ / ("doc" + std::to_string(i) + ".txt")));
            if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
            for (size_t at = text.find(u"\u2006 "); at != std::u16string::npos; at = text.find(u"\u2006 ", at))
                text.replace(at, 2, u" ");
            texts.push_back(text);
        }
        return texts;
    }

    tavrel::test::XvfbServer server_;
    platform::backend::Screen* screen_ = nullptr;
    Display* display_ = nullptr;
    std::string xclip_;
    fs::path dir_;
    std::vector<pid_t> children_;
    std::vector<TextView*> views_;
};

TEST_F(ClipboardClients, XclipListsTheTargetsAndReadsTheDocumentAndItsText)
{
    ExportLesson(lessonView(1), 0);
    const std::string targets = xclipOut("TARGETS");
    for (const char* target : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "text/rtf", "application/rtf"})
        EXPECT_NE(targets.find(std::string(target) + "\n"), std::string::npos) << target << " in\n" << targets;

    const std::string rtf = ProgramRtf();
    ASSERT_GT(rtf.size(), RtfHeaderLength);
    EXPECT_EQ(xclipOut("text/rtf"), rtf);
    EXPECT_EQ(xclipOut("application/rtf"), rtf);

    // Beside the document, the lesson's own text: its letters and points,
    // one space where it has one, its lines as they are, LF line ends.
    const std::string text = xclipOut("UTF8_STRING");
    EXPECT_EQ(xclipOut("text/plain;charset=utf-8"), text);
    EXPECT_EQ(text, DesktopTextOf(ExportedText(1)));
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // In a code page mode the clipboard holds the text itself.
    appState.font.FontAsciiBase = 224;
    ExportLesson(lessonView(3), 0);
    EXPECT_EQ(xclipOut("UTF8_STRING"), DesktopTextOf(ProgramText()));
    EXPECT_EQ(xclipOut("UTF8_STRING").find('\r'), std::string::npos);
    EXPECT_EQ(xclipOut("TARGETS").find("text/rtf"), std::string::npos);
}

// The primary selection is exactly the text Copy of the same selection gives
// other programs, in both kinds of mapping and either way of Reverse: the
// selection in reading order, letters with their points, LF line ends.
TEST_F(ClipboardClients, XclipReadsASelectionAsThePrimarySelectionAndAsTheClipboard)
{
    for (int32_t mode : {224, 1488}) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (reverse ? ", Reverse on" : ""));
            appState.font.FontAsciiBase = mode;
            appState.Flags = reverse ? DefaultFlags | FlagReverse : DefaultFlags & ~FlagReverse;
            TextView* view = lessonView(1);
            // From the second code of the third string (pointed words) to a
            // code of the record after it.
            const LessonText* third = Record_Next(Record_Next(view->text));
            const int first = static_cast<int>(Record_String(third) - view->text);
            const int next = static_cast<int>(Record_String(Record_Next(third)) - view->text);
            TextView_Select(view, first + 1, next + 2);
            ASSERT_TRUE(TextView_HasSelection(view));
            int result = -1;
            WCHAR* rendered = Export_RenderSelection(view, mode == 1488, &result);
            ASSERT_TRUE(rendered);
            const std::string expected = DesktopTextOf(reinterpret_cast<const char16_t*>(rendered));
            std::free(rendered);
            ASSERT_NE(expected.find('\n'), std::string::npos) << "the selection spans lines";

            Export_OfferPrimary(view);
            EXPECT_EQ(run(xclip_ + " -selection primary -o -t UTF8_STRING"), expected);
            EXPECT_EQ(run(xclip_ + " -selection primary -o -t 'text/plain;charset=utf-8'"), expected);
            ExportSelection(view, 0);
            EXPECT_EQ(xclipOut("UTF8_STRING"), expected);
            // The primary selection is apart from the clipboard and still there.
            EXPECT_EQ(run(xclip_ + " -selection primary -o"), expected);
        }
    }
}

TEST_F(ClipboardClients, LargeDataTravelsInChunksBothWays)
{
    appState.font.FontAsciiBase = 224;
    // Out: a text of 3 MB from the program.
    std::u16string big;
    for (int i = 0; i < 300000; ++i) big += u"line \u05D0\u05D1\r\n";
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, (big.size() + 1) * 2);
    std::memcpy(block, big.c_str(), (big.size() + 1) * 2);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    // Compared whole, not line by line: a diff of 300 000 lines is no message.
    const std::string out = xclipOut("UTF8_STRING");
    EXPECT_TRUE(out == DesktopTextOf(big)) << out.size() << " bytes read, " << DesktopTextOf(big).size() << " sent";

    // In: 2 MB from xclip, appended to.
    const std::string old(2 << 20, 'x');
    xclipIn("UTF8_STRING", old);
    ExportLesson(lessonView(1), 1);
    const std::u16string text = ProgramText();
    ASSERT_GT(text.size(), old.size());
    EXPECT_EQ(text.substr(0, old.size()), std::u16string(old.size(), u'x'));
    EXPECT_EQ(text.substr(old.size()), ExportedText(1));
}

TEST_F(ClipboardClients, AppendFollowsWhatXclipCopied)
{
    appState.font.FontAsciiBase = 224;
    xclipIn("UTF8_STRING", "abc \xD7\x90");
    ExportLesson(lessonView(1), 1);
    EXPECT_EQ(ProgramText(), u"abc \u05D0" + ExportedText(1));

    appState.font.FontAsciiBase = 1488;
    xclipIn("text/rtf", "{\\rtf1 abc}\r\n");
    ExportLesson(lessonView(1), 1);
    auto* body = RtfBody(ExportedText(1).c_str());
    EXPECT_EQ(ProgramRtf(), std::string("{\\rtf1 abc") + RtfSeparator + body + "}\r\n");
    std::free(body);

    // The program owns the clipboard again: xclip hears of it and ends.
    EXPECT_EQ(xclipOut("text/rtf"), ProgramRtf());
}

// Append in the document mode keeps what another program copied as plain
// text, whether that program answers every target with its text (xclip) or
// offers the text alone: it becomes the first paragraph of a proper
// document, before the separator and the lesson, and the text beside the
// document keeps it in front. In a code page mode the lesson follows it
// directly.
TEST_F(ClipboardClients, AppendKeepsAnotherProgramsPlainText)
{
    const std::string other = "abc def \xD7\x90";
    for (bool textAlone : {false, true}) {
        SCOPED_TRACE(textAlone ? "an owner of text alone" : "xclip");
        appState.font.FontAsciiBase = 1488;
        if (textAlone) textOwnerIn(other);
        else xclipIn("UTF8_STRING", other);
        ExportLesson(lessonView(1), 1);
        auto* old = RtfBody(u"abc def \u05D0");
        auto* body = RtfBody(ExportedText(1).c_str());
        EXPECT_EQ(ProgramRtf(), std::string(RtfHeader) + old + RtfSeparator + body + "}\r\n");
        std::free(old);
        std::free(body);
        EXPECT_EQ(xclipOut("text/rtf"), ProgramRtf());
        EXPECT_EQ(xclipOut("UTF8_STRING"), other + "\n*  *  *  *  *\n\n" + DesktopTextOf(ExportedText(1)));
    }
    appState.font.FontAsciiBase = 224;
    textOwnerIn(other);
    ExportLesson(lessonView(1), 1);
    EXPECT_EQ(ProgramText(), u"abc def \u05D0" + ExportedText(1));
}

// The documents of a lesson of the main text and one of the commentary, of
// a Select All, of a passage and of an Append to another program's text,
// read back by the word processor: each is exactly the text beside it,
// every run of line ends a paragraph and an empty one (the separator's
// line of asterisks between the appended text and the lesson).
TEST_F(ClipboardClients, LibreOfficeReadsEachDocumentAsTheTextBesideIt)
{
    const std::string soffice = FindTool("soffice");
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice, libreoffice-writer-nogui) is not installed";
    appState.font.FontAsciiBase = 1488;
    std::vector<std::string> documents;
    std::vector<std::u16string> expected;
    auto take = [&](const std::u16string& read) {
        documents.push_back(xclipOut("text/rtf"));
        expected.push_back(read);
    };
    ExportLesson(lessonView(1), 0);
    take(tavrel::test::ParagraphsOf(ProgramText()));
    ExportLesson(lessonView(2), 0);
    take(tavrel::test::ParagraphsOf(ProgramText()));
    TextView* view = lessonView(3);
    TextView_SelectAll(view);
    ExportSelection(view, 0);
    take(tavrel::test::ParagraphsOf(ProgramText()));
    const LessonText* second = Record_Next(view->text);
    TextView_Select(view, static_cast<int>(Record_String(view->text) - view->text) + 2,
                    static_cast<int>(Record_String(Record_Next(second)) - view->text) + 3);
    ExportSelection(view, 0);
    take(tavrel::test::ParagraphsOf(ProgramText()));
    textOwnerIn("abc, def: 1 2");
    ExportLesson(lessonView(4), 1);
    take(tavrel::test::ParagraphsOf(u"abc, def: 1 2") + u"*  *  *  *  *\n\n" +
         tavrel::test::ParagraphsOf(platform::unicode::Utf8ToUtf16(DesktopTextOf(ExportedText(4)))));

    const std::vector<std::u16string> texts = libreOfficeTexts(soffice, documents);
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(platform::unicode::Utf16ToUtf8(texts[i]), platform::unicode::Utf16ToUtf8(expected[i])) << "document " << i;
        const tavrel::test::RtfText read = tavrel::test::ReadRtf(documents[i]);
        EXPECT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.text, expected[i]) << "document " << i;
    }
}

TEST_F(ClipboardClients, LibreOfficeReadsBothLessonsOfTheDocument)
{
    const std::string soffice = FindTool("soffice");
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice, libreoffice-writer-nogui) is not installed";
    ExportLesson(lessonView(1), 0);
    ExportLesson(lessonView(3), 1);
    const std::string rtf = xclipOut("text/rtf");
    std::ofstream(dir_ / "pasted.rtf", std::ios::binary) << rtf;
    int status = -1;
    run("HOME='" + dir_.string() + "' '" + soffice + "' -env:UserInstallation=file://" + (dir_ / "profile").string() +
            " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + dir_.string() + "' '" +
            (dir_ / "pasted.rtf").string() + "' >/dev/null 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    const std::u16string text = platform::unicode::Utf8ToUtf16(ReadFile(dir_ / "pasted.txt"));
    // The separator is the line of five asterisks and blanks (the word
    // processor writes some of the blanks as narrow spaces).
    size_t separator = std::u16string::npos;
    for (size_t start = 0; start < text.size() && separator == std::u16string::npos;) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string stars;
        bool onlyBlanks = true;
        for (size_t i = start; i < end; ++i) {
            const char16_t c = text[i];
            if (c == u'*') stars += c;
            else if (c != u' ' && c != u'\r' && c != 0x2006 && c != 0x00A0) onlyBlanks = false;
        }
        if (onlyBlanks && stars == u"*****") separator = start;
        start = end + 1;
    }
    ASSERT_NE(separator, std::u16string::npos) << platform::unicode::Utf16ToUtf8(text.substr(0, 400));

    auto decomposed = [](const std::u16string& s) {
        std::u16string out;
        for (char16_t c : s) {
            if (const DecompositionRow* row = FindDecomposition(c)) {
                for (uint16_t part : row->parts)
                    if (part) out += static_cast<char16_t>(part);
            } else {
                out += c;
            }
        }
        return out;
    };
    EXPECT_EQ(HebrewOf(text.substr(0, separator)), HebrewOf(decomposed(ExportedText(1))));
    EXPECT_EQ(HebrewOf(text.substr(separator)), HebrewOf(decomposed(ExportedText(3))));
}

TEST_F(ClipboardClients, LibreOfficeReadsTheLettersAndPointsOfASelectionsDocument)
{
    const std::string soffice = FindTool("soffice");
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice, libreoffice-writer-nogui) is not installed";
    // The document mode: Copy puts the selection there as RTF.
    appState.font.FontAsciiBase = 1488;
    TextView* view = lessonView(1);
    // From inside the first string to inside the third: two whole records'
    // worth of a passage cut at both ends.
    const LessonText* second = Record_Next(view->text);
    const int first = static_cast<int>(Record_String(view->text) - view->text);
    const int third = static_cast<int>(Record_String(Record_Next(second)) - view->text);
    TextView_Select(view, first + 3, third + 4);
    ASSERT_TRUE(TextView_HasSelection(view));
    ExportSelection(view, 0);
    const std::string rtf = xclipOut("text/rtf");
    ASSERT_EQ(rtf, ProgramRtf());
    std::ofstream(dir_ / "selected.rtf", std::ios::binary) << rtf;
    int status = -1;
    run("HOME='" + dir_.string() + "' '" + soffice + "' -env:UserInstallation=file://" + (dir_ / "profile").string() +
            " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + dir_.string() + "' '" +
            (dir_ / "selected.rtf").string() + "' >/dev/null 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    const std::u16string read = HebrewOf(platform::unicode::Utf8ToUtf16(ReadFile(dir_ / "selected.txt")));

    // The selection's own text in logical order, as the document carries it
    // (the lesson's export flips the reversing the same way), its
    // presentation forms taken apart as the word processor gives them.
    int result = -1;
    WCHAR* rendered = Export_RenderSelection(view, ReversingRunsWith(appState.Flags ^ FlagReverse), &result);
    ASSERT_TRUE(rendered);
    std::u16string expected;
    for (const char16_t* c = reinterpret_cast<const char16_t*>(rendered); *c; ++c) {
        if (const DecompositionRow* row = FindDecomposition(*c)) {
            for (uint16_t part : row->parts)
                if (part) expected += static_cast<char16_t>(part);
        } else {
            expected += *c;
        }
    }
    std::free(rendered);
    expected = HebrewOf(expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(read, expected);
    // And it is a part of the lesson, not the whole of it.
    std::u16string lesson;
    for (char16_t c : ExportedText(1)) {
        if (const DecompositionRow* row = FindDecomposition(c)) {
            for (uint16_t part : row->parts)
                if (part) lesson += static_cast<char16_t>(part);
        } else {
            lesson += c;
        }
    }
    lesson = HebrewOf(lesson);
    EXPECT_LT(read.size(), lesson.size());
}

TEST_F(ClipboardClients, AClipboardManagerKeepsTheCopyAfterTheProgramEnds)
{
    const std::string manager = FindTool("csd-clipboard");
    if (manager.empty()) GTEST_SKIP() << "csd-clipboard (cinnamon-settings-daemon) is not installed";
    const pid_t pid = tavrel::test::SpawnChild([&] {
        freopen("/dev/null", "w", stderr);
        execl(manager.c_str(), "csd-clipboard", static_cast<char*>(nullptr));
    });
    ASSERT_GE(pid, 0);
    children_.push_back(pid);
    const Atom managerAtom = XInternAtom(display_, "CLIPBOARD_MANAGER", False);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (XGetSelectionOwner(display_, managerAtom) == None) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "csd-clipboard did not start";
        std::this_thread::sleep_for(10ms);
    }

    ExportLesson(lessonView(1), 0);
    std::map<std::string, std::string> served;
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "text/rtf", "application/rtf"})
        served[target] = xclipOut(target);
    ASSERT_EQ(served["text/rtf"], ProgramRtf());

    platform::startup::StopScreen();
    screen_ = nullptr;
    for (const auto& [target, data] : served) {
        const std::string kept = run(xclip_ + " -selection clipboard -o -t '" + target + "'");
        EXPECT_EQ(kept.size(), data.size()) << target;
        EXPECT_TRUE(kept == data) << target;
    }
}

}  // namespace
