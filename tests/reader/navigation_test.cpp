// Moving through the ring of articles, and what a missing lesson does.
#include <cstring>

#include "reader/lesson_navigation.h"
#include "reader_session.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "view/text_view.h"

namespace {

using Navigation = ReaderSession;

TEST_F(Navigation, ArticlesFormARing)
{
    UseFullBook(5);
    struct Case {
        uint32_t start;
        unsigned key;
        uint16_t expected;
    };
    for (const Case& c : {Case{35, VK_RIGHT, 1}, Case{1, VK_LEFT, 35}, Case{1, VK_RIGHT, 3}, Case{3, VK_LEFT, 1}}) {
        PutDword(u"Lesson", c.start);
        uint16_t seen = 0;
        size_t topLength = 0, bottomLength = 0;
        Run({[&] { Key(c.key); },
             [&] {
                 seen = appState.Lesson;
                 topLength = appState.topView->lineCount;
                 bottomLength = paneState.bottomView->lineCount;
             }});
        EXPECT_EQ(seen, c.expected) << "from " << c.start;
        // Lesson L of the book has 5 + L records of one line each.
        EXPECT_EQ(topLength, 5u + c.expected);
        EXPECT_EQ(bottomLength, 6u + c.expected);
        EXPECT_EQ(GetDword(u"Lesson"), c.expected) << "stored at exit";
    }
}

TEST_F(Navigation, AFailedMoveChangesNothingAndAMissingCommentaryIsReported)
{
    // Lesson 5 is missing, and so is lesson 8, the commentary of lesson 7.
    std::map<int, std::vector<uint8_t>> lessons;
    for (int lesson : {1, 2, 3, 4, 6, 7}) lessons[lesson] = LessonOf(4 + lesson);
    UseBook(lessons);
    PutDword(u"Lesson", 3);
    uint16_t afterFailure = 0;
    int result = -1;
    size_t topLines = 0, boxes = 0;
    Run({[&] { result = NextArticle(Main()); },
         [&] {
             afterFailure = appState.Lesson;
             topLines = appState.topView->lineCount;
             boxes = log_.size();
             // Lesson 7 loads, its commentary does not: the box is shown
             // and the bottom pane keeps lesson 4.
             GoToLesson(Main(), 7);
         },
         [&] {}});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(afterFailure, 3);
    EXPECT_EQ(topLines, 7u) << "the panes keep lesson 3";
    EXPECT_EQ(boxes, 0u) << "a missing main text shows nothing";
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "messagebox \"Resource not found\" \"Error\" -> 1");
    EXPECT_EQ(GetDword(u"Lesson"), 7u);
}

TEST_F(Navigation, SetLessonKeepsOrResetsThePosition)
{
    std::memset(&appState, 0, sizeof appState);
    SetLesson(0);
    EXPECT_EQ(appState.Lesson, 1);
    appState.LastPosition = 9;
    SetLesson(0);
    SetLesson(1);
    EXPECT_EQ(appState.LastPosition, 9) << "the same lesson keeps the position";
    SetLesson(0x10005);
    EXPECT_EQ(appState.Lesson, 5) << "taken as 16 bits";
    EXPECT_EQ(appState.LastPosition, 0);
}

}  // namespace
