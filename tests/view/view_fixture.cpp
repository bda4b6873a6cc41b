/*
 * Gives each view test a memory context with a white bitmap of kWidth by kHeight, makes views with
 * the test face and keeps them for teardown, and reads pixels back as letters, colour checks or
 * packed 0x00RRGGBB values. SetUp saves the global appState before it switches to MappingUnicode,
 * and TearDown destroys the views, frees the context and bitmap, and only then restores that
 * state, so no test's mode or flags reach the next.
 */
#include "view_fixture.h"

#include <algorithm>
#include <sstream>

#include "view/view_memory.h"

FontSpec MakeFontSpec(const std::u16string& face, int32_t size, int32_t mode)
{
    FontSpec spec{};
    // At most 31 units are copied into the zero-initialised spec, so a longer face name is cut and
    // the rest of faceName stays zero.
    std::copy_n(face.data(), std::min<size_t>(face.size(), 31), spec.faceName);
    spec.size = size;
    spec.FontAsciiBase = mode;
    return spec;
}

void ViewFixture::SetUp()
{
    savedState_ = appState;
    UseMode(MappingUnicode);
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, kWidth, kHeight);
    ASSERT_NE(bitmap_, nullptr);
    SelectObject(dc_, bitmap_);
    Clear();
}

void ViewFixture::TearDown()
{
    // The views are destroyed while dc_ still exists, before DeleteDC.
    for (TextView* view : views_) TextView_Destroy(view, 1);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    SetViewAllocFunction(nullptr);
    appState = savedState_;
}

void ViewFixture::UseMode(int32_t mode, bool reverse)
{
    appState.font.FontAsciiBase = mode;
    // Every flag other than FlagReverse is reset to DefaultFlags, dropping anything an earlier
    // call set.
    appState.Flags = reverse ? (DefaultFlags | FlagReverse) : (DefaultFlags & ~FlagReverse);
}

TextView* ViewFixture::MakeView(int size, RECT pane)
{
    const FontSpec spec = MakeFontSpec(u"Test Fixed", size, appState.font.FontAsciiBase);
    TextView* view = TextView_Create(dc_, &pane, &spec, 100);
    // Only a created view is tracked; a null result is passed back for the caller to check.
    if (view) views_.push_back(view);
    return view;
}

void ViewFixture::Clear()
{
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

std::string ViewFixture::Row(int y, int x0, int x1) const
{
    std::string s;
    for (int x = x0; x < x1; ++x) {
        const COLORREF c = GetPixel(dc_, x, y);
        // Colours must match exactly, so any blended or other shade shows as '?'.
        s += c == RGB(0, 0, 0)         ? '#'
             : c == RGB(0, 0, 255)     ? 'b'
             : c == RGB(255, 255, 0)   ? 'y'
             : c == RGB(255, 0, 0)     ? 'r'
             : c == RGB(255, 255, 255) ? '.'
                                       : '?';
    }
    return s;
}

std::string ViewFixture::Column(int x, int y0, int y1) const
{
    std::string s;
    for (int y = y0; y < y1; ++y) s += Row(y, x, x + 1);
    return s;
}

bool ViewFixture::Any(COLORREF colour) const
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (GetPixel(dc_, x, y) == colour) return true;
    return false;
}

std::vector<uint32_t> ViewFixture::Pixels() const
{
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF c = GetPixel(dc_, x, y);
            pixels.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
        }
    return pixels;
}

std::string DescribeLines(const TextView* view)
{
    std::ostringstream out;
    // The walk stops at the first entry whose flags are zero, and does nothing when lines is null.
    for (int i = 0; view->lines && view->lines[i].flags; ++i) {
        const LineRecord& l = view->lines[i];
        out << "[" << i << "] start " << l.start << " length " << l.length << " x " << l.x << " hang " << l.hang << " width "
            << l.width << " height " << l.height << " flags 0x" << std::hex << int(l.flags) << std::dec << "\n";
    }
    return out.str();
}
