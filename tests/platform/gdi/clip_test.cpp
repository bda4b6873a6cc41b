// Clipping a context to a rectangle and saving and restoring its state:
// drawing outside the clip is dropped (fills, text and lines alike), a clip
// only narrows, and RestoreDC puts back the clip, colours, mode and objects
// of the save it returns to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 4;

class Clip : public ::testing::Test {
protected:
    void SetUp() override
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, kWidth, kHeight);
        oldBitmap_ = SelectObject(dc_, bitmap_);
    }
    void TearDown() override
    {
        SelectObject(dc_, oldBitmap_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    void FillAll(int stock)
    {
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(stock)));
    }
    // The bitmap as rows of '#' (black) and '.' (white).
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < kHeight; ++y) {
            std::string row;
            for (int x = 0; x < kWidth; ++x) row += GetPixel(dc_, x, y) == RGB(0, 0, 0) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};

TEST_F(Clip, DrawingOutsideTheClipIsDroppedAndAClipOnlyNarrows)
{
    // Pixels are read back outside any clip: GetPixel is clipped as well.
    FillAll(WHITE_BRUSH);
    ASSERT_EQ(SaveDC(dc_), 1);
    EXPECT_EQ(IntersectClipRect(dc_, 2, 1, 6, 3), SIMPLEREGION);
    FillAll(BLACK_BRUSH);
    EXPECT_EQ(GetPixel(dc_, 0, 0), CLR_INVALID);
    ASSERT_TRUE(RestoreDC(dc_, -1));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"........", "..####..", "..####..", "........"}));

    // A second clip is the overlap of both; lines and pixels are clipped
    // too; a clip with nothing left draws nothing.
    ASSERT_EQ(SaveDC(dc_), 1);
    IntersectClipRect(dc_, 2, 1, 6, 3);
    EXPECT_EQ(IntersectClipRect(dc_, 4, 0, 8, 4), SIMPLEREGION);
    FillAll(WHITE_BRUSH);
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 8, 0);
    SetPixel(dc_, 7, 3, RGB(0, 0, 0));
    EXPECT_EQ(IntersectClipRect(dc_, 0, 0, 1, 1), NULLREGION);
    FillAll(BLACK_BRUSH);
    ASSERT_TRUE(RestoreDC(dc_, -1));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"........", "..##....", "..##....", "........"}));

    // Restored, the context draws everywhere again.
    FillAll(BLACK_BRUSH);
    EXPECT_EQ(Rows(), std::vector<std::string>(kHeight, std::string(kWidth, '#')));
    EXPECT_EQ(IntersectClipRect(nullptr, 0, 0, 1, 1), ERROR);
}

TEST_F(Clip, RestoreDcPutsBackTheStateOfTheSaveItReturnsTo)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetTextColor(dc_, RGB(1, 1, 1));
    SetBkMode(dc_, OPAQUE);
    HGDIOBJ firstBrush = SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    ASSERT_EQ(SaveDC(dc_), 1);
    SetTextColor(dc_, RGB(2, 2, 2));
    SetBkMode(dc_, TRANSPARENT);
    ASSERT_EQ(SaveDC(dc_), 2);
    SelectObject(dc_, red);
    IntersectClipRect(dc_, 0, 0, 1, 1);
    ASSERT_EQ(SaveDC(dc_), 3);
    // Back two saves at once, to the first.
    EXPECT_TRUE(RestoreDC(dc_, 1));
    EXPECT_EQ(GetTextColor(dc_), RGB(1, 1, 1));
    EXPECT_EQ(GetBkMode(dc_), OPAQUE);
    EXPECT_TRUE(DeleteObject(red)) << "the brush selected after the save is no longer selected";
    FillAll(BLACK_BRUSH);
    EXPECT_EQ(Rows()[3], std::string(kWidth, '#')) << "and the clip went with the save";
    EXPECT_FALSE(RestoreDC(dc_, 1)) << "no save is left";
    EXPECT_FALSE(RestoreDC(dc_, -1));
    EXPECT_EQ(SaveDC(nullptr), 0);
    SelectObject(dc_, firstBrush);
}

}  // namespace
