// The reader's user-interface resources as the program finds them: the
// menu with its items and commands, the menu bar that the data builds, the
// strings, the six toolbar pictures and the icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "shell/commands.h"
#include "support/scaled_capture.h"

namespace {

// Every resource lookup in these tests goes through this module handle.
HINSTANCE Instance() { return Platform_ModuleInstance(); }

// An item as "TEXT=COMMAND", or "-" for a separator.
std::vector<std::string> Items(HMENU menu)
{
    // Each item's text is read into a 64-character buffer, so longer texts come back cut short.
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_TYPE | MIIM_ID;
        WCHAR text[64];
        info.dwTypeData = text;
        info.cch = 64;
        // Positions are by index (TRUE), so separators are read too and keep their place in the
        // list.
        EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
        if (info.fType & MFT_SEPARATOR) {
            out.push_back("-");
            continue;
        }
        std::string s;
        // A backspace in an item separates its label from the shortcut it shows; it is written as
        // the two characters "\b" so expected strings can spell it, and every other character is
        // narrowed to one byte.
        for (const WCHAR* p = text; *p; ++p) s += *p == u'\b' ? std::string("\\b") : std::string(1, static_cast<char>(*p));
        out.push_back(s + "=" + std::to_string(info.wID));
    }
    return out;
}

// The accelerator table's entries as "MODIFIERS+KEY=COMMAND", read from the
// resource's 8-byte records.
std::vector<std::string> AcceleratorEntries()
{
    std::vector<std::string> out;
    // Accelerator table 3 is read raw rather than loaded, so the test sees exactly the records the
    // resource holds.
    HRSRC resource = FindResourceW(Instance(), MAKEINTRESOURCEW(3), RT_ACCELERATOR);
    if (!resource) return out;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(Instance(), resource)));
    const size_t size = SizeofResource(Instance(), resource);
    // Each record is 8 bytes: flags, key and command as little-endian 16-bit words, then two bytes
    // this code does not read.
    for (size_t at = 0; bytes && at + 8 <= size; at += 8) {
        const unsigned flags = bytes[at] | bytes[at + 1] << 8, key = bytes[at + 2] | bytes[at + 3] << 8;
        const unsigned command = bytes[at + 4] | bytes[at + 5] << 8;
        std::string name;
        if (flags & FCONTROL) name += "Ctrl+";
        if (flags & FALT) name += "Alt+";
        if (flags & FSHIFT) name += "Shift+";
        // Keys F1 to F12 are named; any other key is written as the character with its code, which
        // for letters is the capital letter.
        if (key >= VK_F1 && key <= VK_F1 + 11) name += "F" + std::to_string(key - VK_F1 + 1);
        else name += std::string(1, static_cast<char>(key));
        out.push_back(name + "=" + std::to_string(command));
        // The record flagged FACCEL_LAST ends the table, even if bytes follow.
        if (flags & FACCEL_LAST) break;
    }
    return out;
}

// Every shortcut a menu item shows is a key of the table that sends the
// item's command: a menu that promises a key that does nothing is a fault.
TEST(UiResources, EveryShortcutTheMenuShowsIsInTheAcceleratorTable)
{
    HMENU menu = LoadMenuW(Instance(), MAKEINTRESOURCEW(102));
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> table = AcceleratorEntries();
    ASSERT_FALSE(table.empty());
    std::vector<std::string> shown;
    for (int popup = 0; popup < GetMenuItemCount(menu); ++popup) {
        for (const std::string& item : Items(GetSubMenu(menu, popup))) {
            // Only items with a "\b" part show a shortcut; the text after it, with the "=COMMAND"
            // Items appended, has the same form as an accelerator entry.
            const size_t tab = item.find("\\b");
            if (tab == std::string::npos) continue;
            const std::string entry = item.substr(tab + 2);  // "KEY=COMMAND"
            shown.push_back(entry);
            // A match needs the same modifiers, key and command, so a shortcut bound to another
            // command fails here.
            EXPECT_NE(std::find(table.begin(), table.end(), entry), table.end()) << item;
        }
    }
    // In menu order, so a shortcut added to or dropped from the menu shows up here as well.
    const std::vector<std::string> expected = {
        "Ctrl+F=40006", "Ctrl+Shift+P=40020", "Ctrl+Shift+N=40021", "F11=40010",   "Ctrl+D=119", "Alt+F3=116",
        "F3=117",       "Ctrl+C=40007",       "Ctrl+E=40009",       "Ctrl+Q=40005"};
    EXPECT_EQ(shown, expected);
    DestroyMenu(menu);
}

