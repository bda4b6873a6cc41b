// Justify as the reader offers it: the Go menu's item spreads the lines of
// both panes, keeps the line at each pane's top, shows its check mark and is
// stored; Copy of a selection and of the lesson gives the same bytes
// justified or not.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "backend/screen.h"
#include "export/clipboard_export.h"
#include "export/rtf.h"
#include "reader/menu_checks.h"
#include "reader_session.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "state/resource_ids.h"
#include "user/window_manager.h"
#include "view/selection.h"
#include "view/text_view.h"
#include "view/view_internal.h"

namespace {

class JustifyMenu : public ReaderSession {
protected:
    // Lessons of right-to-left paragraphs of words of two to seven letters,
    // so that lines end ragged unless they are spread.
    void UseWordyBook()
    {
        std::map<int, std::vector<uint8_t>> lessons;
        for (int lesson = 1; lesson <= 36; ++lesson) {
            std::vector<uint8_t> text;
            for (int r = 0; r < 14; ++r) {
                text.push_back(0xB1);
                text.push_back(0);
                for (int i = 0; i < 300; ++i)
                    text.push_back(static_cast<uint8_t>((i * 7 + r) % 9 == 0 ? ' ' : 97 + (i + r) % 27));
                text.push_back(0);
            }
            text.push_back(0);
            lessons[lesson] = text;
        }
        UseBook(lessons);
    }
};

bool JustifyChecked()
{
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE;
    GetMenuItemInfoW(CommandMenu(MenuBarGoButton), CommandJustify, FALSE, &item);
    return (item.fState & MFS_CHECKED) != 0;
}

int SpreadLines(const TextView* view)
{
    int spread = 0;
    for (const LineRecord* line = view->lines; line && line->flags; ++line) spread += line->spread > 0;
    return spread;
}

// The clipboard's data in a format, as bytes.
std::string Clipboard(UINT format)
{
    size_t length = 0;
    uint8_t* data = ReadClipboard(&length, format);
    std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), length) : std::string();
    std::free(data);
    return bytes;
}

}  // namespace

TEST_F(JustifyMenu, TheMenuItemSpreadsBothPanesKeepsTheTopLinesAndIsStored)
{
    UseWordyBook();
    PutDword(u"LastPosition", 6);
    bool checkedBefore = true, checkedAfter = false;
    int spreadBefore = -1, spreadTop = 0, spreadBottom = 0, topBefore = -1, topAfter = -2;
    Run({[&] {
             checkedBefore = JustifyChecked();
             spreadBefore = SpreadLines(appState.topView) + SpreadLines(paneState.bottomView);
             topBefore = TextView_FindFirstRow(appState.topView).line->start;
             SendMessageW(Main(), WM_COMMAND, CommandJustify, 0);
         },
         [&] {
             checkedAfter = JustifyChecked();
             spreadTop = SpreadLines(appState.topView);
             spreadBottom = SpreadLines(paneState.bottomView);
             topAfter = TextView_FindFirstRow(appState.topView).line->start;
         }});
    EXPECT_FALSE(checkedBefore) << "off for a user with stored settings";
    EXPECT_EQ(spreadBefore, 0);
    EXPECT_TRUE(checkedAfter);
    EXPECT_GT(spreadTop, 14);
    EXPECT_GT(spreadBottom, 14);
    EXPECT_EQ(topAfter, topBefore);
    EXPECT_GT(topBefore, 0);
    EXPECT_EQ(GetDword(u"Justify"), 1u);

    // The next start takes the choice; turning it off is stored as well.
    bool checkedAtStart = false;
    int spreadAtStart = 0, spreadOff = -1;
    Run({[&] {
             checkedAtStart = JustifyChecked();
             spreadAtStart = SpreadLines(appState.topView);
             SendMessageW(Main(), WM_COMMAND, CommandJustify, 0);
         },
         [&] { spreadOff = SpreadLines(appState.topView) + SpreadLines(paneState.bottomView); }});
    EXPECT_TRUE(checkedAtStart);
    EXPECT_EQ(spreadAtStart, spreadTop);
    EXPECT_EQ(spreadOff, 0);
    EXPECT_EQ(GetDword(u"Justify"), 0u);
}

TEST_F(JustifyMenu, CopyGivesTheSameBytesJustifiedOrNot)
{
    UseWordyBook();
    PutDword(u"Justify", 1);
    const UINT rtf = RegisterClipboardFormatW(RtfFormatName);
    struct Copied {
        std::string selectionText, selectionRtf, lessonText, lessonRtf;
    };
    // Copy of the selection and, without it, of the lesson.
    auto copy = [&](Copied& into) {
        SendMessageW(Main(), WM_COMMAND, CommandCopy, 0);
        into.selectionText = Clipboard(0);
        into.selectionRtf = Clipboard(rtf);
        const uint16_t anchor = appState.topView->selAnchor, focus = appState.topView->selFocus;
        TextView_ClearSelection(appState.topView);
        SendMessageW(Main(), WM_COMMAND, CommandCopy, 0);
        into.lessonText = Clipboard(0);
        into.lessonRtf = Clipboard(rtf);
        TextView_Select(appState.topView, anchor, focus);
    };
    Copied justified, ragged;
    int spread = 0, selected = 0;
    Run({[&] {
             // A drag from the right end of the first row over three rows.
             const TextView* top = appState.topView;
             const int y = top->y + 5;
             platform::user::InputEventSink()->penDown(top->x + top->width - 3, y);
             platform::user::InputEventSink()->penMove(top->x + top->width / 3, y + 30);
             platform::user::InputEventSink()->penUp(top->x + top->width / 3, y + 30);
         },
         [&] {
             spread = SpreadLines(appState.topView);
             selected = appState.topView->selFocus - appState.topView->selAnchor;
             copy(justified);
             SendMessageW(Main(), WM_COMMAND, CommandJustify, 0);
         },
         [&] { copy(ragged); }});
    EXPECT_GT(spread, 0);
    EXPECT_NE(selected, 0);
    ASSERT_FALSE(justified.selectionText.empty());
    EXPECT_LT(justified.selectionText.size(), justified.lessonText.size());
    EXPECT_EQ(justified.selectionText.find(std::string("\x20\0\x20\0", 4)), std::string::npos) << "no space added";
    EXPECT_EQ(justified.selectionText, ragged.selectionText);
    EXPECT_EQ(justified.selectionRtf, ragged.selectionRtf);
    EXPECT_FALSE(justified.lessonRtf.empty());
    EXPECT_EQ(justified.lessonText, ragged.lessonText);
    EXPECT_EQ(justified.lessonRtf, ragged.lessonRtf);
}
