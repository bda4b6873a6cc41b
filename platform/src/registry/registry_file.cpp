// The registry file: text conversion, case folding, the in-memory tree, the
// parser and formatter of the text form, and the locked, atomic writing of the
// file. See registry_file.h for the overall picture.

#include "registry/registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "registry/registry_path.h"

namespace platform::registry {

using platform::unicode::isHighSurrogate;
using platform::unicode::isLowSurrogate;
using platform::unicode::kReplacement;

// ===== Key paths ============================================================

bool normalizeKeyPath(std::u16string_view path, bool allowEmpty, std::u16string& out) {
    out.clear();
    std::size_t depth = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        const std::u16string_view name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty()) {
            if (!allowEmpty && !path.empty()) return false;
            continue;
        }
        if (name.size() > kMaxKeyNameLength || !isWellFormedUtf16(name)) return false;
        if (std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; }))
            return false;
        if (++depth > kMaxKeyDepth) return false;
        if (!out.empty()) out += u'\\';
        out += name;
    }
    return true;
}

// ===== The tree =============================================================

const Value* Key::findValue(std::u16string_view name) const {
    const auto it = values.find(foldCase(name));
    return it == values.end() ? nullptr : &it->second;
}

bool Key::setValue(std::u16string_view name, DWORD type, std::vector<BYTE> data) {
    auto [it, inserted] = values.try_emplace(foldCase(name));
    Value& value = it->second;
    if (inserted) {
        value.name = std::u16string(name);
    } else if (value.type == type && value.data == data) {
        return false;
    }
    value.type = type;
    value.data = std::move(data);
    return true;
}

bool KeyPathLess::operator()(std::u16string_view a, std::u16string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
        const char16_t rx = x == u'\\' ? 0 : x;
        const char16_t ry = y == u'\\' ? 0 : y;
        return rx < ry;
    });
}

Hive::Hive() { keys_.try_emplace(std::u16string()); }

const Key* Hive::findKey(std::u16string_view path) const {
    const auto it = keys_.find(foldCase(path));
    return it == keys_.end() ? nullptr : &it->second;
}

Key* Hive::findKey(std::u16string_view path) {
    const auto it = keys_.find(foldCase(path));
    return it == keys_.end() ? nullptr : &it->second;
}

Key& Hive::createKey(std::u16string_view path, bool* created) {
    if (created) *created = false;
    const std::u16string folded = foldCase(path);
    Key* key = &keys_.try_emplace(std::u16string()).first->second;  // the root
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        auto [it, inserted] = keys_.try_emplace(folded.substr(0, end));
        if (inserted) {
            // The parent's stored path gives the case of every name above.
            it->second.path = key->path.empty() ? std::u16string() : key->path + u'\\';
            it->second.path += path.substr(start, end - start);
            if (end == path.size() && created) *created = true;
        }
        key = &it->second;
        start = end + 1;
    }
    if (!key->path.empty()) key->listed = true;
    return *key;
}

// ===== Parser ===============================================================

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// 1 to 8 hex digits, nothing else.
std::optional<DWORD> parseHexDword(std::u16string_view s) {
    if (s.empty() || s.size() > 8) return std::nullopt;
    DWORD value = 0;
    for (char16_t c : s) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = (value << 4) | static_cast<DWORD>(d);
    }
    return value;
}

bool startsWithNoCase(std::u16string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (foldChar(s[i]) != static_cast<char16_t>(foldChar(static_cast<char16_t>(prefix[i])))) return false;
    }
    return true;
}

// A quoted string starting at s[pos] == '"'. Understands the escapes \\ and
// \"; any other backslash is kept as it is. Leaves pos after the closing quote.
bool parseQuoted(std::u16string_view s, std::size_t& pos, std::u16string& out) {
    ++pos;
    while (pos < s.size()) {
        const char16_t c = s[pos++];
        if (c == u'"') return true;
        if (c == u'\\' && pos < s.size() && (s[pos] == u'\\' || s[pos] == u'"')) {
            out += s[pos++];
            continue;
        }
        out += c;
    }
    return false;
}

// Comma-separated bytes of one or two hex digits; blanks around them and one
// trailing comma are allowed.
bool parseHexBytes(std::u16string_view s, std::vector<BYTE>& out) {
    s = trim(s);
    if (s.empty()) return true;
    if (s.back() == u',') s.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        std::size_t end = s.find(u',', start);
        if (end == std::u16string_view::npos) end = s.size();
        const std::u16string_view token = trim(s.substr(start, end - start));
        if (token.empty() || token.size() > 2) return false;
        int value = 0;
        for (char16_t c : token) {
            const int d = hexDigit(c);
            if (d < 0) return false;
            value = value * 16 + d;
        }
        out.push_back(static_cast<BYTE>(value));
        if (end == s.size()) return true;
        start = end + 1;
    }
}