// The accelerator resource holds the command table's accelerators, each
// with its row's number, and nothing else: a key the table gives a command
// that the message loop does not translate, or one it translates that no
// row has, is a fault.
TEST(UiResources, TheAcceleratorTableIsTheCommandTables)
{
    using Entry = std::tuple<unsigned, unsigned, unsigned>;  // modifiers, key, command
    // Multisets, so a key listed twice in either place counts twice and must be matched twice.
    std::multiset<Entry> expected, found;
    for (const Command& row : CommandTable())
        for (const CommandAccelerator& key : row.accelerators)
            expected.insert({key.modifiers, key.key, static_cast<unsigned>(row.number)});
    HRSRC resource = FindResourceW(Instance(), MAKEINTRESOURCEW(3), RT_ACCELERATOR);
    ASSERT_NE(resource, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(Instance(), resource)));
    const size_t size = SizeofResource(Instance(), resource);
    bool last = false;
    for (size_t at = 0; at + 8 <= size && !last; at += 8) {
        const unsigned flags = bytes[at] | bytes[at + 1] << 8;
        // Every record must use a virtual-key code, the form CommandAccelerator keys are compared
        // in.
        EXPECT_TRUE(flags & FVIRTKEY);
        last = flags & FACCEL_LAST;
        // FVIRTKEY and FACCEL_LAST are cleared so only the modifier bits are compared with the
        // table's modifiers.
        found.insert({flags & ~(FVIRTKEY | FACCEL_LAST), static_cast<unsigned>(bytes[at + 2] | bytes[at + 3] << 8),
                      static_cast<unsigned>(bytes[at + 4] | bytes[at + 5] << 8)});
    }
    // Without the last-entry flag the loop runs to the end of the resource, and this fails.
    EXPECT_TRUE(last) << "the last entry is marked";
    EXPECT_EQ(found, expected);
    // Keeps an empty command table and an empty resource from passing by being equal.
    EXPECT_FALSE(expected.empty());
}

TEST(UiResources, TheMenuHasGoAndBottomWithEveryCommand)
{
    HMENU menu = LoadMenuW(Instance(), MAKEINTRESOURCEW(102));
    ASSERT_NE(menu, nullptr);
    // Menu 102 holds exactly two pop-ups, Go and Bottom, the two buttons the menu bar shows.
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    WCHAR text[16];
    info.dwTypeData = text;
    info.cch = 16;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(std::u16string(text), u"&Go");
    // GetMenuItemInfoW writes the copied length back into cch, so the buffer size is set again
    // before the second read.
    info.cch = 16;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &info));
    EXPECT_EQ(std::u16string(text), u"&Bottom");

    // Twenty-three entries, separators included; the menu bar test below counts the same 23.
    const std::vector<std::string> go = {"&About=40004",
                                         "Check For &Updates=129",
                                         "-",
                                         "F&ont\\bCtrl+F=40006",
                                         "Re&verse=122",
                                         "&Points\\bCtrl+Shift+P=40020",
                                         "&Night\\bCtrl+Shift+N=40021",
                                         "&Full Screen\\bF11=40010",
                                         "&Wide Lines=40017",
                                         "&Justify=40022",
                                         "-",
                                         "&Index\\bCtrl+D=119",
                                         "&Bookmark=123",
                                         "&Previous Article=110",
                                         "&Next Article=109",
                                         "-",
                                         "&Search\\bAlt+F3=116",
                                         "Search A&gain\\bF3=117",
                                         "-",
                                         "&Copy\\bCtrl+C=40007",
                                         "&Append to ClipBoard\\bCtrl+E=40009",
                                         "-",
                                         "E&xit\\bCtrl+Q=40005"};
    // Command numbers 4xx here follow the fraction in the label, such as 1/3 giving 413, with None
    // as 401.
    const std::vector<std::string> bottom = {"1/&4 Screen=414", "1/&3 Screen=413", "1/&2 Screen=412",
                                             "2/3 Screen=423",  "3/4 Screen=434",  "&None=401"};
    EXPECT_EQ(Items(GetSubMenu(menu, 0)), go);
    EXPECT_EQ(Items(GetSubMenu(menu, 1)), bottom);
    DestroyMenu(menu);
}

