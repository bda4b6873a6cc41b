/*
 * Defines the global reader state and the program's title strings.
 */
#include "shell/app_state.h"

#include "platform/entry.h"

AppState appState;

const WCHAR AppTitle[] = u"Tavrel (Selvandor)";
const WCHAR ProgramTitle[] = u"Tavrel (Selvandor)";
