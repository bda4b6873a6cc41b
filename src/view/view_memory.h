// Memory of the text view engine: line tables, font cache entries, reversed
// copies and conversion buffers. These come from the C heap and a failure is
// handled where it happens (the view gives up quietly), so tests replace the
// allocation function to make any of them fail.
#pragma once

#include <cstddef>

// A new block of size bytes, uninitialised, or null. Free it with free().
void* ViewAlloc(size_t size);

// The function ViewAlloc uses; null puts malloc back.
typedef void* (*ViewAllocFunction)(size_t size);
void SetViewAllocFunction(ViewAllocFunction function);
