/*
 * Hands out view memory through a replaceable allocation function, or through malloc while none is
 * set.
 */
#include "view/view_memory.h"

#include <cstdlib>

namespace {

ViewAllocFunction allocFunction = nullptr;

}  // namespace

void* ViewAlloc(size_t size) { return allocFunction ? allocFunction(size) : std::malloc(size); }

void SetViewAllocFunction(ViewAllocFunction function) { allocFunction = function; }
