// The points hidden: every code converts to its bare letter (a dagesh or a
// shin dot goes with the points) or to nothing for a point, so a pointed
// line is laid out and drawn exactly as the same line typed without points;
// the code page modes, which never draw points, do not change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/rtf.h"
#include "view/glyph_tables.h"
#include "view/view_internal.h"
#include "view_fixture.h"

namespace {

class PointsTest : public ViewFixture {
protected:
    std::u16string Converted(uint8_t code)
    {
        const uint8_t codes[2] = {code, 0};
        const WCHAR* units = BookCodeToUnicode(codes, &ConversionScratch, 1, nullptr);
        return units ? std::u16string(units) : std::u16string(u"(none)");
    }
    // The pixels of the pane after a whole paint of the lesson.
    std::vector<uint32_t> Painted(const Lesson& lesson, int* width)
    {
        TextView* view = MakeView(14);
        EXPECT_EQ(TextView_SetText(view, lesson.make(), 1), 0);
        Clear();
        EXPECT_EQ(TextView_Paint(view, 1), 0);
        *width = view->lines[0].width;
        return Pixels();
    }
};

TEST_F(PointsTest, EveryCodeBecomesItsBareLetterOrNothing)
{
    UseMode(MappingUnicode);
    appState.pointsHidden = 1;
    for (int code = GlyphTableFirst; code < GlyphTableFirst + GlyphTableSize; ++code) {
        const std::u16string bare = Converted(static_cast<uint8_t>(code));
        const GlyphEntry entry = GlyphTable[code - GlyphTableFirst];
        // What the code draws with points, without its points: a mark gives
        // nothing, a letter with a point its letter, a presentation form
        // the letter it is made from.
        std::u16string expected;
        for (WCHAR unit : {entry.first, entry.second}) {
            if (!unit || (unit >= 0x0591 && unit <= 0x05C7)) continue;
            const DecompositionRow* row = FindDecomposition(unit);
            expected += row ? static_cast<char16_t>(row->parts[0]) : static_cast<char16_t>(unit);
        }
        EXPECT_EQ(bare, expected) << "code " << code;
    }
    // Codes outside the table stand for themselves as before.
    EXPECT_EQ(Converted(124), u"|");
    // The code page modes never draw points, with or without the choice.
    for (int mode : {MappingCodePage, MappingCodePageStraight}) {
        UseMode(mode);
        appState.pointsHidden = 0;
        const std::u16string shown = Converted(65) + Converted(22) + Converted(100);
        appState.pointsHidden = 1;
        EXPECT_EQ(Converted(65) + Converted(22) + Converted(100), shown) << mode;
    }
}

TEST_F(PointsTest, APointedLineIsLaidOutAndDrawnAsTheLineTypedWithoutPoints)
{
    UseMode(MappingUnicode);
    // Letters with points between them, a shin with its dot (65), a bet with
    // a dagesh (69), a final kaf with a qamats (16); the same typed bare: a
    // shin (122), a bet (98), a final kaf (107).
    const Lesson pointed = Lesson().record(0x21, 0,
                                           "a\x16"
                                           "bc\x17"
                                           " A\x18"
                                           "E d\x10");
    const Lesson bare = Lesson().record(0x21, 0, "abc zb dk");
    appState.pointsHidden = 1;
    int pointedWidth = 0, bareWidth = 0;
    const std::vector<uint32_t> withoutPoints = Painted(pointed, &pointedWidth);
    const std::vector<uint32_t> typedBare = Painted(bare, &bareWidth);
    EXPECT_EQ(pointedWidth, bareWidth) << "no gap where the points were";
    EXPECT_EQ(withoutPoints, typedBare);
    // With the points shown the line is another picture.
    appState.pointsHidden = 0;
    int shownWidth = 0;
    EXPECT_NE(Painted(pointed, &shownWidth), typedBare);
}

}  // namespace
