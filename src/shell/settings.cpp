#include "shell/settings.h"

#include <algorithm>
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
#include "view/text_view.h"

namespace {

bool settingsSaved = false;
// Whether the last start found a step of the keys stored.
bool steppedSizeStored = false;

// A stored text size in the range the size keys step through; 0 (no size
// stored) stays 0.
int32_t TextSizeInRange(int32_t stored)
{
    if (stored == 0) return 0;
    return std::clamp(stored, SmallestTextSize, LargestTextSize);
}

// Whether the registry holds a value of that name, of any type.
bool SettingStored(LPCWSTR name)
{
    uint8_t* value = ReadSettingBytes(name);
    std::free(value);
    return value != nullptr;
}

// A first start: no settings were ever stored. Every exit writes the face
// and the option word.
bool FirstStart() { return !SettingStored(u"FontName") && !SettingStored(u"Flags"); }

void DeleteIcon(HBITMAP& icon)
{
    if (icon) DeleteObject(icon);
    icon = nullptr;
}

// The book's own values: its place, its bookmarks and its search string.
void WriteBookValues()
{
    if (appState.searchString[0]) WriteBookSettingBytes(u"SearchString", appState.searchString);
    if (appState.topView) WriteBookSetting(u"LastPosition", appState.topView->topRow);
    if (appState.Lesson) WriteBookSetting(u"Lesson", appState.Lesson);
    if (paneState.bottomView) WriteBookSetting(u"BottomSectionLastPosition", paneState.bottomView->topRow);
    Bookmarks_Save();
}

// The values SaveSettings writes: the book's and those all books share.
void WriteAll()
{
    WriteBookValues();
    if (appState.font.faceName[0]) WriteSettingString(u"FontName", appState.font.faceName);
    // FontSize is the size chosen in the font chooser; a size stepped to
    // with the keys since is kept apart, so that Ctrl+0 still goes back
    // after a restart. SteppedFontSize is written once the keys have
    // stepped, and 0 when they no longer hold a step. A size taken from
    // the desktop was chosen by nobody and is not written.
    const int32_t chosen = appState.sizeStepped ? appState.sizeBeforeSteps : appState.font.size;
    if (chosen && !appState.sizeFromDesktop) WriteSetting(u"FontSize", static_cast<uint32_t>(chosen));
    if (appState.sizeStepped || steppedSizeStored)
        WriteSetting(u"SteppedFontSize", static_cast<uint32_t>(appState.sizeStepped ? appState.font.size : 0));
    if (appState.font.FontAsciiBase) WriteSetting(u"FontAsciiBase", static_cast<uint32_t>(appState.font.FontAsciiBase));
    WriteSetting(u"Flags", appState.Flags);
    WriteSetting(u"Justify", static_cast<uint32_t>(appState.Justify));
    WriteSetting(u"BottomSection", static_cast<uint32_t>(paneState.BottomSection));
    WindowPlacement_Save(appState.mainWindow);
}

}  // namespace

void LoadSettings()
{
    settingsSaved = false;
    SafeAlloc_TakeFailure();  // a new run: a failure of an earlier one is not this one's
    WCHAR path[MAX_PATH];
    if (GetModuleFileNameW(appState.instance, path, MAX_PATH) && path[0]) WriteSettingString(u"Program Path", path);

    if (WCHAR* face = ReadSettingString(u"FontName")) {
        if (face[0]) {
            int i = 0;
            for (; i < 31 && face[i]; ++i) appState.font.faceName[i] = face[i];
            appState.font.faceName[i] = 0;
        }
        std::free(face);
    }

    appState.font.size = TextSizeInRange(ReadSetting(u"FontSize", 0));
    // Without a stored size the panes start at one chosen from the desktop
    // (on the handheld's screen: the font layer's default, as before).
    appState.sizeFromDesktop = 0;
    if (appState.font.size == 0) {
        appState.font.size = DesktopTextSize(appState.font);
        appState.sizeFromDesktop = appState.font.size != 0 ? 1 : 0;
    }
    const int32_t stepped = TextSizeInRange(ReadSetting(u"SteppedFontSize", 0));
    steppedSizeStored = stepped != 0;
    appState.sizeStepped = stepped != 0 && stepped != appState.font.size ? 1 : 0;
    if (appState.sizeStepped) {
        appState.sizeBeforeSteps = appState.font.size;
        appState.font.size = stepped;
    }
    appState.font.FontAsciiBase = ReadSetting(u"FontAsciiBase", 1488);
    appState.Flags = static_cast<uint32_t>(ReadSetting(u"Flags", static_cast<int32_t>(DefaultFlags)));
    // Written only when the user turns the points off or on again.
    appState.pointsHidden = ReadSetting(u"Points", 1) == 0 ? 1 : 0;
    appState.WideLines = ReadSetting(u"WideLines", 0) != 0 ? 1 : 0;
    appState.Justify = ReadSetting(u"Justify", FirstStart() ? 1 : 0) != 0 ? 1 : 0;
    // Written only when the user turns night colours on or off.
    Colours_SetNight(ReadSetting(u"Night", 0) != 0);

    appState.closedGroupIcon = LoadBitmapW(appState.instance, MAKEINTRESOURCEW(ClosedGroupIconResource));
    appState.openGroupIcon = LoadBitmapW(appState.instance, MAKEINTRESOURCEW(OpenGroupIconResource));
    appState.entryIcon = LoadBitmapW(appState.instance, MAKEINTRESOURCEW(EntryIconResource));

    paneState.BottomSection = ValidBottomSection(ReadSetting(u"BottomSection", 12));
    // Written only when the commentary's size is stepped; absent or 0, the
    // commentary has the main text's size.
    paneState.commentarySize = TextSizeInRange(ReadSetting(u"CommentarySize", 0));

    Books_UseInstalled();
    appState.bookmarks = nullptr;
    Settings_LoadBook();
}

void Settings_LoadBook()
{
    appState.searchString[0] = 0;
    CopyBookSettingString(u"SearchString", appState.searchString, sizeof appState.searchString);
    appState.LastPosition = static_cast<uint16_t>(ReadBookSetting(u"LastPosition", 0));
    appState.Lesson = static_cast<uint16_t>(ReadBookSetting(u"Lesson", 0));
    paneState.BottomSectionLastPosition = static_cast<uint16_t>(ReadBookSetting(u"BottomSectionLastPosition", 0));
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
