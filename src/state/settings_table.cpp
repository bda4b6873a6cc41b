// The rows of the settings table and the reading and writing of a row's
// value in its key.
#include "state/settings_table.h"

#include <algorithm>
#include <iterator>

#include "state/app_state.h"
#include "state/font_settings.h"
#include "state/pane_state.h"
#include "state/registry_values.h"

namespace {

using enum SettingKey;
using enum SettingType;
using enum SettingClamp;
using enum SettingWritten;
using enum SettingId;

// A window's stored corner is brought into what a 16-bit coordinate holds.
constexpr int32_t MinWindowCoordinate = -32768;
// WindowLeft and WindowTop are Range rows over these bounds, so a stored 100000 reads back as
// 32767 and -70000 as -32768, whatever a damaged registry holds.
constexpr int32_t MaxWindowCoordinate = 32767;
// The longest face name and search string kept, without their ends.
constexpr int32_t FaceNameUnits = sizeof(FontSpec::faceName) / sizeof(FontSpec::faceName[0]) - 1;
// FaceNameUnits divides by the element size so it counts units whatever the element's width; both
// limits drop one for the ending 0, so a 64-byte searchString field would keep at most 63 bytes.
constexpr int32_t SearchStringBytes = sizeof(AppState::searchString) - 1;
// The default face's first Hebrew letter's code.
constexpr int32_t DefaultAsciiBase = 1488;

// In Setting's order: id, name, key, type, default (a text's most units),
// clamp, min, max, when written, field, default shown, hex default, meaning.
constexpr Setting Rows[] = {
    {ProgramPath, u"Program Path", Program, Text, 0, None, 0, 0, AtStart, "nothing", nullptr, false,
     "the program's file; read by nothing"},
    {FontName, u"FontName", Program, Text, FaceNameUnits, None, 0, 0, AtExit, "appState.font.faceName", "the default face", false,
     "the face chosen in Font; written once a face is set"},
    {FontSize, u"FontSize", Program, Dword, 0, RangeOrZero, SmallestTextSize, LargestTextSize, AtExit, "appState.font.size",
     "from the desktop", false, "the text size chosen in Font; never written while it is the size taken from the desktop"},
    {SteppedFontSize, u"SteppedFontSize", Program, Dword, 0, RangeOrZero, SmallestTextSize, LargestTextSize, AtExit,
     "appState.font.size, appState.sizeBeforeSteps", nullptr, false,
     "the size Ctrl+plus and Ctrl+minus stepped to, 0 when they hold no step; written once they have stepped"},
    {FontAsciiBase, u"FontAsciiBase", Program, Dword, DefaultAsciiBase, None, 0, 0, AtExit, "appState.font.FontAsciiBase",
     nullptr, false, "the face's code of the first Hebrew letter; written when not 0"},
    {Flags, u"Flags", Program, Dword, static_cast<int32_t>(DefaultFlags), None, 0, 0, AtExit, "appState.Flags", nullptr, true,
     "the option word: scroll bars, Reverse, paging by keys and by taps"},
    {Points, u"Points", Program, Dword, 1, None, 0, 0, AtChange, "appState.pointsHidden (inverted)", nullptr, false,
     "0 while the vowel points are hidden"},
    {WideLines, u"WideLines", Program, Dword, 0, Boolean, 0, 1, AtChange, "appState.WideLines", nullptr, false,
     "1 while Wide Lines is on"},
    {Justify, u"Justify", Program, Dword, 0, Boolean, 0, 1, AtExitAndChange, "appState.Justify", "1 at a first start, else 0",
     false, "1 while Justify is on"},
    {Night, u"Night", Program, Dword, 0, Boolean, 0, 1, AtChange, "Colours_Night()", nullptr, false,
     "1 while night colours are on"},
    {BottomSection, u"BottomSection", Program, Dword, DefaultBottomSection, SplitCode, 0, 0, AtExit, "paneState.BottomSection",
     nullptr, false, "the bottom pane's share: 10 x numerator + denominator, below 10 hidden"},
    {CommentarySize, u"CommentarySize", Program, Dword, 0, RangeOrZero, SmallestTextSize, LargestTextSize, AtChange,
     "paneState.commentarySize", nullptr, false, "the commentary's own text size (0: the main text's)"},
    {WindowLeft, u"WindowLeft", Program, Dword, 0, Range, MinWindowCoordinate, MaxWindowCoordinate, AtExit,
     "the window's place (shell/window_placement)", nullptr, false,
     "the window's left edge inside its frame, in the desktop's pixels; only a window's exit writes it"},
    {WindowTop, u"WindowTop", Program, Dword, 0, Range, MinWindowCoordinate, MaxWindowCoordinate, AtExit,
     "the window's place (shell/window_placement)", nullptr, false,
     "the window's top edge inside its frame; only a window's exit writes it"},
    {WindowWidth, u"WindowWidth", Program, Dword, 0, None, 0, 0, AtExit, "the window's place (shell/window_placement)", nullptr,
     false, "the window's width out of maximised and full screen (0 or less: no place kept); only a window's exit writes it"},
    {WindowHeight, u"WindowHeight", Program, Dword, 0, None, 0, 0, AtExit, "the window's place (shell/window_placement)", nullptr,
     false, "the window's height out of maximised and full screen; only a window's exit writes it"},
    {WindowMaximized, u"WindowMaximized", Program, Dword, 0, Boolean, 0, 1, AtExit, "the window's place (shell/window_placement)",
     nullptr, false, "1 when the window was maximised, in full screen too; only a window's exit writes it"},
    {Lesson, u"Lesson", Book, Dword, 0, None, 0, 0, AtExit, "appState.Lesson (16 bits)", nullptr, false,
     "the lesson read (16 bits); written once one was opened"},
    {LastPosition, u"LastPosition", Book, Dword, 0, None, 0, 0, AtExit, "appState.LastPosition (16 bits)", nullptr, false,
     "the main text's top row (16 bits)"},
    {BottomSectionLastPosition, u"BottomSectionLastPosition", Book, Dword, 0, None, 0, 0, AtExit,
     "paneState.BottomSectionLastPosition (16 bits)", nullptr, false, "the commentary's top row (16 bits)"},
    {Bookmarks, u"Bookmarks", Book, Binary, 0, None, 0, 0, AtExit, "appState.bookmarks", "none", false,
     "the bookmarked lessons, 16-bit numbers ending with 0"},
    {SearchString, u"SearchString", Book, Bytes, SearchStringBytes, None, 0, 0, AtExit, "appState.searchString", "none", false,
     "the last text searched for; written when not empty"},
    {FullScreen, u"FullScreen", Shared, Dword, 0, None, 0, 0, AtChange, "FullScreen", nullptr, false,
     "not 0: the window is in full screen (F11)"},
    {IgnoreActivate, u"IgnoreActivate", Shared, Dword, 0, None, 0, 0, Never, "IgnoreActivate", nullptr, false,
     "not 0: activating the window leaves the task bar and input panel as they are"},
    {AllowSipInHebrewSearch, u"AllowSipInHebrewSearch", Shared, Dword, 1, None, 0, 0, Never, "AllowSipInHebrewSearch", nullptr,
     false, "not 0: Search shows the input panel"},
    {MenuBarOnBottom, u"MenuBarOnBottom", Shared, Dword, 0, None, 0, 0, Never, "appState.MenuBarOnBottom", nullptr, false,
     "not 0: the command bar is below the panes"},
    {SurroundingGutter, u"SurroundingGutter", Shared, Dword, 0, Range, 0, MaxSurroundingGutter, Never,
     "appState.SurroundingGutter", nullptr, false, "the gutter around the panes, in pixels"},
};

// With the order check below, this lets Settings_Row index Rows by id without searching: a row
// added, dropped or moved out of SettingId's order stops the build instead of reading the wrong
// row.
static_assert(std::size(Rows) == SettingCount, "one row for every SettingId");

// Evaluated at compile time; compares each row's id with its place, so two swapped rows are caught
// even though the count still matches.
constexpr bool RowsInIdOrder()
{
    for (int i = 0; i < SettingCount; ++i)
        if (Rows[i].id != static_cast<SettingId>(i)) return false;
    return true;
}
static_assert(RowsInIdOrder(), "each row at its SettingId's place");

}  // namespace

