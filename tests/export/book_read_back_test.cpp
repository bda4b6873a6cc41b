// Every lesson of the book copied in the Unicode mode, read back by an RTF
// reader of the tests' own: the document's text is exactly the plain text
// beside it, paragraph for paragraph, and that plain text is the lesson's
// own text in reading order with its letters and points, with the points
// shown and hidden.
#include <cstdlib>
#include <string>

#include "content/lesson_loader.h"
#include "export/clipboard_export.h"
#include "export/plain_text.h"
#include "export/rtf.h"
#include "export_fixture.h"
#include "platform/entry.h"
#include "state/app_state.h"
#include "support/rtf_reader.h"

namespace {

class BookReadBack : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        char message[256];
        ASSERT_TRUE(Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, message, sizeof message)) << message;
    }
};

TEST_F(BookReadBack, EveryLessonsDocumentReadsBackAsItsPlainText)
{
    constexpr int Lessons = 36;
    size_t singleSpacesAfterPunctuation = 0;
    for (bool pointsHidden : {false, true}) {
        appState.pointsHidden = pointsHidden ? 1 : 0;
        for (int lesson = 1; lesson <= Lessons; ++lesson) {
            SCOPED_TRACE("lesson " + std::to_string(lesson) + (pointsHidden ? " without points" : ""));
            int32_t code = 0;
            TextView view{};
            view.text = LoadLesson(lesson, &code);
            ASSERT_NE(view.text, nullptr) << code;
            ASSERT_EQ(ExportLesson(&view, 0), PlainTextDone);
            int result = -1;
            WCHAR* rendered = Export_RenderView(&view, true, &result);
            ASSERT_NE(rendered, nullptr);
            std::u16string own;
            for (const WCHAR* p = rendered; *p; ++p) {
                const DecompositionRow* row = FindDecomposition(*p);
                if (!row) own += *p;
                else
                    for (uint16_t part : row->parts)
                        if (part) own += static_cast<char16_t>(part);
            }
            std::free(rendered);
            std::free(view.text);

            const std::u16string plain = ClipText().substr(0, ClipText().find(u'\0'));
            EXPECT_EQ(plain, own);
            const tavrel::test::RtfText read = tavrel::test::ReadRtf(Clip(RtfFormat()));
            ASSERT_TRUE(read.ok) << read.error;
            EXPECT_EQ(read.text, tavrel::test::ParagraphsOf(plain));
            for (size_t i = 0; i + 2 < plain.size(); ++i)
                if ((plain[i] == u':' || plain[i] == u',' || plain[i] == u'.') && plain[i + 1] == u' ' && plain[i + 2] != u' ')
                    ++singleSpacesAfterPunctuation;
        }
    }
    EXPECT_GT(singleSpacesAfterPunctuation, 100u) << "the book's punctuation is followed by spaces";
}

}  // namespace
