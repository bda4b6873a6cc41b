// The registry: named values under keys below HKEY_CURRENT_USER.
//
// HKEY_CURRENT_USER lives in one text file (see registry_file.h in the
// implementation); every write reaches the disk atomically, and the values
// set through one handle reach it together when the handle is closed. Key and value
// names compare without regard to case.
#pragma once

#include "platform/types.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

// Keys exist only below HKEY_CURRENT_USER: opening below another root gives
// ERROR_FILE_NOT_FOUND, creating there ERROR_ACCESS_DENIED. subKey is taken
// relative to key (an open handle or HKEY_CURRENT_USER); null or empty gives a
// new handle to key itself. A handle must be given back with RegCloseKey;
// handles that were closed or never given out are refused with
// ERROR_INVALID_HANDLE. Setting values needs KEY_SET_VALUE in access (as in
// KEY_WRITE and KEY_ALL_ACCESS; KEY_READ alone is refused).
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Creates the key and any missing parents, or opens it when it exists;
// disposition (may be null) tells which.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access, void* security,
                     PHKEY result, LPDWORD disposition);
// data may be null to ask only for the type and size. When the buffer is too
// small the size needed is stored and ERROR_MORE_DATA returned.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Stores exactly dataSize bytes (0 is allowed). Through a handle the value
// waits in memory (every handle of the key reads it at once) until the handle
// is closed or flushed, when all the values set through it reach the file in
// one atomic rewrite; on HKEY_CURRENT_USER itself the file is written before
// it returns.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
// Writes what waits in the handle now; the handle stays open. A write that
// fails returns an error, and what waited is dropped: the registry is as the
// file has it.
LONG RegFlushKey(HKEY key);
// Writes what waits in the handle, as RegFlushKey, and closes it; the handle
// is gone even when the write fails, whose error it returns.
LONG RegCloseKey(HKEY key);
