// The bookmark group: the bookmarked lessons as an index of their own, put
// in front of the book's index in the chooser.
//
// Every size is counted in size_t: the stored list is the user's and can be
// long (thousands of entries, repeated lessons included), and a group that
// copies a title per entry can pass 65535 bytes.
#include <cstdlib>
#include <cstring>

#include "chooser/bookmarks.h"
#include "state/app_state.h"

namespace {

// The header record: key 0x8877 (a group), visible and open in style 1,
// level 1, and the title "jiyu".
constexpr uint8_t GroupHeader[] = {0x77, 0x88, 0xC1, 1, 'j', 'i', 'y', 'u', 0};
constexpr uint8_t EntryAttribute = 0x81;
constexpr uint8_t EntryLevel = 2;

const uint8_t* FindEntry(const IndexText* index, uint16_t lesson)
{
    if (!index) return nullptr;
    const uint16_t key = static_cast<uint16_t>(lesson | KeySelectable);
    for (const uint8_t* record = index; !IndexRecord_IsEnd(record); record = IndexRecord_Next(record))
        if (IndexRecord_Key(record) == key) return record;
    return nullptr;
}

}  // namespace

IndexText* Bookmarks_BuildGroup(const IndexText* index)
{
    // Each bookmark's record is looked up once; the second walk writes them.
    const size_t count = appState.bookmarks ? appState.bookmarkCount : 0;
    const uint8_t** found = nullptr;
    if (count) {
        found = static_cast<const uint8_t**>(std::malloc(count * sizeof *found));
        if (!found) return nullptr;
    }
    size_t size = sizeof GroupHeader;
    for (size_t i = 0; i < count && appState.bookmarks[i]; ++i) {
        found[i] = FindEntry(index, appState.bookmarks[i]);
        if (found[i]) size += IndexRecord_TitleLength(found[i]) + IndexRecordOverhead;
    }
    auto* group = static_cast<IndexText*>(std::malloc(size + IndexEndSize));
    if (!group) {
        std::free(found);
        return nullptr;
    }
    uint8_t* out = group;
    std::memcpy(out, GroupHeader, sizeof GroupHeader);
    out += sizeof GroupHeader;
    for (size_t i = 0; i < count && appState.bookmarks[i]; ++i) {
        if (!found[i]) continue;
        const size_t titleBytes = IndexRecord_TitleLength(found[i]) + 1;
        *out++ = found[i][0];
        *out++ = found[i][1];
        *out++ = EntryAttribute;
        *out++ = EntryLevel;
        std::memcpy(out, IndexRecord_Title(found[i]), titleBytes);
        out += titleBytes;
    }
    std::memset(out, 0, IndexEndSize);
    std::free(found);
    return group;
}

IndexText* Bookmarks_MergeIndex(IndexText* index)
{
    if (!appState.bookmarks || appState.bookmarkCount == 0) return index;
    IndexText* group = Bookmarks_BuildGroup(index);
    if (!group) return index;
    return IndexText_Concat(group, index);
}
