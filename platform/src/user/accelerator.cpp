// Accelerator tables: keys held with modifiers that become commands. A table
// is read from the program's resources once and kept, or made from entries;
// the message loop hands every message to TranslateAcceleratorW, which turns
// a matching key-down into WM_COMMAND for the window it is given.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/user.h"

struct PlatformAccel {
    std::vector<ACCEL> entries;
};

namespace {

constexpr size_t ResourceEntryBytes = 8;
constexpr BYTE ModifierFlags = FSHIFT | FCONTROL | FALT;

// Tables loaded from resources, one per resource, for the life of the program.
std::vector<std::unique_ptr<PlatformAccel>>& LoadedTables()
{
    static std::vector<std::unique_ptr<PlatformAccel>> tables;
    return tables;
}

WORD WordAt(const uint8_t* bytes) { return static_cast<WORD>(bytes[0] | bytes[1] << 8); }

bool Held(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

BYTE ModifiersHeld()
{
    BYTE held = 0;
    if (Held(VK_SHIFT)) held |= FSHIFT;
    if (Held(VK_CONTROL)) held |= FCONTROL;
    if (Held(VK_MENU)) held |= FALT;
    return held;
}

}  // namespace

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count)
{
    if (!entries || count <= 0) return nullptr;
    auto* table = new PlatformAccel;
    table->entries.assign(entries, entries + count);
    return table;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    if (!table) return FALSE;
    for (const auto& loaded : LoadedTables())
        if (loaded.get() == table) return FALSE;  // resources stay loaded
    delete table;
    return TRUE;
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC resource = FindResourceW(instance, name, RT_ACCELERATOR);
    if (!resource) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(instance, resource)));
    const size_t size = SizeofResource(instance, resource);
    if (!bytes) return nullptr;
    auto table = std::make_unique<PlatformAccel>();
    for (size_t at = 0; at + ResourceEntryBytes <= size; at += ResourceEntryBytes) {
        const WORD flags = WordAt(bytes + at);
        table->entries.push_back(ACCEL{static_cast<BYTE>(flags & ~FACCEL_LAST), WordAt(bytes + at + 2), WordAt(bytes + at + 4)});
        if (flags & FACCEL_LAST) break;
    }
    if (table->entries.empty()) return nullptr;
    LoadedTables().push_back(std::move(table));
    return LoadedTables().back().get();
}

int TranslateAcceleratorW(HWND window, HACCEL table, LPMSG message)
{
    if (!window || !table || !message || message->message != WM_KEYDOWN) return 0;
    const BYTE held = ModifiersHeld();
    for (const ACCEL& entry : table->entries) {
        if (!(entry.fVirt & FVIRTKEY) || entry.key != message->wParam) continue;
        if ((entry.fVirt & ModifierFlags) != held) continue;
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}
