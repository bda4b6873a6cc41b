// Reaching the web: the home page and the update query, handed to the
// shell's "Open" verb, which starts the browser. Nothing is read back and
// no failure is reported.
#pragma once

#include "platform/platform.h"
#include "program_version.h"

// The version the About box shows and the update query names.
constexpr char16_t ProgramVersion[] = TAVREL_VERSION_WIDE;
// The update query is built in a buffer of this many units, 0 included.
constexpr int UpdateUrlCapacity = 200;

void OpenUrl(HWND owner, LPCWSTR url);
void OpenHomePage(HWND owner);
// Builds the update query into url (UpdateUrlCapacity units); false when it
// would not fit, and then url holds an empty text.
bool BuildUpdateUrl(LPCWSTR endpoint, WCHAR* url);
void CheckForUpdates(HWND owner);
