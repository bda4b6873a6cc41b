// Tests of the tree list draw into a white memory bitmap with the built-in
// test face: at size s a code is a box s / 2 - 1 pixels wide and s high,
// advancing s / 2, so row widths and places are exact. Book-code letters
// are the bytes 97 to 123 ('a' to '{'), so titles are plain strings.
//
// The three tree icons are made per test as 9 x 9 pictures: the closed
// group all black, the open group black with a white centre pixel, the
// entry a black frame, so a test can tell which was drawn where.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chooser/tree_list.h"
#include "state/app_state.h"
#include "support/index_builder.h"

class TreeFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;
    // The bitmap has room for a box of a desktop's width.
    static constexpr int kBitmapWidth = 640;

    void SetUp() override;
    void TearDown() override;

    // A list over box with the test face at size, laid out from index.
    TreeList* MakeList(const Index& index, RECT box = RECT{0, 0, kWidth, kHeight}, int size = 12, int capacity = 100);
    void Clear();
    // The font selected in the context (found by selecting it back).
    HGDIOBJ CurrentFont() const
    {
        HGDIOBJ current = SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        SelectObject(dc_, current);
        return current;
    }

    // One row of pixels from x0 up to x1: '#' black, 'b' blue, '.' white,
    // 's' the controls' selection colour, '?' anything else.
    std::string Row(int y, int x0, int x1) const;
    std::string Column(int x, int y0, int y1) const;
    // Which icon's picture stands with its top left corner at x, y: "closed",
    // "open", "entry" or "none".
    std::string IconAt(int x, int y) const;
    // The visible bits of every row, '1' or '0'.
    static std::string VisibleBits(const TreeList* list);
    // The text bytes of a row.
    static std::string RowText(const TreeList* list, int row);

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    std::vector<TreeList*> lists_;
    AppState savedState_{};
};
