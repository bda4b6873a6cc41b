/*
 * Finds a record's string length and the next record by scanning to the string's 0.
 */
#include "view/lesson_records.h"

#include <cstring>

int Record_StringLength(const uint8_t* record)
{
    return static_cast<int>(std::strlen(reinterpret_cast<const char*>(Record_String(record))));
}

// A record at p with string "ab" gives p + 2 + 2 + 1, p + 5.
const uint8_t* Record_Next(const uint8_t* record) { return Record_String(record) + Record_StringLength(record) + 1; }