// A line that can continue a hex value: only hex digits, commas and blanks,
// possibly ending in the backslash that continues it further.
bool isHexContinuation(std::u16string_view s) {
    s = trim(s);
    if (!s.empty() && s.back() == u'\\') s.remove_suffix(1);
    if (trim(s).empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return hexDigit(c) >= 0 || c == u',' || isBlank(c); });
}

std::vector<BYTE> textToRegSz(std::u16string_view text) {
    std::vector<BYTE> data;
    data.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

class Parser {
public:
    explicit Parser(std::u16string_view text) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(u'\n', start);
            if (end == std::u16string_view::npos) end = text.size();
            std::u16string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
            lines_.push_back(line);
            start = end + 1;
        }
    }

    void run(ParseResult& result) {
        if (lines_.empty() || trim(lines_.front()) != u"Windows Registry Editor Version 5.00") {
            result.damaged = true;  // and the first line is read like any other
        } else {
            next_ = 1;
        }
        Key* section = nullptr;
        while (next_ < lines_.size()) {
            const std::u16string_view line = trim(lines_[next_++]);
            if (line.empty() || line.front() == u';') continue;
            if (line.front() == u'[') {
                section = parseSection(line, result.hive);
                if (!section) result.damaged = true;
            } else if (line.front() == u'"' || line.front() == u'@') {
                // Values outside a readable section belong to no known key.
                if (!parseValue(line, section) || !section) result.damaged = true;
            } else {
                result.damaged = true;
            }
        }
    }

private:
    static Key* parseSection(std::u16string_view line, Hive& hive) {
        if (line.size() < 2 || line.back() != u']') return nullptr;
        const std::u16string_view inner = line.substr(1, line.size() - 2);
        const std::size_t slash = inner.find(u'\\');
        const std::u16string_view root = inner.substr(0, slash);
        if (root.size() != kRootName.size() || !startsWithNoCase(root, kRootName)) return nullptr;
        std::u16string path;
        if (slash != std::u16string_view::npos) {
            if (!normalizeKeyPath(inner.substr(slash + 1), false, path) || path.empty()) return nullptr;
        }
        return &hive.createKey(path);
    }

    // Reads one value line (and its continuation lines) and stores the value
    // in section when there is one. False when the value cannot be read.
    bool parseValue(std::u16string_view line, Key* section) {
        std::size_t pos = 0;
        std::u16string name;
        if (line.front() == u'@') {
            pos = 1;
        } else if (!parseQuoted(line, pos, name)) {
            return false;
        }
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] != u'=') return false;
        const std::u16string_view rest = trim(line.substr(pos + 1));

        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        if (!rest.empty() && rest.front() == u'"') {
            std::size_t end = 0;
            std::u16string text;
            if (!parseQuoted(rest, end, text) || end != rest.size()) return false;
            type = REG_SZ;
            data = textToRegSz(text);
        } else if (startsWithNoCase(rest, "dword:")) {
            const auto number = parseHexDword(trim(rest.substr(6)));
            if (!number) return false;
            type = REG_DWORD;
            for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<BYTE>(*number >> shift));
        } else if (startsWithNoCase(rest, "hex")) {
            std::u16string_view typeAndBytes = rest.substr(3);
            if (!typeAndBytes.empty() && typeAndBytes.front() == u'(') {
                const std::size_t close = typeAndBytes.find(u')');
                if (close == std::u16string_view::npos) return skipContinuation(rest);
                const auto number = parseHexDword(typeAndBytes.substr(1, close - 1));
                if (!number) return skipContinuation(rest);
                type = *number;
                typeAndBytes.remove_prefix(close + 1);
            } else {
                type = REG_BINARY;
            }
            if (typeAndBytes.empty() || typeAndBytes.front() != u':') return skipContinuation(rest);
            std::u16string hex;
            if (!collectHex(typeAndBytes.substr(1), hex) || !parseHexBytes(hex, data)) return false;
            if (data.size() > 0xFFFFFFFFu) return false;
        } else {
            return false;
        }
        if (section) section->setValue(name, type, std::move(data));
        return true;
    }

    // Joins a hex value's text with its continuation lines. False when the
    // value ends in a backslash but no continuation follows (truncated).
    bool collectHex(std::u16string_view first, std::u16string& hex) {
        std::u16string_view piece = trim(first);
        while (true) {
            const bool continues = !piece.empty() && piece.back() == u'\\';
            if (continues) piece.remove_suffix(1);
            hex += piece;
            if (!continues) return true;
            if (next_ >= lines_.size() || !isHexContinuation(lines_[next_])) return false;
            piece = trim(lines_[next_++]);
        }
    }

    // A hex value whose type cannot be read: still step over its
    // continuation lines so they are not taken for lines of their own.
    bool skipContinuation(std::u16string_view rest) {
        std::u16string ignored;
        const std::size_t colon = rest.find(u':');
        collectHex(colon == std::u16string_view::npos ? rest : rest.substr(colon + 1), ignored);
        return false;
    }

    std::vector<std::u16string_view> lines_;
    std::size_t next_ = 0;
};

