// The built-in test face "Test Fixed": a face whose every pixel is known, so
// tests of layout and drawing give the same pixels on any machine.
//
// The cell height h is lfHeight when positive, -lfHeight when negative and
// 12 when zero. The ascent is h and the descent 0, so the baseline is the
// bottom edge of the cell. Every UTF-16 unit advances h / 2 pixels (integer
// division), except the Hebrew points and accents U+0591..U+05C7, which
// advance 0. A surrogate pair is two units and draws two boxes.
//
// With the pen at x and the cell top at y, a unit draws:
//  - U+0020 (space): nothing;
//  - U+0591..U+05C7: a 2 x 2 dot centred on the pen position, the pixels
//    x - 1 .. x and y + h / 2 - 1 .. y + h / 2;
//  - any other unit with an advance a of at least 2: a solid box of the
//    pixels x .. x + a - 2 and y .. y + h - 1, one pixel narrower than the
//    advance so neighbouring boxes stay apart.
// The underline row is y + h, the first row under the cell.
#include <algorithm>

#include "gdi/font.h"

namespace platform::gdi {
namespace {

constexpr int MaxCell = 2048;

bool IsPoint(char16_t ch) { return ch >= 0x0591 && ch <= 0x05C7; }

class TestFace : public FontInstance {
public:
    explicit TestFace(const LOGFONTW& lf)
    {
        const int64_t height = lf.lfHeight;
        const int h = static_cast<int>(std::clamp<int64_t>(height > 0 ? height : height < 0 ? -height : 12, 1, MaxCell));
        cell_ = h;
        metrics_.height = h;
        metrics_.ascent = h;
        metrics_.descent = 0;
        metrics_.internalLeading = 0;
        metrics_.aveCharWidth = h / 2;
        metrics_.maxCharWidth = h / 2;
        metrics_.weight = lf.lfWeight >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL;
        metrics_.charset = HEBREW_CHARSET;
        metrics_.pitchAndFamily = 0;  // fixed pitch, not a vector face
        metrics_.underlineOffset = 0;
    }

    void advances(const char16_t* text, int count, int* out) override
    {
        for (int i = 0; i < count; ++i) out[i] = IsPoint(text[i]) ? 0 : cell_ / 2;
    }

    void draw(HDC dc, const char16_t* text, int count, const int* x, int top, uint32_t pixel, const RECT* clip) override
    {
        const int advance = cell_ / 2;
        const int middle = top + cell_ / 2;
        for (int i = 0; i < count; ++i) {
            const char16_t ch = text[i];
            if (IsPoint(ch)) {
                FillClipped(dc, RECT{x[i] - 1, middle - 1, x[i] + 1, middle + 1}, pixel, clip);
            } else if (ch != u' ' && advance >= 2) {
                FillClipped(dc, RECT{x[i], top, x[i] + advance - 1, top + cell_}, pixel, clip);
            }
        }
    }

    bool hasGlyph(char32_t) const override { return true; }
    std::u16string familyName() const override { return TestFaceName; }

private:
    int cell_ = 12;
};

}  // namespace

std::shared_ptr<FontInstance> MakeTestFaceInstance(const LOGFONTW& lf) { return std::make_shared<TestFace>(lf); }

}  // namespace platform::gdi
