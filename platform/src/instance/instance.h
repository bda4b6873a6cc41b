// One program per user and display. The first start on a display claims it
// (a lock and a socket, see claim.h) and serves the requests of later starts
// through its screen (server.h). A later start becomes a peer: it opens no
// screen, and the window functions the program's hand-over calls reach the
// first program's windows over the socket. Headless runs never take part.
#pragma once

#include <cstddef>

#include "platform/types.h"

enum InstanceRole {
    InstanceLone,        // no claim could be made: a program of its own
    InstanceOwner,       // the first program on the display
    InstancePeer,        // another program runs; this start hands over to it
    InstanceUnanswered,  // another program holds the display but does not answer
};

// Opens the display's screen for a peer that finds the first program gone
// and becomes a first start itself; FALSE when the screen cannot be opened.
typedef BOOL (*InstanceTakeOverProc)(void* context);

// Claims display (the value of DISPLAY) for the program whose main window
// has the class title. Problems with the claim folder are said on
// stderr once. A peer's conversation with the owner, from here to its end,
// has a time budget of a few hundred milliseconds.
InstanceRole Instance_Claim(const char* display, const WCHAR* title, InstanceTakeOverProc takeOver, void* context);
// The owner, once its screen runs: serves the socket through the screen.
void Instance_Serve();
// Stops serving, removes the socket, gives the claim up (or ends the peer's
// connection). Call before the screen stops.
void Instance_End();

// Delivers a message other programs may send to the main window of the
// program running on display. 0: delivered; 1: no program answered; 2: the
// program is busy (a dialog, a message box or a menu is open) and refused
// it. why says what happened.
int Instance_Send(const char* display, UINT message, WPARAM wParam, LPARAM lParam, char* why, size_t whySize);
