#include "chooser/index_text.h"

#include <cstdlib>
#include <cstring>

size_t IndexRecord_TitleLength(const uint8_t* record)
{
    return std::strlen(reinterpret_cast<const char*>(IndexRecord_Title(record)));
}

const uint8_t* IndexRecord_Next(const uint8_t* record) { return record + IndexRecord_TitleLength(record) + IndexRecordOverhead; }

size_t IndexText_RecordsSize(const IndexText* index)
{
    const uint8_t* record = index;
    while (!IndexRecord_IsEnd(record)) record = IndexRecord_Next(record);
    return static_cast<size_t>(record - index);
}

// Sizes are counted in size_t: a long bookmark group in front of a large
// index can pass 65535 bytes, and the block must hold every byte copied.
IndexText* IndexText_Concat(IndexText* first, IndexText* second)
{
    if (!second) return first;
    if (!first) return second;
    const size_t firstSize = IndexText_RecordsSize(first);
    const size_t secondSize = IndexText_RecordsSize(second);
    auto* joined = static_cast<IndexText*>(std::malloc(firstSize + secondSize + IndexEndSize));
    if (!joined) {
        std::free(first);
        return second;
    }
    std::memcpy(joined, first, firstSize);
    std::memcpy(joined + firstSize, second, secondSize);
    std::memset(joined + firstSize + secondSize, 0, IndexEndSize);
    std::free(first);
    std::free(second);
    return joined;
}
