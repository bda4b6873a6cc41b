// The main window: its class and its window procedure.
#pragma once

#include "platform/platform.h"

void RegisterMainClass(HINSTANCE instance, LPCWSTR className);
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
