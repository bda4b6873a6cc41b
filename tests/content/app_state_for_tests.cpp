// The application state the content code reads (appState.instance for the
// resource lookups). The program defines it in the shell; these tests do not
// link the shell, so they carry their own zeroed copy, as the program starts.
// FIXME: link tavrel_shell instead once it exists and drop this file.
#include "shell/app_state.h"

AppState appState{};
