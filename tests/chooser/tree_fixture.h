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
#include "shell/app_state.h"

// An index built record by record, handed out as the loader would.
class Index {
public:
    Index& record(uint16_t key, uint8_t attribute, uint8_t level, const std::string& title)
    {
        offsets_.push_back(bytes_.size() + 4);
        bytes_.push_back(static_cast<uint8_t>(key & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(key >> 8));
        bytes_.push_back(attribute);
        bytes_.push_back(level);
        bytes_.insert(bytes_.end(), title.begin(), title.end());
        bytes_.push_back(0);
        return *this;
    }
    // Offset in the index of the title of the n-th record.
    size_t titleOffset(size_t n) const { return offsets_.at(n); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // A malloc'ed copy ended by five 0 bytes.
    IndexText* make() const
    {
        auto* block = static_cast<IndexText*>(std::malloc(bytes_.size() + 5));
        if (!bytes_.empty()) std::memcpy(block, bytes_.data(), bytes_.size());
        std::memset(block + bytes_.size(), 0, 5);
        return block;
    }

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> offsets_;
};

// Key and attribute shorthands: a group, an entry for a lesson, a plain line.
inline uint16_t Group(uint16_t n) { return static_cast<uint16_t>(n | KeyGroup); }
inline uint16_t Entry(uint16_t lesson) { return static_cast<uint16_t>(lesson | KeySelectable); }
constexpr uint8_t Shown = 0x81;      // visible, style 1
constexpr uint8_t ShownOpen = 0xC1;  // visible and open, style 1
constexpr uint8_t Hidden = 0x01;

class TreeFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;

    void SetUp() override;
    void TearDown() override;

    // A list over box with the test face at size, laid out from index.
    TreeList* MakeList(const Index& index, RECT box = RECT{0, 0, kWidth, kHeight}, int size = 12,
                       int capacity = 100);
    void Clear();
    // The font selected in the context (found by selecting it back).
    HGDIOBJ CurrentFont() const
    {
        HGDIOBJ current = SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        SelectObject(dc_, current);
        return current;
    }

    // One row of pixels from x0 up to x1: '#' black, 'b' blue, '.' white,
    // '?' anything else.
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
