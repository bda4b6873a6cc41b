// The registry file on disk, as the process sees it.
//
// RegistryFile reads through a cached copy that is read again whenever the
// file's identity (inode, size, times) changes, so changes made by another
// process are seen. Writes take an advisory lock on a file beside
// (`<file>.lock`), read the current file under that lock, apply the change,
// write a temporary file, fsync it and rename it over the file; the cached
// copy changes only when all of that succeeded. A damaged file is copied
// beside as `<file>.bad` before anything replaces it.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>

#include "registry/registry_text.h"
#include "registry/registry_tree.h"

namespace platform::registry {

// Returned when the disk is full; the platform's code for it.
inline constexpr LONG ErrorDiskFull = 112;

// Identity of the file as last read: a change of any field means another
// writer replaced or changed it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const;
};

// What one read of the file found.
struct Snapshot;

class RegistryFile {
public:
    // The one instance of the process, made on first use.
    static RegistryFile& instance();

    void setPathOverride(std::string path);
    std::string path() const;

    // The registry as it is on disk now; re-reads the file when it changed
    // since the last read. A missing or unreadable file is an empty registry.
    const Hive& current();

    // Applies a change and writes it to disk atomically under the lock. The
    // change works on the file as read under the lock; it returns
    // ERROR_SUCCESS and sets its bool when it changed something (only then is
    // the file written), or another code to give up. On any failure the cached
    // registry is left as it was and the error is returned.
    using Change = std::function<LONG(Hive&, bool& changed)>;
    LONG update(const Change& change);

private:
    RegistryFile() = default;

    // Runs once for each file used: removes what runs killed in the middle of
    // a write left behind.
    void prepare(const std::string& file);
    void removeLeftovers(const std::string& file);
    // Copies a damaged file aside as `<file>.bad` and says so on stderr, once
    // for each version of the file.
    void keepDamagedCopy(const std::string& file, const Snapshot& snapshot);
    // Says once per file on stderr that the file cannot be written, and why
    // (where names the file or folder that failed when it is not the file
    // itself); returns the registry's code for error.
    LONG writeFailed(const std::string& file, int error, const std::string& where = {});

    std::string override_;
    std::string loadedPath_;
    bool loaded_ = false;
    FileStamp stamp_;
    Hive hive_;
    std::string preparedPath_;
    bool writeFailureReported_ = false;
    bool damageReported_ = false;
    std::string damagedPath_;
    FileStamp damagedStamp_;
};

// The file the environment names: `$PREFIX_REGISTRY`, else
// `$XDG_CONFIG_HOME/NAME/registry.reg` (XDG_CONFIG_HOME defaults to
// `$HOME/.config`), with the program's environment prefix and name.
std::string DefaultPath();

}  // namespace platform::registry
