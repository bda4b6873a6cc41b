// The About box and the update check: the query URL and its escaping, the
// link that opens the home page and leaves the box open, the link font's
// defaults and the button's size, and the ways into the box.
#include <algorithm>
#include <string>

#include "dialogs/about_dialog.h"
#include "dialogs/web_links.h"
#include "reader_session.h"
#include "state/app_state.h"
#include "web_addresses.h"

namespace {

using AboutBox = ReaderSession;

// Narrows each UTF-16 unit to one char, so it keeps the text intact only for the ASCII strings
// these tests compare.
std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Finds the open box by its dialog class and caption; the result is nullptr once the box has
// closed, which the link test uses to tell that the box stayed open.
HWND Box() { return FindWindowW(u"Dialog", u"Tavrel (Selvandor)"); }

TEST(UpdateUrl, EscapesTheProductAndFitsTheBufferOrIsRefused)
{
    WCHAR url[UpdateUrlCapacity];
    ASSERT_TRUE(BuildUpdateUrl(u"https://updates.example.net", url));
    EXPECT_EQ(std::u16string(url), u"https://updates.example.net/cgi-bin/upgrade?p=arm/Quillmark/Tavrel+%28Selvandor%29&v=1.84a");

    // 63 units follow the endpoint, and the 0 needs its place: 136 fit, 137 do not.
    const std::u16string fixed = u"/cgi-bin/upgrade?p=arm/Quillmark/Tavrel+%28Selvandor%29&v=1.84a";
    // The x count is the capacity less the terminating zero, the fixed suffix and the 8 units of
    // the scheme, so scheme, x's and suffix leave room for the zero alone.
    const std::u16string longest = u"https://" + std::u16string(UpdateUrlCapacity - 1 - fixed.size() - 8, u'x');
    ASSERT_TRUE(BuildUpdateUrl(longest.c_str(), url));
    EXPECT_EQ(std::u16string(url), longest + fixed);
    const std::u16string tooLong = longest + u"x";
    // One more unit no longer fits, and the refusal leaves an empty string in the buffer rather
    // than a cut-off address.
    EXPECT_FALSE(BuildUpdateUrl(tooLong.c_str(), url));
    EXPECT_EQ(url[0], 0);
}

TEST_F(AboutBox, CheckForUpdatesOpensTheQueryAndHelpOpensTheBox)
{
    UseFullBook(5);
    // The steps run in order: the command posted first must log the query being opened, WM_HELP
    // opens the box, and OK closes it, logged as result 1.
    Run({[] { PostMessageW(appState.mainWindow, WM_COMMAND, 129, 0); }, [] { PostMessageW(appState.mainWindow, WM_HELP, 0, 0); },
         [] { PostMessageW(Box(), WM_COMMAND, IDOK, 0); }});
    const std::string query = "open " + Utf8(UpdateEndpoint) + "/cgi-bin/upgrade?p=arm/Quillmark/Tavrel+%28Selvandor%29&v=1.84a";
    EXPECT_NE(std::find(log_.begin(), log_.end(), query), log_.end());
    EXPECT_NE(std::find(log_.begin(), log_.end(), "dialog \"Tavrel (Selvandor)\" -> 1"), log_.end());
}

TEST_F(AboutBox, TappingTheLinkOpensTheHomePageAndKeepsTheBoxOpenUntilOk)
{
    UseFullBook(5);
    bool openAfterTap = false, fontWhileOpen = false;
    size_t opened = 0;
    // After the tap the box is looked up again: it must still be open, and exactly one open of the
    // home page must be logged before Cancel closes it with result 2.
    Run({[] { PostMessageW(appState.mainWindow, WM_COMMAND, 40004, 0); },
         [&] {
             RECT r;
             // The tap lands on the centre of the link button's screen rectangle.
             GetWindowRect(GetDlgItem(Box(), LinkButton), &r);
             fontWhileOpen = aboutFont != nullptr;
             Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         },
         [&] {
             openAfterTap = Box() != nullptr;
             opened = static_cast<size_t>(std::count(log_.begin(), log_.end(), "open " + Utf8(HomePageUrl)));
             PostMessageW(Box(), WM_COMMAND, IDCANCEL, 0);
         }});
    // aboutFont is set while the box is open and is back to nullptr once the box has closed.
    EXPECT_TRUE(fontWhileOpen);
    EXPECT_TRUE(openAfterTap);
    EXPECT_EQ(opened, 1u);
    EXPECT_EQ(aboutFont, nullptr);
    EXPECT_NE(std::find(log_.begin(), log_.end(), "dialog \"Tavrel (Selvandor)\" -> 2"), log_.end());
}

// A box whose link button has no font of its own: no face, no height.
struct LinkSetup {
    // font is what SetupLinkButton returns, and the test deletes it; made is its LOGFONT, button
    // the button's screen rectangle, and extent the button text measured in that font.
    HFONT font = nullptr;
    LOGFONTW made{};
    RECT button{};
    SIZE extent{};
};
// A dialog procedure takes no pointer from this test, so SetupProc reaches the struct through this
// global, which is set only while the dialog runs.
LinkSetup* g_setup = nullptr;

// Records everything at WM_INITDIALOG and ends the dialog at once; returning FALSE tells the
// dialog manager that focus was not set here.
BOOL SetupProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    g_setup->font = SetupLinkButton(dialog);
    HWND button = GetDlgItem(dialog, LinkButton);
    GetObjectW(g_setup->font, sizeof g_setup->made, &g_setup->made);
    GetWindowRect(button, &g_setup->button);
    HDC dc = GetDC(button);
    HGDIOBJ old = SelectObject(dc, g_setup->font);
    // Measures the same 12 characters as the button text, so the button's size can be compared
    // with them.
    GetTextExtentPoint32W(dc, u"home.example", 12, &g_setup->extent);
    // Puts the old font back before ReleaseDC, so the DC is released without the link font
    // selected in it, and the font can be deleted later.
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    EndDialog(dialog, IDOK);
    return FALSE;
}

