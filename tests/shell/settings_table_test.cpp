// The settings table: the ranges its rows bring stored values into, the key
// each value is read from and written to, that no code names a stored value
// outside it, and that README's and the manual's lists of settings are the
// ones it generates (a failure prints the block to paste).
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "registry_fixture.h"
#include "shell/settings.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/pane_state.h"
#include "state/registry_values.h"
#include "state/settings_table.h"

namespace {

std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);  // the names are ASCII
    return out;
}

const char* KeyText(SettingKey key)
{
    switch (key) {
    case SettingKey::Program: return "program";
    case SettingKey::Book: return "book";
    case SettingKey::Shared: return "shared";
    }
    return "";
}

const char* TypeText(SettingType type)
{
    switch (type) {
    case SettingType::Dword: return "dword";
    case SettingType::Text: return "text";
    case SettingType::Bytes: return "bytes";
    case SettingType::Binary: return "binary";
    }
    return "";
}

const char* WrittenText(SettingWritten written)
{
    switch (written) {
    case SettingWritten::Never: return "never";
    case SettingWritten::AtStart: return "at every start";
    case SettingWritten::AtExit: return "at exit";
    case SettingWritten::AtChange: return "when changed";
    case SettingWritten::AtExitAndChange: return "at exit and when changed";
    }
    return "";
}

std::string DefaultText(const Setting& row)
{
    if (row.defaultShown) return row.defaultShown;
    if (row.type != SettingType::Dword) return "none";
    if (!row.hexDefault) return std::to_string(row.defaultValue);
    std::ostringstream hex;
    hex << "0x" << std::uppercase << std::hex << static_cast<uint32_t>(row.defaultValue);
    return hex.str();
}

std::string RangeText(const Setting& row)
{
    const std::string span = std::to_string(row.min) + " to " + std::to_string(row.max);
    if (row.type == SettingType::Text && row.defaultValue) return "up to " + std::to_string(row.defaultValue) + " units";
    if (row.type == SettingType::Bytes && row.defaultValue) return "up to " + std::to_string(row.defaultValue) + " bytes";
    switch (row.clamp) {
    case SettingClamp::None: return "as stored";
    case SettingClamp::Range: return span;
    case SettingClamp::RangeOrZero: return "0, or " + span;
    case SettingClamp::Boolean: return "0 or 1 (not 0: 1)";
    case SettingClamp::SplitCode: return "a split that leaves both panes room, else " + DefaultText(row);
    }
    return "";
}

// README's block: a Markdown table.
std::string ReadmeBlock()
{
    std::string out = "| Value | Key | Type | Default | Range | Written | Meaning |\n"
                      "| --- | --- | --- | --- | --- | --- | --- |\n";
    for (int i = 0; i < SettingCount; ++i) {
        const Setting& row = Settings_Table()[i];
        out += "| `" + Utf8(row.name) + "` | " + KeyText(row.key) + " | " + TypeText(row.type) + " | " + DefaultText(row) +
               " | " + RangeText(row) + " | " + WrittenText(row.written) + " | " + row.meaning + " |\n";
    }
    return out;
}

// The manual's minus signs are \-.
std::string Roff(const std::string& text)
{
    std::string out;
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// The manual's block: one tagged paragraph a value.
std::string ManualBlock()
{
    std::string out;
    for (int i = 0; i < SettingCount; ++i) {
        const Setting& row = Settings_Table()[i];
        out += ".TP\n.B \"" + Utf8(row.name) + "\"\n";
        const std::string written = row.written == SettingWritten::Never ? std::string("never written")
                                                                         : std::string("written ") + WrittenText(row.written);
        std::string meaning = row.meaning;
        meaning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(meaning[0])));
        out += Roff(std::string(KeyText(row.key)) + " key, " + TypeText(row.type) + ", default " + DefaultText(row) + ", " +
                    RangeText(row) + "; " + written + ". " + meaning + ".") +
               "\n";
    }
    return out;
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// On a mismatch the expected block is written to a file of the test's
// folder, whose name the failure gives, ready to paste.
std::string Expected(const std::string& name, const std::string& block)
{
    std::ofstream(name) << block;
    return (std::filesystem::current_path() / name).string();
}