TEST(UiResources, TheStringsNameTheMenuBarButtons)
{
    WCHAR text[16];
    // LoadStringW returns the number of characters copied without the terminator, 2 for "Go" and 6
    // for "Bottom".
    EXPECT_EQ(LoadStringW(Instance(), 302, text, 16), 2);
    EXPECT_EQ(std::u16string(text), u"Go");
    EXPECT_EQ(LoadStringW(Instance(), 304, text, 16), 6);
    EXPECT_EQ(std::u16string(text), u"Bottom");
}

TEST(UiResources, TheMenuBarDataGivesGoAndBottomWithTheirSubMenus)
{
    // A headless 240 x 320 screen gives SHCreateMenuBar a window system to build in; Platform_Stop
    // ends it at the end of the test.
    ASSERT_TRUE(Platform_StartHeadless(240, 320));
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"Plain";
    RegisterClassW(&wc);
    HWND main = CreateWindowExW(0, u"Plain", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    SHMENUBARINFO info{};
    info.cbSize = SHMENUBARINFO_HANDHELD_SIZE;
    info.hwndParent = main;
    info.dwFlags = SHCMBF_HIDESIPBUTTON;
    // The menu bar is built from the same resource number, 102, as the menu.
    info.nToolBarId = 102;
    info.hInstRes = Instance();
    ASSERT_TRUE(SHCreateMenuBar(&info));
    RECT r;
    GetWindowRect(info.hwndMB, &r);
    // The bar built from this data is 26 pixels high.
    EXPECT_EQ(r.bottom - r.top, 26);
    // A button's pop-up is asked for by the button's command in lParam: 40001 for Go and 40003 for
    // Bottom.
    HMENU go = reinterpret_cast<HMENU>(SendMessageW(info.hwndMB, SHCMBM_GETSUBMENU, 0, 40001));
    HMENU bottom = reinterpret_cast<HMENU>(SendMessageW(info.hwndMB, SHCMBM_GETSUBMENU, 0, 40003));
    // These counts and first and last commands match the Go and Bottom lists checked above.
    EXPECT_EQ(GetMenuItemCount(go), 23);
    EXPECT_EQ(GetMenuItemID(go, 0), 40004u);
    EXPECT_EQ(GetMenuItemCount(bottom), 6);
    EXPECT_EQ(GetMenuItemID(bottom, 5), 401u);
    Platform_Stop();
    UnregisterClassW(u"Plain", nullptr);
}

// The pixels of one 16 x 16 picture of bitmap 114, as 0x00RRGGBB.
std::vector<uint32_t> Picture(HDC dc, int index)
{
    // Picture index sits at columns index x 16 to index x 16 + 15 of the 96-pixel strip; picture
    // 2, for example, is read from columns 32 to 47.
    std::vector<uint32_t> out;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const COLORREF c = GetPixel(dc, index * 16 + x, y);
            // COLORREF keeps red in its low byte, so the channels are reordered into 0x00RRGGBB to
            // match the constants below.
            out.push_back(static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c));
        }
    return out;
}

bool Contains(const std::vector<uint32_t>& picture, uint32_t colour)
{
    return std::find(picture.begin(), picture.end(), colour) != picture.end();
}