TEST_F(AboutBox, ALinkWithoutAFontGetsTahomaAt10PointsExtraBoldUnderlinedAndFitsItsText)
{
    UseFullBook(5);
    // The template has no DS_SETFONT, so the button keeps no font.
    std::vector<uint8_t> t;
    auto word = [&](WORD w) {
        t.push_back(static_cast<uint8_t>(w));
        t.push_back(static_cast<uint8_t>(w >> 8));
    };
    auto text = [&](const std::u16string& s) {
        word(static_cast<WORD>(s.size()));
        for (char16_t c : s) word(c);
    };
    // The header, written little-endian word by word: the style as two words, a zero extended
    // style, one item, x, y, width and height in dialog units, then the caption. Each string is a
    // word holding its length followed by its UTF-16 units.
    const DWORD style = WS_POPUP | WS_CAPTION | DS_CENTER;
    word(static_cast<WORD>(style));
    word(static_cast<WORD>(style >> 16));
    word(0), word(0), word(1);
    for (short v : {0, 0, 130, 85}) word(static_cast<WORD>(v));
    text(u"link");
    // The one item: an owner-drawn button with ID LinkButton, 100 by 8 units at 7,58, with class
    // BUTTON and the text it has to fit.
    const DWORD button = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
    word(static_cast<WORD>(button));
    word(static_cast<WORD>(button >> 16));
    word(0), word(0);
    for (short v : {7, 58, 100, 8}) word(static_cast<WORD>(v));
    word(LinkButton);
    text(u"BUTTON");
    text(u"home.example");
    LinkSetup setup;
    g_setup = &setup;
    Run({[&] {
        DialogBoxIndirectParamW(appState.instance, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), appState.mainWindow, &SetupProc,
                                0);
    }});
    g_setup = nullptr;
    ASSERT_NE(setup.font, nullptr);
    EXPECT_EQ(std::u16string(setup.made.lfFaceName), u"Tahoma");
    EXPECT_EQ(setup.made.lfHeight, -13);  // -10 * 96 / 72, toward zero
    EXPECT_EQ(setup.made.lfWeight, 800);
    EXPECT_EQ(setup.made.lfUnderline, 1);
    // The button is resized to the measured text plus one edge width on each side, in both
    // directions.
    EXPECT_EQ(setup.button.right - setup.button.left, setup.extent.cx + 2 * GetSystemMetrics(SM_CXEDGE));
    EXPECT_EQ(setup.button.bottom - setup.button.top, setup.extent.cy + 2 * GetSystemMetrics(SM_CYEDGE));
    // The font is handed back to the caller; nothing else deletes it here.
    DeleteObject(setup.font);
}

