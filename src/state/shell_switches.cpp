/*
 * Defines the shared key's switches and the task bar state full screen uses.
 */
#include "state/shell_switches.h"

int32_t IgnoreActivate;
int32_t FullScreen;
int32_t AllowSipInHebrewSearch;
HWND taskBarWindow;
bool taskBarWasVisible;
