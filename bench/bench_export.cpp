// Copy in the Unicode mapping mode: the plain-text rendering, the RTF body
// and the document assembled on the clipboard, for the default book's
// largest lesson, and the same lesson selected whole, which goes through
// the selection's own lesson first. The byte rate is of the RTF document.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "clipboard/clipboard_internal.h"
#include "content/lesson_loader.h"
#include "export/clipboard_export.h"
#include "export/selection_export.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "state/app_state.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

// The lesson of the default book with the most bytes.
LessonText* LargestLesson(int* number)
{
    LessonText* largest = nullptr;
    size_t largestSize = 0;
    for (int lesson = 1; lesson <= 36; ++lesson) {
        int32_t code = 0;
        LessonText* text = LoadLesson(lesson, &code);
        if (!text) continue;
        const uint8_t* record = text;
        while (!Record_IsEnd(record)) record = Record_Next(record);
        const size_t size = static_cast<size_t>(record - text);
        if (size > largestSize) {
            std::free(largest);
            largest = text;
            largestSize = size;
            *number = lesson;
        } else {
            std::free(text);
        }
    }
    return largest;
}

void CopyLargestLesson(benchmark::State& state, bool selected)
{
    char error[256];
    Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error);
    Platform_StartHeadless(0, 0);
    std::memset(&appState, 0, sizeof appState);
    appState.Flags = DefaultFlags;
    appState.font.FontAsciiBase = 1488;
    int number = 0;
    TextView view{};
    view.text = LargestLesson(&number);
    if (!view.text) {
        state.SkipWithError("no lesson");
        return;
    }
    const UINT format = RegisterClipboardFormatW(u"Rich Text Format");
    if (selected) {
        TextView_SelectAll(&view);
        if (!TextView_HasSelection(&view)) {
            state.SkipWithError("no selection");
            std::free(view.text);
            return;
        }
        for (auto _ : state) ExportSelection(&view, 0);
    } else {
        for (auto _ : state) ExportLesson(&view, 0);
    }
    std::string block;
    platform::clipboard::BlockBytes(format, block);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
    state.SetLabel("lesson " + std::to_string(number) + ", " + std::to_string(block.size()) + " bytes of RTF");
    std::free(view.text);
    Platform_Stop();
}

void BM_CopyLargestLessonAsRtf(benchmark::State& state) { CopyLargestLesson(state, false); }
void BM_CopyLargestLessonSelectedWholeAsRtf(benchmark::State& state) { CopyLargestLesson(state, true); }

}  // namespace

BENCHMARK(BM_CopyLargestLessonAsRtf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyLargestLessonSelectedWholeAsRtf)->Unit(benchmark::kMicrosecond);
