// Detached starts: the program forks an intermediate child that starts the
// helper in a new session and exits at once, so the program waits only for
// that short-lived child and the helper, orphaned, is reaped by init. Between
// fork and exec only async-signal-safe calls are made.
#include "backend/launch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform::backend {

bool StartDetached(const std::string& program, const std::string& argument)
{
    // Everything the children need is prepared before the fork.
    const char* const argv[] = {program.c_str(), argument.c_str(), nullptr};
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setsid();
        const pid_t helper = fork();
        if (helper == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
                if (null > 2) close(null);
            }
            // Descriptors of the program (the display connection, the
            // instance socket) are not the helper's business.
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            execvp(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        _exit(helper < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return true;
}

}  // namespace platform::backend
