// Reading dialog templates: a fixed header, length-prefixed texts and one
// fixed record with two texts per control, all little-endian and unpadded.
// Every read is checked against the size given, so a damaged template is
// refused instead of read past its end.
#include "user/dialog_template.h"

#include <cstdint>

namespace platform::user {
namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) { }

    bool word(WORD& out)
    {
        if (size_ - pos_ < 2) return false;
        out = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool dword(DWORD& out)
    {
        WORD lo, hi;
        if (!word(lo) || !word(hi)) return false;
        out = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    bool signedWord(short& out)
    {
        WORD w;
        if (!word(w)) return false;
        out = static_cast<short>(w);
        return true;
    }
    bool text(std::u16string& out)
    {
        WORD length;
        if (!word(length)) return false;
        if ((size_ - pos_) / 2 < length) return false;
        out.resize(length);
        for (WORD i = 0; i < length; ++i) {
            WORD unit = 0;
            word(unit);
            out[i] = static_cast<char16_t>(unit);
        }
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

bool ReadDialogTemplate(const void* data, size_t size, DialogDescription& out)
{
    if (!data) return false;
    Reader r(static_cast<const uint8_t*>(data), size);
    DialogDescription d;
    WORD count;
    if (!r.dword(d.style) || !r.dword(d.exStyle) || !r.word(count) || !r.signedWord(d.x) || !r.signedWord(d.y) ||
        !r.signedWord(d.cx) || !r.signedWord(d.cy) || !r.text(d.caption))
        return false;
    if ((d.style & DS_SETFONT) && (!r.word(d.pointSize) || !r.text(d.face))) return false;
    for (WORD i = 0; i < count; ++i) {
        DialogItem item;
        if (!r.dword(item.style) || !r.dword(item.exStyle) || !r.signedWord(item.x) || !r.signedWord(item.y) ||
            !r.signedWord(item.cx) || !r.signedWord(item.cy) || !r.word(item.id) || !r.text(item.className) || !r.text(item.text))
            return false;
        d.items.push_back(std::move(item));
    }
    out = std::move(d);
    return true;
}

}  // namespace platform::user
