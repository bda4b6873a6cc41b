// The allocator whose failure ends the program. The failure is reported
// where it happens (the user is told, and the main window is sent
// OutOfMemoryMessage); saving the settings and ending the run are left to
// the main window's procedure, or to the command that saw the failure
// before there is a main window, so that nothing is released under a
// caller that still holds it.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// Posted to the main window after an allocation failed.
constexpr UINT OutOfMemoryMessage = WM_USER + 1;

// A new heap block of size bytes (uninitialised), or null after the failure
// was reported. Free it with free().
void* SafeAlloc(size_t size);

// Whether an allocation failed since the last call; the failure is taken
// (the next call says false until another one fails).
bool SafeAlloc_TakeFailure();

// The allocation function SafeAlloc uses; tests put in one that fails.
typedef void* (*AllocFunction)(size_t size);
void SetSafeAllocFunction(AllocFunction function);
