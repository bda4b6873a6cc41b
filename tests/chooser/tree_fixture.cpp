/*
 * Draws into a white memory bitmap selected into a memory context and reads pixels back as
 * characters for the tests to compare. SetUp saves appState, sets the Unicode mapping and flags,
 * clears the bitmap and builds the three icon pictures. TearDown destroys every list made through
 * MakeList, deletes the icons, context and bitmap, and last puts the saved state back.
 */
#include "tree_fixture.h"

#include <algorithm>

#include "view/book_code.h"

namespace {

// A 9 x 9 picture: black, with the pixels of hole white.
HBITMAP MakeIcon(HDC dc, bool (*hole)(int x, int y))
{
    // The picture is drawn through a second memory context, and the old object is selected back
    // before that context is deleted so the icon is no longer selected in it.
    HBITMAP icon = CreateCompatibleBitmap(dc, TreeIconSize, TreeIconSize);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, icon);
    for (int y = 0; y < TreeIconSize; ++y)
        for (int x = 0; x < TreeIconSize; ++x) SetPixel(memory, x, y, hole(x, y) ? RGB(255, 255, 255) : RGB(0, 0, 0));
    SelectObject(memory, old);
    DeleteDC(memory);
    return icon;
}

}  // namespace

void TreeFixture::SetUp()
{
    // Saved before any change, so TearDown can restore the font base, flags and icon handles the
    // test replaced.
    savedState_ = appState;
    appState.font.FontAsciiBase = MappingUnicode;
    appState.Flags = DefaultFlags & ~FlagReverse;
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, kBitmapWidth, kHeight);
    SelectObject(dc_, bitmap_);
    Clear();
    appState.closedGroupIcon = MakeIcon(dc_, [](int, int) { return false; });
    appState.openGroupIcon = MakeIcon(dc_, [](int x, int y) { return x == 4 && y == 4; });
    appState.entryIcon = MakeIcon(dc_, [](int x, int y) { return x > 0 && x < 8 && y > 0 && y < 8; });
}

void TreeFixture::TearDown()
{
    // Lists are destroyed before the icons and the context they were created with are deleted.
    for (TreeList* list : lists_) TreeList_Destroy(list, 1);
    DeleteObject(appState.closedGroupIcon);
    DeleteObject(appState.openGroupIcon);
    DeleteObject(appState.entryIcon);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    appState = savedState_;
}

TreeList* TreeFixture::MakeList(const Index& index, RECT box, int size, int capacity)
{
    FontSpec spec{};
    const std::u16string face = u"Test Fixed";
    std::copy(face.begin(), face.end(), spec.faceName);
    spec.size = size;
    spec.FontAsciiBase = MappingUnicode;
    TreeList* list = TreeList_Create(dc_, &box, &spec, capacity);
    if (!list) return nullptr;
    lists_.push_back(list);
    // The result is not checked: a refused index leaves a list with no rows, which is still
    // returned and still destroyed in TearDown.
    TreeList_SetIndex(list, index.make());
    return list;
}

void TreeFixture::Clear()
{
    const RECT all{0, 0, kBitmapWidth, kHeight};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

std::string TreeFixture::Row(int y, int x0, int x1) const
{
    std::string s;
    for (int x = x0; x < x1; ++x) {
        const COLORREF c = GetPixel(dc_, x, y);
        // The selection colour is compared last, so if the system highlight equals black, blue or
        // white, that earlier letter is written instead of 's'.
        s += c == RGB(0, 0, 0)                   ? '#'
             : c == RGB(0, 0, 255)               ? 'b'
             : c == RGB(255, 255, 255)           ? '.'
             : c == GetSysColor(COLOR_HIGHLIGHT) ? 's'
                                                 : '?';
    }
    return s;
}

std::string TreeFixture::Column(int x, int y0, int y1) const
{
    std::string s;
    for (int y = y0; y < y1; ++y) s += Row(y, x, x + 1);
    return s;
}

std::string TreeFixture::IconAt(int x, int y) const
{
    auto black = [&](int dx, int dy) { return GetPixel(dc_, x + dx, y + dy) == RGB(0, 0, 0); };
    bool frame = true;
    // Checks the four edges at offsets 0 and 8. The entry icon is white at 1,1, the open group
    // only at the centre 4,4, and the closed group nowhere.
    for (int i = 0; i < TreeIconSize; ++i) frame = frame && black(i, 0) && black(i, 8) && black(0, i) && black(8, i);
    if (!frame) return "none";
    if (!black(1, 1)) return "entry";
    return black(4, 4) ? "closed" : "open";
}

std::string TreeFixture::VisibleBits(const TreeList* list)
{
    std::string s;
    for (int i = 0; i < list->rowCount; ++i) s += (list->rows[i].flags & RowVisible) ? '1' : '0';
    return s;
}

std::string TreeFixture::RowText(const TreeList* list, int row)
{
    const TreeRow& r = list->rows[row];
    // The text is read from the index bytes at the row's offset, so it is valid only while
    // list->index is the index that was laid out.
    return std::string(reinterpret_cast<const char*>(list->index + r.textOffset), r.textLength);
}
