// Fuzz target for the reader of the book's index: the chooser's tree list
// laid out, painted, tapped, driven by keys, opened and closed over
// arbitrary index bytes, with a bookmark group built from the same bytes in
// front of it.
//
// The input's first byte picks the box width (so narrow boxes, where not
// one code fits, are reached), the next two bytes the number of bookmarks
// (each the lesson of the byte at that place in the input); the rest is the
// unpacked index, followed by the five 0 bytes the loader puts after every
// unpacked block. The keys are the list's eight, each applied as the dialog
// applies it, in an order the index bytes pick. Out-of-bounds accesses are
// left to the sanitizers.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chooser/bookmarks.h"
#include "chooser/tree_keys.h"
#include "chooser/tree_list.h"
#include "platform/runtime.h"
#include "state/app_state.h"

namespace {

HDC g_dc = nullptr;

constexpr int ListKeys[] = {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_RETURN, VK_SPACE};
constexpr size_t KeyPresses = 24;

// What the dialog does with a key.
void PressKey(TreeList* list, int key)
{
    const TreeKeyResult r = TreeList_KeyResult(list, key);
    if (r.action == TreeKeyMove && TreeList_Highlight(list, r.row)) TreeList_Paint(list);
    if (r.action == TreeKeyToggle) {
        list->highlight = r.row;
        TreeList_Toggle(list, &list->rows[r.row]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform_StartHeadless(0, 0);
    Platform_QueueMessageBoxAnswer(IDOK);
    appState.font.FontAsciiBase = 1488;
    g_dc = CreateCompatibleDC(nullptr);
    SelectObject(g_dc, CreateCompatibleBitmap(g_dc, 240, 320));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const int width = data[0];
    const size_t bookmarks = (static_cast<size_t>(data[1]) << 8 | data[2]) % 512;
    data += 3;
    size -= 3;

    auto* index = static_cast<IndexText*>(std::malloc(size + 5));
    if (size) std::memcpy(index, data, size);
    std::memset(index + size, 0, 5);

    appState.bookmarkCount = static_cast<uint16_t>(bookmarks);
    appState.bookmarks = static_cast<uint16_t*>(std::malloc((bookmarks + 1) * sizeof(uint16_t)));
    for (size_t i = 0; i < bookmarks; ++i) appState.bookmarks[i] = static_cast<uint16_t>(size ? 1 + data[i % size] : 1);
    appState.bookmarks[bookmarks] = 0;

    FontSpec spec{};
    const char16_t face[] = u"Test Fixed";
    std::memcpy(spec.faceName, face, sizeof face);
    spec.size = 12;
    const RECT box{0, 0, width, 320};
    TreeList* list = TreeList_Create(g_dc, &box, &spec, 100);
    TreeList_SetIndex(list, Bookmarks_MergeIndex(index));
    TreeList_Reveal(list, size ? data[0] : 1);
    if (list) list->highlight = TreeList_FindLesson(list, size ? data[0] : 1);
    TreeList_Paint(list);
    for (size_t i = 0; list && i < KeyPresses; ++i)
        PressKey(list, ListKeys[(size ? data[i % size] : i) % (sizeof ListKeys / sizeof ListKeys[0])]);
    for (int y = 0; y < 320; y += 7) TreeList_HitTest(list, width - 20, y);
    TreeList_Scroll(list, 3);
    TreeSnapshot* snapshot = TreeList_SaveState(list);
    TreeList_Resize(list, width / 2, 160);
    TreeList_RestoreState(list, snapshot);
    std::free(snapshot);
    if (list && list->highlight >= 0) list->topRow = static_cast<uint16_t>(TreeList_TopRowShowing(list, list->highlight));
    TreeList_Paint(list);
    for (size_t i = 0; list && i < KeyPresses; ++i) PressKey(list, ListKeys[i % (sizeof ListKeys / sizeof ListKeys[0])]);
    TreeList_Destroy(list, 1);

    std::free(appState.bookmarks);
    appState.bookmarks = nullptr;
    appState.bookmarkCount = 0;
    return 0;
}
