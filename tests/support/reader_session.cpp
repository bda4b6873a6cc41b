/*
 * A gtest fixture that runs the whole reader in-process against a temporary registry file. SetUp
 * makes a directory under /tmp, points the registry there and writes the font and lesson settings
 * before any run; a test then installs a book with UseBook or UseFullBook and calls Run, which
 * feeds its steps to RunReader on a headless screen of the fixture's size. Tap and Key send input
 * straight to the platform's input sink. TearDown stops the platform, unregisters the window class
 * and removes the directory.
 */
#include "reader_session.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/runtime.h"
#include "registry/registry_path.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "support/palmdoc_writer.h"
#include "support/reader_run.h"
#include "user/window_manager.h"

void ReaderSession::SetUp()
{
    char pattern[] = "/tmp/tavrel-reader-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    // This comes before the settings below, so they are written into this test's file.
    Registry_SetPath(directory_ + "/registry.reg");
    // Exact pixels: the test face at 12.
    PutSettingString(u"FontName", u"Test Fixed");
    PutDword(u"FontSize", 12);
    // A stored lesson, so that a stored position is not reset at start.
    PutDword(u"Lesson", 1);
    // The sink keeps this, which is why TearDown clears it first.
    Platform_SetLogSink([](const char* line, void* self) { static_cast<ReaderSession*>(self)->log_.push_back(line); }, this);
}

void ReaderSession::TearDown()
{
    Platform_SetLogSink(nullptr, nullptr);
    Platform_Stop();
    UnregisterClassW(AppTitle, nullptr);
    unsetenv("TAVREL_OS_VERSION");
    std::filesystem::remove_all(directory_);
}

// Records are plain text (0x21, parameter 0). Every sixth byte is a space and the rest are letters
// shifted by the record number, e.g. record 1 starts 98 99 100 101 102 and then a space.
std::vector<uint8_t> ReaderSession::LessonOf(int records, int letters)
{
    std::vector<uint8_t> text;
    for (int r = 0; r < records; ++r) {
        text.push_back(0x21);
        text.push_back(0);
        for (int i = 0; i < letters; ++i) text.push_back(static_cast<uint8_t>(i % 6 == 5 ? ' ' : 97 + (r + i) % 27));
        text.push_back(0);
    }
    text.push_back(0);
    return text;
}

void ReaderSession::UseBook(const std::map<int, std::vector<uint8_t>>& lessons)
{
    std::map<uint32_t, std::vector<uint8_t>> resources;
    // Lesson n goes in as resource 1000 + n.
    for (const auto& [lesson, text] : lessons) resources[1000 + lesson] = MakeLessonResource(lesson, text);
    char error[256];
    const std::vector<uint8_t> pack = MakeBookPack(resources);
    ASSERT_TRUE(Platform_InstallBookPack(pack.data(), pack.size(), error, sizeof error)) << error;
}

void ReaderSession::UseFullBook(int records)
{
    std::map<int, std::vector<uint8_t>> lessons;
    // Lesson n gets records + n records, so each lesson has a different length.
    for (int lesson = 1; lesson <= 36; ++lesson) lessons[lesson] = LessonOf(records + lesson);
    UseBook(lessons);
}

void ReaderSession::PutDword(const char16_t* name, uint32_t value, bool sharedKey) { PutSettingDword(name, value, sharedKey); }

uint32_t ReaderSession::GetDword(const char16_t* name) { return static_cast<uint32_t>(ReadSetting(name, -1)); }

int ReaderSession::Run(std::vector<Step> steps, bool endsEarly)
{
    log_.clear();
    StepSource source;
    source.pending.assign(steps.begin(), steps.end());
    const int code = RunReader(source, screenWidth_, screenHeight_, screenScale_);
    // The count is kept even when the reader ends early, for tests that pass endsEarly and check
    // it themselves.
    stepsRun_ = source.ran;
    if (!endsEarly) {
        EXPECT_EQ(stepsRun_, steps.size()) << "the reader ended before every step ran";
    }
    return code;
}

void ReaderSession::Tap(int x, int y)
{
    auto* input = platform::user::InputEventSink();
    // A tap is a pen-down and a pen-up at the same point, with nothing in between.
    input->penDown(x, y);
    input->penUp(x, y);
}

void ReaderSession::Key(unsigned virtualKey) { platform::user::InputEventSink()->key(virtualKey, true); }

HWND ReaderSession::Main() { return appState.mainWindow; }
