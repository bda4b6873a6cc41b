// The main window: its class, its window procedure and the commands.
#pragma once

#include "platform/platform.h"

void RegisterMainClass(HINSTANCE instance, LPCWSTR className);
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OnCreate(HWND window);
// 0 when the command was handled, 1 when not.
int DoCommand(HWND window, WPARAM wParam);
