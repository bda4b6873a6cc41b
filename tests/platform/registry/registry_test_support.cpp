/*
 * Gives the registry tests a fixture and shared helpers. SetUp makes a fresh temporary folder and
 * points the registry at a file inside it. TearDown closes every handle that create or keep
 * recorded, clears the path and deletes the folder. create, set and query wrap the registry calls
 * in gtest expectations, so a bad status fails the test but the helper still returns. reload
 * points the registry at the same file again. writeExternally swaps that file by rename.
 */
#include "registry_test_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "registry/registry_path.h"

namespace registry_test {

// Each UTF-16 unit is written as its low byte and then its high byte, followed by two zero bytes;
// u"A" gives 41 00 00 00, so the size is always 2 × (units + 1).
std::vector<BYTE> sz(std::u16string_view text)
{
    std::vector<BYTE> data;
    for (char16_t c : text) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::vector<BYTE> dword(DWORD value)
{
    // 0x12345678 comes out as 78 56 34 12.
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the bytes unchanged; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

void RegistryTest::SetUp()
{
    // mkdtemp rewrites the six X's in place, so the name must live in a writable buffer; if the
    // ASSERT fails, SetUp returns with dir_ still empty.
    std::string folder = (std::filesystem::temp_directory_path() / "tavrel-registry-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    dir_ = folder;
    path_ = dir_ + "/registry.reg";
    Registry_SetPath(path_);
}

void RegistryTest::TearDown()
{
    // Handles are closed while the test's path is still set, and only then is the path cleared.
    for (HKEY key : handles_) RegCloseKey(key);
    Registry_SetPath("");
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during TearDown.
    std::filesystem::remove_all(dir_, ignored);
}

HKEY RegistryTest::create(const char16_t* path, REGSAM access)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LONG status =
        RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, &disposition);
    EXPECT_EQ(status, ERROR_SUCCESS);
    // Only handles that really opened are recorded; a null key still goes back to the caller, and
    // the EXPECT above has already flagged it.
    if (key) handles_.push_back(key);
    return key;
}

LONG RegistryTest::set(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data)
{
    const LONG status = RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    // The flush runs only after a successful set; a failed set returns its own status unchanged.
    return status == ERROR_SUCCESS ? RegFlushKey(key) : status;
}

std::optional<Stored> RegistryTest::query(HKEY key, const char16_t* name)
{
    DWORD type = 0;
    DWORD size = 0;
    // A null buffer asks only for the type and the size; a missing value returns nothing without
    // failing the test.
    LONG status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    EXPECT_EQ(status, ERROR_SUCCESS);
    Stored stored;
    stored.type = type;
    stored.data.resize(size);
    // A spare byte proves the size reported is the size copied.
    std::vector<BYTE> buffer(size + 1, 0xEE);
    DWORD capacity = size + 1;
    status = RegQueryValueExW(key, name, nullptr, &type, buffer.data(), &capacity);
    EXPECT_EQ(status, ERROR_SUCCESS);
    // The second call must report exactly the first size and leave the 0xEE guard byte untouched.
    EXPECT_EQ(capacity, size);
    EXPECT_EQ(buffer.back(), 0xEE);
    std::copy(buffer.begin(), buffer.begin() + size, stored.data.begin());
    return stored;
}

void RegistryTest::reload() { Registry_SetPath(path_); }

void RegistryTest::writeExternally(std::string_view text)
{
    // The temporary file sits next to the target, and the inner block closes the stream so every
    // byte is written before rename replaces the file.
    const std::string temp = path_ + ".other";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    ASSERT_EQ(std::rename(temp.c_str(), path_.c_str()), 0);
}

}  // namespace registry_test
