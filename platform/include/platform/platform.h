// Everything the program uses of the platform layer.
#pragma once

#include "platform/clipboard.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/types.h"
#include "platform/user.h"
