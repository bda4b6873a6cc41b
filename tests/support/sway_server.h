// A private wlroots compositor for tests: sway with its X11 backend, nested
// in a test's Xvfb server, so that xdotool can type and point into it
// through the X server. It offers what weston does not: the primary
// selection, xdg-activation and a window list over its IPC socket.
//
// sway will not run as root, and tests do: as root it runs as the user
// nobody, in a runtime folder of its own (mode 0700) that nobody owns and
// root clients reach all the same. Its configuration paints a plain
// background without a bar or borders, floats every window at the size it
// asks for, and gives the focus to a window that asks with an activation
// token. It ends with the object, or with the test process however that
// ends (support/child_process.h).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/socket_answers.h"

namespace tavrel::test {

// The background of sway's output under the configuration below, as
// 0xRRGGBB.
inline constexpr unsigned long SwayBackground = 0x204060;

class SwayServer {
public:
    ~SwayServer()
    {
        stop();
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
    }

    static bool Installed()
    {
        return access("/usr/bin/sway", X_OK) == 0 && access("/usr/bin/swaymsg", X_OK) == 0 &&
               (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) == 0);
    }

    // Starts sway on the X display with one output of width x height, and
    // waits up to twenty seconds for its Wayland and IPC sockets.
    // activation is what sway does with a window's activation request
    // (focus, urgent, smart, none); extra, lines more of configuration.
    bool start(const std::string& xDisplay, int width, int height, std::string& error, const std::string& activation = "focus",
               const std::string& extra = {})
    {
        char folder[] = "/tmp/tavrel-sway-XXXXXX";
        if (!mkdtemp(folder)) {
            error = "mkdtemp failed";
            return false;
        }
        runtime_ = folder;
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (uid == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody) {
                error = "there is no user nobody to run sway as";
                return false;
            }
            uid = nobody->pw_uid;
            const group* nogroup = getgrnam("nogroup");
            gid = nogroup ? nogroup->gr_gid : nobody->pw_gid;
            if (chown(runtime_.c_str(), uid, gid) != 0) {
                error = "cannot give the runtime folder to nobody";
                return false;
            }
        }
        const std::string config = runtime_ + "/config";
        {
            std::ofstream out(config);
            char background[8];
            std::snprintf(background, sizeof background, "#%06lx", SwayBackground);
            out << "output * bg " << background << " solid_color\n"
                << "output * resolution " << width << "x" << height << "\n"
                << "default_border none\ndefault_floating_border none\n"
                << "focus_on_window_activation " << activation << "\n"
                << "focus_follows_mouse no\n"
                << "xwayland disable\n"
                << "for_window [app_id=\".*\"] floating enable\n"
                << extra;
        }
        const std::string log = runtime_ + "/sway.log";
        const std::string uidText = std::to_string(uid), gidText = std::to_string(gid);
        pid_ = SpawnChild([&] {
            RedirectToLog(log, 0644);
            setenv("DISPLAY", xDisplay.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            setenv("HOME", runtime_.c_str(), 1);
            setenv("WLR_BACKENDS", "x11", 1);
            setenv("WLR_RENDERER", "pixman", 1);
            setenv("WLR_X11_OUTPUTS", "1", 1);
            setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
            for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK", "I3SOCK", "XDG_CONFIG_HOME"})
                unsetenv(name);
            if (geteuid() == 0) {
                execl("/usr/bin/setpriv", "setpriv", ("--reuid=" + uidText).c_str(), ("--regid=" + gidText).c_str(),
                      "--clear-groups", "/usr/bin/sway", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
            } else {
                execl("/usr/bin/sway", "sway", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        });
        if (pid_ < 0) {
            error = "fork failed";
            return false;
        }
        using namespace std::chrono_literals;
        for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
            if (findSockets() && SocketAnswers(runtime_ + "/" + socket_) && SocketAnswers(ipc_)) return true;
            std::this_thread::sleep_for(20ms);
        }
        error = "sway did not open its sockets:\n" + this->log();
        stop();
        return false;
    }

    void stop()
    {
        if (pid_ <= 0) return;
        EndChild(pid_, std::chrono::seconds(5));
        pid_ = -1;
    }

    const std::string& runtime() const { return runtime_; }
    // The Wayland socket's name in the runtime folder (WAYLAND_DISPLAY).
    const std::string& socket() const { return socket_; }
    // The IPC socket's path (SWAYSOCK, swaymsg -s).
    const std::string& ipc() const { return ipc_; }

    // What sway logged (its debug log: why it refused a request).
    std::string log() const
    {
        std::ifstream in(runtime_ + "/sway.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // sway names its sockets itself: wayland-N and sway-ipc.UID.PID.sock.
    bool findSockets()
    {
        std::error_code failed;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_, failed)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_socket(failed)) continue;
            if (name.rfind("wayland-", 0) == 0) socket_ = name;
            else if (name.rfind("sway-ipc.", 0) == 0) ipc_ = entry.path().string();
        }
        return !socket_.empty() && !ipc_.empty();
    }

    pid_t pid_ = -1;
    std::string runtime_;
    std::string socket_;
    std::string ipc_;
};

}  // namespace tavrel::test
