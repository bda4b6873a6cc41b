// The list box, radio and owner-drawn buttons and the edit control: what
// the pen, the keys and the messages do, what the parent hears of it, and
// how the script's dump shows them.
#include <algorithm>
#include <string>
#include <vector>

#include "automation/window_dump.h"
#include "scripted_screen.h"

namespace {

using uitest::ScriptedScreen;
using uitest::Seen;

class Controls : public ScriptedScreen {
protected:
    void SetUp() override
    {
        ScriptedScreen::SetUp();
        main_ = makeMainWindow();
    }
    HWND child(const char16_t* cls, const char16_t* text, DWORD style, int id, RECT r)
    {
        HWND w = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 main_, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        drain();
        return w;
    }
    // The WM_COMMAND notifications of the control id, in order.
    static std::vector<int> notices(int id)
    {
        std::vector<int> out;
        for (const MSG& m : seen(WM_COMMAND))
            if (LOWORD(m.wParam) == id) out.push_back(HIWORD(m.wParam));
        return out;
    }
    static std::vector<std::string> dump() { return platform::automation::DumpWindows(); }
    HWND main_ = nullptr;
};

std::u16string TextOf(HWND list, int i)
{
    std::u16string s(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.pop_back();
    return s;
}

void Add(HWND list, const std::vector<std::u16string>& items)
{
    for (const auto& item : items) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

TEST_F(Controls, SortedListInsertsWithoutRegardToCaseAndSelectsByPrefixFromAStart)
{
    HWND list = child(u"LISTBOX", u"", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 7, {10, 10, 150, 200});
    Add(list, {u"delta", u"Alpha", u"charlie", u"Bravo", u"alpine"});
    std::vector<std::u16string> order;
    for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) order.push_back(TextOf(list, i));
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Alpha", u"alpine", u"Bravo", u"charlie", u"delta"}));

    struct Case {
        int start;
        const char16_t* prefix;
        LRESULT found;
    };
    const Case cases[] = {{-1, u"AL", 0}, {0, u"al", 1}, {1, u"al", 0}, {-1, u"CHAR", 3}, {-1, u"charliex", LB_ERR},
                          {-1, u"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix, c.prefix + std::char_traits<char16_t>::length(c.prefix)));
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.prefix)), c.found);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.found);
    }
    // Changes made by messages are not reported.
    EXPECT_TRUE(notices(7).empty());
}

// Letters beyond Latin-1 fold as everywhere else in the layer: a capital
// sorts with its small letter and matches it in a prefix.
TEST_F(Controls, SortedListFoldsLettersBeyondLatin1)
{
    HWND list = child(u"LISTBOX", u"", LBS_SORT, 8, {10, 10, 150, 200});
    Add(list, {u"\u03B2\u03AE\u03C4\u03B1", u"\u0141\u00F3d\u017A", u"\u0391\u03BB\u03C6\u03B1", u"\u0142aba"});
    std::vector<std::u16string> order;
    for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) order.push_back(TextOf(list, i));
    EXPECT_EQ(order, (std::vector<std::u16string>{u"\u0142aba", u"\u0141\u00F3d\u017A", u"\u0391\u03BB\u03C6\u03B1",
                                                  u"\u03B2\u03AE\u03C4\u03B1"}));
    EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"\u03B1\u03BB")), 2);
    EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"\u0141A")), 0);
}

TEST_F(Controls, KeysPenAndTypingMoveTheSelectionAndNotifyTheParent)
{
    HWND list = child(u"LISTBOX", u"", LBS_NOTIFY | WS_VSCROLL, 7, {10, 10, 150, 80});
    std::vector<std::u16string> items;
    for (int i = 0; i < 30; ++i) items.push_back((i % 2 ? u"b" : u"a") + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
    Add(list, items);
    const int rows = static_cast<int>(70 / SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    SetFocus(list);
    struct Step {
        unsigned key;  // a key, or 0 for a typed character
        char16_t typed;
        LRESULT selected;
    };
    const Step steps[] = {{VK_DOWN, 0, 0}, {VK_DOWN, 0, 1},        {VK_END, 0, 29},  {VK_UP, 0, 28},
                          {VK_HOME, 0, 0}, {VK_NEXT, 0, rows - 1}, {VK_PRIOR, 0, 0}, {0, u'b', 1},
                          {0, u'B', 3},    {0, u'a', 4},           {0, u'z', 4}};
    size_t expectedNotices = 0;
    LRESULT previous = -1;
    for (const Step& s : steps) {
        if (s.key) key(s.key);
        else input()->character(s.typed);
        drain();
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), s.selected) << "key " << s.key << " typed " << int(s.typed);
        if (s.selected != previous) ++expectedNotices;
        previous = s.selected;
    }
    EXPECT_EQ(notices(7), std::vector<int>(expectedNotices, LBN_SELCHANGE));
    // The list scrolled to keep the selection in view, and its own bar shows it.
    SendMessageW(list, LB_SETCURSEL, 29, 0);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &info);
    EXPECT_EQ(info.nMax, 29);
    EXPECT_EQ(info.nPos, 30 - rows);
    // A tap selects the row under the pen.
    Seen().clear();
    RECT r;
    GetWindowRect(list, &r);
    tap(r.left + 20, r.top + 3);
    drain();
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 30 - rows);
    EXPECT_EQ(notices(7), std::vector<int>{LBN_SELCHANGE});
}

