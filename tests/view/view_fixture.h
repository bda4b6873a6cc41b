// Tests of the text view draw into a white memory bitmap through a memory
// context, with the built-in test face unless a test says otherwise, so
// every pixel is known: at size s a code is a box s / 2 - 1 pixels wide and
// s high, advancing s / 2, and a point is a 2 x 2 dot at the pen position
// half-way down the cell.
//
// Book code letters are the bytes 97 to 123, which are the ASCII letters
// 'a' to '{', so test texts are written as plain strings: "abc def" is three
// letters, a space and three more. Points are "\x15" to "\x1f".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "view/text_view.h"

// A lesson text built record by record.
class Lesson {
public:
    Lesson& record(uint8_t attribute, uint8_t parameter, const std::string& codes)
    {
        bytes_.push_back(attribute);
        bytes_.push_back(parameter);
        bytes_.insert(bytes_.end(), codes.begin(), codes.end());
        bytes_.push_back(0);
        return *this;
    }
    // The offset the next record's string will have.
    int nextStringOffset() const { return static_cast<int>(bytes_.size()) + 2; }
    // A malloc'ed copy ended by the final 0 byte, as the loader hands it out.
    LessonText* make() const
    {
        auto* text = static_cast<LessonText*>(std::malloc(bytes_.size() + 1));
        if (!bytes_.empty()) std::memcpy(text, bytes_.data(), bytes_.size());
        text[bytes_.size()] = 0;
        return text;
    }

private:
    std::vector<uint8_t> bytes_;
};

FontSpec MakeFontSpec(const std::u16string& face, int32_t size, int32_t mode);

class ViewFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;

    void SetUp() override;
    void TearDown() override;

    // Sets the mapping mode and the option word for the conversions.
    void UseMode(int32_t mode, bool reverse = false);
    // A view over the whole bitmap (or the given pane) with the test face
    // at size.
    TextView* MakeView(int size = 12, RECT pane = RECT{0, 0, kWidth, kHeight});
    // Fills the bitmap white again.
    void Clear();

    COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y); }
    // One row of pixels from x0 up to x1: '#' black, 'b' blue, 'y' yellow,
    // 'r' red, '.' white, '?' anything else.
    std::string Row(int y, int x0, int x1) const;
    std::string Column(int x, int y0, int y1) const;
    // Whether any pixel of the bitmap has colour.
    bool Any(COLORREF colour) const;
    // The bitmap's pixels as 0x00RRGGBB, row by row.
    std::vector<uint32_t> Pixels() const;

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    std::vector<TextView*> views_;
    AppState savedState_{};
};

// Which line entries the view has, for messages.
std::string DescribeLines(const TextView* view);
