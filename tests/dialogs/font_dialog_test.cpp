// The font chooser in the running reader: the mode buttons and the mode
// kept or changed, the size list, the Hebrew switch, the preview, OK and
// Cancel, the layout, the face name cut to 31 units, the first start, and
// on a desktop the list of pointed families and the pointed preview.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/font_dialog.h"
#include "reader_session.h"
#include "registry/registry_path.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "support/reader_run.h"
#include "view/text_view.h"

namespace {

using FontChooser = ReaderSession;

// Found again by class and caption on every call, so no window handle is kept from one step of a
// run to the next.
HWND Chooser() { return FindWindowW(u"Dialog", u"Choose Font"); }

LRESULT Item(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    // Every query the tests make of a control goes through here to the chooser that is open now;
    // the defaults let a caller pass only the message.
    return SendDlgItemMessageW(Chooser(), id, message, wParam, lParam);
}

std::vector<std::u16string> Entries(int id)
{
    std::vector<std::u16string> out;
    const LRESULT n = Item(id, LB_GETCOUNT);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXTLEN gives the length without the terminating null, so one more unit is
        // reserved for the null that LB_GETTEXT writes; pop_back then drops it.
        std::u16string text(static_cast<size_t>(Item(id, LB_GETTEXTLEN, static_cast<WPARAM>(i))) + 1, u'\0');
        Item(id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.pop_back();
        out.push_back(text);
    }
    return out;
}

std::u16string PreviewText()
{
    WCHAR text[64] = {};
    // At most 63 units plus the null are read. The 27-letter previews compared below fit in that.
    GetDlgItemTextW(Chooser(), PreviewControl, text, 64);
    return text;
}

std::u16string Descending(char16_t base)
{
    std::u16string s;
    // Counts down from base + 26 to base, 27 units in all. For example, base 0x05D0 gives 0x05EA
    // first and 0x05D0 last.
    for (int i = 26; i >= 0; --i) s += static_cast<char16_t>(base + i);
    return s;
}

// The user's pick in a list: selects the entry and tells the dialog, as
// the list box does for a tap.
void Pick(int id, int index)
{
    // LB_SETCURSEL sends no notification of its own, so the LBN_SELCHANGE below is needed for the
    // dialog to react to the pick.
    Item(id, LB_SETCURSEL, static_cast<WPARAM>(index));
    // Sent rather than posted, so the dialog has handled the pick before the next query in the
    // same step.
    SendMessageW(Chooser(), WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(Chooser(), id)));
}

// Posted, so the current step returns before the dialog closes. Each test reads the results in a
// later step.
void Answer(int id) { PostMessageW(Chooser(), WM_COMMAND, static_cast<WPARAM>(id), 0); }

// Posted to the main window for the same reason: the step ends instead of waiting inside the
// dialog while it is open.
void OpenChooser() { PostMessageW(appState.mainWindow, WM_COMMAND, 40006, 0); }

