// Small index texts made per test, record by record, and handed out as the
// loader would hand out an unpacked index: a malloc'ed block ended by five 0
// bytes. Header-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chooser/index_text.h"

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

// Key and attribute shorthands: a group, an entry for a lesson, a hidden record.
inline uint16_t Group(uint16_t n) { return static_cast<uint16_t>(n | KeyGroup); }
inline uint16_t Entry(uint16_t lesson) { return static_cast<uint16_t>(lesson | KeySelectable); }
constexpr uint8_t Shown = 0x81;      // visible, style 1
constexpr uint8_t ShownOpen = 0xC1;  // visible and open, style 1
constexpr uint8_t Hidden = 0x01;