TEST_F(AboutBox, HelpWhileTheBoxIsOpenOpensNoSecondBox)
{
    UseFullBook(5);
    HFONT fontBefore = nullptr, fontAfter = nullptr;
    Run({[] { PostMessageW(appState.mainWindow, WM_COMMAND, 40004, 0); },
         [&] {
             fontBefore = aboutFont;
             // SendMessageW rather than PostMessageW, so the help handler runs while the first box
             // is open and before the font is read again.
             SendMessageW(appState.mainWindow, WM_HELP, 0, 0);
             fontAfter = aboutFont;
             PostMessageW(Box(), WM_COMMAND, IDOK, 0);
         }});
    EXPECT_NE(fontBefore, nullptr);
    EXPECT_EQ(fontAfter, fontBefore);
    // Only one line naming the box without a result is logged, so the second request opened
    // nothing.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "dialog \"Tavrel (Selvandor)\""), 1);
    EXPECT_EQ(aboutFont, nullptr);
}

// What a text static holds and where it shows it, measured in its own font.
struct TextLine {
    std::u16string text;
    RECT shown{};       // the control, in the dialog's client area
    SIZE needed{};      // the text's one line
    int roomRight = 0;  // the dialog's client width
};

// Takes each STATIC child that has text, skipping empty ones and those starting with '#'. Each
// control's rectangle is moved into client coordinates and its text is measured as one line in the
// font the control returns for WM_GETFONT. Text past 99 units is cut.
std::vector<TextLine> TextLines(HWND dialog)
{
    std::vector<TextLine> lines;
    RECT client;
    GetClientRect(dialog, &client);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        WCHAR name[16] = {}, text[100] = {};
        GetClassNameW(c, name, 16);
        const int n = GetWindowTextW(c, text, 100);
        if (std::u16string(name) != u"STATIC" || n == 0 || text[0] == u'#') continue;
        TextLine line;
        line.text.assign(text, static_cast<size_t>(n));
        GetWindowRect(c, &line.shown);
        // GetWindowRect gives screen coordinates, so each corner is mapped to the client area on
        // its own.
        POINT topLeft{line.shown.left, line.shown.top}, bottomRight{line.shown.right, line.shown.bottom};
        ScreenToClient(dialog, &topLeft);
        ScreenToClient(dialog, &bottomRight);
        line.shown = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        HDC dc = GetDC(c);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(c, WM_GETFONT, 0, 0)));
        GetTextExtentPoint32W(dc, text, n, &line.needed);
        SelectObject(dc, old);
        ReleaseDC(c, dc);
        line.roomRight = client.right;
        lines.push_back(line);
    }
    return lines;
}

// Whether the line shows whole: as wide as its text (or, for a text wider
// than the box, as the box allows) and as tall.
void ExpectWhole(const TextLine& line)
{
    const std::string text = Utf8(line.text);
    const int width = line.shown.right - line.shown.left;
    // A line need not be wider than the box allows: with text needing 200 pixels at left 10 in a
    // box 150 wide, the control must be at least min(200, 140) = 140 wide.
    EXPECT_GE(width, std::min(static_cast<int>(line.needed.cx), static_cast<int>(line.roomRight - line.shown.left)))
        << "\"" << text << "\" needs " << line.needed.cx << " pixels, has " << width;
    EXPECT_LE(line.shown.right, line.roomRight) << text << ": within the box";
    EXPECT_GE(line.shown.bottom - line.shown.top, line.needed.cy) << text << ": one line, not cut";
}

