// One whole pane drawn with the test face and compared, pixel for pixel,
// with the picture kept in golden/: title lines, reversed right-aligned
// paragraphs with points and marked letters, a hanging word and its
// continuation, a rule, a large bold heading, a small and an ordinary
// record, a highlighted hit and the title box over the foot of the pane.
//
// To draw the picture anew after a deliberate change, run the test with
// TAVREL_UPDATE_GOLDEN=1 and look at the new file before keeping it.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "view_fixture.h"

namespace {

const std::string kGolden = std::string(TAVREL_VIEW_GOLDEN_DIR) + "/pane_test_face.png";

bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    for (uint32_t& p : pixels) p &= 0x00FFFFFF;
    return true;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> opaque = pixels;
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    return png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

class GoldenPaneTest : public ViewFixture { };

TEST_F(GoldenPaneTest, AWholePaneMatchesThePicture)
{
    Lesson lesson;
    lesson.record(0xDC, 0, "hgf edcba");        // first title line
    lesson.record(0xD1, 0, "lk ji");            // second title line
    lesson.record(0xBC, 0, "\x16snm \x17qpo");  // large bold blue heading
    lesson.record(0xB1, 0xC4,                   // reversed, hanging word, indent 4
                  "\x15zyx \x1b"
                  "cba \x17{ \x18ji \x10\x17hgf \x19on\x1fm \x1a"
                  "tsr \x1cwvu \x15\x16"
                  "dcba \x59gfe ");
    const int hit = lesson.nextStringOffset();
    lesson.record(0xB1, 0x48,
                  " \x16ih \x1dl\x1ekj Aqpo \x14\x1esr \x1b"
                  "BC tsr \x15kji");                        // continuation
    lesson.record(0xC7, 180, "");                           // centred rule, 40 per cent
    lesson.record(0x89, 2, "abc-defg hij klmno-pqrs tuv");  // bold, left, ordinary
    lesson.record(0xD2, 0, "edc ba");                       // small, centred
    lesson.record(0x21, 6, "wxyz wxyz wxyz wxyz wxyz wxyz wxyz");

    TextView* view = MakeView(14, RECT{4, 2, 236, 318});
    ASSERT_EQ(TextView_SetText(view, lesson.make(), 1), 0);
    view->markStart = static_cast<uint16_t>(hit + 9);
    view->markEnd = static_cast<uint16_t>(hit + 21);
    ASSERT_EQ(TextView_Paint(view, 1), 0);
    TextView_DrawTitleBox(view);
    const std::vector<uint32_t> pixels = Pixels();

    if (std::getenv("TAVREL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WritePng(kGolden, pixels, kWidth, kHeight));
        GTEST_SKIP() << "wrote " << kGolden;
    }
    std::vector<uint32_t> golden;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(kGolden, golden, width, height)) << kGolden;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int different = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (golden[static_cast<size_t>(y) * kWidth + x] != pixels[static_cast<size_t>(y) * kWidth + x]) {
                if (different++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
    EXPECT_EQ(different, 0) << "first difference at " << firstX << ", " << firstY;
}

}  // namespace