TEST_F(FontChooser, ModeButtonsFollowTheStoredModeAndOkOrCancelDecide)
{
    // checked224 and checked5D0 are the two mode buttons' states as the dialog opens; after is the
    // mode stored once the dialog has closed.
    struct Case {
        uint32_t stored;
        int clicked;  // a mode button clicked before answering, or 0
        int answer;
        LRESULT checked224, checked5D0;
        int32_t after;
    };
    // Stored 97 checks neither button, and clicking 224 then OK stores 224. A click on 1488
    // followed by Cancel leaves the stored 224.
    const Case cases[] = {
        {0, 0, IDCANCEL, BST_UNCHECKED, BST_CHECKED, 1488},  // set at opening, even on Cancel
        {97, 0, IDOK, BST_UNCHECKED, BST_UNCHECKED, 97},
        {224, 0, IDOK, BST_CHECKED, BST_UNCHECKED, 224},
        {224, Mode1488Button, IDCANCEL, BST_CHECKED, BST_UNCHECKED, 224},
        {97, Mode224Button, IDOK, BST_UNCHECKED, BST_UNCHECKED, 224},
    };
    UseFullBook(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " clicked " << c.clicked << " answer " << c.answer);
        PutDword(u"FontAsciiBase", c.stored);
        // The -1 starting values cannot come from the dialog, so a step that never ran makes the
        // checks fail.
        LRESULT checked224 = -1, checked5D0 = -1;
        int32_t after = -1;
        Run({OpenChooser,
             [&] {
                 ASSERT_NE(Chooser(), nullptr);
                 checked224 = Item(Mode224Button, BM_GETCHECK);
                 checked5D0 = Item(Mode1488Button, BM_GETCHECK);
                 // BM_CLICK goes through the button's own click path, so the dialog is notified
                 // just as it would be for a tap.
                 if (c.clicked) Item(c.clicked, BM_CLICK);
                 Answer(c.answer);
             },
             [&] { after = appState.font.FontAsciiBase; }});
        EXPECT_EQ(checked224, c.checked224);
        EXPECT_EQ(checked5D0, c.checked5D0);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(FontChooser, SizeListSelectsTheStoredSizeAsReadAndKeepsAnUnlistedOne)
{
    const std::vector<std::u16string> standard = {u"10", u"11", u"12", u"14", u"16", u"18", u"20",
                                                  u"22", u"24", u"26", u"28", u"32", u"52", u"72"};
    struct Case {
        uint32_t stored;
        int32_t read;  // a stored size below the list is read as its smallest
        LRESULT selected;
    };
    // A stored 8 is read as 10 and selects index 0. A stored 13 is kept as 13 but selects nothing
    // (LB_ERR). A stored 20 selects index 6.
    const Case cases[] = {{8, 10, 0}, {13, 13, LB_ERR}, {20, 20, 6}};
    UseFullBook(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.stored);
        PutDword(u"FontSize", c.stored);
        std::vector<std::u16string> entries;
        // -2 is used because -1 is LB_ERR, one of the expected answers.
        LRESULT selected = -2;
        int32_t after = -1;
        Run({OpenChooser,
             [&] {
                 entries = Entries(SizeListControl);
                 selected = Item(SizeListControl, LB_GETCURSEL);
                 Answer(IDOK);
             },
             [&] { after = appState.font.size; }});
        EXPECT_EQ(entries, standard);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(after, c.read);
    }
}

TEST_F(FontChooser, TheBottomBoxGivesTheSizeListToTheCommentary)
{
    // Standard sizes: index 2 is 12, 3 is 14, 5 is 18, 6 is 20.
    UseFullBook(5);
    PutDword(u"FontSize", 12);
    struct Seen {
        LRESULT selected;
        int32_t top, bottom;
    };
    std::vector<Seen> seen;
    // Each look records the list's selection, the main font size and the commentary size at that
    // moment.
    auto look = [&] { seen.push_back(Seen{Item(SizeListControl, LB_GETCURSEL), appState.font.size, paneState.commentarySize}); };
    Run({OpenChooser,
         [&] {
             look();  // the main text's 12
             // The box checked: the commentary follows the main text, so the
             // list still shows 12; 18 is picked for it.
             Item(BottomSizeButton, BM_SETCHECK, BST_CHECKED);
             // BM_SETCHECK does not notify the dialog, so the BN_CLICKED is sent by hand after it.
             SendMessageW(Chooser(), WM_COMMAND, MAKEWPARAM(BottomSizeButton, BN_CLICKED), 0);
             look();
             // Index 5 is 18. It is taken as the commentary's size because the box is checked.
             Pick(SizeListControl, 5);
             // Cleared again: the main text's size, and 20 picked for it.
             Item(BottomSizeButton, BM_SETCHECK, BST_UNCHECKED);
             SendMessageW(Chooser(), WM_COMMAND, MAKEWPARAM(BottomSizeButton, BN_CLICKED), 0);
             look();
             // Index 6 is 20, this time for the main text.
             Pick(SizeListControl, 6);
             Answer(IDOK);
         },
         [&] {
             look();
             // The list is gone once the dialog has closed, so this slot is reused to hold the
             // size the bottom pane actually draws with.
             seen.back().selected = paneState.bottomView->font.size;
         },
         // Opened again, the box shows the commentary's own 18.
         OpenChooser,
         [&] {
             Item(BottomSizeButton, BM_SETCHECK, BST_CHECKED);
             SendMessageW(Chooser(), WM_COMMAND, MAKEWPARAM(BottomSizeButton, BN_CLICKED), 0);
             look();
             Answer(IDCANCEL);
         }});
    // Five looks: three while the dialog is first open, one after OK, and one after it is opened
    // again.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].selected, 2);
    EXPECT_EQ(seen[1].selected, 2);
    EXPECT_EQ(seen[2].selected, 2) << "the main text's size again";
    EXPECT_EQ(seen[3].top, 20);
    EXPECT_EQ(seen[3].bottom, 18);
    // 18 here and 5 in the next look show that the commentary's size survived both the OK and the
    // reopening.
    EXPECT_EQ(seen[3].selected, 18) << "the commentary pane drawn at its own size";
    EXPECT_EQ(seen[4].selected, 5);
    EXPECT_EQ(GetDword(u"CommentarySize"), 18u);
    EXPECT_EQ(GetDword(u"FontSize"), 20u);
}

