#include "state/pane_state.h"

PaneState paneState = {nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0}, 12, 0, 0};