TEST(UiResources, TheToolbarBitmapHoldsSixPicturesOnLightGrey)
{
    HBITMAP bitmap = LoadBitmapW(Instance(), MAKEINTRESOURCEW(114));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    // Six 16-pixel pictures side by side: 6 x 16 = 96 across, 16 down.
    EXPECT_EQ(bm.bmWidth, 96);
    EXPECT_EQ(bm.bmHeight, 16);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<std::vector<uint32_t>> pictures;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        pictures.push_back(Picture(dc, i));
        const auto& p = pictures.back();
        // front() is the picture's top left pixel, which must be the background.
        EXPECT_EQ(p.front(), 0xC0C0C0u) << "light grey around the picture";
        // More than 40 of the 256 pixels must be drawn, so a picture that is all background fails.
        EXPECT_GT(std::count_if(p.begin(), p.end(), [](uint32_t c) { return c != 0xC0C0C0u; }), 40);
    }
    // The arrows: cyan, one the mirror image of the other in shape.
    EXPECT_TRUE(Contains(pictures[0], 0x00FFFF));
    // Only the background mask is compared, not colours: picture 2's row flipped left to right
    // must match picture 0's.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(pictures[0][y * 16 + x] == 0xC0C0C0u, pictures[2][y * 16 + 15 - x] == 0xC0C0C0u) << x << "," << y;
    // The left arrow's point is on the left: its middle rows reach further left.
    auto firstDrawn = [](const std::vector<uint32_t>& p, int y) {
        // Returns 16 for a row that is all background.
        int x = 0;
        while (x < 16 && p[y * 16 + x] == 0xC0C0C0u) ++x;
        return x;
    };
    EXPECT_LT(firstDrawn(pictures[0], 7), firstDrawn(pictures[0], 5));
    // The index: a red bar with dark red and green lines.
    EXPECT_TRUE(Contains(pictures[1], 0xFF0000));
    EXPECT_TRUE(Contains(pictures[1], 0x800000));
    EXPECT_TRUE(Contains(pictures[1], 0x008000));
    EXPECT_TRUE(Contains(pictures[3], 0x0000FF)) << "the blue letter";
    EXPECT_TRUE(Contains(pictures[4], 0x000000)) << "binoculars";
    EXPECT_TRUE(Contains(pictures[5], 0x000000));
    EXPECT_TRUE(Contains(pictures[5], 0x008000)) << "and the circular arrow";
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// The program's icon holds the book icon at every size a window icon is
// drawn at, smallest first, each square with a clear background.
TEST(UiResources, TheIconHoldsFiveSquareSizesWithAClearBackground)
{
    // Icon 101 is read as raw bytes: each picture is a 4-byte header, width then height as 16-bit
    // little-endian, followed by width x height pixels of 4 bytes with alpha last.
    HRSRC resource = FindResourceW(Instance(), MAKEINTRESOURCEW(101), RT_ICON);
    ASSERT_NE(resource, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(LoadResource(Instance(), resource));
    const size_t size = SizeofResource(Instance(), resource);
    std::vector<int> sizes;
    size_t at = 0;
    while (at + 4 <= size) {
        const int width = bytes[at] | bytes[at + 1] << 8;
        const int height = bytes[at + 2] | bytes[at + 3] << 8;
        ASSERT_EQ(width, height);
        // A 16-pixel picture needs 4 + 16 x 16 x 4 = 1028 bytes from its start; a header that
        // claims more than the resource holds stops the test.
        ASSERT_LE(at + 4 + static_cast<size_t>(width) * height * 4, size) << width << " px: cut short";
        const uint8_t* pixels = bytes + at + 4;
        auto alpha = [&](int x, int y) { return pixels[(y * width + x) * 4 + 3]; };
        // The top corners must be fully clear and the centre fully opaque, the pattern of a
        // picture drawn on a clear background.
        EXPECT_EQ(alpha(0, 0), 0) << width;
        EXPECT_EQ(alpha(width - 1, 0), 0) << width;
        EXPECT_EQ(alpha(width / 2, height / 2), 255) << width;
        sizes.push_back(width);
        at += 4 + static_cast<size_t>(width) * height * 4;
    }
    // Reaching exactly the end shows the headers describe the whole resource, with no bytes left
    // unread.
    EXPECT_EQ(at, size) << "bytes after the last picture";
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128}));
}

