// The registry's key tree: key path checking, values by folded name, and keys
// kept in an order where each comes right before its subtree.

#include "registry/registry_tree.h"

#include <algorithm>
#include <utility>

namespace platform::registry {

bool NormalizeKeyPath(std::u16string_view path, bool allowEmpty, std::u16string& out)
{
    out.clear();
    std::size_t depth = 0;
    std::size_t start = 0;
    // Running while start equals the size also visits the empty name after a trailing backslash,
    // so "A\" fails without allowEmpty; an empty path gives a single empty name, which is let
    // through and yields "", the root.
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        const std::u16string_view name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty()) {
            if (!allowEmpty && !path.empty()) return false;
            continue;
        }
        if (name.size() > MaxKeyNameLength || !IsWellFormedUtf16(name)) return false;
        if (std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; })) return false;
        // Only non-empty names count toward the depth, so dropped empty names never use up the
        // limit.
        if (++depth > MaxKeyDepth) return false;
        if (!out.empty()) out += u'\\';
        out += name;
    }
    return true;
}

const Value* Key::findValue(std::u16string_view name) const
{
    const auto it = values.find(FoldCase(name));
    return it == values.end() ? nullptr : &it->second;
}

bool Key::setValue(std::u16string_view name, DWORD type, std::vector<BYTE> data)
{
    // The map is keyed by the folded name, so "Flags" and "FLAGS" share one entry; the stored name
    // keeps the case of the first write.
    auto [it, inserted] = values.try_emplace(FoldCase(name));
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

bool KeyPathLess::operator()(std::u16string_view a, std::u16string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
        // With the backslash mapped to 0, "a\c" sorts before "a b" (0 against 0x20), giving the
        // order "a", "a\c", "a b", so a key's subtree follows it directly.
        const char16_t rx = x == u'\\' ? 0 : x;
        const char16_t ry = y == u'\\' ? 0 : y;
        return rx < ry;
    });
}

// The root, with the empty path, exists from construction on.
Hive::Hive() { keys_.try_emplace(std::u16string()); }

const Key* Hive::findKey(std::u16string_view path) const
{
    const auto it = keys_.find(FoldCase(path));
    return it == keys_.end() ? nullptr : &it->second;
}

Key* Hive::findKey(std::u16string_view path)
{
    const auto it = keys_.find(FoldCase(path));
    return it == keys_.end() ? nullptr : &it->second;
}

Key& Hive::createKey(std::u16string_view path, bool* created)
{
    if (created) *created = false;
    const std::u16string folded = FoldCase(path);
    Key* key = &keys_.try_emplace(std::u16string()).first->second;  // the root
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        // Each prefix of the folded path up to a backslash names one ancestor, and a missing
        // ancestor is made here.
        auto [it, inserted] = keys_.try_emplace(folded.substr(0, end));
        if (inserted) {
            // The parent's stored path gives the case of every name above.
            it->second.path = key->path.empty() ? std::u16string() : key->path + u'\\';
            it->second.path += path.substr(start, end - start);
            // Only the last key counts toward *created; parents made on the way do not.
            if (end == path.size() && created) *created = true;
        }
        key = &it->second;
        start = end + 1;
    }
    // The root is never marked listed, and parents made on the way stay unlisted.
    if (!key->path.empty()) key->listed = true;
    return *key;
}

}  // namespace platform::registry
