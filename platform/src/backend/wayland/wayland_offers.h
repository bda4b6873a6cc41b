// What the Wayland screen reads from other programs for the clipboard,
// without libwayland: the types another program's offer lists, and its
// data as it comes through the pipe, each kept within limits. The screen
// (wayland_clipboard.cpp) does the protocol; the fuzz target drives these
// directly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "backend/screen.h"

namespace platform::backend::wayland {

// The types the screen serves and reads, most wanted first. Text is served
// as plain text/plain too, which Wayland programs take for UTF-8; read, it
// would be of no certain character set, so it is not.
inline constexpr const char* TextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING"};
inline constexpr const char* ServedTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
inline constexpr const char* RtfTypes[] = {"text/rtf", "application/rtf"};

// The types of one offer, as its owner announces them one by one. Types
// beyond the limits (too many, too long, holding a NUL) are not kept; the
// offer's other types still count.
class OfferTypes {
public:
    static constexpr size_t MaxTypes = 64;
    static constexpr size_t MaxTypeLength = 255;

    // False when the type was not kept.
    bool add(std::string_view type);
    // The type to ask for the kind, or null when the offer has none of it.
    const char* pick(ClipboardKind kind) const;
    size_t size() const { return types_.size(); }

private:
    std::vector<std::string> types_;
};

// Another program's data read from a pipe, never more than maxSize bytes:
// a transfer that would grow beyond it fails, and nothing past the limit is
// kept.
class IncomingBytes {
public:
    enum class Step { More, Done, Failed };

    explicit IncomingBytes(size_t maxSize) : maxSize_(maxSize) { }

    // One read's bytes; an empty one is the end of the data.
    Step add(std::string_view bytes);
    std::string& data() { return data_; }

private:
    size_t maxSize_;
    bool ended_ = false;
    std::string data_;
};

}  // namespace platform::backend::wayland
