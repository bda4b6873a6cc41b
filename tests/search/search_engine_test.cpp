// The search engine: where a search goes on from, the order of the sweep
// over the lessons, which pane shows a hit, and "Not Found!".
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "reader/reading_window.h"
#include "reader_session.h"
#include "relayouts.h"
#include "search/search_engine.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/pane_state.h"
#include "state/resource_ids.h"
#include "view/text_view.h"

namespace {

using Search = ReaderSession;

// A lesson of `records` right-aligned records of 20 letters from "a" to
// "e", with word replacing the start of the records named in words.
std::vector<uint8_t> Lesson(int records, const std::map<int, std::string>& words = {})
{
    std::vector<uint8_t> text;
    for (int r = 0; r < records; ++r) {
        std::string s;
        for (int i = 0; i < 20; ++i) s += static_cast<char>(i % 6 == 5 ? ' ' : 'a' + (r + i) % 5);
        if (auto w = words.find(r); w != words.end()) s.replace(0, w->second.size(), w->second);
        text.push_back(0x21);
        text.push_back(0);
        text.insert(text.end(), s.begin(), s.end());
        text.push_back(0);
    }
    text.push_back(0);
    return text;
}

// The offset of the n-th occurrence of word in text.
int Offset(const std::vector<uint8_t>& text, const std::string& word, int n = 0)
{
    auto at = text.begin();
    for (int i = 0;; ++i, ++at) {
        at = std::search(at, text.end(), word.begin(), word.end());
        if (at == text.end()) return -1;
        if (i == n) return static_cast<int>(at - text.begin());
    }
}

void SetSearchString(const char* s)
{
    std::memset(appState.searchString, 0, sizeof appState.searchString);
    std::strncpy(appState.searchString, s, sizeof appState.searchString - 1);
}

bool BottomActive() { return paneState.activeView && paneState.activeView == paneState.bottomView; }

// What a search left on screen.
struct Shown {
    int lesson = 0;
    bool bottomActive = false;
    int markStart = 0;
    int markEnd = 0;
    static Shown Now()
    {
        const TextView* v = BottomActive() ? paneState.bottomView : appState.topView;
        return {appState.Lesson, BottomActive(), v->markStart, v->markEnd};
    }
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "{lesson " << s.lesson << (s.bottomActive ? " bottom" : " top") << ", mark " << s.markStart << ".." << s.markEnd
               << "}";
}

std::map<int, std::vector<uint8_t>> Book(int records, const std::map<int, std::map<int, std::string>>& words = {})
{
    std::map<int, std::vector<uint8_t>> lessons;
    for (int lesson = 1; lesson <= 36; ++lesson) {
        auto w = words.find(lesson);
        lessons[lesson] = Lesson(records, w == words.end() ? std::map<int, std::string>{} : w->second);
    }
    return lessons;
}

// The engine alone, without a window: from a given start it returns the
// hit (the lesson, its pane, the lesson's text when it is not the start
// text, the anchor and the length), or none.
TEST_F(Search, FindNextReturnsTheHitFromAGivenStart)
{
    const auto book = Book(30, {{8, {{12, "xyz"}}}, {21, {{3, "xyz"}}}, {5, {{2, "xyz"}, {20, "xyz"}}}});
    UseBook(book);
    const std::vector<uint8_t>& five = book.at(5);
    auto at = [&](int lesson, int n = 0) { return Offset(book.at(lesson), "xyz", n) + 2; };
    const int belowFirst = at(5) - 3;  // just under the first hit of lesson 5
    // In the last record, below everything: the start text is used up.
    auto pastAll = [&](int lesson) { return static_cast<int>(book.at(lesson).size()) - 3; };
    struct Case {
        const char* what;
        int lesson;
        const LessonText* text;
        int offset;
        bool bottomShown;
        int hitLesson, pane, anchor;
        bool loaded;
    };
    const Case cases[] = {
        {"in the start text, from the start position down", 5, five.data(), at(5, 1) + 10, true, 5, HitPaneTop, at(5, 1), false},
        {"on through the later records of the start text", 5, five.data(), belowFirst, true, 5, HitPaneTop, at(5, 1), false},
        {"the start text used up: the next lesson with a hit", 5, five.data(), pastAll(5), true, 8, HitPaneBottom, at(8), true},
        {"with the bottom pane hidden, main texts only", 5, five.data(), pastAll(5), false, 21, HitPaneTop, at(21), true},
        {"round the ring, without a start text", 22, nullptr, 0, false, 5, HitPaneTop, at(5), true},
        {"from a commentary", 8, book.at(8).data(), pastAll(8), true, 21, HitPaneTop, at(21), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SearchFrom from{c.lesson, c.text, static_cast<uint16_t>(c.offset), c.bottomShown};
        const SearchHit hit = Search_FindNext("xyz", from);
        ASSERT_TRUE(hit.found);
        EXPECT_EQ(hit.lesson, c.hitLesson);
        EXPECT_EQ(hit.pane, c.pane);
        EXPECT_EQ(hit.anchor, c.anchor);
        EXPECT_EQ(hit.length, 3);
        EXPECT_EQ(hit.fromLesson, c.lesson);
        EXPECT_EQ(hit.text != nullptr, c.loaded);
        if (hit.text) {
            EXPECT_EQ(std::memcmp(hit.text, book.at(c.hitLesson).data(), book.at(c.hitLesson).size()), 0);
        }
        std::free(hit.text);
    }
    // The start text comes round last: from below its last hit, the sweep
    // finds the other lessons' hits first, and with none of them the start
    // text's first hit.
    const auto alone = Book(30, {{5, {{2, "xyz"}}}});
    UseBook(alone);
    const SearchHit last = Search_FindNext("xyz", SearchFrom{5, alone.at(5).data(), static_cast<uint16_t>(belowFirst), true});
    EXPECT_TRUE(last.found);
    EXPECT_EQ(last.lesson, 5);
    EXPECT_EQ(last.text, nullptr) << "the start text is not loaded again";
    EXPECT_EQ(last.anchor, Offset(alone.at(5), "xyz") + 2);
    for (const char* pattern : {"qqq", ""}) {
        const SearchHit none = Search_FindNext(pattern, SearchFrom{5, alone.at(5).data(), 0, true});
        EXPECT_FALSE(none.found) << '"' << pattern << '"';
        EXPECT_EQ(none.text, nullptr);
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(Search, TheSweepShowsAHitInTheCommentaryOfAnotherArticle)
{
    const auto book = Book(30, {{8, {{12, "xyz"}}}});
    UseBook(book);
    PutDword(u"Lesson", 5);
    int result = -1;
    Shown shown;
    bool topHoldsSeven = false, bottomHoldsEight = false, barFollows = false;
    int topRow = -1, hitRow = -1;
    Run({[&] {
        SetSearchString("xyz");
        result = SearchAgain(Main());
        shown = Shown::Now();
        topHoldsSeven = !std::memcmp(appState.topView->text, book.at(7).data(), book.at(7).size());
        bottomHoldsEight = !std::memcmp(paneState.bottomView->text, book.at(8).data(), book.at(8).size());
        barFollows = paneState.currentScrollBar == paneState.bottomScrollBar;
        topRow = paneState.bottomView->topRow;
        hitRow = std::min<int>(12, paneState.bottomView->maxTopRow);
    }});
    const int x = Offset(book.at(8), "xyz");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, (Shown{7, true, x, x + 3}));
    EXPECT_TRUE(topHoldsSeven);
    EXPECT_TRUE(bottomHoldsEight);
    EXPECT_TRUE(barFollows);
    EXPECT_EQ(topRow, hitRow) << "the hit's line is scrolled to the top";
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(Search, TheSweepGoesOnThroughTheRingAndEndsWithTheStartLessonAsShown)
{
    // From lesson 35, scrolled below its first record: 36, then 1 to 34,
    // then the rest of 35.
    const auto book = Book(40, {{36, {{3, "xyz"}}}, {2, {{4, "xyz"}}}, {34, {{5, "xyz"}}}, {35, {{0, "xyz"}}}});
    UseBook(book);
    PutDword(u"Lesson", 35);
    std::vector<Shown> seen;
    Run({[&] { appState.topView->topRow = 5; },
         [&] {
             SetSearchString("xyz");
             for (int i = 0; i < 5; ++i) {
                 SearchAgain(Main());
                 seen.push_back(Shown::Now());
             }
         }});
    auto at = [&](int lesson) { return Offset(book.at(lesson), "xyz"); };
    const std::vector<Shown> expected{
        {35, true, at(36), at(36) + 3},  {1, true, at(2), at(2) + 3},    {33, true, at(34), at(34) + 3},
        {35, false, at(35), at(35) + 3}, {35, true, at(36), at(36) + 3},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(log_.empty());

    // Only lesson 35 has the word, above the top line: the sweep comes round
    // to the text on screen and loads nothing for it.
    const auto alone = Book(40, {{35, {{0, "xyz"}}}});
    UseBook(alone);
    const LessonText *shownText = nullptr, *textAtHit = nullptr;
    Shown last;
    Run({[&] { appState.topView->topRow = 5; },
         [&] {
             SetSearchString("xyz");
             shownText = appState.topView->text;
             SearchAgain(Main());
             textAtHit = appState.topView->text;
             last = Shown::Now();
         }});
    const int x = Offset(alone.at(35), "xyz");
    EXPECT_EQ(last, (Shown{35, false, x, x + 3}));
    EXPECT_EQ(textAtHit, shownText);
}

TEST_F(Search, AHitInTheShownTextLoadsNothingAndTwoHitsInARecordComeHigherFirst)
{
    const auto book = Book(30, {{1, {{3, "xyzabxyz"}}}, {3, {{9, "xyz"}}}});
    UseBook(book);
    std::vector<Shown> seen;
    bool sameTexts = true;
    Run({[&] {
        SetSearchString("xyz");
        const LessonText* top = appState.topView->text;
        const LessonText* bottom = paneState.bottomView->text;
        for (int i = 0; i < 3; ++i) {
            SearchAgain(Main());
            seen.push_back(Shown::Now());
            if (i < 2) sameTexts = sameTexts && appState.topView->text == top && paneState.bottomView->text == bottom;
        }
    }});
    const int low = Offset(book.at(1), "xyz"), high = Offset(book.at(1), "xyz", 1), next = Offset(book.at(3), "xyz");
    EXPECT_EQ(seen, (std::vector<Shown>{{1, false, high, high + 3}, {1, false, low, low + 3}, {3, false, next, next + 3}}));
    EXPECT_TRUE(sameTexts);
}

TEST_F(Search, AHitAtTheEndOfARecordOnTheLastPageIsNotFoundTwiceInARow)
{
    // The last record begins with the word: the hit stands below the top
    // line of the last page, right after the record's two leading bytes.
    const auto book = Book(30, {{1, {{29, "xyz"}}}, {3, {{2, "xyz"}}}});
    UseBook(book);
    std::vector<Shown> seen;
    Run({[&] {
        SetSearchString("xyz");
        for (int i = 0; i < 3; ++i) {
            SearchAgain(Main());
            seen.push_back(Shown::Now());
        }
    }});
    const int one = Offset(book.at(1), "xyz"), three = Offset(book.at(3), "xyz");
    EXPECT_EQ(seen, (std::vector<Shown>{{1, false, one, one + 3}, {3, false, three, three + 3}, {1, false, one, one + 3}}));
}

TEST_F(Search, WithTheBottomPaneHiddenOnlyMainTextIsSearchedOnceRound)
{
    // The word stands in every commentary, and in lesson 3 for the second
    // book; whichever pane was active, the search goes round once.
    for (bool withThree : {false, true}) {
        for (bool bottomWasActive : {false, true}) {
            std::map<int, std::map<int, std::string>> words;
            for (int lesson = 2; lesson <= 36; lesson += 2) words[lesson] = {{4, "xyz"}};
            if (withThree) words[3] = {{6, "xyz"}};
            const auto book = Book(20, words);
            UseBook(book);
            PutDword(u"Lesson", 5);
            PutDword(u"BottomSection", 1);
            int result = -1;
            Shown shown;
            Run({[&] {
                if (bottomWasActive) paneState.activeView = paneState.bottomView;
                SetSearchString("xyz");
                Platform_QueueMessageBoxAnswer(IDOK);
                result = SearchAgain(Main());
                shown = Shown::Now();
            }});
            const std::string what =
                std::string(withThree ? "lesson 3" : "no main text") + (bottomWasActive ? ", bottom active" : ", top active");
            if (withThree) {
                const int x = Offset(book.at(3), "xyz");
                EXPECT_EQ(result, 1) << what;
                EXPECT_EQ(shown, (Shown{3, false, x, x + 3})) << what;
                EXPECT_TRUE(log_.empty()) << what;
            } else {
                EXPECT_EQ(result, 0) << what;
                EXPECT_EQ(shown, (Shown{5, false, 0, 0})) << what;
                EXPECT_EQ(log_, (std::vector<std::string>{"messagebox \"Not Found!\" \"Tavrel (Selvandor)\" -> 1"})) << what;
            }
        }
    }
}

TEST_F(Search, AStoredEvenLessonWithTheBottomPaneHiddenStillEndsTheSweep)
{
    // The top pane shows lesson 36, which the sweep over main-text lessons
    // never meets again: it ends after one round all the same, with the
    // word in lesson 3 found and a missing word reported.
    const auto book = Book(20, {{3, {{6, "xyz"}}}});
    struct Case {
        const char* word;
        int result;
        int lesson;
    };
    for (const Case& c : {Case{"xyz", 1, 3}, Case{"qqq", 0, 36}}) {
        UseBook(book);
        PutDword(u"Lesson", 36);
        PutDword(u"BottomSection", 1);
        int result = -1, lesson = -1;
        Run({[&] {
            SetSearchString(c.word);
            Platform_QueueMessageBoxAnswer(IDOK);
            result = SearchAgain(Main());
            lesson = appState.Lesson;
        }});
        EXPECT_EQ(result, c.result) << c.word;
        EXPECT_EQ(lesson, c.lesson) << c.word;
    }
}

TEST_F(Search, NotFoundChangesNothingAndAnEmptyStringDoesNothing)
{
    UseBook(Book(30, {{3, {{4, "xyz"}}}}));
    struct Before {
        int lesson, topRow, markStart, markEnd;
        const void *top, *bottom;
        bool operator==(const Before&) const = default;
    };
    auto now = [] {
        return Before{appState.Lesson,           appState.topView->topRow, appState.topView->markStart,
                      appState.topView->markEnd, appState.topView->text,   paneState.bottomView->text};
    };
    Before before{}, afterMiss{}, afterEmpty{};
    int miss = -1, empty = -1;
    size_t boxesAfterEmpty = 99;
    Run({[&] {
             SetSearchString("xyz");
             SearchAgain(Main());  // a highlight in lesson 3 to keep
             before = now();
             SetSearchString("qqq");
             Platform_QueueMessageBoxAnswer(IDOK);
             miss = SearchAgain(Main());
             afterMiss = now();
             SetSearchString("");
             empty = SearchAgain(Main());
             Key(VK_RETURN);
         },
         [&] {
             afterEmpty = now();
             boxesAfterEmpty = log_.size();
         }});
    EXPECT_EQ(miss, 0);
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(afterMiss, before);
    EXPECT_EQ(afterEmpty, before);
    EXPECT_EQ(boxesAfterEmpty, 1u) << "only the miss shows a box";
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_[0], "messagebox \"Not Found!\" \"Tavrel (Selvandor)\" -> 1");
}

TEST_F(Search, EnterAndSearchAgainGoOnFromTheActivePane)
{
    const auto book = Book(30, {{1, {{20, "xyz"}}}, {2, {{6, "xyz"}}}});
    UseBook(book);
    for (bool byKey : {true, false}) {
        Shown first, second;
        Run({[&] {
                 SetSearchString("xyz");
                 if (byKey) Key(VK_RETURN);
                 else PostMessageW(Main(), WM_COMMAND, CommandSearchAgain, 0);
             },
             [&] {
                 first = Shown::Now();
                 // A tap on the bottom pane makes it active: the search goes on there.
                 paneState.activeView = paneState.bottomView;
                 paneState.bottomView->topRow = 0;
                 if (byKey) Key(VK_RETURN);
                 else PostMessageW(Main(), WM_COMMAND, CommandSearchAgain, 0);
             },
             [&] { second = Shown::Now(); }});
        const int one = Offset(book.at(1), "xyz"), two = Offset(book.at(2), "xyz");
        EXPECT_EQ(first, (Shown{1, false, one, one + 3})) << (byKey ? "Enter" : "Search Again");
        EXPECT_EQ(second, (Shown{1, true, two, two + 3})) << (byKey ? "Enter" : "Search Again");
    }
}

// The pixels of a colour inside a pane, after a whole paint of the window
// (which also takes away the title box).
int PanePixelsOf(HWND window, const TextView* view, COLORREF colour)
{
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    HDC dc = GetDC(window);
    int count = 0;
    for (int y = view->y; y < view->y + view->height; ++y)
        for (int x = view->x; x < view->x + view->width; ++x) count += GetPixel(dc, x, y) == colour;
    ReleaseDC(window, dc);
    return count;
}

TEST_F(Search, ANewHitTakesThePreviousHighlightFromTheOtherPane)
{
    // Lesson 1 (top) and its commentary 2 (bottom) each hold the word: a hit
    // shown in one pane, then the search goes on from the other pane, whose
    // hit lies in the text already shown there. Only the new hit stays
    // highlighted, whichever pane had the old one.
    const auto book = Book(30, {{1, {{6, "xyz"}}}, {2, {{6, "xyz"}}}});
    UseBook(book);
    const COLORREF mark = Colours_Current().markPaper;
    for (const bool topFirst : {true, false}) {
        SCOPED_TRACE(topFirst ? "top pane, then bottom" : "bottom pane, then top");
        PutDword(u"Lesson", 1);
        PutDword(u"LastPosition", 0);
        auto activate = [](TextView* view) {
            paneState.activeView = view;
            view->topRow = 0;
            view->markStart = view->markEnd = 0;
        };
        Shown first, second;
        int oldMarkStart = -1, oldMarkEnd = -1, oldPanePixels = -1, newPanePixels = -1;
        const LessonText *topText = nullptr, *bottomText = nullptr;
        bool sameTexts = false;
        Run({[&] {
            SetSearchString("xyz");
            activate(topFirst ? appState.topView : paneState.bottomView);
            topText = appState.topView->text;
            bottomText = paneState.bottomView->text;
            SearchAgain(Main());
            first = Shown::Now();
            activate(topFirst ? paneState.bottomView : appState.topView);
            SearchAgain(Main());
            second = Shown::Now();
            sameTexts = appState.topView->text == topText && paneState.bottomView->text == bottomText;
            const TextView* old = topFirst ? appState.topView : paneState.bottomView;
            const TextView* now = topFirst ? paneState.bottomView : appState.topView;
            oldMarkStart = old->markStart;
            oldMarkEnd = old->markEnd;
            oldPanePixels = PanePixelsOf(Main(), old, mark);
            newPanePixels = PanePixelsOf(Main(), now, mark);
        }});
        const int one = Offset(book.at(1), "xyz"), two = Offset(book.at(2), "xyz");
        EXPECT_EQ(first, topFirst ? (Shown{1, false, one, one + 3}) : (Shown{1, true, two, two + 3}));
        EXPECT_EQ(second, topFirst ? (Shown{1, true, two, two + 3}) : (Shown{1, false, one, one + 3}));
        EXPECT_TRUE(sameTexts) << "both hits lie in the texts already shown";
        EXPECT_EQ(oldMarkStart, 0);
        EXPECT_EQ(oldMarkEnd, 0);
        EXPECT_EQ(oldPanePixels, 0) << "the old hit is still highlighted";
        EXPECT_GT(newPanePixels, 0) << "the new hit is highlighted";
    }
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(Search, SearchAgainGoesOnPastTheHitShownThroughANewLayout)
{
    // Two hits in lesson 1, the second in its last record (shown on the
    // last page, below the top line), and one in lesson 3: each Search
    // Again after a new layout goes on to the next of them.
    const auto book = Book(60, {{1, {{20, "xyz"}, {59, "xyz"}}}, {3, {{5, "xyz"}}}});
    UseBook(book);
    const int one = Offset(book.at(1), "xyz"), two = Offset(book.at(1), "xyz", 1), three = Offset(book.at(3), "xyz");
    for (const Relayout& relayout : Relayouts) {
        PutDword(u"Lesson", 1);
        PutDword(u"LastPosition", 0);
        PutBackRelayoutSettings();
        std::vector<Shown> shown;
        bool lastPage = false;
        auto searchAgain = [] { PostMessageW(Main(), WM_COMMAND, CommandSearchAgain, 0); };
        Run({[&] {
                 SetSearchString("xyz");
                 searchAgain();
             },
             [&] {
                 shown.push_back(Shown::Now());
                 relayout.run();
             },
             searchAgain,
             [&] {
                 shown.push_back(Shown::Now());
                 lastPage = appState.topView->topRow == appState.topView->maxTopRow;
                 relayout.run();
             },
             searchAgain, [&] { shown.push_back(Shown::Now()); }});
        EXPECT_TRUE(lastPage) << relayout.what;
        EXPECT_EQ(shown, (std::vector<Shown>{{1, false, one, one + 3}, {1, false, two, two + 3}, {3, false, three, three + 3}}))
            << relayout.what;
    }
}

// Where the first try begins, on a hand-made layout of two reversed
// records of 30 codes: A at 0 (string 2 to 31, 0 at 32) on the lines 17-31
// and 2-15, B at 33 (string 35 to 64) on the lines 50-64 and 35-48.
TEST(SearchStart, GoesOnFromTheTopLineOrPastTheHighlight)
{
    std::vector<uint8_t> text(67, 'a');
    text[0] = text[33] = 0x31;
    text[1] = text[34] = 0;
    text[16] = text[49] = ' ';
    text[32] = text[65] = text[66] = 0;
    const LineRecord reversed[] = {{17, 15, 0, 0, 0, 12, 0x11, 0, 0},
                                   {2, 14, 0, 0, 0, 12, 0x31, 0, 0},
                                   {50, 15, 0, 0, 0, 12, 0x11, 0, 0},
                                   {35, 14, 0, 0, 0, 12, 0x31, 0, 0},
                                   {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // Record A not reversed: its first line holds its lowest positions.
    const LineRecord straight[] = {
        {2, 14, 0, 0, 0, 12, 0x01, 0, 0}, {17, 15, 0, 0, 0, 12, 0x21, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    const LineRecord none[] = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};
    struct Case {
        const char* what;
        const LineRecord* lines;
        uint16_t topRow, maxTopRow, markStart, markEnd;
        int expected;
    };
    const Case cases[] = {
        {"nothing marked", reversed, 0, 2, 0, 0, 31},
        {"nothing marked on the last page", reversed, 2, 2, 0, 0, 64},
        {"marked off the top line", reversed, 0, 2, 40, 43, 31},
        {"marked inside the top line", reversed, 0, 2, 20, 23, 19},
        {"marked at the top line's start", reversed, 0, 2, 17, 20, 16},
        {"marked below the top line on the last page", reversed, 2, 2, 35, 38, 34},
        {"marked at the start of the text's last line", reversed, 3, 3, 35, 38, 34},
        {"marked at the start of a line read left to right", straight, 0, 1, 2, 5, 1},
        {"no lines", none, 0, 0, 0, 0, 0},
    };
    TextView view{};
    view.text = text.data();
    for (const Case& c : cases) {
        view.lines = const_cast<LineRecord*>(c.lines);
        view.topRow = c.topRow;
        view.maxTopRow = c.maxTopRow;
        view.markStart = c.markStart;
        view.markEnd = c.markEnd;
        EXPECT_EQ(SearchStartOffset(&view), c.expected) << c.what;
    }
    EXPECT_EQ(SearchStartOffset(nullptr), 0);
}

TEST(SearchPattern, ASelectedRunBecomesBareLettersInStoredOrderCutToItsFirstWords)
{
    // 'E' (69) is a bet with dagesh and 16 a kaf with a mark, whose bare
    // letters are 'b' and 'k'; 21 and 31 are points, 124 a mark that folds
    // to nothing.
    struct Case {
        const char* what;
        std::string run;
        bool reversed;
        int room;
        std::string expected;
        bool cut;
    };
    const Case cases[] = {
        {"marked letters bare, points out", std::string("E\x15y\x1F\x10|a", 7), false, 33, "byka", false},
        {"spaces single and none at the ends", "  ab   cd  ", false, 33, "ab cd", false},
        {"a long run keeps its first words", "ab cdef gh", false, 5, "ab", true},
        {"a cut just before a space keeps the word", "abc de fg", false, 6, "abc de", true},
        {"a first word longer than the room is cut inside", "abcdefgh ij", false, 5, "abcde", true},
        {"reversed: the first words read are the highest codes", "xx yy zz", true, 5, "yy zz", true},
        {"reversed and whole", "x\x15x y", true, 33, "xx y", false},
        {"nothing but points and spaces", std::string("\x15 \x1F ", 4), false, 33, "", false},
    };
    for (const Case& c : cases) {
        // One record holding the run, as a lesson text stores it.
        std::vector<uint8_t> text(c.run.size() + 4, 0);
        text[0] = 0x21;
        std::copy(c.run.begin(), c.run.end(), text.begin() + 2);
        char out[40];
        std::memset(out, 'Q', sizeof out);
        const RunPattern made = Search_PatternOfRun(text.data(), 2, 2 + static_cast<int>(c.run.size()), c.reversed, out, c.room);
        EXPECT_EQ(std::string(out), c.expected) << c.what;
        EXPECT_EQ(made.length, static_cast<int>(c.expected.size())) << c.what;
        EXPECT_EQ(made.cut, c.cut) << c.what;
    }
}

TEST(SearchLesson, CoversTheRestOfTheStartRecordThenEveryLaterRecord)
{
    // Records at 0 ("xyzab", 2-6), 8 ("abxyz", 10-14) and 16 ("xyz", 18-20).
    const std::string source = std::string("\x21\0xyzab\0\x21\0abxyz\0\x21\0xyz\0\0", 24);
    const auto* text = reinterpret_cast<const LessonText*>(source.data());
    struct Case {
        int start;
        int anchor;
    };
    // A start on a parameter byte (1, 9, 17) leaves that record out.
    for (const Case& c : {Case{0, 4}, Case{6, 4}, Case{4, 4}, Case{3, 14}, Case{7, 4}, Case{1, 14}, Case{14, 14}, Case{13, 20},
                          Case{9, 20}, Case{21, 20}, Case{17, 0}, Case{22, 0}, Case{0xFFFF, 0}}) {
        int length = -1;
        const int anchor = SearchLessonText(text, static_cast<uint16_t>(c.start), "xyz", &length);
        EXPECT_EQ(anchor, c.anchor) << "from " << c.start;
        if (anchor) {
            EXPECT_EQ(length, 3) << "from " << c.start;
        }
    }
    int length = -1;
    EXPECT_EQ(SearchLessonText(text, 0, "", &length), 0) << "an empty pattern finds nothing";
    EXPECT_EQ(length, -1);
}

}  // namespace
