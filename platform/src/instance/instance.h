// One reader per user and display. The first start on a display claims it
// (a lock and a socket, see claim.h) and serves the requests of later starts
// through its screen (server.h). A later start becomes a peer: it opens no
// screen, and the window functions the program's hand-over calls reach the
// first reader's windows over the socket. Headless runs never take part.
#pragma once

#include <cstddef>

#include "platform/types.h"

enum InstanceRole {
    InstanceLone,        // no claim could be made: a reader of its own
    InstanceOwner,       // the first reader on the display
    InstancePeer,        // another reader runs; this start hands over to it
    InstanceUnanswered,  // another reader holds the display but does not answer
};

// Opens the display's screen for a peer that finds the first reader gone
// and becomes a first start itself; FALSE when the screen cannot be opened.
typedef BOOL (*InstanceTakeOverProc)(void* context);

// Claims display (the value of DISPLAY) for the program whose main window
// has the class and title title. Problems with the claim folder are said on
// stderr once. A peer's conversation with the owner, from here to its end,
// has a time budget of a few hundred milliseconds.
InstanceRole Instance_Claim(const char* display, const WCHAR* title, InstanceTakeOverProc takeOver, void* context);
// The owner, once its screen runs: serves the socket through the screen.
void Instance_Serve();
// Stops serving, removes the socket, gives the claim up (or ends the peer's
// connection). Call before the screen stops.
void Instance_End();

// Delivers a message other programs may send to the main window of the
// reader running on display. 0: delivered; 1: no reader answered; 2: the
// reader is busy (a dialog, a message box or a menu is open) and refused
// it. why says what happened.
int Instance_Send(const char* display, UINT message, WPARAM wParam, LPARAM lParam, char* why, size_t whySize);
