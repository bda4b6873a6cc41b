// xdotool, run by the desktop tests to type, point and find windows on a
// test's X server through XTest, as a user would.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace tavrel::test {

// Runs xdotool with args on display: true when it ended with status 0
// within ten seconds, its standard output then in out.
inline bool Xdotool(const std::string& display, const std::vector<std::string>& args, std::string* out = nullptr)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t pid = SpawnChild([&] {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>("xdotool")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp("xdotool", argv.data());
        _exit(127);
    });
    close(pipeFds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    if (pid < 0) return false;
    int status = -1;
    pid_t done = 0;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !done && std::chrono::steady_clock::now() < deadline;) {
        done = waitpid(pid, &status, WNOHANG);
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!done) {
        EndChild(pid, std::chrono::milliseconds(0), SIGKILL);
        return false;
    }
    ForgetChild(pid);
    if (out) *out = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tavrel::test
