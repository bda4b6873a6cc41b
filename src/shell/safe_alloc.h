// The allocator whose failure ends the program: the user is told, the
// settings are saved and the quit message is posted.
#pragma once

#include <cstddef>

// A new heap block of size bytes (uninitialised), or null after the failure
// handling. Free it with free().
void* SafeAlloc(size_t size);

// The allocation function SafeAlloc uses; tests put in one that fails.
typedef void* (*AllocFunction)(size_t size);
void SetSafeAllocFunction(AllocFunction function);
