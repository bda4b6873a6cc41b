// The main window: its class, its window procedure and the commands.
#pragma once

#include "platform/platform.h"

void RegisterMainClass(HINSTANCE instance, LPCWSTR className);
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OnCreate(HWND window);
// WM_COMMAND: the command table runs the number; 0 when a row has it, 1
// when not.
int DoCommand(HWND window, WPARAM wParam);
