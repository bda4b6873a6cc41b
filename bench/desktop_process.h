// What the desktop benchmarks share: the tavrel process started on a test
// display (tests/support/x11_windows.h finds its window).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tavrel::bench {

// Starts tavrel with args on display; runtime, when not empty, becomes its
// XDG_RUNTIME_DIR. The child's pid, or -1.
inline pid_t StartReader(const std::string& display, const std::string& runtime, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>("tavrel")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TAVREL_EXECUTABLE, argv.data());
        _exit(127);
    }
    return pid;
}

}  // namespace tavrel::bench
