// Which book the reader reads, what its window is called, and another book
// handed over while the reader runs.
//
// The book is the pack the platform installed: the program's own, or a pack
// file (--book FILE, or a file named alone). Each book keeps its own place
// in the registry (state/registry_values.h); Books_UseInstalled picks the
// key. A second start given a pack file hands the file's name to the
// running reader as WM_COPYDATA (tag HandOverBookTag, the absolute path's
// bytes); the running reader checks the pack, takes the data and switches
// when its own loop reaches BookSwitchMessage, at the new book's stored
// place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// WM_COPYDATA's dwData for a book's file name: "BOOK" in ASCII.
constexpr ULONG_PTR HandOverBookTag = 0x4B4F4F42u;
// The longest file name handed over, in bytes.
constexpr size_t MaxHandOverPath = 4096;
// Posted by the hand-over to the main window: switch to the book handed over.
constexpr UINT BookSwitchMessage = WM_USER + 2;

// Makes the installed book's key the one the book values use.
void Books_UseInstalled();

// The installed book's name when it is not the program's own: the title of
// the index's first record when that is a plain line (not an entry or a
// group), up to its first colon, in reading order; else the pack file's
// name. Empty for the program's own book.
std::u16string Books_Name();
// The index record's title as text in reading order, cut at its first colon
// and trimmed; empty when the record is no plain line or has no title.
std::u16string Books_TitleOfIndex(const uint8_t* index);
// Names the book in the main window's text (and so in the desktop's title):
// "NAME – PROGRAM" for another book, the program's title for its own.
void Books_ShowTitle(HWND window);

// A second start: hands the installed book's file to the running reader's
// window. True when the reader took it (or there is no file to hand over);
// false, with a line on standard error, when it did not.
bool Books_HandOver(HWND running);
// The hand-over's data as it arrives from another process: the path when
// the tag is HandOverBookTag and the bytes are an absolute file name (1 to
// MaxHandOverPath bytes, starting with '/', without a 0 byte).
bool Books_ParseHandOver(ULONG_PTR tag, const void* data, size_t size, std::string& path);
// WM_COPYDATA on the main window: TRUE when the data names a sound pack,
// which the window then switches to (BookSwitchMessage is posted).
LRESULT Books_OnCopyData(HWND window, const COPYDATASTRUCT* data);
// BookSwitchMessage: stores the current book's place, installs the book
// handed over and shows it at its own stored place, named in the title.
void Books_Switch(HWND window);