// The version line of the real box, in the user-interface font the desktop
// gives "System" (8 points): with DejaVu Sans, as with most, the 45 x 8
// units of the template (67 x 13 pixels) cut "1.84a" off.
TEST_F(AboutBox, TheVersionLineShowsWhole)
{
    UseFullBook(5);
    std::vector<TextLine> lines;
    // The command posted first opens the box, which the second step measures and then closes.
    Run({[] { PostMessageW(appState.mainWindow, WM_COMMAND, 40004, 0); },
         [&] {
             lines = TextLines(Box());
             PostMessageW(Box(), WM_COMMAND, IDOK, 0);
         }});
    // The version line has to be among the measured lines before all of them are checked.
    const auto version = std::find_if(lines.begin(), lines.end(), [](const TextLine& l) { return l.text == u"Version 1.84a"; });
    ASSERT_NE(version, lines.end());
    for (const TextLine& line : lines) ExpectWhole(line);
}

// The same box laid out with other user-interface faces and sizes: every
// text line shows whole, growing to the box's width at most.
TEST_F(AboutBox, EveryTextLineShowsWholeWithAnyUserInterfaceFont)
{
    UseFullBook(5);
    const struct {
        const char16_t* face;
        WORD points;
    } fonts[] = {{u"System", 8},      {u"DejaVu Sans", 8}, {u"DejaVu Sans", 11},     {u"DejaVu Serif", 10}, {u"Test Fixed", 8},
                 {u"Test Fixed", 12}, {u"Nimbus Sans", 9}, {u"DejaVu Sans Mono", 9}, {u"DejaVu Sans", 20}};
    for (const auto& font : fonts) {
        SCOPED_TRACE(Utf8(font.face) + " " + std::to_string(font.points));
        // Dialog 103's template, in that font.
        std::vector<uint8_t> t;
        auto word = [&](WORD w) {
            t.push_back(static_cast<uint8_t>(w));
            t.push_back(static_cast<uint8_t>(w >> 8));
        };
        auto dword = [&](DWORD d) {
            word(static_cast<WORD>(d));
            word(static_cast<WORD>(d >> 16));
        };
        auto text = [&](const std::u16string& s) {
            word(static_cast<WORD>(s.size()));
            for (char16_t c : s) word(c);
        };
        // DS_SETFONT makes the point size and face follow the caption, so each pass lays the box
        // out in that font.
        dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT);
        dword(0);
        // Three items, one for each entry of statics below.
        word(3);
        for (short v : {0, 0, 130, 85}) word(static_cast<WORD>(v));
        text(u"Tavrel (Selvandor)");
        word(font.points);
        text(font.face);
        const struct {
            const char16_t* text;
            short x, y, cx, cy;
        } statics[] = {{u"Version 1.84a", 7, 24, 45, 8}, {u"Shared for study", 7, 41, 80, 8}, {u"", 7, 7, 81, 8}};
        for (const auto& st : statics) {
            dword(WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT);
            dword(0);
            for (short v : {st.x, st.y, st.cx, st.cy}) word(static_cast<WORD>(v));
            word(0xFFFF);
            text(u"STATIC");
            text(st.text);
        }
        // The dialog procedure is a lambda with no captures, so it can convert to a function
        // pointer; it reaches lines through this static pointer instead.
        static std::vector<TextLine>* seen = nullptr;
        std::vector<TextLine> lines;
        seen = &lines;
        Run({[&] {
            DialogBoxIndirectParamW(
                appState.instance, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), appState.mainWindow,
                [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
                    // AboutProc handles WM_INITDIALOG first, so the statics are measured as it
                    // left them, and then the dialog ends.
                    const BOOL r = AboutProc(d, m, w, l);
                    if (m == WM_INITDIALOG) {
                        *seen = TextLines(d);
                        EndDialog(d, IDOK);
                    }
                    return r;
                },
                0);
        }});
        seen = nullptr;
        // The third static has no text and TextLines skips it, so two lines are expected.
        ASSERT_EQ(lines.size(), 2u);
        for (const TextLine& line : lines) ExpectWhole(line);
    }
}

}  // namespace
