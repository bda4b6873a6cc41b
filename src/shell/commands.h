// The reader's commands in one table: each row is a command's number, name,
// menu item, keys, help text and the function that runs it. The menus and
// the accelerator table (resources/ui_resources.cpp), the keys the main
// window takes itself, the --help text and the random-event generator are
// made from it, and tests hold the manual page and the README to it.
//
// Adding a command with a shortcut is one row here and one function.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

// The menu a command's item is in; rows of one menu are in its order.
enum class MenuPlace : uint8_t { None, Go, Bottom };

// An accelerator: FCONTROL, FALT and FSHIFT with a virtual key. The message
// loop translates these into the command before the window sees the key.
struct CommandAccelerator {
    BYTE modifiers;
    WORD key;
};

// A plain key the main window takes from WM_KEYDOWN, with Shift held, not
// held, or either.
enum class ShiftState : uint8_t { Either, Held, NotHeld };
struct CommandPlainKey {
    WORD key;
    ShiftState shift;
};

struct Command {
    // The number WM_COMMAND carries (scripts and other programs send it:
    // `command 40021`); 0 for what only keys do.
    int number = 0;
    // A short name of the command, for tests and logs.
    const char* name = nullptr;
    MenuPlace menu = MenuPlace::None;
    // A separator goes before the item.
    bool groupStart = false;
    // The item's text, with & before its access letter; nullptr for none.
    const char16_t* menuLabel = nullptr;
    // The menu item shows the first accelerator after its text, unless
    // this is false (the handheld's menu left some keys unsaid).
    bool menuShowsKey = true;
    std::span<const CommandAccelerator> accelerators = {};
    std::span<const CommandPlainKey> plainKeys = {};
    // What --help says beside the keys; nullptr keeps the row out of it.
    const char* help = nullptr;
    void (*run)(HWND window, int number) = nullptr;
};

// Every row, menu items in their menus' order.
std::span<const Command> CommandTable();
// The row of a command number, or nullptr.
const Command* Commands_Find(int number);

// Runs a command number: false for a number no row has.
bool Commands_Run(HWND window, int number);
// WM_KEYDOWN: 0 for a plain key of the table, which has run, 1 for every
// other key.
LRESULT Commands_KeyDown(HWND window, WPARAM key);

// The selection a press has left is offered to the desktop; a press that
// left none (a drag back to where it began) ends the offer.
void Commands_OfferSelection();

// A key as the help, the menu and the manual write it: "Ctrl+Shift+P",
// "Alt+F3", "Ctrl++", "Page Down", "Shift+Space".
std::string Commands_AcceleratorName(const CommandAccelerator& accelerator);
std::string Commands_PlainKeyName(const CommandPlainKey& key);
// A row's keys, each name once, accelerators first.
std::vector<std::string> Commands_KeyNames(const Command& command);
// The lines of --help's key section, for the rows with keys and help.
std::string Commands_HelpText();
