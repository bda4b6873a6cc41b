// The registry functions of the platform layer.
//
// Only HKEY_CURRENT_USER exists; it is kept in one file (registry_file.h).
// A key handle is a heap object naming a key path and the access it was
// opened with; it does not point into the tree, so it stays meaningful when
// the file is read again after another process changed it. Every handle the
// layer gave out is kept in a table, and a handle not in it (closed, foreign,
// garbage) is refused with ERROR_INVALID_HANDLE without ever being read.
//
// Values set through a key handle wait in memory, in the handle, until the
// handle is closed or flushed (RegFlushKey): then all of them reach the file
// in one locked, atomic rewrite, so a run that ends in the middle of saving
// leaves either none of them or all. Reads through any handle of the same key
// see them at once. Values set on HKEY_CURRENT_USER itself, which is never
// closed, are written at once.
//
// The functions keep the platform's C calling conventions: results through
// pointers, an error code as the return value, no exceptions escaping.

#include "platform/registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "registry/registry_file.h"

// A value set through a handle and not yet written.
struct PlatformPendingValue {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    uint64_t order = 0;  // newer sets have higher numbers, across handles
};

struct PlatformRegistryKey {
    std::u16string path;  // normalized, below HKEY_CURRENT_USER
    std::u16string foldedPath;
    REGSAM access = 0;
    std::map<std::u16string, PlatformPendingValue> pending;  // by folded name
};

namespace {

using platform::registry::Hive;
using platform::registry::Key;
using platform::registry::RegistryFile;

// Access bits that allow setting values, besides KEY_SET_VALUE itself.
constexpr REGSAM MaximumAllowed = 0x02000000;
constexpr REGSAM GenericAll = 0x10000000;
constexpr REGSAM GenericWrite = 0x40000000;
constexpr REGSAM WriteAccess = KEY_SET_VALUE | MaximumAllowed | GenericAll | GenericWrite;

class HandleTable {
public:
    HKEY add(std::u16string path, REGSAM access)
    {
        auto key = std::make_unique<PlatformRegistryKey>();
        key->foldedPath = platform::unicode::FoldCase(path);
        key->path = std::move(path);
        key->access = access;
        HKEY handle = key.get();
        live_.emplace(handle, std::move(key));
        return handle;
    }

    PlatformRegistryKey* find(HKEY handle) const
    {
        const auto it = live_.find(handle);
        return it == live_.end() ? nullptr : it->second.get();
    }

    // The newest value of that name waiting in any open handle of the key.
    const PlatformPendingValue* pendingValue(std::u16string_view path, std::u16string_view name) const
    {
        const std::u16string foldedPath = platform::unicode::FoldCase(path);
        const std::u16string foldedName = platform::unicode::FoldCase(name);
        const PlatformPendingValue* newest = nullptr;
        for (const auto& [handle, key] : live_) {
            if (key->pending.empty() || key->foldedPath != foldedPath) continue;
            const auto it = key->pending.find(foldedName);
            if (it != key->pending.end() && (!newest || it->second.order > newest->order)) newest = &it->second;
        }
        return newest;
    }

    bool remove(HKEY handle) { return live_.erase(handle) != 0; }

private:
    std::unordered_map<HKEY, std::unique_ptr<PlatformRegistryKey>> live_;
};

HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

bool IsPredefined(HKEY key)
{
    const auto value = reinterpret_cast<uintptr_t>(key);
    return value >= 0x80000000u && value <= 0x8000000Fu;
}

enum class Target { CurrentUser, OtherRoot, Invalid };

struct Resolved {
    Target target = Target::Invalid;
    std::u16string path;
    REGSAM access = 0;
};

Resolved Resolve(HKEY key)
{
    Resolved resolved;
    if (key == HKEY_CURRENT_USER) {
        resolved.target = Target::CurrentUser;
        resolved.access = KEY_ALL_ACCESS;
    } else if (IsPredefined(key)) {
        resolved.target = Target::OtherRoot;
    } else if (const PlatformRegistryKey* open = Handles().find(key)) {
        resolved.target = Target::CurrentUser;
        resolved.path = open->path;
        resolved.access = open->access;
    }
    return resolved;
}

std::u16string_view View(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// The path of subKey below base. Empty names in subKey (doubled or outer
// backslashes) are ignored.
bool JoinPath(const std::u16string& base, LPCWSTR subKey, std::u16string& out)
{
    std::u16string relative;
    if (!platform::registry::NormalizeKeyPath(View(subKey), true, relative)) return false;
    std::u16string joined = base;
    if (!joined.empty() && !relative.empty()) joined += u'\\';
    joined += relative;
    // Checks the depth of the whole path.
    return platform::registry::NormalizeKeyPath(joined, false, out);
}

// A value name must survive the text form: well-formed UTF-16 without line
// breaks.
bool IsStorableValueName(std::u16string_view name)
{
    return platform::registry::IsWellFormedUtf16(name) && name.find_first_of(u"\r\n") == std::u16string_view::npos;
}

// Runs the body of an API function; nothing may be thrown at a C caller.
template <typename Body> LONG Guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_INVALID_PARAMETER;
    }
}

