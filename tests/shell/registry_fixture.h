// A fresh registry file and headless screen per test, with helpers to put
// values in and read them back as another program would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void Put(LPCWSTR name, DWORD type, const void* data, DWORD size, LPCWSTR key = nullptr);
    static void PutDword(LPCWSTR name, uint32_t value, LPCWSTR key = nullptr) { Put(name, REG_DWORD, &value, 4, key); }
    static void PutString(LPCWSTR name, const std::u16string& text, LPCWSTR key = nullptr)
    {
        Put(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2), key);
    }
    // The stored bytes of a value of the application key; false when missing.
    static bool Get(LPCWSTR name, std::vector<uint8_t>& data, DWORD* type = nullptr);
    static uint32_t GetDword(LPCWSTR name);

    std::string directory_;
    std::vector<std::string> log_;
};
