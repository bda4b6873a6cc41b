// Common controls.
#pragma once

#include "platform/types.h"

void InitCommonControls();
