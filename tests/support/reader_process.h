// The tavrel process as the desktop tests and benchmarks start it: the
// program built with them (TAVREL_EXECUTABLE, defined by each target that
// includes this), on a display of theirs, with a runtime folder and standard
// input of their choice, in a process group of its own that ends with the
// test however the test ends (support/child_process.h).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_process.h"

namespace tavrel::test {

// Starts tavrel with args. An empty display leaves DISPLAY unset; a
// non-empty runtime becomes XDG_RUNTIME_DIR; input, when not -1, becomes
// its standard input (the caller closes its own copy), else /dev/null (a
// background process group must not read the terminal); a non-empty errors
// names a file its standard error goes to; a non-empty wayland becomes
// WAYLAND_DISPLAY, which is unset otherwise, so that the desktop session the
// tests run in never picks the screen. The child's pid (and group id),
// or -1 when fork failed. End it with EndChild, or reap it and ForgetChild.
inline pid_t StartReader(const std::vector<std::string>& args, const std::string& display, const std::string& runtime = {},
                         int input = -1, const std::string& errors = {}, const std::string& wayland = {})
{
    return SpawnChild([&] {
        if (input < 0) input = open("/dev/null", O_RDONLY);
        if (input >= 0 && input != 0) {
            dup2(input, 0);
            close(input);
        }
        if (!errors.empty()) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) dup2(fd, 2);
        }
        // The desktop's scale settings of the machine running the tests
        // must not scale the reader; a test that wants a scale says so.
        for (const char* name : {"GDK_SCALE", "GDK_DPI_SCALE", "QT_SCALE_FACTOR"}) unsetenv(name);
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        if (wayland.empty()) unsetenv("WAYLAND_DISPLAY");
        else setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>("tavrel")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TAVREL_EXECUTABLE, argv.data());
        _exit(127);
    });
}

}  // namespace tavrel::test
