/*
 * Allocates through a replaceable function; when that returns null, it tells the user with a
 * message box, saves the settings, and hands back null.
 */
#include "shell/safe_alloc.h"

#include <cstdlib>

#include "platform/platform.h"
#include "shell/settings.h"

namespace {

AllocFunction allocFunction = &std::malloc;

}  // namespace

// A null function puts std::malloc back.
void SetSafeAllocFunction(AllocFunction function) { allocFunction = function ? function : &std::malloc; }

void* SafeAlloc(size_t size)
{
    void* block = allocFunction(size);
    if (block) return block;
    MessageBoxW(nullptr, u"There is not enough memory, aborting", u"Error", MB_ICONHAND);
    SaveSettings();
    return nullptr;
}
