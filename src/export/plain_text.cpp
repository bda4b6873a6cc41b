// The plain-text rendering of a lesson (see plain_text.h).
//
// The buffer is sized from what the strings really convert to: a code may
// give two units in the Unicode mapping mode (a letter with a point as a
// letter and a point, for instance), so a lesson rich in such codes needs
// more than one and a half units per byte. The measuring pass counts those
// units with the same glyph table the conversion uses; B + B / 2 stays the
// least room, as it always was.
#include "export/plain_text.h"

#include "state/safe_alloc.h"
#include "view/book_code.h"
#include "view/glyph_tables.h"

const WCHAR PlainTextOverflowMessage[] = u"(obuf > (start + size))";

namespace {

constexpr WCHAR Space = u' ';
constexpr WCHAR Dash = u'-';
constexpr WCHAR CarriageReturn = u'\r';
constexpr WCHAR LineFeed = u'\n';

size_t RuleDashes(uint8_t parameter)
{
    return parameter <= RuleLongestInPixels ? parameter : 2 * static_cast<size_t>(parameter - RuleLongestInPixels);
}

// The units a string converts to in the current mapping mode, at most.
size_t ConvertedUnits(const uint8_t* codes)
{
    const bool unicode = CurrentMappingMode() == MappingUnicode;
    size_t units = 0;
    for (; *codes; ++codes) {
        const uint8_t code = *codes;
        const bool inTable = code >= GlyphTableFirst && code < GlyphTableFirst + GlyphTableSize;
        units += (unicode && inTable && GlyphTable[code - GlyphTableFirst].second != 0) ? 2 : 1;
    }
    return units;
}

}  // namespace

size_t PlainTextMeasure(const LessonText* text, size_t* textRoom, size_t* shortRules, size_t* longRules, size_t* indents)
{
    size_t lines = 0, units = 0, shortSum = 0, longSum = 0, indentSum = 0;
    const uint8_t* record = text;
    for (; !Record_IsEnd(record); record = Record_Next(record)) {
        ++lines;
        if (Record_Attribute(record) & ParagraphEnd) ++lines;
        const uint8_t parameter = Record_Parameter(record);
        if (Record_IsRule(record)) {
            if (parameter <= RuleLongestInPixels) shortSum += parameter;
            else longSum += RuleDashes(parameter);
        } else {
            indentSum += parameter & IndentMask;
            units += ConvertedUnits(Record_String(record));
        }
    }
    const size_t bytes = static_cast<size_t>(record - text);
    const size_t least = bytes + bytes / 2;
    if (textRoom) *textRoom = units > least ? units : least;
    if (shortRules) *shortRules = shortSum;
    if (longRules) *longRules = longSum;
    if (indents) *indents = indentSum;
    return lines;
}

WCHAR* PlainTextAlloc(const LessonText* text, size_t* size)
{
    size_t textRoom = 0, shortRules = 0, longRules = 0, indents = 0;
    const size_t lines = PlainTextMeasure(text, &textRoom, &shortRules, &longRules, &indents);
    const size_t units = textRoom + 2 * lines + shortRules + longRules + indents + 1;
    if (size) *size = 2 * units;
    return static_cast<WCHAR*>(SafeAlloc(2 * units));
}

WCHAR* WriteRule(const uint8_t* record, WCHAR* out)
{
    const size_t dashes = RuleDashes(Record_Parameter(record));
    for (size_t i = 0; i < dashes; ++i) *out++ = Dash;
    return out;
}

int RenderPlainText(const LessonText* text, WCHAR* buffer, size_t size)
{
    return PlainText_Render(text, buffer, size, ReversingRuns());
}

int PlainText_Render(const LessonText* text, WCHAR* buffer, size_t size, bool reversed)
{
    const size_t room = size / sizeof(WCHAR);
    size_t at = 0;
    // Whether count more units fit, leaving room for the final 0.
    auto fits = [&](size_t count) { return at < room && count < room - at; };

    for (const uint8_t* record = text; !Record_IsEnd(record); record = Record_Next(record)) {
        if (Record_IsRule(record)) {
            if (!fits(RuleDashes(Record_Parameter(record)))) return PlainTextOverflow;
            at = static_cast<size_t>(WriteRule(record, buffer + at) - buffer);
        } else {
            const uint8_t* codes = Record_String(record);
            int32_t extra = 0;
            const WCHAR* units = BookCodeToUnicodeAs(codes, &ConversionScratch, Record_StringLength(record), &extra, reversed);
            if (!units) return PlainTextNoMemory;
            for (; *units; ++units) {
                if (!fits(1)) return PlainTextOverflow;
                buffer[at++] = *units;
            }
            const size_t indent = Record_Parameter(record) & IndentMask;
            if (!fits(indent)) return PlainTextOverflow;
            for (size_t i = 0; i < indent; ++i) buffer[at++] = Space;
        }
        const size_t breaks = (Record_Attribute(record) & ParagraphEnd) ? 2 : 1;
        if (!fits(2 * breaks)) return PlainTextOverflow;
        for (size_t i = 0; i < breaks; ++i) {
            buffer[at++] = CarriageReturn;
            buffer[at++] = LineFeed;
        }
    }
    if (at >= room) return PlainTextOverflow;
    buffer[at] = 0;
    return PlainTextDone;
}
