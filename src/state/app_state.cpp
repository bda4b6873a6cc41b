#include "state/app_state.h"

#include "platform/entry.h"

AppState appState;

// The title is written here once: the platform takes it as the program's
// title, and the desktop files read it from this line.
const WCHAR ProgramTitle[] = u"Tavrel (Selvandor)";
const WCHAR* const AppTitle = ProgramTitle;
