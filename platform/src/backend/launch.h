// Starting a desktop helper program (xdg-open) from a desktop screen.
#pragma once

#include <string>

namespace platform::backend {

// Starts program with one argument, found on $PATH, detached: it runs in
// its own session with its input and output on /dev/null, is never waited
// for and leaves no zombie behind. A program that cannot be started fails
// without a word. Returns false only when no process could be made.
bool StartDetached(const std::string& program, const std::string& argument);

}  // namespace platform::backend
