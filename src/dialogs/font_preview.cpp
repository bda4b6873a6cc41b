// Picking and fitting the preview sentence. The words are taken in reading
// order: from the end of a reversed (right-to-left) record's string, from
// its start otherwise; each trial run is converted whole and measured with
// the preview font, so that points and two-unit codes count as drawn.
#include "dialogs/font_preview.h"

#include <vector>

#include "view/book_code.h"

namespace {

// A record reads as a sentence when it has at least this many words and
// points.
constexpr int SentenceWords = 4;
constexpr int SentenceMarks = 6;
// The book code of the sentence's end: the colon that ends a verse, and a
// full stop.
constexpr uint8_t VerseEndCode = ':';
constexpr uint8_t FullStopCode = '.';

bool IsTitle(uint8_t attribute) { return attribute == FirstTitleAttribute || attribute == SecondTitleAttribute; }

// The codes of the record's words in reading order, each word's codes in
// stored order.
std::vector<std::vector<uint8_t>> WordsInReadingOrder(const uint8_t* record)
{
    const uint8_t* codes = Record_String(record);
    const int length = Record_StringLength(record);
    std::vector<std::vector<uint8_t>> words;
    std::vector<uint8_t> word;
    for (int i = 0; i <= length; ++i) {
        if (i == length || codes[i] == SpaceCode) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(codes[i]);
        }
    }
    if (Record_Attribute(record) & ReversedBit) return {words.rbegin(), words.rend()};
    return words;
}

bool EndsSentence(const std::vector<uint8_t>& word)
{
    for (uint8_t code : word)
        if (code == VerseEndCode || code == FullStopCode) return true;
    return false;
}

// The drawn order of the first n words in the mode.
std::u16string Drawn(const std::vector<std::vector<uint8_t>>& words, size_t n, bool reversed, int32_t mode)
{
    std::vector<uint8_t> codes;
    for (size_t i = 0; i < n; ++i) {
        const std::vector<uint8_t>& word = words[reversed ? n - 1 - i : i];
        if (!codes.empty()) codes.push_back(SpaceCode);
        codes.insert(codes.end(), word.begin(), word.end());
    }
    std::u16string out;
    for (uint8_t code : codes) {
        WCHAR units[2];
        const int count = BookCodeUnitsInMode(code, mode, units);
        out.append(units, units + count);
    }
    return out;
}

}  // namespace

const uint8_t* FontPreview_FindSentence(const LessonText* text)
{
    if (!text) return nullptr;
    for (const uint8_t* record = text; !Record_IsEnd(record); record = Record_Next(record)) {
        if (Record_IsRule(record) || IsTitle(Record_Attribute(record))) continue;
        int words = 1, marks = 0;
        for (const uint8_t* c = Record_String(record); *c; ++c) {
            if (*c == SpaceCode) ++words;
            if (IsMarkCode(*c)) ++marks;
        }
        if (words >= SentenceWords && marks >= SentenceMarks) return record;
    }
    return nullptr;
}

std::u16string FontPreview_Fit(HDC dc, const uint8_t* record, int32_t mode, int width)
{
    if (!record) return {};
    const std::vector<std::vector<uint8_t>> words = WordsInReadingOrder(record);
    if (words.empty()) return {};
    const bool reversed = (Record_Attribute(record) & ReversedBit) != 0;
    std::u16string fitted = Drawn(words, 1, reversed, mode);
    for (size_t n = 1; n < words.size() && !EndsSentence(words[n - 1]); ++n) {
        std::u16string longer = Drawn(words, n + 1, reversed, mode);
        SIZE extent{};
        if (!GetTextExtentPoint32W(dc, longer.c_str(), static_cast<int>(longer.size()), &extent) || extent.cx > width) break;
        fitted = std::move(longer);
    }
    return fitted;
}