// Writes the values waiting in a handle, all in one rewrite of the file. They
// are forgotten whether or not the write succeeds: a write that fails leaves
// the registry as the file has it.
LONG Flush(PlatformRegistryKey& key)
{
    if (key.pending.empty()) return ERROR_SUCCESS;
    std::map<std::u16string, PlatformPendingValue> values;
    values.swap(key.pending);
    return RegistryFile::instance().update([&](Hive& hive, bool& changed) {
        // The key is made again if another process removed it meanwhile.
        Key* target = hive.findKey(key.path);
        if (!target) {
            target = &hive.createKey(key.path);
            changed = true;
        }
        for (auto& [folded, value] : values)
            if (target->setValue(value.name, value.type, std::move(value.data))) changed = true;
        return ERROR_SUCCESS;
    });
}

uint64_t NextOrder()
{
    static uint64_t order = 0;
    return ++order;
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result)
{
    return Guarded([&]() -> LONG {
        if (!result) return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        const Resolved base = Resolve(key);
        if (base.target == Target::Invalid) return ERROR_INVALID_HANDLE;
        if (base.target == Target::OtherRoot) return ERROR_FILE_NOT_FOUND;
        std::u16string path;
        // A name that could never be stored cannot name an existing key.
        if (!JoinPath(base.path, subKey, path)) return ERROR_FILE_NOT_FOUND;
        if (!RegistryFile::instance().current().findKey(path)) return ERROR_FILE_NOT_FOUND;
        *result = Handles().add(std::move(path), access);
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*keyClass*/, DWORD /*options*/, REGSAM access,
                     void* /*security*/, PHKEY result, LPDWORD disposition)
{
    return Guarded([&]() -> LONG {
        if (!result) return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        const Resolved base = Resolve(key);
        if (base.target == Target::Invalid) return ERROR_INVALID_HANDLE;
        if (base.target == Target::OtherRoot) return ERROR_ACCESS_DENIED;
        std::u16string path;
        if (!JoinPath(base.path, subKey, path)) return ERROR_INVALID_PARAMETER;

        bool created = false;
        if (!RegistryFile::instance().current().findKey(path)) {
            // Created under the lock; another process may have made it since.
            const LONG status = RegistryFile::instance().update([&](Hive& hive, bool& changed) {
                hive.createKey(path, &created);
                changed = created;
                return ERROR_SUCCESS;
            });
            if (status != ERROR_SUCCESS) return status;
        }
        if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = Handles().add(std::move(path), access);
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return Guarded([&]() -> LONG {
        if (data && !dataSize) return ERROR_INVALID_PARAMETER;
        const Resolved base = Resolve(key);
        if (base.target == Target::Invalid) return ERROR_INVALID_HANDLE;
        if (base.target == Target::OtherRoot) return ERROR_FILE_NOT_FOUND;
        DWORD valueType = REG_NONE;
        const std::vector<BYTE>* valueData = nullptr;
        if (const PlatformPendingValue* waiting = Handles().pendingValue(base.path, View(name))) {
            valueType = waiting->type;
            valueData = &waiting->data;
        } else {
            const Key* found = RegistryFile::instance().current().findKey(base.path);
            const platform::registry::Value* value = found ? found->findValue(View(name)) : nullptr;
            if (!value) return ERROR_FILE_NOT_FOUND;
            valueType = value->type;
            valueData = &value->data;
        }

        const auto size = static_cast<DWORD>(valueData->size());
        if (type) *type = valueType;
        if (data) {
            if (*dataSize < size) {
                *dataSize = size;
                return ERROR_MORE_DATA;
            }
            if (size != 0) std::memcpy(data, valueData->data(), size);
        }
        if (dataSize) *dataSize = size;
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD dataSize)
{
    return Guarded([&]() -> LONG {
        const Resolved base = Resolve(key);
        if (base.target == Target::Invalid) return ERROR_INVALID_HANDLE;
        if (base.target == Target::OtherRoot) return ERROR_ACCESS_DENIED;
        if ((base.access & WriteAccess) == 0) return ERROR_ACCESS_DENIED;
        if (!data && dataSize != 0) return ERROR_INVALID_PARAMETER;
        const std::u16string_view valueName = View(name);
        if (!IsStorableValueName(valueName)) return ERROR_INVALID_PARAMETER;

        std::vector<BYTE> bytes(data, data + dataSize);
        if (PlatformRegistryKey* open = Handles().find(key)) {
            // Kept in the handle until it is closed or flushed.
            PlatformPendingValue& waiting = open->pending[platform::unicode::FoldCase(valueName)];
            waiting.name = std::u16string(valueName);
            waiting.type = type;
            waiting.data = std::move(bytes);
            waiting.order = NextOrder();
            return ERROR_SUCCESS;
        }
        return RegistryFile::instance().update([&](Hive& hive, bool& changed) {
            // The key is made again if another process removed it meanwhile.
            Key* target = hive.findKey(base.path);
            if (!target) {
                target = &hive.createKey(base.path);
                changed = true;
            }
            if (target->setValue(valueName, type, bytes)) changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegFlushKey(HKEY key)
{
    return Guarded([&]() -> LONG {
        if (IsPredefined(key)) return ERROR_SUCCESS;
        PlatformRegistryKey* open = Handles().find(key);
        return open ? Flush(*open) : ERROR_INVALID_HANDLE;
    });
}

LONG RegCloseKey(HKEY key)
{
    return Guarded([&]() -> LONG {
        if (IsPredefined(key)) return ERROR_SUCCESS;
        PlatformRegistryKey* open = Handles().find(key);
        if (!open) return ERROR_INVALID_HANDLE;
        // The handle goes whether or not the write succeeds.
        const LONG status = Guarded([&] { return Flush(*open); });
        Handles().remove(key);
        return status;
    });
}
