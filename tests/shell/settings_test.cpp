// The registry value functions and the settings read at start and written
// at exit, and that exit's save killed at random moments.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/runtime.h"
#include "registry/registry_text.h"
#include "registry_fixture.h"
#include "shell/settings.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "state/registry_values.h"
#include "state/safe_alloc.h"

namespace {

// Each test starts on the fixture's registry with appState all zero and the pane's BottomSection
// at 12, which is the value the first-run test expects to be written back.
class Settings : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // Zeroing clears every field and pointer, so LoadSettings starts from no earlier state and
        // bookmarks begins null before StartExitSave's child frees it.
        std::memset(&appState, 0, sizeof appState);
        paneState.BottomSection = 12;
        paneState.BottomSectionLastPosition = 0;
    }
    void TearDown() override
    {
        // Restores the normal allocator, so a test that installed FailingAlloc cannot make later
        // tests' allocations fail.
        SetSafeAllocFunction(nullptr);
        RegistryFixture::TearDown();
    }
    // Builds the string up to the face name's first 0 unit, so comparisons see only the stored
    // text and not the rest of the field.
    static std::u16string Face() { return std::u16string(appState.font.faceName); }
};

// Worked numbers: "1a" gives 1*10 + (97-48) = 59, "-1" gives (45-48)*10 + 1 = -29, and
// "4294967297" is 2^32+1, which wraps in 32 bits to 1.
TEST_F(Settings, NumbersStoredAsTextAreReadDigitByDigit)
{
    struct Case {
        std::u16string text;
        int32_t expected;
    };
    // Every unit adds its code minus 48, digit or not; the text ends at its
    // first 0 unit or at the end of the data.
    for (const Case& c :
         {Case{u"12", 12}, Case{u"1a", 59}, Case{u"", 0}, Case{u"-1", (45 - 48) * 10 + 1}, Case{u"4294967297", 1}}) {
        // Stored as text, so ReadSetting takes the digit path rather than reading a dword.
        PutString(u"FontSize", c.text);
        // The default 77 never comes back here. A value that exists, even an empty one, gives its
        // digit sum, so the empty case gives 0.
        EXPECT_EQ(ReadSetting(u"FontSize", 77), c.expected) << "text of " << c.text.size() << " units";
    }
    // Text without a terminating 0, of odd length.
    const char raw[] = {'7', 0, '3', 0, '9'};
    // These five bytes make the units '7' and '3', and the odd last byte is no whole unit and is
    // dropped, so the result is 7*10 + 3 = 73.
    Put(u"FontSize", REG_BINARY, raw, sizeof raw);
    EXPECT_EQ(ReadSetting(u"FontSize", 77), 73);
}

TEST_F(Settings, MissingValuesAndUnreadableDwordsGiveTheDefault)
{
    EXPECT_EQ(ReadSetting(u"Nothing", 1488), 1488);
    // A key that does not exist falls back to the default in the same way as a value that does not
    // exist.
    EXPECT_EQ(ReadRegDword(u"Software\\No Such Key", u"X", -5), -5);
    const uint8_t eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    Put(u"Wide", REG_DWORD, eight, sizeof eight);
    EXPECT_EQ(ReadSetting(u"Wide", 3), 3) << "a REG_DWORD that does not fit 32 bits cannot be read";
    PutDword(u"Flags", 0xFFFFFFFF);
    // All 32 bits are taken as they are and read as a signed number, so 0xFFFFFFFF comes back as
    // -1.
    EXPECT_EQ(ReadSetting(u"Flags", 0), -1);
}

// The font name is cut from 40 units to 31 and the search string from 40 bytes to 33. Lesson keeps
// only its low 16 bits, so 0x12345 becomes 0x2345.
TEST_F(Settings, StringsAndBytesAreCutToTheirFields)
{
    PutString(u"FontName", std::u16string(40, u'x'));
    const std::string search(40, 'b');
    Put(u"SearchString", REG_BINARY, search.c_str(), static_cast<DWORD>(search.size()));
    PutDword(u"Lesson", 0x12345);
    LoadSettings();
    EXPECT_EQ(Face(), std::u16string(31, u'x'));
    EXPECT_EQ(std::string(appState.searchString), std::string(33, 'b'));
    EXPECT_EQ(appState.Lesson, 0x2345);
}