// The text between the line holding `begin` and the line holding `end`.
std::string Between(const std::string& text, const std::string& begin, const std::string& end)
{
    const size_t start = text.find(begin);
    if (start == std::string::npos) return "(no line with " + begin + ")";
    const size_t first = text.find('\n', start) + 1;
    const size_t stop = text.find(end, first);
    if (stop == std::string::npos) return "(no line with " + end + ")";
    return text.substr(first, text.rfind('\n', stop) + 1 - first);
}

TEST(SettingsTable, StoredNumbersAreBroughtIntoEachRowsRange)
{
    struct Case {
        SettingId id;
        int32_t stored;
        int32_t used;
    };
    const Case cases[] = {
        {SettingId::FontSize, 0, 0},           // nothing chosen: the desktop's size follows
        {SettingId::FontSize, INT32_MIN, 10},  // dword:80000000
        {SettingId::FontSize, 9, 10},
        {SettingId::FontSize, 500, 72},
        {SettingId::CommentarySize, -1, 10},
        {SettingId::SteppedFontSize, 40, 40},
        {SettingId::Justify, 7, 1},
        {SettingId::WideLines, -1, 1},
        {SettingId::BottomSection, 25, 25},
        {SettingId::BottomSection, 21, 12},  // the bottom pane would take all
        {SettingId::BottomSection, 30, 12},  // a share of x/0
        {SettingId::BottomSection, 5, 5},    // the bottom pane hidden
        {SettingId::WindowLeft, INT32_MIN, -32768},
        {SettingId::WindowTop, 100000, 32767},
        {SettingId::WindowWidth, 100000, 100000},
        {SettingId::SurroundingGutter, -3, 0},
        {SettingId::SurroundingGutter, INT32_MAX, 32},
        {SettingId::Flags, -1, -1},
        {SettingId::Points, 2, 2},  // only 0 hides the points
    };
    for (const Case& c : cases)
        EXPECT_EQ(Setting_Clamp(Settings_Row(c.id), c.stored), c.used) << Utf8(SettingName(c.id)) << " stored as " << c.stored;
}

TEST(SettingsTable, NamesAreUniqueInEachKey)
{
    std::set<std::pair<SettingKey, std::string>> seen;
    for (int i = 0; i < SettingCount; ++i) {
        const Setting& row = Settings_Table()[i];
        const SettingKey key = row.key == SettingKey::Book ? SettingKey::Program : row.key;  // the built-in book's key
        EXPECT_TRUE(seen.insert({key, Utf8(row.name)}).second) << Utf8(row.name) << " is declared twice";
    }
}

class SettingsTableKeys : public RegistryFixture { };

TEST_F(SettingsTableKeys, EachValueIsReadAndWrittenInItsOwnKey)
{
    // A shared switch is read from the shared key only, clamped there.
    PutDword(u"SurroundingGutter", 5);
    PutDword(u"SurroundingGutter", 99, SharedKey);
    EXPECT_EQ(Setting_Read(SettingId::SurroundingGutter), 32);
    ASSERT_EQ(Setting_Write(SettingId::FullScreen, 1), 1);
    EXPECT_EQ(ReadRegDword(SharedKey, u"FullScreen", -1), 1);
    std::vector<uint8_t> data;
    EXPECT_FALSE(Get(u"FullScreen", data)) << "the program's key got the shared switch";

    // A program value is read with the row's default when missing.
    EXPECT_EQ(Setting_Read(SettingId::BottomSection), 12);
    EXPECT_EQ(Setting_Read(SettingId::Justify, 1), 1);
    PutDword(u"Justify", 0);
    EXPECT_EQ(Setting_Read(SettingId::Justify, 1), 0);

    // Another pack's place lives under its fingerprint, not in the program's key.
    RegistryValues_SetBook("0123456789abcdef");
    ASSERT_EQ(Setting_Write(SettingId::Lesson, 7), 1);
    EXPECT_EQ(Setting_Read(SettingId::Lesson), 7);
    EXPECT_FALSE(Get(u"Lesson", data)) << "the pack's lesson reached the built-in book's place";
    RegistryValues_SetBook(nullptr);
    EXPECT_EQ(Setting_Read(SettingId::Lesson), 0);
}

