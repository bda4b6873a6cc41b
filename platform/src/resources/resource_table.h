// The program's resource table, as other platform modules see it.
//
// Compiled-in user-interface resources (bitmaps, strings, ...) are registered
// here by the module that owns their bytes; the book's raw data comes from a
// book pack (see runtime.h). FindResourceW searches both.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Registers the resource (type, id). type must be a MAKEINTRESOURCEW number;
// a named type is ignored. The bytes are not copied: the caller keeps them
// alive for the rest of the program. Registering the same (type, id) again
// replaces the earlier entry. For RT_RCDATA an installed book resource with
// the same id is found first.
void RegisterResource(LPCWSTR type, WORD id, const void* data, size_t size);

// The size of the registered resource whose bytes start at data; 0 when data
// is not the start of one. Lets readers of in-memory templates stay inside
// the resource they were given.
size_t RegisteredResourceSize(const void* data);
