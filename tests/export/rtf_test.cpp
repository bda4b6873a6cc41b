// The RTF body: spaces, ASCII and its escapes, line ends, "\u" escapes and
// the decomposition of Hebrew presentation forms; and the count that
// reserves the body's room.
#include <cstdlib>
#include <string>

#include "export/rtf.h"
#include "export_fixture.h"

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
        {u"a b", "a  b"},
        {u"a   b", "a    b"},
        {u" ", "  "},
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
        {u"\u05D0 \u05D1", "\\u1488  \\u1489"},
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