// The file's bytes as UTF-16 text: UTF-16LE when it starts with that byte
// order mark, otherwise UTF-8 (its byte order mark dropped).
std::u16string decodeFile(std::string_view bytes, bool& malformed) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string text;
        text.reserve(bytes.size() / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        if (bytes.size() % 2 != 0) malformed = true;
        if (!isWellFormedUtf16(text)) {
            malformed = true;
            std::u16string clean;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
                    clean += text[i];
                    clean += text[++i];
                } else {
                    clean += (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) ? kReplacement : text[i];
                }
            }
            text = std::move(clean);
        }
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return utf8ToUtf16(bytes, &malformed);
}

}  // namespace

ParseResult parseRegistryText(std::string_view bytes) {
    ParseResult result;
    // A file with nothing in it is an empty registry, not a damaged one.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
        return result;
    bool malformed = false;
    const std::u16string text = decodeFile(bytes, malformed);
    Parser(text).run(result);
    if (malformed) result.damaged = true;
    return result;
}

// ===== Formatter ============================================================

namespace {

void appendQuoted(std::string& out, std::u16string_view text) {
    out += '"';
    for (char c : utf16ToUtf8(text)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// REG_SZ data that can be written as quoted text and read back to the same
// bytes: whole UTF-16 units, well formed, one 0 unit at the end and nowhere
// else, and no line breaks.
std::optional<std::u16string> plainText(const std::vector<BYTE>& data) {
    if (data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
    std::u16string text;
    text.reserve(data.size() / 2);
    for (std::size_t i = 0; i < data.size(); i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (text.back() != 0) return std::nullopt;
    text.pop_back();
    if (!isWellFormedUtf16(text)) return std::nullopt;
    if (text.find_first_of(std::u16string_view(u"\0\r\n", 3)) != std::u16string::npos) return std::nullopt;
    return text;
}

void appendHexBytes(std::string& out, const std::vector<BYTE>& data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.reserve(out.size() + data.size() * 3);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i != 0) out += ',';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
    }
}

void appendValue(std::string& out, const Value& value) {
    if (value.name.empty()) {
        out += '@';
    } else {
        appendQuoted(out, value.name);
    }
    out += '=';
    char buffer[32];
    if (value.type == REG_SZ) {
        if (const auto text = plainText(value.data)) {
            appendQuoted(out, *text);
            return;
        }
    }
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD number = static_cast<DWORD>(value.data[0]) | (static_cast<DWORD>(value.data[1]) << 8) |
                             (static_cast<DWORD>(value.data[2]) << 16) | (static_cast<DWORD>(value.data[3]) << 24);
        std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(number));
        out += buffer;
        return;
    }
    if (value.type == REG_BINARY) {
        out += "hex:";
    } else {
        std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
        out += buffer;
    }
    appendHexBytes(out, value.data);
}

}  // namespace

