/*
 * Allocates through a replaceable function; when it returns null, tells the user, posts
 * OutOfMemoryMessage to any main window and records the failure for SafeAlloc_TakeFailure,
 * returning null.
 */
#include "state/safe_alloc.h"

#include <cstdlib>

#include "state/app_state.h"

namespace {

AllocFunction allocFunction = &std::malloc;
bool failed = false;

}  // namespace

void SetSafeAllocFunction(AllocFunction function) { allocFunction = function ? function : &std::malloc; }

bool SafeAlloc_TakeFailure()
{
    const bool was = failed;
    failed = false;
    return was;
}

void* SafeAlloc(size_t size)
{
    void* block = allocFunction(size);
    if (block) return block;
    MessageBoxW(nullptr, u"There is not enough memory, aborting", u"Error", MB_ICONHAND);
    if (appState.mainWindow) PostMessageW(appState.mainWindow, OutOfMemoryMessage, 0, 0);
    // Set after the report, so a caller polling SafeAlloc_TakeFailure sees this failure exactly
    // once.
    failed = true;
    return nullptr;
}
