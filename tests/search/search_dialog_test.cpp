// The search dialog in a whole reader: keys of the picture and typed
// characters in each mapping mode, OK that finds nothing, and Cancel.
#include <cstring>
#include <string>

#include "platform/runtime.h"
#include "reader_session.h"
#include "resources/resource_ids.h"
#include "search/keyboard.h"
#include "search/search_dialog.h"
#include "shell/app_state.h"

namespace {

using SearchDialogRun = ReaderSession;

std::u16string BoxText(HWND dialog)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, SearchBoxId, text, 64);
    return text;
}

TEST_F(SearchDialogRun, KeysAndTypedWildcardsMakeTheSearchStringInEveryMode)
{
    UseFullBook(10);
    struct Case {
        int32_t mode;
        std::u16string box;  // after keys 1 and 27, then "*" and "?" typed
    };
    const Case cases[] = {
        {1488, u"?*\u05EA\u05D0"},
        {224, u"?*\u00FA\u00E0"},
        {97, u"?*{a"},
    };
    struct Seen {
        std::u16string box;
        std::string searchString;
        bool openAfterMiss = false;
        DWORD selStart = 99, selEnd = 99;
    };
    std::vector<Seen> seen(std::size(cases));
    std::vector<Step> steps;
    HWND dialog = nullptr;
    for (size_t i = 0; i < std::size(cases); ++i) {
        steps.push_back([&, i] {
            appState.font.FontAsciiBase = cases[i].mode;
            PostMessageW(Main(), WM_COMMAND, CommandSearch, 0);
        });
        steps.push_back([&, i] {
            dialog = GetForegroundWindow();
            // The box opens with the last string selected: the first key replaces it.
            KeyboardInsert(dialog, 1);
            KeyboardInsert(dialog, 27);
            SendDlgItemMessageW(dialog, SearchBoxId, WM_CHAR, u'*', 0);
            SendDlgItemMessageW(dialog, SearchBoxId, WM_CHAR, u'?', 0);
            seen[i].box = BoxText(dialog);
            Platform_QueueMessageBoxAnswer(IDOK);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        steps.push_back([&, i] {
            seen[i].searchString = appState.searchString;
            seen[i].openAfterMiss = IsWindow(dialog);
            SendDlgItemMessageW(dialog, SearchBoxId, EM_GETSEL, reinterpret_cast<WPARAM>(&seen[i].selStart),
                                reinterpret_cast<LPARAM>(&seen[i].selEnd));
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
    // Cancel after typing keeps the string the last OK stored. A second
    // request while the dialog is open (another program's command) is
    // turned away and leaves the open one its font.
    std::string afterCancel;
    HFONT fontBefore = nullptr, fontAfter = nullptr;
    steps.push_back([&] { PostMessageW(Main(), WM_COMMAND, CommandSearch, 0); });
    steps.push_back([&] {
        dialog = GetForegroundWindow();
        fontBefore = searchDialog.boxFont;
        SendMessageW(Main(), WM_COMMAND, CommandSearch, 0);
        fontAfter = searchDialog.boxFont;
        SendDlgItemMessageW(dialog, SearchBoxId, WM_CHAR, u'x', 0);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    steps.push_back([&] { afterCancel = appState.searchString; });
    Run(steps);

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].mode);
        EXPECT_EQ(seen[i].box, cases[i].box);
        EXPECT_EQ(seen[i].searchString, "?*{a");
        EXPECT_TRUE(seen[i].openAfterMiss);
        EXPECT_EQ(seen[i].selStart, 0u);
        EXPECT_EQ(seen[i].selEnd, 4u);
    }
    EXPECT_EQ(afterCancel, "?*{a");
    EXPECT_NE(fontBefore, nullptr);
    EXPECT_EQ(fontAfter, fontBefore);
    EXPECT_EQ(searchDialog.boxFont, nullptr) << "deleted with the dialog";
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
