// Loading the settings at start and saving them at the end of the run.
#pragma once

// Fills AppState and the stored fields of PaneState from the registry and
// loads the bookmarks; writes "Program Path" first.
void LoadSettings();
// The installed book's own values (its lesson, positions, bookmarks and
// search string) from its key, each missing one as for a first start.
void Settings_LoadBook();
// Writes the current book's own values to its key, in one rewrite.
void Settings_SaveBook();
// Writes every setting, releases the views, icons and bookmarks and posts
// the quit message. Runs once; later calls do nothing.
void SaveSettings();
// After an allocation failed (SafeAlloc has told the user): saves the
// settings and posts the quit message, and returns true; false, doing
// nothing, when nothing failed.
bool Settings_SaveIfOutOfMemory();
