// Shared pieces of the registry tests: a fixture that points the registry at
// a fresh temporary folder, and helpers to build value data and to read and
// write the file behind the registry's back.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace registry_test {

// REG_SZ data: the UTF-16 units and a 0 unit, little-endian.
std::vector<BYTE> sz(std::u16string_view text);
// REG_DWORD data: 4 bytes, little-endian.
std::vector<BYTE> dword(DWORD value);

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

struct Stored {
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const Stored&) const = default;
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates (or opens) a key below HKEY_CURRENT_USER; the fixture closes it.
    HKEY create(const char16_t* path, REGSAM access = KEY_ALL_ACCESS);
    // Sets the value and writes it at once (RegFlushKey): the result of both.
    LONG set(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data);
    // The value as the registry reports it now, or nothing when it is missing.
    std::optional<Stored> query(HKEY key, const char16_t* name);
    // Forgets what the process has read, so the next call reads the file.
    void reload();
    // Replaces the file the way another process of ours would (new file,
    // rename), so its identity certainly changes.
    void writeExternally(std::string_view text);
    void keep(HKEY key) { handles_.push_back(key); }

    std::string dir_;
    std::string path_;

private:
    std::vector<HKEY> handles_;
};

}  // namespace registry_test
