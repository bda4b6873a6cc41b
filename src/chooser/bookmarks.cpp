#include "chooser/bookmarks.h"

#include <cstdlib>
#include <cstring>

#include "state/app_state.h"
#include "state/registry_values.h"
#include "state/settings_table.h"

void Bookmarks_Init()
{
    appState.bookmarks = nullptr;
    Bookmarks_Load();
}

// The stored array is trusted only as far as its size: a value that lacks
// its 0 entry (or has an odd byte) is copied into a block with room for the
// count's entries and a 0, so no walk reads past it. The count is 16-bit:
// a longer list keeps its first MostBookmarks entries, and the save writes
// them back with their 0.
void Bookmarks_Load()
{
    uint32_t size = 0;
    auto* stored = static_cast<uint8_t*>(ReadBookSettingBlob(SettingName(SettingId::Bookmarks), nullptr, &size));
    uint32_t count = size / 2 == 0 ? 0 : size / 2 - 1;
    if (count > MostBookmarks) count = MostBookmarks;
    uint16_t* list = nullptr;
    if (stored) {
        list = static_cast<uint16_t*>(std::malloc((count + 1) * sizeof(uint16_t)));
        if (list) {
            std::memcpy(list, stored, count * sizeof(uint16_t));
            list[count] = 0;
        }
        std::free(stored);
    }
    std::free(appState.bookmarks);
    appState.bookmarks = list;
    appState.bookmarkCount = list ? static_cast<uint16_t>(count) : 0;
    // An entry of 0 inside the stored list ends it early, as every walk stops there.
    if (list)
        for (uint32_t i = 0; i < count; ++i)
            if (list[i] == 0) {
                appState.bookmarkCount = static_cast<uint16_t>(i);
                break;
            }
}

void Bookmarks_Save()
{
    if (appState.bookmarks) {
        WriteBookSettingBlob(SettingName(SettingId::Bookmarks), appState.bookmarks, (appState.bookmarkCount + 1u) * 2u);
    } else {
        const uint16_t empty = 0;
        WriteBookSettingBlob(SettingName(SettingId::Bookmarks), &empty, 2);
    }
}

void Bookmarks_Free()
{
    std::free(appState.bookmarks);
    appState.bookmarks = nullptr;
}

int Bookmarks_Contains()
{
    if (!appState.bookmarks) return 0;
    for (const uint16_t* p = appState.bookmarks; *p; ++p)
        if (*p == appState.Lesson) return 1;
    return 0;
}

void Bookmarks_Add()
{
    // A full list stays as it is, as when memory runs out.
    if (Bookmarks_Contains() || appState.bookmarkCount >= MostBookmarks) return;
    auto* list = static_cast<uint16_t*>(std::malloc((appState.bookmarkCount + 2u) * sizeof(uint16_t)));
    if (!list) return;
    if (appState.bookmarkCount) std::memcpy(list, appState.bookmarks, appState.bookmarkCount * sizeof(uint16_t));
    list[appState.bookmarkCount] = appState.Lesson;
    list[appState.bookmarkCount + 1] = 0;
    std::free(appState.bookmarks);
    appState.bookmarks = list;
    ++appState.bookmarkCount;
}

void Bookmarks_Remove()
{
    if (!appState.bookmarks) return;
    uint16_t* out = appState.bookmarks;
    for (const uint16_t* p = appState.bookmarks; *p; ++p) {
        if (*p == appState.Lesson) {
            --appState.bookmarkCount;
            continue;
        }
        *out++ = *p;
    }
    *out = 0;
}

void Bookmarks_Toggle(int isBookmarked)
{
    if (!isBookmarked) {
        Bookmarks_Add();
        return;
    }
    if (appState.bookmarkFlags & 1) {
        Bookmarks_Remove();
        return;
    }
    switch (MessageBoxW(appState.mainWindow, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark", MB_YESNOCANCEL)) {
    case IDYES: Bookmarks_Remove(); break;
    case IDCANCEL:
        appState.bookmarkFlags |= 1;
        Bookmarks_Remove();
        break;
    default: break;
    }
}
