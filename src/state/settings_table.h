// Every value the reader keeps in the registry, declared once.
//
// Each row names a stored value, the key it lives in, its type, its default,
// how a stored value is brought into range, the field it fills and when it is
// written. The start reads the values through Setting_Read, which takes the
// name, key, default and range from the row; the exit and the menu's toggles
// write them through Setting_Write. README's and the manual's lists of
// settings are checked against this table by tests/shell/settings_table_test,
// which writes the lists it expects, to paste, when they differ.
//
// Adding a setting: a SettingId, its row in settings_table.cpp, the field it
// fills, one line in LoadSettings (shell/settings.cpp) and one where it is
// written (WriteAll there, or the toggle), and the two generated lists.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The key a value lives in.
enum class SettingKey : uint8_t {
    // The program's own key, shared by every book.
    Program,
    // The book's key: the program's key for the built-in book, else
    // Books\FINGERPRINT under it.
    Book,
    // The key the shell shares with every program.
    Shared,
};

enum class SettingType : uint8_t {
    Dword,
    // UTF-16 text.
    Text,
    // A byte string.
    Bytes,
    // Raw bytes.
    Binary,
};

// How a stored number is brought into the range the reader uses.
enum class SettingClamp : uint8_t {
    // Taken as stored.
    None,
    // Brought into min to max.
    Range,
    // 0 (nothing chosen) stays 0; anything else is brought into min to max.
    RangeOrZero,
    // Any value not 0 is 1.
    Boolean,
    // The bottom pane's share: tens below units, units not 0, or the default.
    SplitCode,
};

enum class SettingWritten : uint8_t {
    // Read only: set by hand or by the shell.
    Never,
    // At every start.
    AtStart,
    AtExit,
    // When the menu, a key or a dialog changes it.
    AtChange,
    AtExitAndChange,
};

// The rows' order in the table.
enum class SettingId : uint8_t {
    ProgramPath,
    FontName,
    FontSize,
    SteppedFontSize,
    FontAsciiBase,
    Flags,
    Points,
    WideLines,
    Justify,
    Night,
    BottomSection,
    CommentarySize,
    WindowLeft,
    WindowTop,
    WindowWidth,
    WindowHeight,
    WindowMaximized,
    Lesson,
    LastPosition,
    BottomSectionLastPosition,
    Bookmarks,
    SearchString,
    FullScreen,
    IgnoreActivate,
    AllowSipInHebrewSearch,
    MenuBarOnBottom,
    SurroundingGutter,
    Count,
};

constexpr int SettingCount = static_cast<int>(SettingId::Count);

struct Setting {
    // The row's own id, which is its place in the table.
    SettingId id;
    const char16_t* name;
    SettingKey key;
    SettingType type;
    // A Dword's default; a text's most units kept (0: no limit).
    int32_t defaultValue;
    SettingClamp clamp;
    int32_t min;
    int32_t max;
    SettingWritten written;
    // The field the value fills, for people changing the code.
    const char* field;
    // The default as the lists show it; null: defaultValue, in hexadecimal
    // when hexDefault is set.
    const char* defaultShown;
    bool hexDefault;
    // What the value means and when exactly it is written, in one phrase.
    const char* meaning;
};

// The whole table, SettingCount rows in SettingId's order.
const Setting* Settings_Table();
const Setting& Settings_Row(SettingId id);
inline LPCWSTR SettingName(SettingId id) { return Settings_Row(id).name; }

// A stored number brought into the row's range; a missing one is the row's
// default. A non-dword value is read as ReadRegDword reads it.
int32_t Setting_Read(SettingId id);
// The same with another default, for a value whose default depends on the
// start (Justify).
int32_t Setting_Read(SettingId id, int32_t defaultValue);
// A number brought into a row's range, as Setting_Read does with what it read.
int32_t Setting_Clamp(const Setting& row, int32_t stored);
// FIXME: only dwords go through Setting_Read and Setting_Write; the face
// name, the search string and the bookmarks are read and written by their
// own code under the row's name, and their limits are the fields' sizes.
// Writes a Dword to its key: through the held key while a SettingsWrite
// lives, else at once; 1 when it reached the file (or the held key).
int Setting_Write(SettingId id, uint32_t value);