// Each value reaches the field its row names, brought into the row's
// range: distinct stored values show a loader line that reads another row.
TEST_F(SettingsTableKeys, TheStartFillsEachRowsFieldFromItsOwnValue)
{
    std::memset(&appState, 0, sizeof appState);
    paneState.BottomSection = DefaultBottomSection;
    // Two starts: the on-off values change between them so that no two of
    // them give the same fields in both.
    struct Case {
        SettingId id;
        uint32_t stored[2];
        int32_t used[2];
        std::function<int32_t()> field;
    };
    const Case cases[] = {
        {SettingId::FontSize, {500, 9}, {72, 10}, [] { return appState.font.size; }},
        {SettingId::FontAsciiBase, {1234, 1234}, {1234, 1234}, [] { return appState.font.FontAsciiBase; }},
        {SettingId::Flags,
         {0x12345678, 0x12345678},
         {0x12345678, 0x12345678},
         [] { return static_cast<int32_t>(appState.Flags); }},
        {SettingId::Points, {0, 0}, {1, 1}, [] { return appState.pointsHidden; }},
        {SettingId::WideLines, {5, 0}, {1, 0}, [] { return appState.WideLines; }},
        {SettingId::Justify, {0, 9}, {0, 1}, [] { return appState.Justify; }},
        {SettingId::Night, {3, 2}, {1, 1}, [] { return Colours_Night() ? 1 : 0; }},
        {SettingId::BottomSection, {21, 13}, {12, 13}, [] { return paneState.BottomSection; }},
        {SettingId::CommentarySize, {3, 99}, {10, 72}, [] { return paneState.commentarySize; }},
        {SettingId::Lesson, {0x10005, 0x10005}, {5, 5}, [] { return static_cast<int32_t>(appState.Lesson); }},
        {SettingId::LastPosition, {0x10006, 0x10006}, {6, 6}, [] { return static_cast<int32_t>(appState.LastPosition); }},
        {SettingId::BottomSectionLastPosition,
         {0x20007, 0x20007},
         {7, 7},
         [] { return static_cast<int32_t>(paneState.BottomSectionLastPosition); }},
    };
    for (int start = 0; start < 2; ++start) {
        for (const Case& c : cases) PutDword(SettingName(c.id), c.stored[start]);
        LoadSettings();
        for (const Case& c : cases)
            EXPECT_EQ(c.field(), c.used[start]) << Utf8(SettingName(c.id)) << " stored as " << c.stored[start];
        // The start also loads the Index's icons, which the exit would free.
        for (HBITMAP* icon : {&appState.closedGroupIcon, &appState.openGroupIcon, &appState.entryIcon}) {
            DeleteObject(*icon);
            *icon = nullptr;
        }
    }
    Colours_SetNight(false);
}

// A stored value named anywhere but in the table would be a setting the
// lists and the loader do not know.
TEST(SettingsTable, NoSourceNamesAStoredValueOutsideTheTable)
{
    const std::regex named(R"((Read|Write|Copy)(Book)?(Setting|RegDword)\w*\(\s*(SharedKey\s*,\s*)?u")");
    const std::filesystem::path src = std::filesystem::path(TAVREL_SOURCE_DIR) / "src";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".cpp" || name == "settings_table.cpp") continue;
        std::smatch found;
        const std::string text = FileText(entry.path());
        EXPECT_FALSE(std::regex_search(text, found, named))
            << entry.path() << " names a stored value itself: " << found.str() << "...";
    }
}

TEST(SettingsTable, ReadmeListsTheTable)
{
    const std::string readme = FileText(std::filesystem::path(TAVREL_SOURCE_DIR) / "README.md");
    const std::string expected = ReadmeBlock();
    if (Between(readme, "<!-- settings table begin", "<!-- settings table end") != expected)
        ADD_FAILURE() << "README.md's settings table differs from src/state/settings_table.cpp; paste "
                      << Expected("settings_table.md", expected) << " between its markers";
}

TEST(SettingsTable, ManualListsTheTable)
{
    const std::string manual = FileText(std::filesystem::path(TAVREL_SOURCE_DIR) / "man" / "tavrel.1.in");
    const std::string expected = ManualBlock();
    if (Between(manual, ".\\\" settings table begin", ".\\\" settings table end") != expected)
        ADD_FAILURE() << "the manual's settings list differs from src/state/settings_table.cpp; paste "
                      << Expected("settings_table.roff", expected) << " between its markers";
}

}  // namespace
