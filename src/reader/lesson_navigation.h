// The current lesson and moves between lessons. Odd lessons hold the main
// text (top pane), the lesson after each its commentary (bottom pane); the
// articles form a ring (content/book_facts.h). window owns the error box of
// a lesson that cannot be loaded.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Passed to GoToLesson instead of a lesson: reload the current lesson into
// the top pane and leave the bottom pane alone.
constexpr uint32_t KeepCurrentLesson = 0xF4FFF500u;

// Makes lesson current and clears LastPosition when it changes; 0 keeps the
// current lesson, or takes lesson 1 when there is none yet.
void SetLesson(uint32_t lesson);
// 0 when the lesson was shown, 1 when it could not be loaded (nothing changes).
int GoToLesson(HWND window, uint32_t lesson);
// Shows the book's stored place: Lesson (1 when none) at LastPosition in the
// top pane and its commentary at BottomSectionLastPosition, with the top
// pane active. 0, or 1 when the lesson could not be loaded (said in an error
// box; the panes keep what they showed).
int ShowStoredPlace(HWND window);
// Loads Lesson + 1 into the bottom pane; 0, or the error box's result.
int LoadCommentary(HWND window);
int StepLesson(HWND window, int step);
int NextArticle(HWND window);
int PreviousArticle(HWND window);
