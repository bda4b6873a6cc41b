/*
 * Gives each shell test its own registry file in a fresh temporary folder and a 240 by 320
 * headless screen, and collects the platform's log lines in log_; Put and Get then write and read
 * values in that registry, so they need SetUp to have run.
 */
#include "registry_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/runtime.h"
#include "registry/registry_path.h"
#include "state/registry_values.h"
#include "support/reader_run.h"

void RegistryFixture::SetUp()
{
    char pattern[] = "/tmp/tavrel-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    Registry_SetPath(directory_ + "/registry.reg");
    ASSERT_TRUE(Platform_StartHeadless(240, 320));
    Platform_SetLogSink([](const char* line, void* self) { static_cast<RegistryFixture*>(self)->log_.push_back(line); }, this);
}

void RegistryFixture::TearDown()
{
    // The sink is cleared before stopping, so no later line reaches the fixture.
    Platform_SetLogSink(nullptr, nullptr);
    Platform_Stop();
    std::filesystem::remove_all(directory_);
}

void RegistryFixture::Put(LPCWSTR name, DWORD type, const void* data, DWORD size, LPCWSTR key)
{
    // Only no key, the application key or the shared key is accepted; the shared key alone sends
    // the value to the shared settings.
    ASSERT_TRUE(key == nullptr || key == ApplicationKey || key == SharedKey);
    ASSERT_TRUE(PutSetting(name, type, data, size, key == SharedKey));
}

bool RegistryFixture::Get(LPCWSTR name, std::vector<uint8_t>& data, DWORD* type)
{
    HKEY k = nullptr;
    // Reads the application key only, so a value put with SharedKey is not found here.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ApplicationKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    DWORD t = 0, size = 0;
    // The first query, with no buffer, learns the size; the second fills the buffer.
    bool ok = RegQueryValueExW(k, name, nullptr, &t, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        data.assign(size, 0);
        ok = RegQueryValueExW(k, name, nullptr, &t, data.data(), &size) == ERROR_SUCCESS;
        if (type) *type = t;
    }
    RegCloseKey(k);
    return ok;
}

uint32_t RegistryFixture::GetDword(LPCWSTR name)
{
    std::vector<uint8_t> d;
    DWORD type = 0;
    // A missing value, another type or a size other than 4 bytes all give 0xDEADBEEF.
    if (!Get(name, d, &type) || type != REG_DWORD || d.size() != 4) return 0xDEADBEEF;
    uint32_t v;
    std::memcpy(&v, d.data(), 4);
    return v;
}
