// The first text size from the desktop: the em rule, the size a face needs
// for an em, the size a first start gives the panes and offers in the font
// chooser at two scales and two desktop font sizes, the handheld's screen
// keeping its old default, and a stored size never changed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/font_dialog.h"
#include "platform/runtime.h"
#include "registry/registry_path.h"
#include "shell/desktop_text_size.h"
#include "state/app_state.h"
#include "support/palmdoc_writer.h"
#include "support/reader_process.h"
#include "support/reader_run.h"

namespace {

// The em of a face at a size, measured as the panes' fonts are made.
int EmAt(const char16_t* face, int32_t size)
{
    LOGFONTW lf{};
    lf.lfHeight = size;
    lf.lfCharSet = HEBREW_CHARSET;
    std::u16string name = face;
    std::copy(name.begin(), name.end(), lf.lfFaceName);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return static_cast<int>(tm.tmHeight - tm.tmInternalLeading);
}

TEST(DesktopTextEm, IsOnePointSixTimesTheInterfaceFontRoundedUpAndNeverBelowTwenty)
{
    struct Case {
        double interfacePixels;
        int em;
    };
    const Case cases[] = {
        {0, 20},                  // nothing known
        {std::nan(""), 20},       // nothing usable
        {12.5, 20},               // 20 exactly: not a pixel more
        {13.0 + 1.0 / 3, 22},     // 10 points at 96 dpi: 21.33
        {16, 26},                 // 12 points: 25.6
        {21.0 + 1.0 / 3, 35},     // 16 points: 34.13
        {1000, LargestTextSize},  // no further than the largest size
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopTextEm(c.interfacePixels), c.em) << c.interfacePixels;
}

TEST(DesktopTextEm, TheHandheldsScreenIsTwoHundredFortyByThreeHundredTwentyEitherWayRound)
{
    EXPECT_TRUE(IsHandheldScreen(240, 320));
    EXPECT_TRUE(IsHandheldScreen(320, 240));
    EXPECT_TRUE(IsHandheldScreen(200, 300));
    EXPECT_FALSE(IsHandheldScreen(240, 321));
    EXPECT_FALSE(IsHandheldScreen(480, 640));
    EXPECT_FALSE(IsHandheldScreen(1920, 1080));
}

// A fresh registry file per test; the screen is each run's own.
class FirstSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavrel-first-size-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        Registry_SetPath(directory_ + "/registry.reg");
        // A book of short lessons, so that the start shows no error.
        std::map<uint32_t, std::vector<uint8_t>> resources;
        const std::vector<uint8_t> text = {0x21, 0, 'a', 'b', 'c', ' ', 'd', 'e', 0, 0};
        for (int lesson = 1; lesson <= 36; ++lesson) resources[1000 + lesson] = MakeLessonResource(lesson, text);
        const std::vector<uint8_t> pack = MakeBookPack(resources);
        char error[256];
        ASSERT_TRUE(Platform_InstallBookPack(pack.data(), pack.size(), error, sizeof error)) << error;
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::string directory_;
};

TEST_F(FirstSize, TheSmallestSizeWhoseEmIsEnoughForEachFace)
{
    ASSERT_TRUE(Platform_StartHeadless(1920, 1080));
    // The test face's em is its size; the real faces' sizes are cells, a
    // little larger than their ems.
    EXPECT_EQ(TextSizeForEm(u"Test Fixed", 26), 26);
    for (const char16_t* face : {u"David CLM", u"Taamey Frank CLM", u"Noto Sans Hebrew", u""}) {
        for (int em : {20, 22, 26, 35}) {
            const int32_t size = TextSizeForEm(face, em);
            SCOPED_TRACE(testing::Message() << "em " << em << " size " << size);
            EXPECT_GE(EmAt(face, size), em);
            EXPECT_LT(EmAt(face, size - 1), em);
        }
    }
    Platform_Stop();
}

