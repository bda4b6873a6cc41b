// A private Wayland compositor for tests: weston with its X11 backend,
// nested in a test's Xvfb server, so that xdotool can type and point into
// it through the X server. It runs with a runtime folder of its own (mode
// 0700), on a socket there, under a configuration that paints a plain
// background without a panel, and ends with the object, or with the test
// process however that ends (support/child_process.h).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/socket_answers.h"

namespace tavrel::test {

// The background weston paints under the configuration below, as 0xRRGGBB.
inline constexpr unsigned long WestonBackground = 0x204060;

class WestonServer {
public:
    ~WestonServer()
    {
        stop();
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
    }

    static bool Installed() { return access("/usr/bin/weston", X_OK) == 0; }

    // Starts weston on the X display: an output of width x height of its
    // units at the scale (its X window is scale times that), and waits up
    // to twenty seconds for its socket to take connections. It composites
    // with pixman, its renderer for machines without a graphics processor:
    // its GL one would run on llvmpipe here, in threads of its own that take
    // the processors from the programs under test and measure.
    bool start(const std::string& xDisplay, int width, int height, int scale, std::string& error)
    {
        char folder[] = "/tmp/tavrel-weston-XXXXXX";
        if (!mkdtemp(folder)) {
            error = "mkdtemp failed";
            return false;
        }
        runtime_ = folder;
        const std::string config = runtime_ + "/weston.ini";
        {
            std::ofstream out(config);
            out << "[core]\nidle-time=0\n\n[shell]\nbackground-color=0xff" << std::hex << WestonBackground << std::dec
                << "\npanel-position=none\nlocking=false\nanimation=none\nstartup-animation=none\n\n"
                   "[keyboard]\nkeymap_layout=us\n";
        }
        const std::string log = runtime_ + "/weston.log";
        const std::string widthOption = "--width=" + std::to_string(width);
        const std::string heightOption = "--height=" + std::to_string(height);
        const std::string scaleOption = "--scale=" + std::to_string(scale);
        const std::string configOption = "--config=" + config;
        pid_ = SpawnChild([&] {
            RedirectToLog(log);
            setenv("DISPLAY", xDisplay.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("WAYLAND_SOCKET");
            execl("/usr/bin/weston", "weston", "--backend=x11-backend.so", "--socket=tavrel-test", widthOption.c_str(),
                  heightOption.c_str(), scaleOption.c_str(), configOption.c_str(), "--use-pixman", static_cast<char*>(nullptr));
            _exit(127);
        });
        if (pid_ < 0) {
            error = "fork failed";
            return false;
        }
        using namespace std::chrono_literals;
        for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
            if (SocketAnswers(runtime_ + "/" + socket())) return true;
            std::this_thread::sleep_for(20ms);
        }
        std::ifstream in(log);
        error.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        error = "weston did not open its socket:\n" + error;
        stop();
        return false;
    }

    // Sends weston a signal (the compositor going away under the reader).
    void signal(int number) const
    {
        if (pid_ > 0) kill(pid_, number);
    }

    void stop()
    {
        if (pid_ <= 0) return;
        EndChild(pid_, std::chrono::seconds(5));
        pid_ = -1;
    }

    const std::string& runtime() const { return runtime_; }
    std::string socket() const { return "tavrel-test"; }

private:
    pid_t pid_ = -1;
    std::string runtime_;
};

}  // namespace tavrel::test
