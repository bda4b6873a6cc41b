// The tavrel process as the desktop tests and benchmarks start it: the
// program built with them (TAVREL_EXECUTABLE, defined by each target that
// includes this), on a display of theirs, with a runtime folder and standard
// input of their choice.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tavrel::test {

// Starts tavrel with args. An empty display leaves DISPLAY unset; a
// non-empty runtime becomes XDG_RUNTIME_DIR; input, when not -1, becomes
// its standard input (the caller closes its own copy). The child's pid, or
// -1 when fork failed.
inline pid_t StartReader(const std::vector<std::string>& args, const std::string& display, const std::string& runtime = {},
                         int input = -1)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (input >= 0) {
        dup2(input, 0);
        close(input);
    }
    if (display.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", display.c_str(), 1);
    if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>("tavrel")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TAVREL_EXECUTABLE, argv.data());
    _exit(127);
}

}  // namespace tavrel::test
