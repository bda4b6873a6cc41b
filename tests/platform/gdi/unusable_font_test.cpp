// A font file that fontconfig offers but FreeType cannot use is left out,
// and says so on stderr once, naming the file, so that a broken font
// installation can be told from a missing font.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "gdi/font.h"
#include "gdi/font_face.h"

namespace {

// A bitmap-only face in the text form FreeType reads: it opens, but has no
// outlines to scale.
constexpr char kBitmapFont[] = "STARTFONT 2.1\n"
                               "FONT -tavrel-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                               "SIZE 8 75 75\n"
                               "FONTBOUNDINGBOX 8 8 0 0\n"
                               "STARTPROPERTIES 2\n"
                               "FONT_ASCENT 8\n"
                               "FONT_DESCENT 0\n"
                               "ENDPROPERTIES\n"
                               "CHARS 1\n"
                               "STARTCHAR A\n"
                               "ENCODING 65\n"
                               "SWIDTH 500 0\n"
                               "DWIDTH 8 0\n"
                               "BBX 8 8 0 0\n"
                               "BITMAP\n"
                               "FF\n81\n81\n81\n81\n81\n81\nFF\n"
                               "ENDCHAR\n"
                               "ENDFONT\n";

struct BrokenFile {
    const char* name;
    const char* contents;  // null: the file does not exist (removed since fontconfig saw it)
    const char* why;       // what the line on stderr says about it
};

class UnusableFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavrel-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string dir_;
};

TEST_F(UnusableFontTest, EachUnusableFileIsNamedOnStderrOnceAndLeftOut)
{
    const BrokenFile cases[] = {
        {"garbage.ttf", "this is not a font, only some text in a file named like one\n", "cannot be opened"},
        {"empty.otf", "", "cannot be opened"},
        {"gone.ttf", nullptr, "cannot be opened"},
        {"bitmap.bdf", kBitmapFont, "holds no scalable face"},
    };
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ + "/" + c.name;
        if (c.contents) std::ofstream(path, std::ios::binary) << c.contents;
        const int opened = platform::gdi::FaceFilesOpened();

        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::gdi::OpenFace(path, 0), nullptr);
        const std::string first = testing::internal::GetCapturedStderr();
        EXPECT_EQ(first.rfind("fonts: " + path + " " + c.why, 0), 0u) << first;
        EXPECT_EQ(first.find('\n'), first.size() - 1) << "one line: " << first;

        // Asking again, or for another face of the same file, says nothing more.
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::gdi::OpenFace(path, 0), nullptr);
        EXPECT_EQ(platform::gdi::OpenFace(path, 1), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        // A file FreeType opened and let go still counts as opened once.
        EXPECT_LE(platform::gdi::FaceFilesOpened() - opened, 1);
    }
}

}  // namespace
