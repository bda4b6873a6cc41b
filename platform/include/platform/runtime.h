// The platform layer's own services that have no counterpart on the handheld:
// starting a screen, installing the book, the event log and test hooks.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Starts the layer on a headless screen of the given size (0 for the default
// 240 x 320). Without a script, input ends at once. Returns FALSE when a
// screen is running already.
BOOL Platform_StartHeadless(int width, int height);
// Destroys every window left and closes the screen.
void Platform_Stop();

// The program's module handle, for resource lookups.
HINSTANCE Platform_ModuleInstance();

// Installs a book pack (the format of platform/program.h's book-pack magic) as the program's raw-data
// resources, replacing any installed before. On failure returns FALSE,
// installs nothing and writes a message into error.
BOOL Platform_InstallBookPack(const void* data, size_t size, char* error, size_t errorCapacity);
BOOL Platform_InstallBookPackFile(const char* path, char* error, size_t errorCapacity);
// Reads and checks a book pack file as Platform_InstallBookPackFile does,
// with the same messages, and installs nothing.
BOOL Platform_CheckBookPackFile(const char* path, char* error, size_t errorCapacity);
// The installed book's file, its absolute path with every link resolved, or
// null for a pack installed from memory (the program's own book); valid
// until the next pack is installed.
const char* Platform_BookPackFile();
// A fingerprint of the installed pack's bytes: 16 lowercase hexadecimal
// digits (a 64-bit FNV-1a hash), the same for the same bytes wherever the
// file lies; empty before any pack is installed.
const char* Platform_BookPackFingerprint();

// Makes data the program's resource (type, id), as FindResourceW finds it;
// type is a MAKEINTRESOURCEW number (RT_MENU, RT_BITMAP, ...). The bytes
// are not copied and must stay valid for the life of the program.
// Registering the same resource again replaces it.
void Platform_RegisterResource(LPCWSTR type, WORD id, const void* data, size_t size);

// The next message box returns id at once instead of waiting for the user.
void Platform_QueueMessageBoxAnswer(int id);

// Observable events (message boxes, dumps, ...) as log lines without newline.
typedef void (*PlatformLogSink)(const char* line, void* context);
void Platform_SetLogSink(PlatformLogSink sink, void* context);
void Platform_Log(const char* line);

// Names a window for the automation script, whose "dump window NAME" then
// finds it by that name as well as by its class and text (the reader names
// the parts a script asks for by role, such as its panes' scroll bars).
// A null or empty name takes the name away. Nothing else shows the name.
void Platform_SetAutomationName(HWND window, const char* name);
