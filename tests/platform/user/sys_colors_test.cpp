// The controls' two looks: choosing the night look tells every top-level
// window, repaints the controls in it, gives new contexts its ink and paper,
// keeps system-colour brushes in its colours, and turns resource pictures
// over while leaving other bitmaps as they are.
#include <cstdint>
#include <vector>

#include "scripted_screen.h"

namespace {

using uitest::ScriptedScreen;
using uitest::Seen;

constexpr int PictureId = 975;

// A picture of four pixels: white, black, pure red and a mid grey.
const std::vector<uint8_t>& FourPixels()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b = {4, 0, 1, 0};
        for (uint32_t p : {0xFFFFFFu, 0x000000u, 0xFF0000u, 0x808080u})
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(p >> (8 * k)));
        return b;
    }();
    return bytes;
}

class SysColors : public ScriptedScreen {
protected:
    void SetUp() override
    {
        ScriptedScreen::SetUp();
        Platform_RegisterResource(RT_BITMAP, PictureId, FourPixels().data(), FourPixels().size());
        main_ = makeMainWindow();
    }
    void TearDown() override
    {
        SetSysColorScheme(SYSCOLOR_SCHEME_DAY);
        ScriptedScreen::TearDown();
    }
    // The four pixels a copy of the bitmap leaves at the main window's top left.
    std::vector<COLORREF> Copied(HBITMAP bitmap)
    {
        HDC dc = GetDC(main_);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(dc, 0, 0, 4, 1, memory, 0, 0, SRCCOPY);
        std::vector<COLORREF> out;
        for (int x = 0; x < 4; ++x) out.push_back(GetPixel(dc, x, 0));
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(main_, dc);
        return out;
    }
    HWND main_ = nullptr;
};

TEST_F(SysColors, NightTellsEveryWindowRepaintsTheControlsAndGivesNewContextsItsInk)
{
    HWND button = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 20, 20, 100, 20, main_,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(5)), nullptr, nullptr);
    drain();
    // A pixel inside the check box, right of its label.
    auto inBox = [this] { return screen_->pixels()[30 * screen_->deviceWidth() + 110] & 0xFFFFFFu; };
    const uint32_t dayPaper = inBox();
    EXPECT_EQ(dayPaper, 0xFFFFFFu);
    HBRUSH paperBrush = GetSysColorBrush(COLOR_WINDOW);
    ASSERT_NE(paperBrush, nullptr);
    EXPECT_EQ(GetSysColorBrush(12345), nullptr);

    Seen().clear();
    ASSERT_TRUE(SetSysColorScheme(SYSCOLOR_SCHEME_NIGHT));
    drain();
    int told = 0;
    for (const MSG& m : Seen()) told += m.message == WM_SYSCOLORCHANGE && m.hwnd == main_;
    EXPECT_EQ(told, 1);
    const COLORREF nightPaper = GetSysColor(COLOR_WINDOW);
    EXPECT_NE(nightPaper, RGB(255, 255, 255));
    EXPECT_EQ(inBox(), (uint32_t{GetRValue(nightPaper)} << 16) | (uint32_t{GetGValue(nightPaper)} << 8) | GetBValue(nightPaper))
        << "the check box was painted again in the night paper";
    HDC dc = GetDC(main_);
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT)) << "a new context starts with the night ink";
    EXPECT_EQ(GetBkColor(dc), nightPaper);
    // The same brush now fills with the night paper.
    RECT r{200, 200, 210, 210};
    FillRect(dc, &r, paperBrush);
    EXPECT_EQ(GetPixel(dc, 205, 205), nightPaper);
    ReleaseDC(main_, dc);
    DestroyWindow(button);

    ASSERT_TRUE(SetSysColorScheme(SYSCOLOR_SCHEME_DAY));
    drain();
    EXPECT_EQ(inBox(), dayPaper);
    dc = GetDC(main_);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    ReleaseDC(main_, dc);
}

TEST_F(SysColors, NightTurnsResourcePicturesOverAndLeavesOtherBitmapsAlone)
{
    HBITMAP picture = LoadBitmapW(Platform_ModuleInstance(), MAKEINTRESOURCEW(PictureId));
    ASSERT_NE(picture, nullptr);
    HBITMAP plain = CreateCompatibleBitmap(nullptr, 4, 1);
    {
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, plain);
        int x = 0;
        for (COLORREF c : {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 0), RGB(128, 128, 128)}) SetPixel(memory, x++, 0, c);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    const std::vector<COLORREF> asDrawn{RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 0), RGB(128, 128, 128)};
    EXPECT_EQ(Copied(picture), asDrawn) << "by day a picture is as it is";

    ASSERT_TRUE(SetSysColorScheme(SYSCOLOR_SCHEME_NIGHT));
    const COLORREF paper = GetSysColor(COLOR_WINDOW), ink = GetSysColor(COLOR_WINDOWTEXT);
    const std::vector<COLORREF> night = Copied(picture);
    ASSERT_EQ(night.size(), 4u);
    EXPECT_EQ(night[0], paper) << "white becomes the paper";
    EXPECT_EQ(night[1], ink) << "black becomes the ink";
    // Pure red keeps its hue: still more red than green or blue.
    EXPECT_GT(GetRValue(night[2]), GetGValue(night[2]) + 100);
    EXPECT_NEAR(GetGValue(night[2]), GetBValue(night[2]), 4);
    // A mid grey stays between the paper and the ink.
    EXPECT_GT(GetGValue(night[3]), GetGValue(paper));
    EXPECT_LT(GetGValue(night[3]), GetGValue(ink));
    EXPECT_EQ(Copied(plain), asDrawn) << "a bitmap the program drew itself is copied as it is";
    DeleteObject(picture);
    DeleteObject(plain);
}

}  // namespace
