#include "shell/settings.h"

#include <cstdlib>

#include "chooser/bookmarks.h"
#include "reader/panes.h"
#include "reader/reading_window.h"
#include "shell/books.h"
#include "shell/desktop_text_size.h"
#include "shell/window_placement.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/pane_state.h"
#include "state/registry_values.h"
#include "state/resource_ids.h"
#include "state/safe_alloc.h"
#include "state/settings_table.h"
#include "view/text_view.h"

namespace {

bool settingsSaved = false;
// Whether the last start found a step of the keys stored.
bool steppedSizeStored = false;

// Whether the registry holds a value of that name, of any type.
bool SettingStored(LPCWSTR name)
{
    uint8_t* value = ReadSettingBytes(name);
    std::free(value);
    return value != nullptr;
}

// A first start: no settings were ever stored. Every exit writes the face
// and the option word.
bool FirstStart() { return !SettingStored(SettingName(SettingId::FontName)) && !SettingStored(SettingName(SettingId::Flags)); }

void DeleteIcon(HBITMAP& icon)
{
    if (icon) DeleteObject(icon);
    icon = nullptr;
}

// The book's own values: its place, its bookmarks and its search string.
void WriteBookValues()
{
    if (appState.searchString[0]) WriteBookSettingBytes(SettingName(SettingId::SearchString), appState.searchString);
    if (appState.topView) Setting_Write(SettingId::LastPosition, appState.topView->topRow);
    if (appState.Lesson) Setting_Write(SettingId::Lesson, appState.Lesson);
    if (paneState.bottomView) Setting_Write(SettingId::BottomSectionLastPosition, paneState.bottomView->topRow);
    Bookmarks_Save();
}

// The values SaveSettings writes: the book's and those all books share.
void WriteAll()
{
    WriteBookValues();
    if (appState.font.faceName[0]) WriteSettingString(SettingName(SettingId::FontName), appState.font.faceName);
    // FontSize is the size chosen in the font chooser; a size stepped to
    // with the keys since is kept apart, so that Ctrl+0 still goes back
    // after a restart. SteppedFontSize is written once the keys have
    // stepped, and 0 when they no longer hold a step. A size taken from
    // the desktop was chosen by nobody and is not written.
    const int32_t chosen = appState.sizeStepped ? appState.sizeBeforeSteps : appState.font.size;
    if (chosen && !appState.sizeFromDesktop) Setting_Write(SettingId::FontSize, static_cast<uint32_t>(chosen));
    if (appState.sizeStepped || steppedSizeStored)
        Setting_Write(SettingId::SteppedFontSize, static_cast<uint32_t>(appState.sizeStepped ? appState.font.size : 0));
    if (appState.font.FontAsciiBase) Setting_Write(SettingId::FontAsciiBase, static_cast<uint32_t>(appState.font.FontAsciiBase));
    Setting_Write(SettingId::Flags, appState.Flags);
    Setting_Write(SettingId::Justify, static_cast<uint32_t>(appState.Justify));
    Setting_Write(SettingId::BottomSection, static_cast<uint32_t>(paneState.BottomSection));
    WindowPlacement_Save(appState.mainWindow);
}

}  // namespace

void LoadSettings()
{
    settingsSaved = false;
    SafeAlloc_TakeFailure();  // a new run: a failure of an earlier one is not this one's
    WCHAR path[MAX_PATH];
    if (GetModuleFileNameW(appState.instance, path, MAX_PATH) && path[0])
        WriteSettingString(SettingName(SettingId::ProgramPath), path);

    if (WCHAR* face = ReadSettingString(SettingName(SettingId::FontName))) {
        if (face[0]) {
            const int32_t most = Settings_Row(SettingId::FontName).defaultValue;
            int i = 0;
            for (; i < most && face[i]; ++i) appState.font.faceName[i] = face[i];
            appState.font.faceName[i] = 0;
        }
        std::free(face);
    }

    appState.font.size = Setting_Read(SettingId::FontSize);
    // Without a stored size the panes start at one chosen from the desktop
    // (on the handheld's screen: the font layer's default, as before).
    appState.sizeFromDesktop = 0;
    if (appState.font.size == 0) {
        appState.font.size = DesktopTextSize(appState.font);
        appState.sizeFromDesktop = appState.font.size != 0 ? 1 : 0;
    }
    const int32_t stepped = Setting_Read(SettingId::SteppedFontSize);
    steppedSizeStored = stepped != 0;
    appState.sizeStepped = stepped != 0 && stepped != appState.font.size ? 1 : 0;
    if (appState.sizeStepped) {
        appState.sizeBeforeSteps = appState.font.size;
        appState.font.size = stepped;
    }
    appState.font.FontAsciiBase = Setting_Read(SettingId::FontAsciiBase);
    appState.Flags = static_cast<uint32_t>(Setting_Read(SettingId::Flags));
    appState.pointsHidden = Setting_Read(SettingId::Points) == 0 ? 1 : 0;
    appState.WideLines = Setting_Read(SettingId::WideLines);
    // Absent, Justify is on for a new user and off for one whose pages were
    // laid out without it.
    appState.Justify = Setting_Read(SettingId::Justify, FirstStart() ? 1 : 0);
    Colours_SetNight(Setting_Read(SettingId::Night) != 0);

    appState.closedGroupIcon = LoadBitmapW(appState.instance, MAKEINTRESOURCEW(ClosedGroupIconResource));
    appState.openGroupIcon = LoadBitmapW(appState.instance, MAKEINTRESOURCEW(OpenGroupIconResource));
    appState.entryIcon = LoadBitmapW(appState.instance, MAKEINTRESOURCEW(EntryIconResource));

    paneState.BottomSection = Setting_Read(SettingId::BottomSection);
    paneState.commentarySize = Setting_Read(SettingId::CommentarySize);

    Books_UseInstalled();
    appState.bookmarks = nullptr;
    Settings_LoadBook();
}

void Settings_LoadBook()
{
    appState.searchString[0] = 0;
    CopyBookSettingString(SettingName(SettingId::SearchString), appState.searchString, sizeof appState.searchString);
    appState.LastPosition = static_cast<uint16_t>(Setting_Read(SettingId::LastPosition));
    appState.Lesson = static_cast<uint16_t>(Setting_Read(SettingId::Lesson));
    paneState.BottomSectionLastPosition = static_cast<uint16_t>(Setting_Read(SettingId::BottomSectionLastPosition));
    Bookmarks_Load();
}

void Settings_SaveBook()
{
    SettingsWrite write;
    WriteBookValues();
}

// SaveSettings runs after an allocation failed and again when the window is
// destroyed: the first run does the work, and everything it releases is
// forgotten at once so nothing reaches it later.
void SaveSettings()
{
    if (settingsSaved) return;
    settingsSaved = true;

    DeleteIcon(appState.closedGroupIcon);
    DeleteIcon(appState.openGroupIcon);
    DeleteIcon(appState.entryIcon);

    // Every value reaches the file in one rewrite, when `write` ends: a run
    // killed while it saves keeps the old settings or the new ones.
    {
        SettingsWrite write;
        WriteAll();
    }
    ReadingWindow_ReleaseViews();
    Bookmarks_Free();
    PostQuitMessage(0);
}

bool Settings_SaveIfOutOfMemory()
{
    if (!SafeAlloc_TakeFailure()) return false;
    SaveSettings();
    return true;
}
