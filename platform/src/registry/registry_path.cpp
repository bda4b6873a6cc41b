// Where the registry file lives: the environment's choice, or the one the
// command line gave.

#include "registry/registry_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "kernel/program.h"
#include "registry/registry_file.h"

namespace platform::registry {

std::string DefaultPath()
{
    if (const char* file = platform::kernel::ProgramEnvironment("REGISTRY"); file && *file) return file;
    std::string base;
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else {
        std::string home;
        if (const char* env = std::getenv("HOME"); env && *env) {
            home = env;
        } else {
            struct passwd entry { };
            struct passwd* found = nullptr;
            std::vector<char> buffer(16384);
            if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
                *found->pw_dir)
                home = found->pw_dir;
        }
        // FIXME: with neither HOME nor a password entry the file lands below
        // the current folder.
        base = (home.empty() ? std::string(".") : home) + "/.config";
    }
    return base + "/" + platform::kernel::Program().name + "/registry.reg";
}

}  // namespace platform::registry

void Registry_SetPath(const std::string& path) { platform::registry::RegistryFile::instance().setPathOverride(path); }

std::string Registry_GetPath() { return platform::registry::RegistryFile::instance().path(); }
