// The in-memory tree of HKEY_CURRENT_USER.
//
// A Hive holds every key in one flat map ordered so that a key comes right
// before its subkeys; key and value names are looked up by their case-folded
// form and keep the case they were first written with. Values carry their
// type and raw bytes, whatever the type says.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/unicode.h"
#include "platform/registry.h"
#include "platform/types.h"

namespace platform::registry {

// Limits on key names, as the platform has them. They also keep a hostile
// file from building absurdly deep trees.
inline constexpr std::size_t MaxKeyNameLength = 255;
inline constexpr std::size_t MaxKeyDepth = 512;

// Text conversions and case folding come from the shared module.
using platform::unicode::FoldCase;
using platform::unicode::FoldChar;
using platform::unicode::IsWellFormedUtf16;
using platform::unicode::Utf16ToUtf8;
using platform::unicode::Utf8ToUtf16;

// Splits a key path on backslashes and checks every name (1 to 255 units, no
// control characters, well-formed UTF-16) and the depth. With allowEmpty,
// empty names (doubled, leading or trailing backslashes) are dropped; without
// it they make the path invalid. The result joins the names with single
// backslashes; "" is HKEY_CURRENT_USER itself.
bool NormalizeKeyPath(std::u16string_view path, bool allowEmpty, std::u16string& out);

struct Value {
    std::u16string name;  // as first written; "" is the default value (@)
    DWORD type = REG_NONE;
    std::vector<BYTE> data;

    bool operator==(const Value&) const = default;
};

struct Key {
    std::u16string path;                                  // below HKEY_CURRENT_USER, as first written; "" is the root
    bool listed = false;                                  // has a section of its own even when it holds no values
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

    // path must be normalized (NormalizeKeyPath); lookup ignores case.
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

}  // namespace platform::registry
