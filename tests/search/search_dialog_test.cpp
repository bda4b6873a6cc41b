// The search dialog in a whole reader: keys of the picture and typed
// characters in each mapping mode, OK that finds nothing, and Cancel; the
// stored string through open and OK in every mode, every drawn pixel of the
// keyboard against the hit test, and a hit from OK shown as Search Again
// shows it.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "dialogs/keyboard.h"
#include "dialogs/search_dialog.h"
#include "platform/runtime.h"
#include "reader_session.h"
#include "startup/runtime.h"
#include "state/app_state.h"
#include "state/resource_ids.h"
#include "support/reader_run.h"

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

namespace {

// The box shows the stored string as OK takes it back, in every mapping mode
// and with Reverse on or off: open, OK, open, OK leaves searchString as it
// was, and a string the book holds is found each time.
TEST_F(SearchDialogRun, OpenAndOkLeaveTheStoredStringAsItWasInEveryModeAndWithReverse)
{
    UseFullBook(10);
    struct Case {
        int32_t mode;
        bool reverse;
        std::string stored;
        std::u16string box;
        bool inTheBook;
    };
    const Case cases[] = {
        {1488, false, "abc", u"\u05D0\u05D1\u05D2", true},
        {1488, true, "abc", u"\u05D0\u05D1\u05D2", true},  // stored order, not reversed
        {224, false, "abc", u"\u00E0\u00E1\u00E2", true},
        {224, true, "a?c", u"\u00E0?\u00E2", true},
        {97, false, "abc", u"abc", true},  // the letters the keys insert in mode 97
        {97, true, "b*d", u"b*d", true},
        {0x7FFFFFFF, true, "abc", u"\u00E0\u00E1\u00E2", true},  // a mode no chooser sets: 224's letters
        {1488, true, "a(c", u"\u05D0(\u05D2", false},            // brackets are not mirrored
        {224, false,
         "\xE0"
         "bc",
         u"\u01E0\u00E1\u00E2", false},  // a code whose own unit is a mode 224 letter
        {1488, false,
         "A\x10"
         "bc",
         u"A\u0010\u05D1\u05D2", false},  // marked letters stay the codes typed
    };
    struct Seen {
        std::u16string first, second;
        std::string afterFirst, afterSecond;
        size_t logFrom = 0, logTo = 0;
    };
    std::vector<Seen> seen(std::size(cases));
    std::vector<Step> steps;
    HWND dialog = nullptr;
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (int round = 0; round < 2; ++round) {
            steps.push_back([&, i, round] {
                if (round == 0) seen[i].logFrom = log_.size();
                appState.font.FontAsciiBase = cases[i].mode;
                appState.Flags = cases[i].reverse ? appState.Flags | FlagReverse : appState.Flags & ~FlagReverse;
                std::memset(appState.searchString, 0, sizeof appState.searchString);
                if (round == 0) std::memcpy(appState.searchString, cases[i].stored.data(), cases[i].stored.size());
                else std::memcpy(appState.searchString, seen[i].afterFirst.data(), seen[i].afterFirst.size());
                PostMessageW(Main(), WM_COMMAND, CommandSearch, 0);
            });
            steps.push_back([&, i, round] {
                dialog = GetForegroundWindow();
                (round == 0 ? seen[i].first : seen[i].second) = BoxText(dialog);
                Platform_QueueMessageBoxAnswer(IDOK);
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            });
            steps.push_back([&, i, round] {
                (round == 0 ? seen[i].afterFirst : seen[i].afterSecond) = appState.searchString;
                seen[i].logTo = log_.size();
                if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            });
        }
    }
    Run(steps);

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("mode " + std::to_string(cases[i].mode) + (cases[i].reverse ? ", Reverse" : "") + ", \"" + cases[i].stored +
                     "\"");
        EXPECT_EQ(seen[i].first, cases[i].box);
        EXPECT_EQ(seen[i].second, cases[i].box);
        EXPECT_EQ(seen[i].afterFirst, cases[i].stored);
        EXPECT_EQ(seen[i].afterSecond, cases[i].stored);
        // A string the book holds is found both times.
        int notFound = 0;
        for (size_t at = seen[i].logFrom; at < seen[i].logTo && at < log_.size(); ++at)
            notFound += log_[at].find("Not Found!") != std::string::npos;
        EXPECT_EQ(notFound, cases[i].inTheBook ? 0 : 2);
    }
}

}  // namespace

