// Process-level services: the module, the system version, local memory.
#pragma once

#include "platform/types.h"

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

#define VER_PLATFORM_WIN32_CE 3

// The program file's full path; returns the number of units copied (without
// the 0), or 0 on failure. The path is cut to capacity - 1 units.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity);
// Version 3.0 unless the program's environment variable PREFIX_OS_VERSION
// (see platform/program.h) says "major.minor".
BOOL GetVersionExW(OSVERSIONINFOW* info);

// Local memory blocks. The handle is always a pointer to the block's bytes,
// with LMEM_MOVEABLE too (blocks never move). LocalFree returns null.
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HLOCAL LocalAlloc(UINT flags, size_t bytes);
HLOCAL LocalFree(HLOCAL memory);
// The size asked for when the block was allocated; 0 for none.
size_t LocalSize(HLOCAL memory);

DWORD GetTickCount();
