// Reading and writing single registry values under HKEY_CURRENT_USER.
//
// Every function opens or creates its key, reads or writes one value and
// closes the key on every path, so each write is a rewrite of the file of
// its own; while a SettingsWrite lives, the writes go through the one key it
// holds open instead and reach the file together when it ends. The Setting
// functions work on the application key. Blocks returned are the caller's to
// free.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern const WCHAR ApplicationKey[];
extern const WCHAR SharedKey[];
// Between the application key and a book's fingerprint in the book's key.
extern const WCHAR BooksSubKey[];

// Each book keeps its own place: its lesson, positions, bookmarks and search
// string are Book values, which live in the book's key. The program's own
// book (fingerprint null) keeps them in the application key, where they
// always were; another pack keeps them in ApplicationKey\Books\FINGERPRINT,
// the fingerprint of the pack's bytes, so the place follows the book's text
// wherever its file lies, and a changed pack starts afresh. Everything else
// is shared by all books.
void RegistryValues_SetBook(const char* fingerprint);
const WCHAR* RegistryValues_BookKey();

// A REG_DWORD value's 32 bits; a value of any other type is read as UTF-16
// text and turned into a number digit by digit (result * 10 + unit - 48 for
// every unit up to the first 0, with no checks). Missing: defaultValue.
int32_t ReadRegDword(LPCWSTR keyPath, LPCWSTR name, int32_t defaultValue);
// Writes a REG_DWORD value under keyPath (created when missing) at once;
// 1 when it reached the file.
int WriteRegDword(LPCWSTR keyPath, LPCWSTR name, uint32_t value);
// The same brought into min to max: a stored metric may be any 32-bit value.
int32_t ReadRegDwordInRange(LPCWSTR keyPath, LPCWSTR name, int32_t defaultValue, int32_t min, int32_t max);
int32_t ReadSetting(LPCWSTR name, int32_t defaultValue);
int WriteSetting(LPCWSTR name, uint32_t value);
// A block of twice the value's size holding its data (the caller takes it as
// UTF-16 text ending at its first 0 or at the end of the data), or null.
WCHAR* ReadSettingString(LPCWSTR name);
int WriteSettingString(LPCWSTR name, LPCWSTR text);
// A block of exactly the value's size holding its data, or null.
uint8_t* ReadSettingBytes(LPCWSTR name);
int WriteSettingBytes(LPCWSTR name, const char* text);
// A block of exactly the value's size and that size through size; on any
// failure fallback, with size untouched.
void* ReadSettingBlob(LPCWSTR name, void* fallback, uint32_t* size);
int WriteSettingBlob(LPCWSTR name, const void* data, uint32_t length);
// Copies a byte-string value into buffer (at most capacity - 1 bytes, up to
// its first 0 byte) and ends it with 0; a missing value, or one whose first
// byte is 0, leaves buffer as it was.
void CopySettingString(LPCWSTR name, char* buffer, uint32_t capacity);

// The same for the values of the book being read, in its key.
int32_t ReadBookSetting(LPCWSTR name, int32_t defaultValue);
int WriteBookSetting(LPCWSTR name, uint32_t value);
int WriteBookSettingBytes(LPCWSTR name, const char* text);
void* ReadBookSettingBlob(LPCWSTR name, void* fallback, uint32_t* size);
int WriteBookSettingBlob(LPCWSTR name, const void* data, uint32_t length);
void CopyBookSettingString(LPCWSTR name, char* buffer, uint32_t capacity);

// Holds the application key open while it lives: every Write function sets
// its value through it, and all of them reach the file in one atomic rewrite
// when it ends (or at flush()), so that a run killed in the middle leaves the
// old settings or the new ones, never a mix. A book with a key of its own has
// that key held too, and its values reach the file in a rewrite of their
// own just before. One at a time.
class SettingsWrite {
public:
    SettingsWrite();
    ~SettingsWrite();
    SettingsWrite(const SettingsWrite&) = delete;
    SettingsWrite& operator=(const SettingsWrite&) = delete;
    // Writes what was set so far; true when it reached the file.
    bool flush();
};