namespace {

// A hit shows the same whichever way the search started: OK in the dialog
// (whose closing repaints the panes it covered) or Search Again, each from
// the same stored state: the text scrolled to the hit, highlighted, and the
// lesson's title box at the foot of its pane.
TEST_F(SearchDialogRun, AHitFromTheDialogShowsAsSearchAgainShowsIt)
{
    // Lessons with a title line, for a title box to show.
    std::map<int, std::vector<uint8_t>> lessons;
    for (int lesson = 1; lesson <= 36; ++lesson) {
        std::vector<uint8_t> text = {0xDC, 0, 'z', 'y', 'x', 0};
        const std::vector<uint8_t> body = LessonOf(10 + lesson);
        text.insert(text.end(), body.begin(), body.end());
        lessons[lesson] = text;
    }
    UseBook(lessons);
    auto screen = [] {
        const platform::backend::Screen* s = platform::startup::RunningScreen();
        return std::vector<uint32_t>(s->pixels(), s->pixels() + s->width() * s->height());
    };
    auto storedStart = [this] {
        PutDword(u"Lesson", 1);
        PutDword(u"LastPosition", 0);
        PutDword(u"BottomSectionLastPosition", 0);
        PutSetting(u"SearchString", REG_BINARY, "pqr", 4);
    };

    std::vector<uint32_t> fromDialog, fromSearchAgain;
    std::string logOfDialog;
    storedStart();
    HWND dialog = nullptr;
    Run({[&] { PostMessageW(Main(), WM_COMMAND, CommandSearch, 0); },
         [&] {
             dialog = GetForegroundWindow();
             PostMessageW(dialog, WM_COMMAND, IDOK, 0);  // the stored string, as the box shows it
         },
         [&] {
             EXPECT_FALSE(IsWindow(dialog)) << "found: the dialog closed";
             fromDialog = screen();
         }});
    storedStart();
    Run({[&] { PostMessageW(Main(), WM_COMMAND, CommandSearchAgain, 0); }, [&] { fromSearchAgain = screen(); }});

    ASSERT_FALSE(fromSearchAgain.empty());
    ASSERT_EQ(fromDialog.size(), fromSearchAgain.size());
    const auto count = [](const std::vector<uint32_t>& pixels, uint32_t colour) {
        return std::count(pixels.begin(), pixels.end(), colour);
    };
    EXPECT_GT(count(fromSearchAgain, 0xFF0000u), 0) << "Search Again shows the title box (red frame)";
    EXPECT_GT(count(fromSearchAgain, 0xFFFF00u), 0) << "and the highlight (yellow)";
    EXPECT_EQ(count(fromDialog, 0xFF0000u), count(fromSearchAgain, 0xFF0000u)) << "the dialog's hit shows the title box too";
    size_t different = 0;
    for (size_t i = 0; i < fromDialog.size(); ++i) different += fromDialog[i] != fromSearchAgain[i];
    EXPECT_EQ(different, 0u) << "the two screens differ in " << different << " pixels";
}

}  // namespace

namespace {

// Every pixel the keyboard picture draws on the screen (each key's whole
// frame and letter, and the space bar) inserts, when tapped, the key that
// the picture shows there: the picture stands where the hit test looks.
TEST_F(SearchDialogRun, EveryDrawnPixelOfAKeyInsertsThatKey)
{
    UseFullBook(10);
    struct Miss {
        int x, y, drawn, hit;
    };
    std::vector<Miss> misses;
    int inked = 0;
    std::vector<int> inkPerKey(LastKey + 1, 0);
    POINT corner{-1, -1};
    Run({[&] { PostMessageW(Main(), WM_COMMAND, CommandSearch, 0); },
         [&] {
             HWND dialog = GetForegroundWindow();
             HWND picture = nullptr;
             for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                 if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) picture = child;
             ASSERT_NE(picture, nullptr);
             RECT r{};
             GetWindowRect(picture, &r);
             corner = POINT{r.left, r.top};
             ScreenToClient(dialog, &corner);
             const platform::backend::Screen* screen = platform::startup::RunningScreen();
             for (int y = r.top; y < r.bottom; ++y)
                 for (int x = r.left; x < r.right; ++x) {
                     if (screen->pixels()[y * screen->width() + x] != 0) continue;  // white: no key drawn
                     ++inked;
                     const int drawn = KeyboardKeyAt(x - r.left, y - r.top);
                     if (drawn >= 0) ++inkPerKey[drawn];
                     POINT p{x, y};
                     ScreenToClient(dialog, &p);
                     SetDlgItemTextW(dialog, SearchBoxId, u"");
                     const int missed = KeyboardHitTest(dialog, p.x, p.y);
                     const std::u16string box = BoxText(dialog);
                     int hit = -1;
                     if (!missed && box.size() == 1)
                         for (int key = 0; key <= LastKey; ++key)
                             if (KeyboardKeyCharacter(key) == box[0]) hit = key;
                     if (hit != drawn) misses.push_back({p.x, p.y, drawn, hit});
                 }
             PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
         }});
    EXPECT_EQ(corner.x, KeyboardOrigin().x);
    EXPECT_EQ(corner.y, KeyboardOrigin().y);
    EXPECT_GT(inked, 27 * 60);
    for (int key = 0; key <= LastKey; ++key) EXPECT_GT(inkPerKey[key], 0) << "key " << key << " is drawn";
    EXPECT_TRUE(misses.empty()) << misses.size() << " drawn pixels insert another key, the first at client " << misses[0].x
                                << ", " << misses[0].y << ": drawn key " << misses[0].drawn << ", inserted " << misses[0].hit;
}

}  // namespace
