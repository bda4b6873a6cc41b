// Measuring text with a real face: the reader measures every word of a
// lesson, so GetTextExtentExPointW on a line of pointed Hebrew must stay
// cheap once the glyphs are cached.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gdi.h"

namespace {

// 60 UTF-16 units of Hebrew with points, spaces and a maqaf.
const std::u16string kLine = u"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA "
                             u"\u05D1\u05BC\u05B8\u05E8\u05B8\u05D0 \u05D0\u05B1\u05DC\u05B9\u05D4\u05B4\u05D9\u05DD "
                             u"\u05D0\u05B5\u05EA \u05D4\u05B7\u05E9\u05C1\u05BC\u05B8\u05DE\u05B7\u05D9\u05B4\u05DD "
                             u"\u05D5\u05B0\u05D0\u05B5\u05EA \u05D4\u05B8\u05D0\u05B8\u05E8\u05B6\u05E5\u05BE"
                             u"\u05D5\u05B0";

void MeasureLine(benchmark::State& state, const char16_t* face)
{
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -18;
    lf.lfWeight = FW_NORMAL;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    const int count = static_cast<int>(kLine.size());
    int partial[64];
    int fit = 0;
    SIZE size{};
    for (auto _ : state) {
        GetTextExtentExPointW(dc, kLine.data(), count, 300, &fit, partial, &size);
        benchmark::DoNotOptimize(fit);
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(partial);
    }
    state.SetItemsProcessed(state.iterations() * count);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

void BM_MeasureHebrewLine_FrankRuehl(benchmark::State& state) { MeasureLine(state, u"Frank Ruehl CLM"); }
void BM_MeasureHebrewLine_DefaultFace(benchmark::State& state) { MeasureLine(state, u""); }

}  // namespace

BENCHMARK(BM_MeasureHebrewLine_FrankRuehl);
BENCHMARK(BM_MeasureHebrewLine_DefaultFace);