TEST_F(FontChooser, TextSizeStepsWalkTheSizesTheListOffers)
{
    UseFullBook(5);
    PutDword(u"FontSize", 20);
    std::vector<std::u16string> entries;
    Run({OpenChooser, [&] {
             entries = Entries(SizeListControl);
             Answer(IDCANCEL);
         }});
    std::vector<int> listed;
    // The entries hold only ASCII digits, so copying the units one by one into a narrow string is
    // enough for stoi.
    for (const auto& e : entries) listed.push_back(std::stoi(std::string(e.begin(), e.end())));
    ASSERT_GT(listed.size(), 2u);
    // Up from the first entry and down from the last visit every entry.
    std::vector<int> up{listed.front()}, down{listed.back()};
    // The bound of one more than the list's length stops a step that keeps changing the size. The
    // comparison below then fails instead of looping forever.
    while (up.size() < listed.size() + 1 && FontDialog_StepSize(up.back(), 1) != up.back())
        up.push_back(FontDialog_StepSize(up.back(), 1));
    while (down.size() < listed.size() + 1 && FontDialog_StepSize(down.back(), -1) != down.back())
        down.push_back(FontDialog_StepSize(down.back(), -1));
    EXPECT_EQ(up, listed);
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(down, listed);
    // Sizes the list lacks step to their neighbours; 0 is the layer's 16.
    struct Case {
        int size, step, expected;
    };
    // 13 steps to its neighbours 14 and 12. 8 goes up to 10 but not down. 100 goes down to 72 but
    // not up. 0 is taken as 16, giving 18 and 14. A step of 0 changes nothing.
    for (const Case& c : {Case{13, 1, 14}, Case{13, -1, 12}, Case{8, 1, 10}, Case{8, -1, 8}, Case{100, 1, 100}, Case{100, -1, 72},
                          Case{0, 1, 18}, Case{0, -1, 14}, Case{16, 0, 16}})
        EXPECT_EQ(FontDialog_StepSize(c.size, c.step), c.expected) << c.size << " by " << c.step;
}

TEST_F(FontChooser, AHebrewFaceSwitchesTo1488AndOkStoresFaceSizeAndModeForBothPanes)
{
    UseFullBook(5);
    PutDword(u"FontAsciiBase", 224);
    std::u16string hebrewFace, preview;
    LRESULT checked224 = -1, checked5D0 = -1;
    FontSpec top{}, bottom{};
    Run({OpenChooser,
         [&] {
             // Walks the dialog's own list of faces and takes the first one whose character set is
             // Hebrew.
             for (FaceNode* node = fontDialogState.firstNode; node; node = node->next)
                 if (node->charSet == HEBREW_CHARSET) {
                     hebrewFace = node->faceName;
                     break;
                 }
             // With no such face the dialog is closed at once. The test is skipped after the run,
             // so that the run still ends cleanly.
             if (hebrewFace.empty()) return Answer(IDCANCEL);
             // LB_FINDSTRING with a start of -1 searches the whole list. The index it finds is
             // handed to Pick as the user's choice.
             Pick(FaceListControl, static_cast<int>(Item(FaceListControl, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(hebrewFace.c_str()))));
             Pick(SizeListControl, 6);  // 20
             checked224 = Item(Mode224Button, BM_GETCHECK);
             checked5D0 = Item(Mode1488Button, BM_GETCHECK);
             preview = PreviewText();
             Answer(IDOK);
         },
         [&] {
             top = appState.topView->font;
             bottom = paneState.bottomView->font;
         }});
    if (hebrewFace.empty()) GTEST_SKIP() << "no installed family has the Hebrew letters";
    EXPECT_EQ(checked224, BST_UNCHECKED);
    EXPECT_EQ(checked5D0, BST_CHECKED);
    EXPECT_EQ(preview, Descending(0x05D0));
    // OK must give the same face, size and mode to the stored font and to both panes.
    for (const FontSpec* spec : {&appState.font, &top, &bottom}) {
        EXPECT_EQ(std::u16string(spec->faceName), hebrewFace);
        EXPECT_EQ(spec->size, 20);
        EXPECT_EQ(spec->FontAsciiBase, 1488);
    }
}

