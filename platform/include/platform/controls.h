// Controls: button styles, notifications and messages.
#pragma once

#include "platform/types.h"

#define BS_PUSHBUTTON 0x0000
#define BS_DEFPUSHBUTTON 0x0001
#define BS_OWNERDRAW 0x000B

#define BN_CLICKED 0

#define BM_CLICK 0x00F5
