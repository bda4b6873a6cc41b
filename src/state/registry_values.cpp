#include "state/registry_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state/safe_alloc.h"

const WCHAR ApplicationKey[] = u"Software\\Quillmark\\Tavrel (Selvandor)";
const WCHAR SharedKey[] = u"software\\Quillmark";
const WCHAR BooksSubKey[] = u"\\Books\\";

namespace {

// Reads a value of an open key into a new block of max(2, size * factor)
// bytes, zero-filled past the data. Returns null when the value is missing,
// the read fails or memory runs out.
uint8_t* ReadOpenValue(HKEY key, LPCWSTR name, uint32_t factor, uint32_t* size)
{
    DWORD valueType = 0, valueSize = 0;
    if (RegQueryValueExW(key, name, nullptr, &valueType, nullptr, &valueSize) != ERROR_SUCCESS) return nullptr;
    // A value of 0 bytes still gets a block, so that an empty value is not
    // mistaken for a failed allocation.
    const size_t bytes = std::max<size_t>(static_cast<size_t>(valueSize) * factor, 2);
    auto* block = static_cast<uint8_t*>(SafeAlloc(bytes));
    if (!block) return nullptr;
    std::memset(block, 0, bytes);
    DWORD got = valueSize;
    if (RegQueryValueExW(key, name, nullptr, &valueType, block, &got) != ERROR_SUCCESS || got != valueSize) {
        std::free(block);
        return nullptr;
    }
    if (size) *size = valueSize;
    return block;
}

// The same, opening and closing the key; null also when the key is missing.
uint8_t* ReadValue(LPCWSTR keyPath, LPCWSTR name, uint32_t factor, uint32_t* size)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
    uint8_t* block = ReadOpenValue(key, name, factor, size);
    RegCloseKey(key);
    return block;
}

HKEY CreateKey(LPCWSTR keyPath)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CreateApplicationKey() { return CreateKey(ApplicationKey); }

// The key of the book being read: the application key for the program's
// own book, else its sub-key of its own.
std::u16string bookKey = ApplicationKey;

bool BookHasOwnKey() { return bookKey != ApplicationKey; }

// The application key a SettingsWrite holds open, or null, and the book's
// key when that is another one.
HKEY heldKey = nullptr;
HKEY heldBookKey = nullptr;

int WriteValueTo(LPCWSTR keyPath, HKEY held, LPCWSTR name, DWORD type, const void* data, uint32_t length)
{
    if (held) return RegSetValueExW(held, name, 0, type, static_cast<const BYTE*>(data), length) == ERROR_SUCCESS ? 1 : 0;
    HKEY key = CreateKey(keyPath);
    if (!key) return 0;
    const LONG result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), length);
    // Closing the key writes the value.
    const LONG written = RegCloseKey(key);
    return result == ERROR_SUCCESS && written == ERROR_SUCCESS ? 1 : 0;
}

int WriteValue(LPCWSTR name, DWORD type, const void* data, uint32_t length)
{
    return WriteValueTo(ApplicationKey, heldKey, name, type, data, length);
}

int WriteBookValue(LPCWSTR name, DWORD type, const void* data, uint32_t length)
{
    return WriteValueTo(bookKey.c_str(), BookHasOwnKey() ? heldBookKey : heldKey, name, type, data, length);
}

void CopyStringFrom(LPCWSTR keyPath, LPCWSTR name, char* buffer, uint32_t capacity)
{
    uint32_t size = 0;
    uint8_t* block = ReadValue(keyPath, name, 1, &size);
    if (!block) return;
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

void* ReadBlobFrom(LPCWSTR keyPath, LPCWSTR name, void* fallback, uint32_t* size)
{
    uint32_t valueSize = 0;
    uint8_t* block = ReadValue(keyPath, name, 1, &valueSize);
    if (!block) return fallback;
    if (size) *size = valueSize;
    return block;
}

}  // namespace

void RegistryValues_SetBook(const char* fingerprint)
{
    bookKey = ApplicationKey;
    if (!fingerprint || !fingerprint[0]) return;
    bookKey += BooksSubKey;
    for (const char* c = fingerprint; *c; ++c) bookKey += static_cast<char16_t>(static_cast<unsigned char>(*c));
}

const WCHAR* RegistryValues_BookKey() { return bookKey.c_str(); }

