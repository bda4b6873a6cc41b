// The registry file: the in-memory tree of HKEY_CURRENT_USER, its text form
// and the way it is kept on disk.
//
// The text form is the platform's own export syntax:
//
//     Windows Registry Editor Version 5.00
//
//     [HKEY_CURRENT_USER\Software\Quillmark\Tavrel (Selvandor)]
//     "FontName"="DejaVu Sans"
//     "Flags"=dword:d1140040
//     "Bookmarks"=hex:03,00,05,00,00,00
//
// A Hive holds every key in one flat map ordered so that a key comes right
// before its subkeys; key and value names are looked up by their case-folded
// form and keep the case they were first written with. The parser never fails:
// whatever it cannot read it skips and reports as damage. The formatter writes
// REG_SZ as quoted text only when the data is clean text, so any bytes of any
// type survive a round trip exactly.
//
// RegistryFile is the process's view of the file on disk. Reads use a cached
// copy that is read again whenever the file's identity (inode, size, times)
// changes, so changes made by another process are seen. Writes take an
// advisory lock on a file beside (`<file>.lock`), read the current file under
// that lock, apply the change, write a temporary file, fsync it and rename it
// over the file; the cached copy changes only when all of that succeeded.
#pragma once

#include "kernel/unicode.h"

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/types.h"

namespace platform::registry {

// Limits on key names, as the platform has them. They also keep a hostile
// file from building absurdly deep trees.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxKeyDepth = 512;

inline constexpr std::string_view kFileHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

// Returned when the disk is full; the platform's code for it.
inline constexpr LONG kErrorDiskFull = 112;

// ---- Text helpers -------------------------------------------------------

// Text conversions and case folding come from the shared module.
using platform::unicode::foldCase;
using platform::unicode::foldChar;
using platform::unicode::isWellFormedUtf16;
using platform::unicode::utf16ToUtf8;
using platform::unicode::utf8ToUtf16;

// Splits a key path on backslashes and checks every name (1 to 255 units, no
// control characters, well-formed UTF-16) and the depth. With allowEmpty,
// empty names (doubled, leading or trailing backslashes) are dropped; without
// it they make the path invalid. The result joins the names with single
// backslashes; "" is HKEY_CURRENT_USER itself.
bool normalizeKeyPath(std::u16string_view path, bool allowEmpty, std::u16string& out);

// ---- The tree ----------------------------------------------------------

struct Value {
    std::u16string name;  // as first written; "" is the default value (@)
    DWORD type = REG_NONE;
    std::vector<BYTE> data;

    bool operator==(const Value&) const = default;
};

struct Key {
    std::u16string path;  // below HKEY_CURRENT_USER, as first written; "" is the root
    bool listed = false;  // has a section of its own even when it holds no values
    std::map<std::u16string, Value, std::less<>> values;  // by folded name

    const Value* findValue(std::u16string_view name) const;
    // Sets a value, keeping the stored name's case when it exists already.
    // Returns false when the value was already exactly that.
    bool setValue(std::u16string_view name, DWORD type, std::vector<BYTE> data);

    bool operator==(const Key&) const = default;
};

// Orders folded key paths so that every key comes right before its subtree:
// the backslash sorts below every other unit.
struct KeyPathLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};

class Hive {
public:
    using KeyMap = std::map<std::u16string, Key, KeyPathLess>;

    Hive();

    // path must be normalized (normalizeKeyPath); lookup ignores case.
    const Key* findKey(std::u16string_view path) const;
    Key* findKey(std::u16string_view path);
    // Creates the key and any missing parents (those only implicitly, without
    // a section of their own) and marks the key as listed. *created tells
    // whether the key did not exist before, not even implicitly.
    Key& createKey(std::u16string_view path, bool* created = nullptr);

    const KeyMap& keys() const { return keys_; }

    bool operator==(const Hive&) const = default;

private:
    KeyMap keys_;
};

// ---- Text form -----------------------------------------------------------

struct ParseResult {
    Hive hive;
    // Something could not be read: a wrong or missing first line, a line that
    // is not a section, value or comment, a section header or value that does
    // not parse, a section of another root, text that is not UTF-8.
    bool damaged = false;
};

// Reads the text form; never fails. Accepts UTF-8 (with or without a byte
// order mark) and UTF-16LE with a byte order mark, LF or CRLF line ends, hex
// values continued over lines with a trailing backslash, and `;` comments.
ParseResult parseRegistryText(std::string_view bytes);

// Writes the text form (UTF-8, LF line ends, hex on one line per value).
std::string formatRegistryText(const Hive& hive);

// ---- The file on disk ----------------------------------------------------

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

    std::string override_;
    std::string loadedPath_;
    bool loaded_ = false;
    FileStamp stamp_;
    Hive hive_;
};

}  // namespace platform::registry