// The tool bar bitmap carries renditions of its six pictures for 1.25, 1.5,
// 2, 3 and 4, each with a clear background, and each picture stays in its
// own cell: where a rendition has ink in the first or last column of a
// cell, the scale-1 picture has ink in that column too, in about the same
// rows (a drawing that strays into the next picture's cell shows there).
TEST(UiResources, TheToolbarRenditionsKeepEachPictureInItsCell)
{
    constexpr int Pictures = 6, Cell = 16;
    // Bitmap 114 read raw: a 4-byte header, then the 96 x 16 scale-1 strip at 4 bytes a pixel,
    // then the renditions in the same header-and-pixels form as the icon.
    HRSRC resource = FindResourceW(Instance(), MAKEINTRESOURCEW(114), RT_BITMAP);
    ASSERT_NE(resource, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(LoadResource(Instance(), resource));
    const size_t size = SizeofResource(Instance(), resource);
    auto base = [&](int x, int y) {
        const uint8_t* p = bytes + 4 + (static_cast<size_t>(y) * Pictures * Cell + x) * 4;
        // Bytes are blue, green, red, alpha; true where the scale-1 picture is not the light grey
        // background.
        return (static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0]) != 0xC0C0C0u;
    };
    std::vector<int> heights;
    // Skips the 4-byte header and 6 x 16 x 16 x 4 = 6144 bytes of the scale-1 strip, so the first
    // rendition starts at byte 6148.
    size_t at = 4 + static_cast<size_t>(Pictures) * Cell * Cell * 4;
    while (at + 4 <= size) {
        const int width = bytes[at] | bytes[at + 1] << 8;
        const int height = bytes[at + 2] | bytes[at + 3] << 8;
        // A rendition is a strip of six square cells, so it is six times as wide as it is high.
        ASSERT_EQ(width, height * Pictures);
        ASSERT_LE(at + 4 + static_cast<size_t>(width) * height * 4, size) << height << " px: cut short";
        const uint8_t* pixels = bytes + at + 4;
        auto alpha = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * width + x) * 4 + 3]; };
        EXPECT_EQ(alpha(0, 0), 0) << height;
        // The scale of this rendition; 24 pixels high gives f = 1.5.
        const double f = static_cast<double>(height) / Cell;
        for (int k = 0; k < Pictures; ++k) {
            // The first and last device columns of cell k, each paired with its logical column; at
            // f = 1.5 and k = 1 these are device 24 with logical 16, and 47 with logical 31.
            const int columns[2][2] = {{static_cast<int>(std::lround(k * Cell * f)), k * Cell},
                                       {static_cast<int>(std::lround((k + 1) * Cell * f)) - 1, k * Cell + Cell - 1}};
            for (const auto& [device, logical] : columns)
                for (int y = 0; y < height; ++y) {
                    // Pixels less than half opaque do not count as ink.
                    if (alpha(device, y) < 128) continue;
                    // Allows one logical row of slack either way; at f = 1.5, device row 10 maps
                    // to row 6, so rows 5 to 7 of the scale-1 picture are checked.
                    const int row = static_cast<int>(y / f);
                    bool inked = false;
                    for (int r = std::max(0, row - 1); r <= std::min(Cell - 1, row + 1); ++r) inked |= base(logical, r);
                    EXPECT_TRUE(inked) << "picture " << k << " at " << height << " px: ink at column " << device << ", row " << y;
                }
        }
        heights.push_back(height);
        at += 4 + static_cast<size_t>(width) * height * 4;
    }
    EXPECT_EQ(at, size) << "bytes after the last rendition";
    // One rendition for each scale 1.25, 1.5, 2, 3 and 4 of the 16-pixel cell, in that order.
    EXPECT_EQ(heights, (std::vector<int>{20, 24, 32, 48, 64}));
}

}  // namespace

