/*
 * Sets appState's current lesson, resetting LastPosition only on an actual change.
 */
#include "content/lesson_navigation.h"

#include "shell/app_state.h"

void SetLesson(uint32_t lesson)
{
    if (lesson == 0) {
        if (appState.Lesson == 0) {
            appState.Lesson = 1;
            appState.LastPosition = 0;
        }
        return;
    }
    // Truncated to 16 bits, so 65537 selects lesson 1.
    const uint16_t wanted = static_cast<uint16_t>(lesson);
    if (wanted == appState.Lesson) return;
    appState.Lesson = wanted;
    appState.LastPosition = 0;
}
