// The RTF body: spaces, ASCII and its escapes, line ends, "\u" escapes and
// the decomposition of Hebrew presentation forms; the count that reserves
// the body's room; and a document that an RTF reader reads back as exactly
// its text.
#include <cstdlib>
#include <string>

#include "export/rtf.h"
#include "export_fixture.h"
#include "support/rtf_reader.h"

namespace {

using Rtf = ExportTest;

std::string Body(const std::u16string& text)
{
    const size_t reserve = RtfEscape(text.c_str(), nullptr);
    std::string out(reserve + 1, '\x7F');
    const size_t written = RtfEscape(text.c_str(), out.data());
    EXPECT_LE(written + 1, reserve) << "the count reserves less than the writer uses";
    EXPECT_EQ(out[written], '\0');
    return out.substr(0, written);
}

const std::string Break = "\\par\\par\r\n";

TEST_F(Rtf, EscapesEachKindOfUnit)
{
    const struct {
        std::u16string text;
        std::string body;
    } cases[] = {
        {u"", ""},
        {u"a b", "a b"},
        {u"a   b", "a   b"},
        {u" ", " "},
        {u"\u05D0: \u05D1", "\\u1488: \\u1489"},
        {u"1, 2.", "1, 2."},
        {u"\\{x}", "\\\\\\{x\\}"},
        {u"\u05D0", "\\u1488"},
        {u"\uFB31", "\\u1489\\u1468"},
        {u"\uFB2C", "\\u1513\\u1468\\u1473"},
        {u"\uFB4B", "\\u1493\\u1465"},
        {u"\uFB2E", "\\u64302"},
        {u"\uFB1D\uFB4E", "\\u64285\\u64334"},
        {u"\t", "\\u9"},
        {u"\u007F\u00E9", "\\u127\\u233"},
        {u"\uFFFF", "\\u65535"},
        {u"a\r\n\r\nb", "a" + Break + "b"},
        {u"\n\r\r", Break},
        // After a "\u" escape the first space delimits it; a digit would
        // lengthen its number.
        {u"\u05D0 \u05D1", "\\u1488  \\u1489"},
        {u"\u05D0   x", "\\u1488    x"},
        {u"\uFB31 ", "\\u1489\\u1468  "},
        {u"\u05D05", "\\u1488 5"},
        {u"\u05D0x-", "\\u1488x-"},
        {u"\u05D0\r\n ", "\\u1488" + Break + " "},
    };
    for (const auto& c : cases) EXPECT_EQ(Body(c.text), c.body + Break) << Narrow(c.text);
}

TEST_F(Rtf, CountCoversTheWorstUnitsOfEachKind)
{
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += u"\uFB2C\uFFFF\u0001\r}\u00E9 ";
    Body(text);  // checks the count against what is written
    auto* body = RtfBody(text.c_str());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body), Body(text));
    std::free(body);
}

// Whatever the text, a reader of RTF gets back exactly its units (the
// table's forms as their letters and points), with each run of line ends as
// a paragraph and an empty one.
TEST_F(Rtf, ADocumentReadsBackAsItsText)
{
    const std::u16string texts[] = {
        u"\u05E4\u05BC\u05B7\u05E2\u05B2\u05DE\u05B7\u05D9\u05B4\u05DD: \u05E4\u05BC\u05B7\u05E2\u05B7\u05DD",
        u" \u05D0  \u05D1   \u05D2 ",
        u"\u05D012 3\u05D1 -4",
        u"a b, c. (d) {e} \\f\t\u05D0",
        u"\uFB2C \uFB4B\uFB2E 9",
        u"line\r\n\r\n  indented  \r\nlast",
        u"",
    };
    for (const std::u16string& text : texts) {
        auto* body = RtfBody(text.c_str());
        ASSERT_NE(body, nullptr);
        const std::string document = std::string(RtfHeader) + body + RtfClosing;
        std::free(body);
        const tavrel::test::RtfText read = tavrel::test::ReadRtf(document);
        ASSERT_TRUE(read.ok) << read.error;
        std::u16string letters;
        for (char16_t c : text) {
            const DecompositionRow* row = FindDecomposition(c);
            if (!row) letters += c;
            else
                for (uint16_t part : row->parts)
                    if (part) letters += static_cast<char16_t>(part);
        }
        EXPECT_EQ(read.text, tavrel::test::ParagraphsOf(letters)) << Narrow(text);
    }
}

TEST_F(Rtf, DecomposesExactlyTheTableForms)
{
    const std::u16string forms = u"\uFB2A\uFB2B\uFB2C\uFB2D\uFB30\uFB31\uFB32\uFB33\uFB34\uFB35\uFB36\uFB38\uFB39\uFB3A"
                                 u"\uFB3B\uFB3C\uFB3E\uFB40\uFB41\uFB43\uFB44\uFB46\uFB47\uFB48\uFB49\uFB4A\uFB4B";
    ASSERT_EQ(forms.size(), 27u);
    for (char16_t form : forms) {
        const DecompositionRow* row = FindDecomposition(form);
        ASSERT_NE(row, nullptr) << std::hex << static_cast<int>(form);
        EXPECT_EQ(row->form, form);
        // A letter first, then one or two points.
        EXPECT_TRUE(row->parts[0] >= 0x05D0 && row->parts[0] <= 0x05EA) << std::hex << static_cast<int>(form);
        EXPECT_TRUE(row->parts[1] >= 0x05B0 && row->parts[1] <= 0x05C2) << std::hex << static_cast<int>(form);
    }
    for (char16_t other :
         {u'\uFB1D', u'\uFB1F', u'\uFB2E', u'\uFB2F', u'\uFB37', u'\uFB4C', u'\uFB4D', u'\uFB4E', u'\u05D0', u'\u05EA', u'\0'})
        EXPECT_EQ(FindDecomposition(other), nullptr) << std::hex << static_cast<int>(other);
}

}  // namespace