TEST_F(Settings, ValuesStartingWithZeroLeaveTheFieldsEmpty)
{
    // The bytes after the leading 0 are never copied, so the field stays empty even though the
    // value is not.
    const char search[] = {0, 'a', 'b', 0};
    Put(u"SearchString", REG_BINARY, search, sizeof search);
    PutString(u"FontName", u"");
    LoadSettings();
    EXPECT_EQ(appState.searchString[0], 0);
    EXPECT_EQ(appState.font.faceName[0], 0);
}

// With an empty registry, LoadSettings gives the defaults. SaveSettings always writes the numeric
// settings and bookmarks, but it skips the face, the size and the search string while they are
// empty or zero.
TEST_F(Settings, FirstRunWritesDefaultsAndNothingElse)
{
    LoadSettings();
    EXPECT_EQ(appState.Flags, DefaultFlags);
    EXPECT_EQ(appState.font.FontAsciiBase, 1488);
    EXPECT_EQ(appState.font.size, 0);
    EXPECT_EQ(paneState.BottomSection, 12);
    EXPECT_EQ(appState.bookmarkCount, 0);
    std::vector<uint8_t> path;
    EXPECT_TRUE(Get(u"Program Path", path)) << "written at every start";

    appState.Lesson = 1;
    SaveSettings();
    EXPECT_EQ(GetDword(u"Flags"), DefaultFlags);
    EXPECT_EQ(GetDword(u"FontAsciiBase"), 1488u);
    EXPECT_EQ(GetDword(u"Lesson"), 1u);
    EXPECT_EQ(GetDword(u"BottomSection"), 12u);
    std::vector<uint8_t> data;
    ASSERT_TRUE(Get(u"Bookmarks", data));
    // Bookmarks are saved as their 16-bit marks followed by one 0 unit, so a count of 0 is just
    // the two bytes 0,0.
    EXPECT_EQ(data, (std::vector<uint8_t>{0, 0}));
    EXPECT_FALSE(Get(u"FontName", data));
    EXPECT_FALSE(Get(u"FontSize", data));
    EXPECT_FALSE(Get(u"SearchString", data));
    // SaveSettings also posts WM_QUIT. PM_REMOVE takes that message off the queue, so it does not
    // reach a later message loop.
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

// Justify starts on for a new user and off for one who has stored settings
// (their pages stay as they were), and what a run had is stored at exit.
TEST_F(Settings, JustifyIsOnAtAFirstStartOffForStoredSettingsAndStoredAtExit)
{
    struct Case {
        const char* what;
        std::function<void()> stored;
        int32_t justify;
    };
    // Two of the lambdas use the comma operator to store two values in one expression.
    const Case cases[] = {
        {"nothing stored: a first start", [] {}, 1},
        {"a face stored", [] { PutString(u"FontName", u"Test Fixed"); }, 0},
        {"the option word stored", [] { PutDword(u"Flags", DefaultFlags); }, 0},
        {"Justify stored on", [] { PutString(u"FontName", u"Test Fixed"), PutDword(u"Justify", 1); }, 1},
        {"Justify stored off, nothing else", [] { PutDword(u"Justify", 0); }, 0},
        {"Justify stored as any other number", [] { PutDword(u"Flags", DefaultFlags), PutDword(u"Justify", 7); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a registry of its own.
        TearDown();
        SetUp();
        c.stored();
        LoadSettings();
        EXPECT_EQ(appState.Justify, c.justify);
        SaveSettings();
        // The value this run had is written back whether it came from the default or from the
        // store.
        EXPECT_EQ(GetDword(u"Justify"), static_cast<uint32_t>(c.justify));
    }
}

// Here the stored search string includes its terminating 0, which makes four bytes, and the test
// checks that all four are still there after the save.
TEST_F(Settings, ZeroAndEmptyValuesDoNotReplaceStoredOnes)
{
    PutDword(u"FontSize", 14);
    const char search[] = "abc";
    Put(u"SearchString", REG_BINARY, search, sizeof search);
    LoadSettings();
    appState.font.size = 0;
    appState.searchString[0] = 0;
    SaveSettings();
    EXPECT_EQ(GetDword(u"FontSize"), 14u);
    std::vector<uint8_t> data;
    ASSERT_TRUE(Get(u"SearchString", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("abc", 4));
}

// The Flags word is written back whole, so bits outside those the program knows about, here
// 0x40000001, are kept.
TEST_F(Settings, FlagsBitsNobodyReadsSurviveARun)
{
    const uint32_t unread = 0x40000001u;
    PutDword(u"Flags", DefaultFlags | unread);
    PutDword(u"BottomSection", 23);
    LoadSettings();
    SaveSettings();
    EXPECT_EQ(GetDword(u"Flags"), DefaultFlags | unread);
    EXPECT_EQ(GetDword(u"BottomSection"), 23u);
}

// The face is written as REG_SZ with its terminating 0, so "DejaVu Sans" (11 units) takes (11+1)*2
// = 24 bytes. The search string is written as REG_BINARY with its 0.
TEST_F(Settings, SettingsAreWrittenBackInTheirOwnForm)
{
    LoadSettings();
    std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), appState.font.faceName);
    appState.font.size = 18;
    std::strcpy(appState.searchString, "\x61\x62");
    SaveSettings();
    std::vector<uint8_t> data;
    DWORD type = 0;
    ASSERT_TRUE(Get(u"FontName", data, &type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(data.size(), (face.size() + 1) * 2) << "with its terminating 0";
    ASSERT_TRUE(Get(u"SearchString", data, &type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(data, (std::vector<uint8_t>{0x61, 0x62, 0}));
    EXPECT_EQ(GetDword(u"FontSize"), 18u);
}

// Stands in for the allocator so that every allocation fails.
void* FailingAlloc(size_t) { return nullptr; }

TEST_F(Settings, OutOfMemoryTellsTheUserSavesOnceAndQuits)
{
    PutString(u"FontName", u"Some Face");
    LoadSettings();
    appState.Lesson = 5;
    // The answer is queued first because the message box is shown from inside the failing read.
    Platform_QueueMessageBoxAnswer(IDOK);
    SetSafeAllocFunction(&FailingAlloc);
    // The failing read gives null instead of a value and reports the failure to the user.
    EXPECT_EQ(ReadSettingString(u"FontName"), nullptr);
    SetSafeAllocFunction(nullptr);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back(), "messagebox \"There is not enough memory, aborting\" \"Error\" -> 1");
    EXPECT_EQ(GetDword(u"Lesson"), 0xDEADBEEFu) << "nothing is saved under the reader that saw the failure";
    // What the main window does with the message the failure posts.
    EXPECT_TRUE(Settings_SaveIfOutOfMemory());
    EXPECT_EQ(GetDword(u"Lesson"), 5u) << "the settings were saved";
    EXPECT_EQ(appState.bookmarks, nullptr) << "what was released is forgotten";

    // The window's destruction later runs the save again: it does nothing.
    appState.Lesson = 9;
    // This second save leaves Lesson at 5 even though it was changed to 9, so only the first save
    // after the failure writes anything.
    SaveSettings();
    EXPECT_EQ(GetDword(u"Lesson"), 5u);
}

TEST_F(Settings, BlobReadsReportTheirSizeOrTheFallback)
{
    uint32_t size = 1234;
    int fallback = 0;
    // On failure the fallback pointer itself is returned and *size is left as it was.
    EXPECT_EQ(ReadSettingBlob(u"Missing", &fallback, &size), &fallback);
    EXPECT_EQ(size, 1234u) << "size left alone on failure";
    const uint8_t bytes[3] = {9, 8, 7};
    Put(u"Blob", REG_BINARY, bytes, 3);
    // On success the call returns a new block that the caller frees with std::free, and stores the
    // value's byte count in *size.
    void* block = ReadSettingBlob(u"Blob", nullptr, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(block, bytes, 3), 0);
    std::free(block);
    Put(u"Empty", REG_BINARY, nullptr, 0);
    block = ReadSettingBlob(u"Empty", nullptr, &size);
    EXPECT_NE(block, nullptr) << "an empty value is a value";
    EXPECT_EQ(size, 0u);
    std::free(block);
}

std::string ReadWhole(const std::string& path)
{
    // Opened in binary mode so the bytes come back unchanged, which lets whole files be compared
    // byte for byte.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Puts text in place of the file as another program would: a new file renamed
// over it.
void ReplaceWhole(const std::string& path, const std::string& text)
{
    // The temporary stream is closed and flushed at the end of this statement, before the rename
    // puts the whole text in place in one step.
    std::ofstream(path + ".put", std::ios::binary) << text;
    std::filesystem::rename(path + ".put", path);
}

// In a child process: reads the settings, changes every one that is saved,
// tells the parent on `ready` that the save starts and how long it took once
// done, and saves them as the exit does.
pid_t StartExitSave(int ready)
{
    // The parent gets the child's pid and returns. The child never returns: it ends through _exit,
    // which skips the test framework's teardown and atexit handlers in the copy.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    LoadSettings();
    const std::u16string face = u"New Face";
    std::copy(face.begin(), face.end() + 1, appState.font.faceName);
    appState.font.size = 20;
    appState.font.FontAsciiBase = 224;
    // Flipping this bit makes the flags differ from the stored word, so the new file differs from
    // the old one in Flags too.
    appState.Flags ^= FlagReverse;
    appState.Lesson = 7;
    std::strcpy(appState.searchString, "new");
    paneState.BottomSection = 23;
    // Two marks followed by a 0, with the count set to 2. The save writes these as
    // 07,00,03,00,00,00.
    auto* marks = static_cast<uint16_t*>(std::malloc(3 * sizeof(uint16_t)));
    marks[0] = 7, marks[1] = 3, marks[2] = 0;
    // Frees the bookmarks LoadSettings read, because they are replaced.
    std::free(appState.bookmarks);
    appState.bookmarks = marks;
    appState.bookmarkCount = 2;
    const char start = 's';
    // The 's' is sent before the save begins so the parent can time its kill from the save's
    // start. Exit code 3 marks a failed pipe write.
    if (write(ready, &start, 1) != 1) _exit(3);
    const auto begin = std::chrono::steady_clock::now();
    SaveSettings();
    const int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count();
    // Only a save that ran to its end sends its time. The parent reads it only in the whole-save
    // runs.
    _exit(write(ready, &micros, sizeof micros) == sizeof micros ? 0 : 3);
}

TEST_F(Settings, AnExitSaveKilledAtAnyMomentLeavesTheOldSettingsOrTheNewNeverAMix)
{
    const std::string file = directory_ + "/registry.reg";
    // The old settings, as a run before left them.
    PutString(u"FontName", u"Old Face");
    PutDword(u"FontSize", 12);
    PutDword(u"Lesson", 3);
    PutDword(u"BottomSection", 13);
    const uint16_t oldMarks[] = {3, 0};
    Put(u"Bookmarks", REG_BINARY, oldMarks, sizeof oldMarks);
    LoadSettings();
    // Loading and saving once puts the old settings in the program's own written form, so later
    // runs can be compared with them by exact text.
    SaveSettings();
    MSG quit;
    // Removes the WM_QUIT the save posted.
    PeekMessageW(&quit, nullptr, 0, 0, PM_REMOVE);
    const std::string oldText = ReadWhole(file);
    ASSERT_FALSE(platform::registry::ParseRegistryText(oldText).damaged);

    // One pipe serves every child: each child writes to ends[1] and the parent reads ends[0]. The
    // parent keeps both ends open until the end of the test.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    auto waitForStart = [&] {
        char start = 0;
        // Blocks until the child has loaded and changed its settings and is about to save.
        return read(ends[0], &start, 1) == 1 && start == 's';
    };
    auto finish = [&](pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    };

    // Whole saves: the new settings, and how long a save takes here.
    std::string newText;
    int64_t longest = 0;
    // Three full saves must all leave the same file, which makes newText a single fixed target.
    // The longest time they take sets the range for the kills.
    for (int i = 0; i < 3; ++i) {
        ReplaceWhole(file, oldText);
        const pid_t pid = StartExitSave(ends[1]);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitForStart());
        int64_t micros = 0;
        ASSERT_EQ(read(ends[0], &micros, sizeof micros), static_cast<ssize_t>(sizeof micros));
        const int status = finish(pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        longest = std::max(longest, micros);
        if (i == 0) newText = ReadWhole(file);
        EXPECT_EQ(ReadWhole(file), newText) << "every whole save leaves the same file";
    }
    ASSERT_NE(newText, oldText);
    for (const char* part :
         {"New Face", "\"Lesson\"=dword:00000007", "\"BottomSection\"=dword:00000017", "hex:07,00,03,00,00,00"})
        EXPECT_NE(newText.find(part), std::string::npos) << part << " in\n" << newText;

    // Kills at random moments from the start of the save to a little past
    // its usual end, a few hundred times but not for longer than a while.
    std::mt19937 random(20);
    // Kills fall between 0 and 1.25 times the longest save plus 50 microseconds; for example, a
    // longest save of 400 gives up to 550. The fixed seed makes every run draw the same moments.
    std::uniform_int_distribution<int64_t> moment(0, longest + longest / 4 + 50);
    int oldSeen = 0, newSeen = 0, runs = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // The loop stops after 300 runs or 40 seconds, whichever comes first.
    for (; runs < 300 && std::chrono::steady_clock::now() < deadline; ++runs) {
        ReplaceWhole(file, oldText);
        const pid_t pid = StartExitSave(ends[1]);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitForStart());
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        // SIGKILL cannot be caught, so the save stops wherever it is at that moment.
        kill(pid, SIGKILL);
        finish(pid);
        // A save that got to its end wrote its time; nobody reads it.
        int64_t ignored = 0;
        // Draining without blocking removes any time a finished save left in the pipe, which would
        // otherwise be read as the next run's start byte. Clearing the flags makes the next wait
        // block again.
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        while (read(ends[0], &ignored, sizeof ignored) > 0) { }
        fcntl(ends[0], F_SETFL, 0);

        const std::string text = ReadWhole(file);
        const bool isOld = text == oldText, isNew = text == newText;
        oldSeen += isOld;
        newSeen += isNew;
        EXPECT_FALSE(platform::registry::ParseRegistryText(text).damaged) << "run " << runs << ":\n" << text;
        // Any text other than exactly the old or exactly the new file stops the test.
        ASSERT_TRUE(isOld || isNew) << "run " << runs << " left a mix of old and new settings:\n" << text;
        // What a killed write leaves beside the file goes, as the next start
        // would remove it.
        for (const auto& entry : std::filesystem::directory_iterator(directory_))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) std::filesystem::remove(entry.path());
    }
    close(ends[0]);
    close(ends[1]);
    std::printf("%d killed saves in %lld us each at most: %d left the old settings, %d the new\n", runs,
                static_cast<long long>(longest), oldSeen, newSeen);
    EXPECT_GE(runs, 100);
    // Old files show that some kills landed before the save finished. New files are counted but
    // not required.
    EXPECT_GT(oldSeen, 0) << "no kill came before the save's end";
}

}  // namespace
