// The selection as a lesson of its own, rendered and put on the clipboard
// (see selection_export.h).
#include "export/selection_export.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "export/clipboard_export.h"
#include "export/plain_text.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

// The loader's padding after a lesson's final 0.
constexpr size_t LessonPadding = 5;
// The attribute a record takes when dropping its paragraph end would leave
// 0, which ends a lesson: style 0 aligned left, by its other name.
constexpr uint8_t StyleZeroLeftAttribute = 0x60;

// Whether the selection runs from where the reading of the lesson's first
// string begins to where the reading of its last string ends.
bool SelectsWholeLesson(const TextView* view, const SelectionBounds& bounds)
{
    const uint8_t* last = view->text;
    for (const uint8_t* record = view->text; !Record_IsEnd(record); record = Record_Next(record)) last = record;
    const int firstBegin = static_cast<int>(Record_String(view->text) - view->text);
    const int lastBegin = static_cast<int>(Record_String(last) - view->text);
    if (bounds.startStringBegin != firstBegin || bounds.endStringBegin != lastBegin) return false;
    const int readingStart = bounds.startReversed ? bounds.startStringEnd : bounds.startStringBegin;
    const int readingEnd = bounds.endReversed ? bounds.endStringBegin : bounds.endStringEnd;
    return bounds.start == readingStart && bounds.end == readingEnd;
}

}  // namespace

LessonText* Export_SelectionLesson(const TextView* view)
{
    const SelectionBounds bounds = TextView_SelectionBounds(view);
    if (!bounds.any) return nullptr;
    std::vector<uint8_t> bytes;
    for (const uint8_t* record = view->text; !Record_IsEnd(record); record = Record_Next(record)) {
        const int begin = static_cast<int>(Record_String(record) - view->text);
        const int end = begin + Record_StringLength(record);
        if (begin < bounds.startStringBegin) continue;
        if (begin > bounds.endStringBegin) break;
        const bool last = begin == bounds.endStringBegin;
        uint8_t attribute = Record_Attribute(record);
        uint8_t parameter = Record_Parameter(record);
        int from = begin, to = end;
        if (!Record_IsRule(record)) {
            const SelectedRun run = Selection_RunAt(bounds, begin);
            from = run.from > begin ? run.from : begin;
            to = run.to < end ? run.to : end;
            if (to < from) to = from;
            if (last) {
                parameter = static_cast<uint8_t>(parameter & ~IndentMask);
                attribute = static_cast<uint8_t>(attribute & ~ParagraphEnd);
                if (attribute == 0) attribute = StyleZeroLeftAttribute;
            }
        }
        bytes.push_back(attribute);
        bytes.push_back(parameter);
        bytes.insert(bytes.end(), view->text + from, view->text + to);
        bytes.push_back(0);
    }
    bytes.insert(bytes.end(), 1 + LessonPadding, 0);
    auto* lesson = static_cast<LessonText*>(std::malloc(bytes.size()));
    if (lesson) std::memcpy(lesson, bytes.data(), bytes.size());
    return lesson;
}

WCHAR* Export_RenderSelection(const TextView* view, bool reversed, int* result)
{
    *result = PlainTextDone;
    const SelectionBounds bounds = TextView_SelectionBounds(view);
    if (!bounds.any) return nullptr;
    // The whole lesson selected is the whole lesson, its last line end too.
    if (SelectsWholeLesson(view, bounds)) return Export_RenderView(view, reversed, result);
    LessonText* lesson = Export_SelectionLesson(view);
    if (!lesson) return nullptr;
    size_t size = 0;
    WCHAR* buffer = PlainTextAlloc(lesson, &size);
    if (buffer) {
        *result = PlainText_Render(lesson, buffer, size, reversed);
        // The last record's line end is not part of the selection.
        size_t n = 0;
        while (buffer[n]) ++n;
        if (*result == PlainTextDone && n >= 2 && buffer[n - 2] == u'\r' && buffer[n - 1] == u'\n') buffer[n - 2] = 0;
    }
    std::free(lesson);
    return buffer;
}

int ExportSelection(const TextView* view, int append)
{
    if (!TextView_HasSelection(view)) return ExportLesson(view, append);
    int rendered = PlainTextDone;
    WCHAR* buffer = Export_RenderSelection(view, Export_ReversesRuns(), &rendered);
    if (buffer && rendered == PlainTextDone) ClipboardPutText(buffer, append);
    std::free(buffer);
    return rendered;
}

void Export_OfferPrimary(const TextView* view)
{
    int rendered = PlainTextDone;
    WCHAR* text = TextView_HasSelection(view) ? Export_RenderSelection(view, Export_ReversesRuns(), &rendered) : nullptr;
    if (text && rendered == PlainTextDone) SetPrimarySelectionText(Export_PlainText(text).c_str());
    else SetPrimarySelectionText(nullptr);
    std::free(text);
}
