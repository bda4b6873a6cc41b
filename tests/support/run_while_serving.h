// Runs a shell command on a thread of its own while the test's thread keeps
// serving the display (the program under test may be the owner a client
// such as xclip talks to, so it must answer while the client runs).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace tavrel::test {

// The command's standard output; its exit status (as pclose gives it, -1
// when it could not be started) in status. serve is called about every
// millisecond until the command has ended.
inline std::string RunWhileServing(const std::string& command, const std::function<void()>& serve, int* status = nullptr)
{
    std::atomic<bool> done{false};
    std::string output;
    int code = -1;
    std::thread worker([&] {
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[65536];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
            code = pclose(pipe);
        }
        done = true;
    });
    while (!done) {
        serve();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    if (status) *status = code;
    return output;
}

}  // namespace tavrel::test