namespace {

// Dialog 118 as the chooser finds it, run with a procedure that notes what
// it was given and closes at once.
RECT g_chooserClient{};
// Filled in by ChooserProbe while the dialog is open; read by the test after the dialog returns.
LONG g_chooserExStyle = 0;
// Records the dialog's client size and extended style on WM_INITDIALOG, then ends the dialog with
// 5 so the caller can see the procedure ran.
BOOL ChooserProbe(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    GetClientRect(dialog, &g_chooserClient);
    g_chooserExStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
    EndDialog(dialog, 5);
    return TRUE;
}

TEST(UiResources, ChooserDialogIsAnEmptyCaptionedDialogOf160By160Units)
{
    HRSRC resource = FindResourceW(Instance(), MAKEINTRESOURCEW(118), RT_DIALOG);
    ASSERT_NE(resource, nullptr);
    // The resource data is read directly as the dialog's template header.
    const auto* t = static_cast<const DLGTEMPLATE*>(LoadResource(Instance(), resource));
    EXPECT_EQ(t->style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT));
    EXPECT_EQ(t->dwExtendedStyle, static_cast<DWORD>(WS_EX_CAPTIONOKBTN));
    // No controls: whatever the dialog shows is drawn or added in code, not by the template.
    EXPECT_EQ(t->cdit, 0);
    EXPECT_EQ(t->cx, 160);
    EXPECT_EQ(t->cy, 160);
    EXPECT_EQ(DialogBoxIndirectParamW(Instance(), t, nullptr, &ChooserProbe, 0), 5);
    // 160 units are 240 pixels across and 260 down.
    EXPECT_EQ(g_chooserClient.bottom, 260);
    // The caption OK button style survives from the template onto the created window.
    EXPECT_EQ(g_chooserExStyle, static_cast<LONG>(WS_EX_CAPTIONOKBTN));
}

TEST(UiResources, TreeIconsAreTheNineByNinePictures)
{
    // One 9 x 9 bitmap with its expected rows, '#' for a black pixel and '.' for any other colour.
    struct Case {
        WORD id;
        const char* rows[9];
    };
    const Case cases[] = {
        {201,
         {"#########", "#.......#", "#...#...#", "#...#...#", "#.#####.#", "#...#...#", "#...#...#", "#.......#", "#########"}},
        {202,
         {"#########", "#.......#", "#.......#", "#.......#", "#.#####.#", "#.......#", "#.......#", "#.......#", "#########"}},
        {203,
         {".#####...", ".#...##..", ".#.#.###.", ".#.....#.", ".#.###.#.", ".#.....#.", ".#.###.#.", ".#.....#.", ".#######."}},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = LoadBitmapW(Instance(), MAKEINTRESOURCEW(c.id));
        ASSERT_NE(bitmap, nullptr) << c.id;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 9);
        EXPECT_EQ(info.bmHeight, 9);
        // Drawn the way the chooser draws it: a memory context and a copy.
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, bitmap);
        for (int y = 0; y < 9; ++y) {
            std::string row;
            for (int x = 0; x < 9; ++x) row += GetPixel(memory, x, y) == RGB(0, 0, 0) ? '#' : '.';
            // Lines are reported counting from 1.
            EXPECT_EQ(row, c.rows[y]) << "bitmap " << c.id << " line " << y + 1;
        }
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
}

// At scale 2 the tool bar's six pictures, as the command bar draws them,
// and the three tree icons, copied as the Index copies them, are drawn from
// their renditions: finer than the scale-1 picture made larger, inside the
// picture's cell, and each tool bar picture still shows the
// commonest colour of its scale-1 design (so each button got its own part
// of the strip's rendition).
LRESULT HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Pending messages are dispatched before returning, so the host has painted its white background
// before anything is drawn on it or captured.
HWND MakeHost()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HostProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"PictureHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, u"PictureHost", u"Host", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    return host;
}

