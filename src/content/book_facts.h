// The facts of the book that the reader, the book compiler and the fuzz
// targets share, and the arithmetic of the ring of articles.
//
// The book has LessonCount lessons: each odd lesson holds an article's main
// text, the lesson after it that article's commentary, so the articles form
// a ring of LessonCount / 2. The index comes beside them. Lesson n is the
// raw-data resource LessonResourceBase + n; the index is resource
// IndexResource, which is asked for as lesson IndexLesson. This header
// needs nothing but the language, so that the tools can include it.
#pragma once

constexpr int LessonCount = 36;

// The first bytes of every book pack of the reader's.
constexpr char BookPackMagic[] = "TVRLBOOK";
constexpr int LessonResourceBase = 1000;
constexpr int IndexResource = 32767;
constexpr int IndexLesson = IndexResource - LessonResourceBase;

// The lessons from one article to the next.
constexpr int ArticleStep = 2;

// The lesson step lessons away from lesson, round the ring: past the last
// lesson it comes back to the first, below the first to the last article's
// main text.
constexpr int Book_StepLesson(int lesson, int step)
{
    const int n = lesson + step;
    if (n > LessonCount) return 1;
    if (n < 1) return LessonCount - 1;
    return n;
}
