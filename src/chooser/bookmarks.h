// Bookmarks: the lesson numbers the user marked, kept in AppState as a
// 0-terminated array and stored in the registry value "Bookmarks" as the
// same array of 16-bit little-endian numbers.
#pragma once

#include <cstdint>

#include "chooser/index_text.h"

// The most bookmarks the list holds: bookmarkCount is 16-bit. A stored list
// that is longer keeps its first 65535 entries (the rest is dropped and the
// list is written back with them and its 0), and Add leaves a full list as
// it is. The reader never makes such a list itself: it holds each lesson
// once.
constexpr uint32_t MostBookmarks = 0xFFFF;

void Bookmarks_Init();
void Bookmarks_Load();
void Bookmarks_Save();
void Bookmarks_Free();
int Bookmarks_Contains();
void Bookmarks_Add();
void Bookmarks_Remove();
void Bookmarks_Toggle(int isBookmarked);

// The bookmark group shown at the top of the chooser: an open header record
// ("jiyu", key 0x8877, level 1) and, for each bookmark in the order it was
// added, a copy of the index record whose key is the lesson | 0x4000 (level
// 2, visible). A bookmark with no such record gets no entry. Returns a new
// index ended by five 0 bytes, or null when memory runs out.
IndexText* Bookmarks_BuildGroup(const IndexText* index);

// The index to show in the chooser: takes index (which may be null) and
// returns it, or a new block with the bookmark group in front of it.
IndexText* Bookmarks_MergeIndex(IndexText* index);