// Returns the array itself; callers walk SettingCount rows, the count the static_assert ties to
// Rows.
const Setting* Settings_Table() { return Rows; }

// Indexes directly by the id's number, so the id must be a real row, below SettingId::Count.
const Setting& Settings_Row(SettingId id) { return Rows[static_cast<int>(id)]; }

// Brings a number into the row's range. For a Range row with min -32768 and max 32767, 40000 gives
// 32767; a Boolean row turns 5 or -1 into 1; SplitCode hands the number to ValidBottomSection.
int32_t Setting_Clamp(const Setting& row, int32_t stored)
{
    switch (row.clamp) {
    // Lesson, the positions and the shared switches take this path, so any 32-bit value comes back
    // unchanged.
    case None: return stored;
    case Range: return std::clamp(stored, row.min, row.max);
    // 0 means nothing chosen (the desktop's size, or the commentary following the main text), so
    // it stays 0 rather than being lifted to min.
    case RangeOrZero: return stored == 0 ? 0 : std::clamp(stored, row.min, row.max);
    case Boolean: return stored != 0 ? 1 : 0;
    case SplitCode: return ValidBottomSection(stored);
    }
    // Reached only for a clamp value outside the enumerators; the number then passes through
    // unchanged.
    return stored;
}

// Uses the row's own default; a setting whose default depends on the start calls the two-argument
// form instead.
int32_t Setting_Read(SettingId id) { return Setting_Read(id, Settings_Row(id).defaultValue); }

int32_t Setting_Read(SettingId id, int32_t defaultValue)
{
    const Setting& row = Settings_Row(id);
    // Starts at the default so that a key value outside the enumerators still yields the default,
    // clamped like any other.
    int32_t stored = defaultValue;
    switch (row.key) {
    // Program reads the application key and Book the current book's key; Shared reads SharedKey
    // directly.
    case Program: stored = ReadSetting(row.name, defaultValue); break;
    case Book: stored = ReadBookSetting(row.name, defaultValue); break;
    case Shared: stored = ReadRegDword(SharedKey, row.name, defaultValue); break;
    }
    // A missing value's default goes through the same clamp as a stored number, so the result is
    // always in the row's range.
    return Setting_Clamp(row, stored);
}

// Writes the number as given, with no clamp; the caller is expected to pass a value already in
// range, and the return is the underlying write's 1 or 0.
int Setting_Write(SettingId id, uint32_t value)
{
    const Setting& row = Settings_Row(id);
    switch (row.key) {
    case Program: return WriteSetting(row.name, value);
    case Book: return WriteBookSetting(row.name, value);
    case Shared: return WriteRegDword(SharedKey, row.name, value);
    }
    // 0 for a key value outside the enumerators, the same result a failed write gives.
    return 0;
}
