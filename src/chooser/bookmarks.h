// Bookmarks: the lesson numbers the user marked, kept in AppState as a
// 0-terminated array and stored in the registry value "Bookmarks" as the
// same array of 16-bit little-endian numbers.
#pragma once

#include <cstdint>

void Bookmarks_Init();
void Bookmarks_Load();
void Bookmarks_Save();
void Bookmarks_Free();
int Bookmarks_Contains();
void Bookmarks_Add();
void Bookmarks_Remove();
void Bookmarks_Toggle(int isBookmarked);