TEST_F(FontChooser, ClickingAModeChangesThePreviewAtOnceAndCancelLeavesEverything)
{
    UseFullBook(5);
    PutDword(u"FontAsciiBase", 1488);
    std::u16string before, after;
    int32_t modeWhileOpen = 0;
    FontSpec stored{}, top{};
    Run({OpenChooser,
         [&] {
             before = PreviewText();
             // Clicked while the mode is 1488, which this test stored before opening.
             Item(Mode224Button, BM_CLICK);
             after = PreviewText();
             // The stored mode is read while the dialog is still open, to show that a click
             // changes only the preview.
             modeWhileOpen = appState.font.FontAsciiBase;
             // Index 13 is 72, the last size. Face 0 is the first in the list. Both picks should
             // be discarded by Cancel.
             Pick(SizeListControl, 13);
             Pick(FaceListControl, 0);
             Answer(IDCANCEL);
         },
         [&] {
             stored = appState.font;
             top = appState.topView->font;
         }});
    EXPECT_EQ(before, Descending(0x05D0));
    EXPECT_EQ(after, Descending(0x00E0));
    EXPECT_EQ(modeWhileOpen, 1488);
    // The test expects Test Fixed at 12 in mode 1488 in both the stored font and the top pane,
    // none of the picks made.
    for (const FontSpec* spec : {&stored, &top}) {
        EXPECT_EQ(std::u16string(spec->faceName), u"Test Fixed");
        EXPECT_EQ(spec->size, 12);
        EXPECT_EQ(spec->FontAsciiBase, 1488);
    }
}

TEST_F(FontChooser, LaysItsControlsOutForTheClientSize)
{
    UseFullBook(5);
    struct Placed {
        int id;
        int x, y, width, height;
    };
    const Placed placed[] = {{FaceListControl, 7, 7, 143, 162}, {SizeListControl, 157, 59, 76, 110},
                             {PreviewControl, 7, 169, 226, 85}, {Mode224Button, 157, 24, 76, 10},
                             {Mode1488Button, 157, 41, 76, 10}, {BottomSizeButton, 157, 7, 76, 10}};
    std::vector<RECT> got;
    Run({OpenChooser, [&] {
             // WM_SIZE is sent straight to the dialog with a 240 by 268 client area, so the layout
             // does not depend on the screen the test runs on.
             SendMessageW(Chooser(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(240, 268));
             POINT origin{0, 0};
             // Converting the client origin to screen coordinates lets each control's window
             // rectangle be expressed relative to the client area.
             ClientToScreen(Chooser(), &origin);
             for (const Placed& p : placed) {
                 RECT r;
                 GetWindowRect(GetDlgItem(Chooser(), p.id), &r);
                 // The right and bottom fields are reused here to carry the width and height,
                 // which is why they are compared with width and height below.
                 got.push_back(RECT{r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top});
             }
             Answer(IDCANCEL);
         }});
    ASSERT_EQ(got.size(), std::size(placed));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(placed[i].id);
        EXPECT_EQ(got[i].left, placed[i].x);
        EXPECT_EQ(got[i].top, placed[i].y);
        EXPECT_EQ(got[i].right, placed[i].width);
        EXPECT_EQ(got[i].bottom, placed[i].height);
    }
}