// A program drawing a list of its own asks for the controls' colours: they
// must be the ones a list box draws its selected and other items in.
TEST_F(Controls, SystemColoursAreTheOnesAListBoxDrawsItsItemsIn)
{
    HWND list = child(u"LISTBOX", u"", LBS_NOTIFY, 7, {10, 10, 150, 80});
    Add(list, {u"one", u"two"});
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    UpdateWindow(list);
    drain();
    const int h = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    RECT r;
    GetWindowRect(list, &r);
    // Right of the short texts: the bare background of each row.
    const int x = r.right - 8;
    EXPECT_EQ(pixel(x, r.top + h / 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(pixel(x, r.top + h + h / 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW));
    // The selected item's text is in the highlight's ink (on the selection
    // only the text can give it), and the row above has no selection colour.
    auto rowHas = [&](int top, COLORREF c) {
        for (int y = top; y < top + h; ++y)
            for (int px = r.left; px < r.right; ++px)
                if (pixel(px, y) == c) return true;
        return false;
    };
    EXPECT_TRUE(rowHas(r.top + h, GetSysColor(COLOR_HIGHLIGHTTEXT)));
    EXPECT_FALSE(rowHas(r.top, GetSysColor(COLOR_HIGHLIGHT)));
}

TEST_F(Controls, AListBoxKeepsAQuarterOfItsFontsEmOffBothSides)
{
    // The test face: an em as tall as the font, letters of solid boxes from
    // their pen on. A short item starts a quarter em (at least 2 pixels) in
    // from the left side; a long one is cut as far from the right side.
    struct Case {
        int height, margin;
    };
    for (const Case c : {Case{6, 2}, Case{12, 3}, Case{16, 4}, Case{26, 7}, Case{40, 10}}) {
        SCOPED_TRACE("font height " + std::to_string(c.height));
        LOGFONTW lf{};
        lf.lfHeight = c.height;
        const std::u16string face = u"Test Fixed";
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        HFONT font = CreateFontIndirectW(&lf);
        HWND list = child(u"LISTBOX", u"", LBS_NOTIFY, 9, {10, 10, 210, 10 + 3 * c.height});
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        Add(list, {u"ab", std::u16string(60, u'W')});
        SendMessageW(list, LB_SETCURSEL, 0, 0);
        UpdateWindow(list);
        drain();
        RECT r;
        GetWindowRect(list, &r);
        const int h = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_EQ(h, c.height);
        const COLORREF selectedInk = GetSysColor(COLOR_HIGHLIGHTTEXT), ink = GetSysColor(COLOR_WINDOWTEXT);
        const int middle = r.top + h / 2, second = r.top + h + h / 2;
        EXPECT_EQ(pixel(r.left + c.margin - 1, middle), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(pixel(r.left + c.margin, middle), selectedInk) << "the selected item's first letter";
        EXPECT_EQ(pixel(r.left + c.margin - 1, second), GetSysColor(COLOR_WINDOW));
        EXPECT_EQ(pixel(r.left + c.margin, second), ink) << "the long item's first letter";
        for (int x = r.right - c.margin; x < r.right; ++x) EXPECT_EQ(pixel(x, second), GetSysColor(COLOR_WINDOW)) << x;
        DestroyWindow(list);
        DeleteObject(font);
    }
}

TEST_F(Controls, AutomaticRadioButtonsCheckOneOfTheirGroup)
{
    HWND a = child(u"BUTTON", u"A", BS_AUTORADIOBUTTON | WS_GROUP, 1, {10, 10, 80, 24});
    HWND b = child(u"BUTTON", u"B", BS_AUTORADIOBUTTON, 2, {10, 30, 80, 44});
    HWND other = child(u"BUTTON", u"C", BS_AUTORADIOBUTTON | WS_GROUP, 3, {10, 50, 80, 64});
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    RECT r;
    GetWindowRect(b, &r);
    tap(r);
    drain();
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
    EXPECT_EQ(notices(2), std::vector<int>{BN_CLICKED});
}

TEST_F(Controls, AnAutomaticCheckBoxTurnsItsCheckOverAndAPlainOneWaitsForItsParent)
{
    HWND automatic = child(u"BUTTON", u"Bottom", BS_AUTOCHECKBOX, 4, {10, 10, 80, 24});
    HWND plain = child(u"BUTTON", u"Plain", BS_CHECKBOX, 5, {10, 30, 80, 44});
    RECT a, p;
    GetWindowRect(automatic, &a);
    GetWindowRect(plain, &p);
    EXPECT_EQ(SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    tap(a);
    drain();
    EXPECT_EQ(SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_CHECKED);
    tap(a);
    drain();
    EXPECT_EQ(SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(notices(4), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
    // A plain check box tells its parent and keeps its check until told.
    tap(p);
    drain();
    EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(notices(5), std::vector<int>{BN_CLICKED});
    SendMessageW(plain, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(Controls, AnOwnerDrawnButtonIsPaintedByItsParent)
{
    HWND button = child(u"BUTTON", u"link", BS_OWNERDRAW, 9, {20, 30, 120, 50});
    Seen().clear();
    InvalidateRect(button, nullptr, TRUE);
    drain();
    const auto draws = seen(WM_DRAWITEM, main_);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().wParam, 9u);
}

TEST_F(Controls, MultiLineEditWrapsAtItsWidthAndTheDumpShowsTextSelectionAndItems)
{
    HWND edit = child(u"EDIT", u"", ES_MULTILINE | ES_RIGHT | ES_AUTOVSCROLL | WS_BORDER, 5, {10, 10, 70, 100});
    LOGFONTW lf{};
    lf.lfHeight = 10;
    const char16_t face[] = u"Test Fixed";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // 5-pixel letters in a 56-pixel wide text area: 11 fit a line.
    SetWindowTextW(edit, u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 3);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 2, 5);
    HWND list = child(u"LISTBOX", u"", 0, 6, {80, 10, 200, 100});
    Add(list, {u"one", u"two"});
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    const auto lines = dump();
    auto has = [&](const std::string& part) {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("\"abcdefghijklmnopqrstuvwxyz\"")) << "the edit's text";
    EXPECT_TRUE(has(" sel=2..5"));
    EXPECT_TRUE(has("    entry \"one\""));
    EXPECT_TRUE(has("    entry \"two\" selected"));
    // Typing replaces the selection and tells the parent.
    input()->character(u'X');
    drain();
    WCHAR text[64];
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::u16string(text), u"abXfghijklmnopqrstuvwxyz");
    EXPECT_EQ(notices(5), std::vector<int>{EN_CHANGE});
    DestroyWindow(edit);
    DeleteObject(font);
}

TEST_F(Controls, SingleLineEditStandsRightTakesTheCaretFromATapAndKeepsItsLimit)
{
    // The screen's top left is the main window's client origin here.
    HWND edit = child(u"EDIT", u"", ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER, 7, {10, 10, 74, 30});
    LOGFONTW lf{};
    lf.lfHeight = 10;
    const char16_t face[] = u"Test Fixed";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(edit, EM_LIMITTEXT, 6, 0);
    SetWindowTextW(edit, u"abcd");
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 4, 4);
    drain();
    // Four 5-pixel letters against the right edge of the text area (the
    // client's 64 pixels less a 2-pixel margin: 62), the caret after them.
    RECT client;
    GetClientRect(edit, &client);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    const int right = origin.x + client.right - 2;
    const int middle = origin.y + 6;
    EXPECT_EQ(pixel(right - 20, middle), RGB(0, 0, 0)) << "the first letter";
    EXPECT_EQ(pixel(right - 21, middle), RGB(255, 255, 255)) << "nothing left of the text";
    EXPECT_EQ(pixel(right, middle), RGB(0, 0, 0)) << "the caret";

    // A tap on a letter's right half puts the caret after it.
    struct Tap {
        int x;
        DWORD caret;
    };
    for (const Tap& t : {Tap{right - 17, 1}, Tap{right - 19, 0}, Tap{right - 40, 0}, Tap{right - 7, 3}, Tap{right + 1, 4}}) {
        tap(t.x, middle);
        drain();
        DWORD start = 99, end = 99;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, t.caret) << "tap at " << t.x;
        EXPECT_EQ(end, t.caret) << "tap at " << t.x;
    }

    // The limit: typing stops at six units, a replacement is cut to fit,
    // and Backspace makes room again.
    for (char16_t c : u"xyz")
        if (c) input()->character(c);
    drain();
    WCHAR text[16];
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::u16string(text), u"abcdxy");
    SendMessageW(edit, EM_SETSEL, 0, 1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"123"));
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::u16string(text), u"1bcdxy");
    input()->character(VK_BACK);
    input()->character(u'9');
    drain();
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::u16string(text), u"9bcdxy");
    DestroyWindow(edit);
    DeleteObject(font);
}

}  // namespace
