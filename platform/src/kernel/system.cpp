// Process-level services: the program file, the system version, local
// memory and the tick count.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/program.h"
#include "kernel/unicode.h"
#include "platform/kernel.h"

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD capacity)
{
    if (!buffer || capacity == 0) return 0;
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) {
        buffer[0] = 0;
        return 0;
    }
    const std::u16string wide = platform::unicode::Utf8ToUtf16(std::string_view(path, static_cast<size_t>(n)));
    const DWORD count = static_cast<DWORD>(std::min<size_t>(wide.size(), capacity - 1));
    std::memcpy(buffer, wide.data(), count * sizeof(WCHAR));
    buffer[count] = 0;
    return count;
}

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (!info) return FALSE;
    DWORD major = 3, minor = 0;
    if (const char* v = platform::kernel::ProgramEnvironment("OS_VERSION")) {
        char* end = nullptr;
        const unsigned long ma = std::strtoul(v, &end, 10);
        if (end != v) {
            major = static_cast<DWORD>(ma);
            minor = (*end == '.') ? static_cast<DWORD>(std::strtoul(end + 1, nullptr, 10)) : 0;
        }
    }
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

// Every local block carries its size in front of the bytes the caller sees,
// so that LocalSize can tell it (the clipboard serves whole blocks). The
// handle is the pointer to the caller's bytes, whatever the flags.
namespace {

constexpr size_t LocalHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);

unsigned char* HeaderOf(HLOCAL memory) { return static_cast<unsigned char*>(memory) - LocalHeader; }

}  // namespace

HLOCAL LocalAlloc(UINT flags, size_t bytes)
{
    if (bytes > SIZE_MAX - LocalHeader) return nullptr;
    void* p = (flags & LMEM_ZEROINIT) ? std::calloc(1, LocalHeader + bytes) : std::malloc(LocalHeader + bytes);
    if (!p) return nullptr;
    std::memcpy(p, &bytes, sizeof bytes);
    return static_cast<unsigned char*>(p) + LocalHeader;
}

HLOCAL LocalFree(HLOCAL memory)
{
    if (memory) std::free(HeaderOf(memory));
    return nullptr;
}

size_t LocalSize(HLOCAL memory)
{
    if (!memory) return 0;
    size_t bytes = 0;
    std::memcpy(&bytes, HeaderOf(memory), sizeof bytes);
    return bytes;
}

DWORD GetTickCount()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