TEST_F(FontChooser, AFaceNameLongerThan31UnitsIsCut)
{
    UseFullBook(5);
    const std::u16string longName(40, u'Q');
    std::u16string stored;
    Run({OpenChooser,
         [&] {
             // The 40-unit name is added to the list by hand, so the test does not need an
             // installed family with so long a name.
             Item(FaceListControl, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longName.c_str()));
             Pick(FaceListControl, static_cast<int>(Item(FaceListControl, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(longName.c_str()))));
             Answer(IDOK);
         },
         [&] { stored = appState.font.faceName; }});
    // Only the first 31 units are expected to reach the stored face name.
    EXPECT_EQ(stored, longName.substr(0, 31));
}

TEST_F(FontChooser, AStoredFaceThatIsNotInstalledSelectsNothingAndOkKeepsIt)
{
    UseFullBook(5);
    PutSettingString(u"FontName", u"No Such Family 7Zq");
    // Starts at 0, a valid index, so the expected LB_ERR can only come from the dialog.
    LRESULT selected = 0;
    std::u16string stored;
    Run({OpenChooser,
         [&] {
             selected = Item(FaceListControl, LB_GETCURSEL);
             Answer(IDOK);
         },
         [&] { stored = appState.font.faceName; }});
    EXPECT_EQ(selected, LB_ERR);
    EXPECT_EQ(stored, u"No Such Family 7Zq");
}

TEST_F(FontChooser, FirstStartOpensItOverTheMainWindowAndCancelStillGivesBothPanesTheFont)
{
    UseFullBook(5);
    // No face stored, and a stored mode of 0, which the dialog turns into
    // 1488 as it opens: the panes, made with 0, show 1488 only if the font
    // was given to them again.
    Registry_SetPath(directory_ + "/first.reg");
    // A mode of 0 is stored in the fresh settings file that the line above selects.
    PutDword(u"FontAsciiBase", 0);
    HWND owner = nullptr;
    bool mainDisabled = false;
    int32_t topMode = 0, bottomMode = 0;
    // There is no OpenChooser step: on a first start the dialog is expected to be up already when
    // the first step runs.
    Run({[&] {
             ASSERT_NE(Chooser(), nullptr);
             owner = GetWindow(Chooser(), GW_OWNER);
             mainDisabled = !IsWindowEnabled(appState.mainWindow);
             Answer(IDCANCEL);
         },
         [&] {
             topMode = appState.topView->font.FontAsciiBase;
             bottomMode = paneState.bottomView->font.FontAsciiBase;
         }});
    EXPECT_EQ(owner, appState.mainWindow);
    EXPECT_TRUE(mainDisabled);
    EXPECT_EQ(topMode, 1488);
    EXPECT_EQ(bottomMode, 1488);
    // The log must hold exactly one closing of the chooser with result 2, which is the value of
    // IDCANCEL.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "dialog \"Choose Font\" -> 2"), 1);
}

// Whether the face list's selection stands on one of its whole rows.
bool SelectedFaceShown()
{
    const LRESULT face = Item(FaceListControl, LB_GETCURSEL);
    const LRESULT top = Item(FaceListControl, LB_GETTOPINDEX);
    RECT client{};
    GetClientRect(GetDlgItem(Chooser(), FaceListControl), &client);
    // The integer division counts only whole rows. For example, a client area 162 high with rows
    // 16 high gives 10 rows, so with a top index of 5 the entries 5 to 14 count as shown.
    const LRESULT rows = (client.bottom - client.top) / Item(FaceListControl, LB_GETITEMHEIGHT);
    // No selection counts as not shown. A selection above the top index or below the last whole
    // row is not shown either.
    return face != LB_ERR && face >= top && face < top + rows;
}