TEST_F(FirstSize, AFirstStartOnADesktopOffersTheDesktopsSizeAtEveryScaleAndOkStoresIt)
{
    // The tests' fonts give sans-serif fontconfig's default of 12 points:
    // 16 logical pixels at any scale, so the em is 26.
    struct Case {
        int width, height;
        double scale;
        double interfaceDevicePixels;  // 0: not asked
        int32_t startSize;             // 0: the font layer's default
        const char16_t* selected;
    };
    const int32_t desktopSize = [] {
        Platform_StartHeadless(1920, 1080);
        const int32_t size = TextSizeForEm(u"", 26);
        Platform_Stop();
        return size;
    }();
    const std::u16string desktopText = [&] {
        std::u16string t;
        for (char c : std::to_string(desktopSize)) t += static_cast<char16_t>(c);
        return t;
    }();
    const Case cases[] = {
        {1920, 1080, 1.0, 16, desktopSize, desktopText.c_str()},
        {1920, 1080, 2.0, 32, desktopSize, desktopText.c_str()},
        {240, 320, 1.0, 0, 0, u"16"},  // the handheld's picture keeps its first size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale);
        std::filesystem::remove(directory_ + "/registry.reg");
        INTERFACEFONTSIZE interfaceFont{};
        int32_t startSize = -1;
        std::u16string selected;
        StepSource steps;
        steps.pending.push_back([&] {
            HWND chooser = FindWindowW(u"Dialog", u"Choose Font");
            ASSERT_NE(chooser, nullptr);
            Platform_GetInterfaceFontSize(&interfaceFont);
            startSize = appState.font.size;
            const LRESULT index = SendDlgItemMessageW(chooser, SizeListControl, LB_GETCURSEL, 0, 0);
            WCHAR text[16] = {};
            if (index != LB_ERR)
                SendDlgItemMessageW(chooser, SizeListControl, LB_GETTEXT, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(text));
            selected = text;
            PostMessageW(chooser, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(RunReader(steps, c.width, c.height, c.scale), 0);
        if (c.interfaceDevicePixels > 0) {
            EXPECT_DOUBLE_EQ(interfaceFont.devicePixels, c.interfaceDevicePixels);
            EXPECT_DOUBLE_EQ(interfaceFont.scale, c.scale);
        }
        EXPECT_EQ(startSize, c.startSize);
        EXPECT_EQ(selected, c.selected);
        // OK stored the size it showed.
        EXPECT_EQ(ReadSetting(u"FontSize", -1), std::stoi(std::string(selected.begin(), selected.end())));
    }
}

TEST_F(FirstSize, AStoredSizeIsNeverChangedAndADesktopSizeIsNeverStoredByItself)
{
    struct Case {
        int32_t stored;  // 0: none
        bool desktop;    // whether the panes start at the desktop's size
    };
    for (const Case& c : {Case{13, false}, Case{0, true}}) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        std::filesystem::remove(directory_ + "/registry.reg");
        PutSettingString(u"FontName", u"David CLM");
        if (c.stored) PutSettingDword(u"FontSize", static_cast<uint32_t>(c.stored));
        int32_t size = -1;
        StepSource steps;
        steps.pending.push_back([&] { size = appState.font.size; });
        ASSERT_EQ(RunReader(steps, 1920, 1080), 0);
        if (c.desktop) {
            Platform_StartHeadless(1920, 1080);
            EXPECT_EQ(size, TextSizeForEm(u"David CLM", 26));
            Platform_Stop();
            EXPECT_EQ(ReadSetting(u"FontSize", -1), -1);
        } else {
            EXPECT_EQ(size, c.stored);
            EXPECT_EQ(ReadSetting(u"FontSize", -1), c.stored);
        }
    }
}

// A first start of the program itself on a desktop whose sans-serif has
// another size, given by a fontconfig file of the test's that takes the
// tests' fonts and sets the size.
TEST_F(FirstSize, TheDesktopsFontSizeSetsTheFirstSize)
{
    struct Case {
        double points;
        const char* scale;
        int em;
    };
    const Case cases[] = {{10, "1", 22}, {10, "2", 22}, {16, "1", 35}, {16, "2", 35}};
    const char* testFonts = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(testFonts, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points at scale " << c.scale);
        const std::string conf = directory_ + "/fonts.conf", reg = directory_ + "/run.reg", script = directory_ + "/run.script",
                          log = directory_ + "/run.log";
        std::filesystem::remove(reg);
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <include>" << testFonts
                            << "</include>\n  <match target=\"pattern\"><edit name=\"size\" mode=\"assign\"><double>" << c.points
                            << "</double></edit></match>\n</fontconfig>\n";
        std::ofstream(script) << "dump\nkey RETURN\n";
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        const pid_t child = tavrel::test::StartReader(
            {"--headless", "--size", "1920x1080", "--scale", c.scale, "--registry", reg, "--script", script, "--log", log}, "");
        setenv("FONTCONFIG_FILE", testFonts, 1);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        tavrel::test::ForgetChild(child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        Platform_StartHeadless(1920, 1080);
        const int32_t expected = TextSizeForEm(u"", c.em);
        Platform_Stop();
        std::stringstream stored;
        stored << std::hex << std::setw(8) << std::setfill('0') << expected;
        std::stringstream regText, logText;
        regText << std::ifstream(reg).rdbuf();
        logText << std::ifstream(log).rdbuf();
        EXPECT_NE(regText.str().find("\"FontSize\"=dword:" + stored.str()), std::string::npos) << regText.str();
        EXPECT_NE(logText.str().find("entry \"" + std::to_string(expected) + "\" selected"), std::string::npos) << logText.str();
    }
}

}  // namespace