// The commonest colour of a picture other than its background.
uint32_t MainColour(const scaled::Picture& p)
{
    std::map<uint32_t, int> counts;
    for (uint32_t c : p.pixels)
        if (c != p.at(0, 0)) ++counts[c];
    uint32_t best = p.at(0, 0);
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) best = colour, most = n;
    return best;
}

TEST(UiResources, TheToolbarPicturesAndTreeIconsAreSharpAtScaleTwo)
{
    constexpr int ToolbarButtons = 6;
    for (int k = 0; k < ToolbarButtons; ++k) {
        SCOPED_TRACE("tool bar picture " + std::to_string(k));
        HWND bar = nullptr;
        // Builds a command bar on a new host with bitmap 114 as six 16 x 16 images and six
        // buttons, button i showing image i, then grabs the screen once messages are handled.
        auto show = [&bar](StepSource&, const std::function<void()>& grab) {
            HWND host = MakeHost();
            bar = CommandBar_Create(Instance(), host, 1);
            CommandBar_AddBitmap(bar, Instance(), 114, ToolbarButtons, 16, 16);
            TBBUTTON buttons[ToolbarButtons] = {};
            for (int i = 0; i < ToolbarButtons; ++i) {
                buttons[i].iBitmap = i;
                buttons[i].idCommand = 100 + i;
                buttons[i].fsState = TBSTATE_ENABLED;
                buttons[i].fsStyle = TBSTYLE_BUTTON;
            }
            SendMessageW(bar, TB_ADDBUTTONSW, ToolbarButtons, reinterpret_cast<LPARAM>(buttons));
            CommandBar_Show(bar, TRUE);
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            grab();
            DestroyWindow(host);
        };
        // Button k's rectangle in screen coordinates, the region the capture is taken from.
        auto where = [&bar, k] {
            RECT r{};
            SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&r));
            POINT a{r.left, r.top}, b{r.right, r.bottom};
            ClientToScreen(bar, &a);
            ClientToScreen(bar, &b);
            return RECT{a.x, a.y, b.x, b.y};
        };
        // The same show and where are run at scale 1 and scale 2, so the two pictures are of the
        // same button.
        const scaled::Picture one = scaled::Capture(1.0, show, where);
        const scaled::Picture two = scaled::Capture(2.0, show, where);
        // The picture's 16 x 16 cell is in the middle of its button.
        const RECT cell{one.width / 2 - 8, one.height / 2 - 8, one.width / 2 + 8, one.height / 2 + 8};
        scaled::ExpectSharpInItsCell(one, two, &cell);
        const uint32_t main = MainColour(one);
        // The exact colour must still appear at scale 2; a button showing the wrong part of the
        // strip would lack it.
        EXPECT_NE(std::count(two.pixels.begin(), two.pixels.end(), main), 0) << std::hex << main;
    }
    for (WORD id : {201, 202, 203}) {
        SCOPED_TRACE("tree icon " + std::to_string(id));
        auto show = [id](StepSource&, const std::function<void()>& grab) {
            HWND host = MakeHost();
            HDC dc = GetDC(host);
            HBITMAP bitmap = LoadBitmapW(Instance(), MAKEINTRESOURCEW(id));
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, bitmap);
            // Copied one to one at logical (20, 20), so at scale 2 any fineness comes from the
            // bitmap's rendition.
            StretchBlt(dc, 20, 20, 9, 9, memory, 0, 0, 9, 9, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
            DeleteObject(bitmap);
            ReleaseDC(host, dc);
            grab();
            DestroyWindow(host);
        };
        // A 15 x 15 area that holds the 9 x 9 icon at (20, 20) with a 3-pixel white margin on its
        // top and left sides.
        auto where = [] { return RECT{17, 17, 32, 32}; };
        // No cell is passed for the tree icons.
        scaled::ExpectSharpInItsCell(scaled::Capture(1.0, show, where), scaled::Capture(2.0, show, where));
    }
}

}  // namespace
