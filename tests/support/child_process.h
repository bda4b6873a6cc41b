// Child processes of the tests and benchmarks (the reader, Xvfb, openbox,
// xclip, ...) that never outlive them, whichever way they stop.
//
// Each child runs in a process group of its own, so that it and whatever it
// starts end together, and gets SIGKILL when the thread that started it ends
// (PR_SET_PDEATHSIG). The groups still running are killed
//   - when the test process exits (atexit: a failed ASSERT that skipped the
//     cleanup, exit() from an X error handler);
//   - when it is ended by a signal it can see (Ctrl+C, a timeout's SIGTERM,
//     a crash), before the signal takes its course;
//   - when it is killed outright (SIGKILL, as by `timeout -s KILL`), by a
//     small watchdog process: it holds the reading end of a pipe only the
//     test process writes to, learns the groups through it, and kills them
//     when the pipe closes, which is when the test process is gone.
// A helper that ends a child does so by group (EndChild), or forgets a child
// it reaped itself (ForgetChild), killing what is left of its group.
//
// Children must be started from a thread that lives as long as they are
// meant to (the main thread in practice): the kernel sends the death signal
// when the forking thread ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace tavrel::test {

namespace child_process_detail {

constexpr int MaxChildren = 64;
// Process group ids of the live children (0: free). Plain atomics, as the
// signal handler reads them.
inline std::atomic<pid_t> g_groups[MaxChildren];
// The watchdog's pipe (write end), or -1.
inline std::atomic<int> g_watchdog{-1};

constexpr int FatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
inline struct sigaction g_previous[sizeof FatalSignals / sizeof FatalSignals[0]];

inline void KillAllGroups()
{
    for (auto& slot : g_groups) {
        const pid_t group = slot.exchange(0);
        if (group > 0) kill(-group, SIGKILL);
    }
}

inline void OnFatalSignal(int number, siginfo_t* info, void* context)
{
    KillAllGroups();
    for (size_t i = 0; i < sizeof FatalSignals / sizeof FatalSignals[0]; ++i) {
        if (FatalSignals[i] != number) continue;
        const struct sigaction& previous = g_previous[i];
        if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
            previous.sa_sigaction(number, info, context);
            return;
        }
        if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(number);
            return;
        }
        if (previous.sa_handler == SIG_IGN) return;
    }
    // The default action: back to it, and the signal again (a fault repeats
    // by itself when the handler returns).
    signal(number, SIG_DFL);
    raise(number);
}

// Tells the watchdog about a group: '+' it lives, '-' it is gone. Only
// write(2), so it may run anywhere.
inline void TellWatchdog(char sign, pid_t group)
{
    const int fd = g_watchdog.load();
    if (fd < 0) return;
    char line[24];
    const int n = std::snprintf(line, sizeof line, "%c%d\n", sign, static_cast<int>(group));
    if (n > 0) static_cast<void>(write(fd, line, static_cast<size_t>(n)));
}

// The watchdog: reads "+G" and "-G" lines, and when the pipe closes (the
// test process is gone, however it went) kills every group still listed.
[[noreturn]] inline void RunWatchdog(int in)
{
    // Its own group, so that Ctrl+C's SIGINT to the test's group does not
    // end it before it has done its work.
    setpgid(0, 0);
    for (int number : FatalSignals) signal(number, SIG_DFL);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // No other descriptor of the test keeps anything open (least of all
    // the pipe's writing end).
    const int last = static_cast<int>(sysconf(_SC_OPEN_MAX) > 0 ? sysconf(_SC_OPEN_MAX) : 1024);
    if (syscall(SYS_close_range, 3u, static_cast<unsigned>(in > 3 ? in - 1 : 2), 0u) != 0 && in > 3)
        for (int fd = 3; fd < in; ++fd) close(fd);
    if (syscall(SYS_close_range, static_cast<unsigned>(in + 1), ~0u, 0u) != 0)
        for (int fd = in + 1; fd < last && fd < 65536; ++fd) close(fd);
    pid_t groups[MaxChildren] = {};
    char buffer[256];
    size_t used = 0;
    for (;;) {
        const ssize_t got = read(in, buffer + used, sizeof buffer - used);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        used += static_cast<size_t>(got);
        for (char* newline; (newline = static_cast<char*>(std::memchr(buffer, '\n', used)));) {
            *newline = 0;
            const pid_t group = static_cast<pid_t>(std::atoi(buffer + 1));
            for (pid_t& slot : groups) {
                if (buffer[0] == '+' && slot == 0) {
                    slot = group;
                    break;
                }
                if (buffer[0] == '-' && slot == group) {
                    slot = 0;
                    break;
                }
            }
            const size_t line = static_cast<size_t>(newline - buffer) + 1;
            std::memmove(buffer, buffer + line, used - line);
            used -= line;
        }
        if (used == sizeof buffer) used = 0;  // not a line of ours
    }
    for (pid_t group : groups)
        if (group > 0) kill(-group, SIGKILL);
    _exit(0);
}

inline void StartWatchdog()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) RunWatchdog(fds[0]);
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return;
    }
    g_watchdog = fds[1];
}

inline void InstallOnce()
{
    static const bool installed = [] {
        for (size_t i = 0; i < sizeof FatalSignals / sizeof FatalSignals[0]; ++i) {
            struct sigaction action { };
            action.sa_sigaction = &OnFatalSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(FatalSignals[i], &action, &g_previous[i]);
        }
        std::atexit(&KillAllGroups);
        StartWatchdog();
        return true;
    }();
    static_cast<void>(installed);
}

inline void Remember(pid_t group)
{
    TellWatchdog('+', group);
    for (auto& slot : g_groups) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, group)) return;
    }
}

inline void Forget(pid_t group)
{
    TellWatchdog('-', group);
    for (auto& slot : g_groups) {
        pid_t expected = group;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

}  // namespace child_process_detail

// Forks a child that runs child() (which should exec, or _exit) in a process
// group of its own, with SIGKILL as its parent-death signal. Its pid (also
// its group id), or -1 when fork failed.
inline pid_t SpawnChild(const std::function<void()>& child)
{
    using namespace child_process_detail;
    InstallOnce();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before the signal was asked for.
        if (getppid() != parent) _exit(126);
        // Not the test's handlers: the child's own defaults.
        for (int number : FatalSignals) signal(number, SIG_DFL);
        child();
        _exit(127);
    }
    // Both sides set the group, so it is in place whichever runs first.
    setpgid(pid, pid);
    Remember(pid);
    return pid;
}

// In a child before it execs a server: standard input from /dev/null,
// standard output and error into the log file (made with the mode).
inline void RedirectToLog(const std::string& log, mode_t mode = 0600)
{
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
}

// Ends pid and its group: signal (SIGTERM by default) to pid, up to grace
// for it to end, then SIGKILL to the whole group; reaps pid. Its wait
// status, or -1 when it was not a child of this process.
inline int EndChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5), int signal = SIGTERM)
{
    if (pid <= 0) return -1;
    kill(pid, signal);
    // Waited for without reaping (WNOWAIT), so that the group's id cannot
    // be taken by another process before the group is killed.
    for (auto deadline = std::chrono::steady_clock::now() + grace; std::chrono::steady_clock::now() < deadline;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(-pid, SIGKILL);
    int status = 0;
    const pid_t done = waitpid(pid, &status, 0);
    child_process_detail::Forget(pid);
    return done == pid ? status : -1;
}

// For a child the caller has reaped itself: kills what is left of its group
// (what it started) and forgets it.
inline void ForgetChild(pid_t pid)
{
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    child_process_detail::Forget(pid);
}

}  // namespace tavrel::test
