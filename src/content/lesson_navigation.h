// The current lesson and moves between lessons.
#pragma once

#include <cstdint>

// Makes lesson current and clears LastPosition when it changes; 0 keeps the
// current lesson, or takes lesson 1 when there is none yet.
void SetLesson(uint32_t lesson);