TEST_F(FontChooser, FirstStartSelectsTheSizeThePanesStartWithAndKeepsTheSelectedFaceInView)
{
    // No size stored: the panes draw at 16, so the list shows 16 selected
    // and OK keeps it. The drawn face is selected, and it stays in view
    // whatever size the dialog is given once open, as a desktop's window
    // manager may give it one.
    UseFullBook(5);
    Registry_SetPath(directory_ + "/first.reg");
    std::u16string sizeShown;
    std::vector<std::pair<int, bool>> faceShown;  // client height, 0 as opened
    int32_t stored = -1;
    // Again the first step runs against a dialog that opened without being asked for.
    Run({[&] {
             ASSERT_NE(Chooser(), nullptr);
             const LRESULT size = Item(SizeListControl, LB_GETCURSEL);
             if (size != LB_ERR) sizeShown = Entries(SizeListControl).at(static_cast<size_t>(size));
             faceShown.emplace_back(0, SelectedFaceShown());
             // Each height is sent after opening, both taller and shorter than the first layout.
             // The selected face must stay on a whole row after each one.
             for (int height : {200, 1000, 160}) {
                 SendMessageW(Chooser(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(240, height));
                 faceShown.emplace_back(height, SelectedFaceShown());
             }
             Answer(IDOK);
         },
         [&] { stored = appState.font.size; }});
    EXPECT_EQ(sizeShown, u"16");
    EXPECT_EQ(stored, 16);
    for (const auto& [height, shown] : faceShown) EXPECT_TRUE(shown) << "dialog height " << height;
}

TEST_F(FontChooser, ASecondRequestWhileItIsOpenLeavesTheOpenOneWhole)
{
    UseFullBook(5);
    LRESULT facesBefore = 0, facesAfter = 0;
    int32_t size = 0;
    Run({OpenChooser,
         [&] {
             facesBefore = Item(FaceListControl, LB_GETCOUNT);
             // Sent, not posted, so the second request has been handled before the face count is
             // read again.
             SendMessageW(appState.mainWindow, WM_COMMAND, 40006, 0);
             facesAfter = Item(FaceListControl, LB_GETCOUNT);
             Pick(SizeListControl, 8);  // 24
             Answer(IDOK);
         },
         [&] { size = appState.font.size; }});
    EXPECT_EQ(facesAfter, facesBefore);
    // std::count matches whole entries, so this counts only the log line for the opening, without
    // a result. It must appear once.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "dialog \"Choose Font\""), 1);
    EXPECT_EQ(size, 24);
}

bool Has(const std::vector<std::u16string>& list, const std::u16string& entry)
{
    // A linear search; the lists are small.
    return std::find(list.begin(), list.end(), entry) != list.end();
}

TEST_F(FontChooser, OnADesktopTheFaceListShowsThePointedFamiliesAndAllFontsTheRest)
{
    UseFullBook(5);
    int families = 0;
    // A null family name enumerates one entry per installed family. The counter is passed through
    // the LPARAM.
    EnumFontFamiliesW(
        nullptr, nullptr,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) {
            ++*reinterpret_cast<int*>(p);
            // Returning nonzero keeps the enumeration going.
            return 1;
        },
        reinterpret_cast<LPARAM>(&families));
    struct Case {
        int width, height;
        bool filtered;
    };
    // The handheld's dialog lists every family, as it did.
    for (const Case& c : {Case{1280, 720, true}, Case{240, 320, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The fixture's screen size decides whether the dialog behaves as on a desktop (1280 by
        // 720) or as on a handheld (240 by 320).
        screenWidth_ = c.width;
        screenHeight_ = c.height;
        std::vector<std::u16string> shown, all, again;
        bool boxVisible = true;
        Run({OpenChooser, [&] {
                 shown = Entries(FaceListControl);
                 boxVisible = IsWindowVisible(GetDlgItem(Chooser(), AllFontsButton));
                 // On the filtered list, clicking the box once shows every family and clicking it
                 // again brings back the first list.
                 if (c.filtered) {
                     Item(AllFontsButton, BM_CLICK);
                     all = Entries(FaceListControl);
                     Item(AllFontsButton, BM_CLICK);
                     again = Entries(FaceListControl);
                 }
                 Answer(IDCANCEL);
             }});
        EXPECT_EQ(boxVisible, c.filtered);
        EXPECT_TRUE(Has(shown, u"David CLM"));
        EXPECT_TRUE(Has(shown, u"Noto Sans Hebrew"));
        // Points the book's text without the holam for vav, which it never
        // draws.
        EXPECT_TRUE(Has(shown, u"Aharoni CLM"));
        if (!c.filtered) {
            // The unfiltered list must hold exactly as many entries as the families counted above.
            EXPECT_EQ(static_cast<int>(shown.size()), families);
            continue;
        }
        // DejaVu Serif has no Hebrew at all, Ellinia CLM the letters without
        // the points: listed only with "All Fonts". DejaVu Sans has both.
        EXPECT_FALSE(Has(shown, u"DejaVu Serif"));
        EXPECT_FALSE(Has(shown, u"Ellinia CLM"));
        EXPECT_TRUE(Has(shown, u"DejaVu Sans"));
        EXPECT_TRUE(Has(all, u"DejaVu Serif"));
        EXPECT_TRUE(Has(all, u"Ellinia CLM"));
        EXPECT_EQ(static_cast<int>(all.size()), families);
        for (const std::u16string& face : shown) EXPECT_TRUE(Has(all, face));
        // The second click must restore the filtered list exactly, in the same order.
        EXPECT_EQ(again, shown);
    }
}

TEST_F(FontChooser, OnADesktopAStoredFaceWithoutPointsOpensTheListWithAllFonts)
{
    UseFullBook(5);
    screenWidth_ = 1280;
    screenHeight_ = 720;
    PutSettingString(u"FontName", u"DejaVu Serif");
    LRESULT box = -1;
    std::u16string selected;
    Run({OpenChooser, [&] {
             // The box is checked on opening because the stored face is one that the filtered list
             // leaves out. The face is still selected in the full list.
             box = Item(AllFontsButton, BM_GETCHECK);
             const LRESULT index = Item(FaceListControl, LB_GETCURSEL);
             if (index != LB_ERR) selected = Entries(FaceListControl).at(static_cast<size_t>(index));
             Answer(IDCANCEL);
         }});
    EXPECT_EQ(box, BST_CHECKED);
    EXPECT_EQ(selected, u"DejaVu Serif");
}

// Separate blobs of ink (8-connected dark pixels) in a rectangle of the
// window's client area.
int InkBlobs(HWND window)
{
    // The client rectangle's left and top are 0, so its right and bottom are the width and height.
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right, h = client.bottom;
    HDC dc = GetDC(window);
    // One byte per pixel, row by row. 1 marks ink and is cleared once the pixel has been counted
    // into a blob.
    std::vector<uint8_t> ink(static_cast<size_t>(w) * h);
    // The channel sum runs from 0 to 765. This limit (384) treats a pixel as ink when its average
    // channel is below 128.
    constexpr int Dark = 0x180;  // red + green + blue below this is ink
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // GetPixel reads what is painted now, so the caller updates the window first.
            ink[static_cast<size_t>(y) * w + x] = (GetRValue(c) + GetGValue(c) + GetBValue(c)) < Dark;
        }
    ReleaseDC(window, dc);
    // The border is no text.
    constexpr int Border = 2;
    int blobs = 0;
    std::vector<std::pair<int, int>> stack;
    // Pixels within the border are neither counted nor spread into, so a frame drawn round the
    // control does not join the letters into one blob.
    for (int y = Border; y < h - Border; ++y)
        for (int x = Border; x < w - Border; ++x) {
            if (!ink[static_cast<size_t>(y) * w + x]) continue;
            ++blobs;
            // A depth-first flood fill with an explicit stack. Each pixel is cleared as it is
            // pushed, so it enters the stack at most once.
            stack.assign(1, {x, y});
            ink[static_cast<size_t>(y) * w + x] = 0;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        // All eight neighbours are tried, so pixels touching only at a corner
                        // still belong to the same blob.
                        if (nx < Border || ny < Border || nx >= w - Border || ny >= h - Border) continue;
                        uint8_t& cell = ink[static_cast<size_t>(ny) * w + nx];
                        if (!cell) continue;
                        cell = 0;
                        stack.push_back({nx, ny});
                    }
            }
        }
    return blobs;
}