int32_t ReadRegDword(LPCWSTR keyPath, LPCWSTR name, int32_t defaultValue)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return defaultValue;
    int32_t result = defaultValue;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        if (type == REG_DWORD) {
            uint32_t value = 0;
            DWORD got = sizeof value;
            if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &got) == ERROR_SUCCESS)
                result = static_cast<int32_t>(value);
        } else if (uint32_t dataSize = 0; uint8_t* block = ReadOpenValue(key, name, 2, &dataSize)) {
            // Any other type: the data as UTF-16 digits, without checks.
            uint32_t number = 0;
            for (uint32_t i = 0; i + 2 <= dataSize; i += 2) {
                uint16_t unit;
                std::memcpy(&unit, block + i, 2);
                if (unit == 0) break;
                number = number * 10u + (static_cast<uint32_t>(unit) - 48u);
            }
            std::free(block);
            result = static_cast<int32_t>(number);
        }
    }
    RegCloseKey(key);
    return result;
}

int WriteRegDword(LPCWSTR keyPath, LPCWSTR name, uint32_t value)
{
    HKEY key = CreateKey(keyPath);
    if (!key) return 0;
    const LONG result = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    // Closing the key writes the value.
    const LONG written = RegCloseKey(key);
    return result == ERROR_SUCCESS && written == ERROR_SUCCESS ? 1 : 0;
}

int32_t ReadRegDwordInRange(LPCWSTR keyPath, LPCWSTR name, int32_t defaultValue, int32_t min, int32_t max)
{
    return std::clamp(ReadRegDword(keyPath, name, defaultValue), min, max);
}

int32_t ReadSetting(LPCWSTR name, int32_t defaultValue) { return ReadRegDword(ApplicationKey, name, defaultValue); }

int WriteSetting(LPCWSTR name, uint32_t value) { return WriteValue(name, REG_DWORD, &value, sizeof value); }

WCHAR* ReadSettingString(LPCWSTR name)
{
    // The block is twice the value's size and zero-filled past the data, so
    // text without its own 0 unit still ends inside the block.
    return reinterpret_cast<WCHAR*>(ReadValue(ApplicationKey, name, 2, nullptr));
}

int WriteSettingString(LPCWSTR name, LPCWSTR text)
{
    size_t length = 0;
    while (text[length]) ++length;
    return WriteValue(name, REG_SZ, text, static_cast<uint32_t>((length + 1) * sizeof(WCHAR)));
}

uint8_t* ReadSettingBytes(LPCWSTR name) { return ReadValue(ApplicationKey, name, 1, nullptr); }

int WriteSettingBytes(LPCWSTR name, const char* text)
{
    return WriteValue(name, REG_BINARY, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

void* ReadSettingBlob(LPCWSTR name, void* fallback, uint32_t* size) { return ReadBlobFrom(ApplicationKey, name, fallback, size); }

int WriteSettingBlob(LPCWSTR name, const void* data, uint32_t length) { return WriteValue(name, REG_BINARY, data, length); }

void CopySettingString(LPCWSTR name, char* buffer, uint32_t capacity) { CopyStringFrom(ApplicationKey, name, buffer, capacity); }

int32_t ReadBookSetting(LPCWSTR name, int32_t defaultValue) { return ReadRegDword(bookKey.c_str(), name, defaultValue); }

int WriteBookSetting(LPCWSTR name, uint32_t value) { return WriteBookValue(name, REG_DWORD, &value, sizeof value); }

int WriteBookSettingBytes(LPCWSTR name, const char* text)
{
    return WriteBookValue(name, REG_BINARY, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

void* ReadBookSettingBlob(LPCWSTR name, void* fallback, uint32_t* size)
{
    return ReadBlobFrom(bookKey.c_str(), name, fallback, size);
}

int WriteBookSettingBlob(LPCWSTR name, const void* data, uint32_t length)
{
    return WriteBookValue(name, REG_BINARY, data, length);
}

void CopyBookSettingString(LPCWSTR name, char* buffer, uint32_t capacity)
{
    CopyStringFrom(bookKey.c_str(), name, buffer, capacity);
}

SettingsWrite::SettingsWrite()
{
    if (!heldKey) heldKey = CreateApplicationKey();
    if (!heldBookKey && BookHasOwnKey()) heldBookKey = CreateKey(bookKey.c_str());
}

SettingsWrite::~SettingsWrite()
{
    // The book's values first: a run killed between the two rewrites keeps
    // the book's place whole, new or old, beside the shared values.
    if (heldBookKey) RegCloseKey(heldBookKey);
    heldBookKey = nullptr;
    if (heldKey) RegCloseKey(heldKey);
    heldKey = nullptr;
}

bool SettingsWrite::flush()
{
    const bool book = !heldBookKey || RegFlushKey(heldBookKey) == ERROR_SUCCESS;
    return heldKey && RegFlushKey(heldKey) == ERROR_SUCCESS && book;
}