std::string formatRegistryText(const Hive& hive) {
    std::string out(kFileHeader);
    out += "\n\n";
    for (const auto& [folded, key] : hive.keys()) {
        if (!key.listed && key.values.empty()) continue;
        out += '[';
        out += kRootName;
        if (!key.path.empty()) {
            out += '\\';
            out += utf16ToUtf8(key.path);
        }
        out += "]\n";
        for (const auto& [foldedName, value] : key.values) {
            appendValue(out, value);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

// ===== The file on disk =====================================================

namespace {

// Owns a file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and reports whether close succeeded (it can report a late
    // write error).
    bool reset() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

// Holds an exclusive advisory lock on `<file>.lock` for its lifetime.
class FileLock {
public:
    explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (!fd_) {
            error_ = errno;
            return;
        }
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
        if (fd_ && error_ == 0) ::flock(fd_.get(), LOCK_UN);
    }

    int error() const { return error_; }

private:
    UniqueFd fd_;
    int error_ = 0;
};

LONG errorFromErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kErrorDiskFull;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

FileStamp stampOfPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FileStamp{};
    return stampOf(st);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes bytes to a temporary file beside path, syncs it and renames it over
// path. Returns 0 or the errno of the step that failed; the temporary file
// never stays behind.
int replaceFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
    std::string temp = path + ".tmp-XXXXXX";
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd) return errno;
    int error = 0;
    if (::fchmod(fd.get(), mode) != 0 || !writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) error = errno;
    if (!fd.reset() && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    // Make the rename itself durable; a failure here loses nothing already
    // written, so it is not reported.
    UniqueFd folder(::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
    return 0;
}

enum class ReadStatus { Ok, Missing, Failed };

struct Snapshot {
    ReadStatus status = ReadStatus::Missing;
    int error = 0;
    FileStamp stamp;
    mode_t mode = 0600;
    Hive hive;
};

// Reads and parses the file. A damaged file is copied beside as
// `<file>.bad` so that nothing the parser skipped is lost for good.
Snapshot readRegistryFile(const std::string& path) {
    Snapshot snapshot;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        snapshot.error = errno;
        snapshot.status =
            (snapshot.error == ENOENT || snapshot.error == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
        return snapshot;
    }
    struct stat st {};
    const bool statFailed = ::fstat(fd.get(), &st) != 0;
    if (statFailed || !S_ISREG(st.st_mode)) {
        snapshot.error = statFailed ? errno : EISDIR;
        snapshot.status = ReadStatus::Failed;
        snapshot.stamp = stampOfPath(path);
        return snapshot;
    }
    snapshot.stamp = stampOf(st);
    snapshot.mode = st.st_mode & 07777;

    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            snapshot.error = errno;
            snapshot.status = ReadStatus::Failed;
            return snapshot;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }

    ParseResult parsed = parseRegistryText(bytes);
    if (parsed.damaged) {
        const std::string badPath = path + ".bad";
        const int error = replaceFileAtomically(badPath, bytes, snapshot.mode);
        if (error == 0) {
            std::fprintf(stderr, "registry: %s is damaged; what could be read is kept, the file is copied to %s\n",
                         path.c_str(), badPath.c_str());
        } else {
            std::fprintf(stderr, "registry: %s is damaged; what could be read is kept (no copy: %s)\n",
                         path.c_str(), std::strerror(error));
        }
    }
    snapshot.status = ReadStatus::Ok;
    snapshot.hive = std::move(parsed.hive);
    return snapshot;
}

std::string defaultPath() {
    if (const char* file = std::getenv("TAVREL_REGISTRY"); file && *file) return file;
    std::string base;
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else {
        std::string home;
        if (const char* env = std::getenv("HOME"); env && *env) {
            home = env;
        } else {
            struct passwd entry {};
            struct passwd* found = nullptr;
            std::vector<char> buffer(16384);
            if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
                found->pw_dir && *found->pw_dir)
                home = found->pw_dir;
        }
        // FIXME: with neither HOME nor a password entry the file lands below
        // the current folder.
        base = (home.empty() ? std::string(".") : home) + "/.config";
    }
    return base + "/tavrel/registry.reg";
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
    if (exists != other.exists) return false;
    if (!exists) return true;
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

RegistryFile& RegistryFile::instance() {
    static RegistryFile file;
    return file;
}

void RegistryFile::setPathOverride(std::string path) {
    override_ = std::move(path);
    loaded_ = false;
    hive_ = Hive();
}

std::string RegistryFile::path() const { return override_.empty() ? defaultPath() : override_; }

const Hive& RegistryFile::current() {
    const std::string file = path();
    if (loaded_ && file == loadedPath_ && stampOfPath(file) == stamp_) return hive_;
    Snapshot snapshot = readRegistryFile(file);
    hive_ = snapshot.status == ReadStatus::Ok ? std::move(snapshot.hive) : Hive();
    stamp_ = snapshot.stamp;
    loadedPath_ = file;
    loaded_ = true;
    return hive_;
}

LONG RegistryFile::update(const Change& change) {
    const std::string file = path();
    std::error_code ec;
    std::filesystem::create_directories(parentFolder(file), ec);
    if (ec) return errorFromErrno(ec.value());

    const FileLock lock(file + ".lock");
    if (lock.error() != 0) return errorFromErrno(lock.error());

    // Another process may have written since our last read: start from the
    // file as it is now, so its values are not lost.
    Snapshot snapshot = readRegistryFile(file);
    // Never replace a file that exists but could not be read.
    if (snapshot.status == ReadStatus::Failed) return errorFromErrno(snapshot.error);

    bool changed = false;
    if (const LONG result = change(snapshot.hive, changed); result != ERROR_SUCCESS) return result;
    FileStamp stamp = snapshot.stamp;
    if (changed) {
        const int error = replaceFileAtomically(file, formatRegistryText(snapshot.hive), snapshot.mode);
        if (error != 0) return errorFromErrno(error);
        stamp = stampOfPath(file);  // still under the lock, so this is our file
    }
    hive_ = std::move(snapshot.hive);
    stamp_ = stamp;
    loadedPath_ = file;
    loaded_ = true;
    return ERROR_SUCCESS;
}

}  // namespace platform::registry

void Registry_SetPath(const std::string& path) { platform::registry::RegistryFile::instance().setPathOverride(path); }

std::string Registry_GetPath() { return platform::registry::RegistryFile::instance().path(); }