int Letters(const std::u16string& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char16_t c) {
        // Three ranges: 0x05D0 to 0x05EA, 0x00E0 to 0x00FA, and 0xFB1D to 0xFB4F. The second range
        // is the one Descending(0x00E0) fills in mode 224.
        return (c >= 0x05D0 && c <= 0x05EA) || (c >= 0x00E0 && c <= 0x00FA) || (c >= 0xFB1D && c <= 0xFB4F);
    }));
}

int Points(const std::u16string& text)
{
    // Counts the units from 0x05B0 to 0x05C2, which the test treats as points.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char16_t c) { return c >= 0x05B0 && c <= 0x05C2; }));
}

TEST_F(FontChooser, OnADesktopThePreviewShowsAPointedSentenceOfTheLessonInThePickedFaceAndMode)
{
    // A lesson whose paragraph is pointed: every letter has a point under
    // it (hiriq, kamatz, patach in turn), stored in drawn order.
    std::vector<uint8_t> lesson;
    // One attribute byte then a 0 open the paragraph; two 0 bytes close the lesson below.
    const uint8_t attribute = ParagraphEnd | AlignRight | ReversedBit | 1;
    lesson.push_back(attribute);
    lesson.push_back(0);
    // 12 words of four letters each, with a SpaceCode between words but none before the first.
    for (int word = 0; word < 12; ++word) {
        if (word) lesson.push_back(SpaceCode);
        for (int letter = 0; letter < 4; ++letter) {
            // Letter codes cycle through the 22 values from 97 to 118. For example, word 5 letter
            // 2 is letter 22, and 22 % 22 gives 97.
            lesson.push_back(static_cast<uint8_t>(97 + (word * 4 + letter) % 22));
            // Each letter is followed by its point code, cycling 21, 22, 23 with the letter's
            // place in the word.
            lesson.push_back(static_cast<uint8_t>(21 + letter % 3));
        }
    }
    lesson.push_back(0);
    lesson.push_back(0);
    std::map<int, std::vector<uint8_t>> lessons;
    // Lesson 1 is the pointed one. The other 35 come from LessonOf(5), so the book has 36 lessons.
    for (int i = 1; i <= 36; ++i) lessons[i] = i == 1 ? lesson : LessonOf(5);
    UseBook(lessons);
    screenWidth_ = 800;
    screenHeight_ = 600;
    PutSettingString(u"FontName", u"David CLM");
    PutDword(u"FontSize", 40);
    std::u16string pointed, bare;
    int pointedBlobs = 0;
    LOGFONTW previewFont{};
    Run({OpenChooser, [&] {
             HWND preview = GetDlgItem(Chooser(), PreviewControl);
             // The font handle the preview reports is turned back into a LOGFONT to check its face
             // and height.
             GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(preview, WM_GETFONT, 0, 0)), sizeof previewFont, &previewFont);
             // The preview is painted before its pixels are read, so InkBlobs sees the drawn text.
             UpdateWindow(preview);
             pointed = PreviewText();
             pointedBlobs = InkBlobs(preview);
             Item(Mode224Button, BM_CLICK);
             bare = PreviewText();
             Answer(IDCANCEL);
         }});
    EXPECT_EQ(std::u16string(previewFont.lfFaceName), u"David CLM");
    EXPECT_EQ(previewFont.lfHeight, 40);  // not a size of the list: the current one all the same
    // Whole words, more than one, each letter with its point.
    ASSERT_GE(Letters(pointed), 8);
    // Every letter in the preview must carry one point, as every letter of the lesson does.
    EXPECT_EQ(Points(pointed), Letters(pointed));
    // Mode 224: the code page's letters, no points (more of them fit).
    EXPECT_GE(Letters(bare), Letters(pointed));
    // Mode 224 shows no points at all. At least as many letters as before must fit.
    EXPECT_EQ(Points(bare), 0);
    // The points are ink of their own, a dot or a bar under each letter:
    // bare Hebrew letters come to about one blob each (a few letters have
    // two parts), pointed ones to two.
    EXPECT_GE(pointedBlobs, Letters(pointed) * 3 / 2) << pointedBlobs << " blobs for " << Letters(pointed) << " letters";
}

}  // namespace
