/*
 * Implements the export test fixture: SetUp zeroes the app state, starts the platform headless,
 * sends log lines into log_ and selects mode 1488, and TearDown frees the views viewOf made and
 * stops the platform. Lessons are stored as attribute, parameter, codes and a 0 per record, and
 * copied with four zero bytes after them. Clipboard blocks are read and placed raw through the
 * platform's internal clipboard functions.
 */
#include "export_fixture.h"

#include <cstdlib>
#include <cstring>

#include "clipboard/clipboard_internal.h"
#include "export/plain_text.h"
#include "state/app_state.h"

namespace {

// The context is the fixture's log_, so each logged line is kept as a string.
void Collect(const char* line, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(line); }

}  // namespace

void ExportTest::SetUp()
{
    // Zeroed first so options set by an earlier test never reach the next one.
    std::memset(&appState, 0, sizeof appState);
    ASSERT_TRUE(Platform_StartHeadless(0, 0));
    Platform_SetLogSink(&Collect, &log_);
    UseMode(1488);
}

void ExportTest::TearDown()
{
    for (TextView* view : views_) {
        std::free(view->text);
        delete view;
    }
    Platform_SetLogSink(nullptr, nullptr);
    Platform_Stop();
    // Reset to null and zero so the next test starts with no scratch buffer.
    std::free(ConversionScratch.units);
    ConversionScratch = {nullptr, 0};
}

void ExportTest::UseMode(int32_t mode, bool reverse)
{
    appState.font.FontAsciiBase = mode;
    // All bits other than Reverse stay at their defaults.
    appState.Flags = reverse ? (DefaultFlags | FlagReverse) : (DefaultFlags & ~FlagReverse);
}

ExportTest::Lesson& ExportTest::Lesson::add(uint8_t attribute, uint8_t parameter, const std::string& codes)
{
    bytes.push_back(attribute);
    bytes.push_back(parameter);
    bytes.insert(bytes.end(), codes.begin(), codes.end());
    bytes.push_back(0);
    return *this;
}

LessonText* ExportTest::Lesson::copy() const
{
    // The four zeros are the final 0 and the loader's three; an empty lesson is just these four
    // bytes.
    auto* text = static_cast<LessonText*>(std::malloc(bytes.size() + 4));
    if (!bytes.empty()) std::memcpy(text, bytes.data(), bytes.size());
    std::memset(text + bytes.size(), 0, 4);
    return text;
}

TextView* ExportTest::viewOf(const Lesson& lesson)
{
    auto* view = new TextView{};
    view->text = lesson.copy();
    views_.push_back(view);
    return view;
}

std::string ExportTest::Clip(UINT format)
{
    std::string bytes;
    platform::clipboard::BlockBytes(format, bytes);
    return bytes;
}

std::u16string ExportTest::ClipText()
{
    const std::string bytes = Clip(CF_UNICODETEXT);
    // An odd byte count drops its last byte: 5 bytes give 2 units.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

UINT ExportTest::RtfFormat() { return RegisterClipboardFormatW(u"Rich Text Format"); }

void ExportTest::PutOutside(UINT format, const std::string& bytes)
{
    ASSERT_TRUE(platform::clipboard::SetFromOutside(format, bytes));
}

void ExportTest::PutOutsideText(const std::u16string& text)
{
    PutOutside(CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
}

std::u16string ExportTest::Render(const Lesson& lesson)
{
    LessonText* text = lesson.copy();
    size_t size = 0;
    WCHAR* buffer = PlainTextAlloc(text, &size);
    std::u16string out;
    // Any result other than PlainTextDone leaves the returned text empty.
    if (RenderPlainText(text, buffer, size) == PlainTextDone) out = buffer;
    std::free(buffer);
    std::free(text);
    return out;
}

std::string ExportTest::Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) out += static_cast<char>(c);
    return out;
}
