/*
 * Stores the reader's settings as values under keys of HKEY_CURRENT_USER and reads them back. Each
 * write opens or creates the application key, sets one value and closes it again. ReadValue
 * underlies the string, byte and blob readers: it hands back a new zero-padded block that the
 * caller frees with std::free. Numbers are read as DWORDs, or parsed from digit text when stored
 * as another type.
 */
#include "shell/registry_values.h"

#include <cstdlib>
#include <cstring>

#include "shell/safe_alloc.h"

// Key of the setting functions below that take no key path; writing creates it when it is missing.
const WCHAR ApplicationKey[] = u"Software\\Quillmark\\Tavrel (Selvandor)";
const WCHAR SharedKey[] = u"software\\Quillmark";

namespace {

// Reads a value of the application key into a new block of
// max(minimum, size * factor) bytes, zero-filled past the data. Returns null
// when the key or value is missing, the read fails or memory runs out.
uint8_t* ReadValue(LPCWSTR keyPath, LPCWSTR name, uint32_t factor, DWORD* type, uint32_t* size)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
    uint8_t* block = nullptr;
    DWORD valueType = 0, valueSize = 0;
    if (RegQueryValueExW(key, name, nullptr, &valueType, nullptr, &valueSize) == ERROR_SUCCESS) {
        // A value of 0 bytes still gets a block, so that an empty value is
        // not mistaken for a failed allocation.
        const size_t bytes = static_cast<size_t>(valueSize) * factor;
        // Example: a 5-byte value read with factor 2 gets a 10-byte block, its last 5 bytes zero.
        block = static_cast<uint8_t*>(SafeAlloc(bytes > 2 ? bytes : 2));
        if (block) {
            std::memset(block, 0, bytes > 2 ? bytes : 2);
            DWORD got = valueSize;
            // A read whose length differs from the first query's counts as a failure, so the data
            // never runs past the block.
            if (RegQueryValueExW(key, name, nullptr, &valueType, block, &got) == ERROR_SUCCESS && got == valueSize) {
                if (type) *type = valueType;
                if (size) *size = valueSize;
            } else {
                std::free(block);
                block = nullptr;
            }
        }
    }
    RegCloseKey(key);
    return block;
}

HKEY CreateApplicationKey()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, ApplicationKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

int WriteValue(LPCWSTR name, DWORD type, const void* data, uint32_t length)
{
    HKEY key = CreateApplicationKey();
    if (!key) return 0;
    const LONG result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), length);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

}  // namespace

int32_t ReadRegDword(LPCWSTR keyPath, LPCWSTR name, int32_t defaultValue)
{
    HKEY key = nullptr;
    // The key is opened twice: the first opening only learns the value's type, which decides how
    // it is read.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return defaultValue;
    DWORD type = 0, size = 0;
    const LONG probe = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    RegCloseKey(key);
    if (probe != ERROR_SUCCESS) return defaultValue;
    if (type == REG_DWORD) {
        uint32_t value = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return defaultValue;
        DWORD got = sizeof value;
        const LONG read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &got);
        RegCloseKey(key);
        return read == ERROR_SUCCESS ? static_cast<int32_t>(value) : defaultValue;
    }
    // Any other type: the data as UTF-16 digits, without checks.
    uint32_t dataSize = 0;
    // Read with factor 2, so a 0 unit always follows the text; parsing stops there. The text "42"
    // gives 4, then 4 * 10 + 2 = 42.
    uint8_t* block = ReadValue(keyPath, name, 2, nullptr, &dataSize);
    if (!block) return defaultValue;
    uint32_t result = 0;
    for (uint32_t i = 0; i + 2 <= dataSize; i += 2) {
        uint16_t unit;
        std::memcpy(&unit, block + i, 2);
        if (unit == 0) break;
        result = result * 10u + (static_cast<uint32_t>(unit) - 48u);
    }
    std::free(block);
    return static_cast<int32_t>(result);
}

// Gives defaultValue when the key or value is missing or cannot be read.
int32_t ReadSetting(LPCWSTR name, int32_t defaultValue) { return ReadRegDword(ApplicationKey, name, defaultValue); }

int WriteSetting(LPCWSTR name, uint32_t value) { return WriteValue(name, REG_DWORD, &value, sizeof value); }

WCHAR* ReadSettingString(LPCWSTR name)
{
    // The block is twice the value's size and zero-filled past the data, so
    // text without its own 0 unit still ends inside the block.
    return reinterpret_cast<WCHAR*>(ReadValue(ApplicationKey, name, 2, nullptr, nullptr));
}

int WriteSettingString(LPCWSTR name, LPCWSTR text)
{
    size_t length = 0;
    while (text[length]) ++length;
    // The length in bytes counts the closing 0 unit: "ab" is stored as 6 bytes.
    return WriteValue(name, REG_SZ, text, static_cast<uint32_t>((length + 1) * sizeof(WCHAR)));
}

uint8_t* ReadSettingBytes(LPCWSTR name) { return ReadValue(ApplicationKey, name, 1, nullptr, nullptr); }

int WriteSettingBytes(LPCWSTR name, const char* text)
{
    return WriteValue(name, REG_BINARY, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

void* ReadSettingBlob(LPCWSTR name, void* fallback, uint32_t* size)
{
    uint32_t valueSize = 0;
    uint8_t* block = ReadValue(ApplicationKey, name, 1, nullptr, &valueSize);
    // On failure the caller's fallback comes back and *size is left as it was; a block returned is
    // the caller's to free.
    if (!block) return fallback;
    if (size) *size = valueSize;
    return block;
}

int WriteSettingBlob(LPCWSTR name, const void* data, uint32_t length) { return WriteValue(name, REG_BINARY, data, length); }

void CopySettingString(LPCWSTR name, char* buffer, uint32_t capacity)
{
    uint32_t size = 0;
    uint8_t* block = ReadValue(ApplicationKey, name, 1, nullptr, &size);
    if (!block) return;
    // The buffer is untouched when the value is missing, empty or begins with 0; otherwise bytes
    // up to the first 0, at most capacity - 1 of them, are copied and a 0 ends them: capacity 4
    // and "abcdef" give "abc".
    if (size > 0 && block[0] != 0 && capacity > 0) {
        uint32_t n = 0;
        while (n < size && n + 1 < capacity && block[n] != 0) {
            buffer[n] = static_cast<char>(block[n]);
            ++n;
        }
        buffer[n] = 0;
    }
    std::free(block);
}
