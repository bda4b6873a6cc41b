// The resource table behind FindResourceW, LoadResource and SizeofResource.
//
// Two kinds of resources live here. User-interface resources are compiled
// into the program; their modules register them with RegisterResource and
// keep the bytes alive themselves. Book resources (RT_RCDATA) come from a
// book pack: installing a pack copies it once and makes its entries the
// book's resources, replacing those of any pack installed before. A replaced
// pack is kept in memory, so every handle and every address handed out stays
// valid for the life of the program, as LoadResource promises; installing
// the same bytes again makes that copy the book once more.
//
// The program has a single module; FindResourceW accepts it and the null
// handle, which stands for the program's own module.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/resources.h"
#include "platform/runtime.h"
#include "resources/book_pack.h"
#include "resources/resource_table.h"

struct PlatformResource {
    const uint8_t* data;
    size_t size;
};

namespace platform::resources {
namespace {

// The program's one module handle is the address of this object. The handle
// type stays opaque: no module of the layer looks inside it.
char g_moduleObject;

// One installed pack: its own copy of the bytes and a resource record per
// entry. Neither moves after the pack is built, which keeps handles valid.
struct InstalledBook {
    std::vector<uint8_t> bytes;
    std::string file;         // empty for a pack from memory
    std::string fingerprint;  // made when first asked for
    std::vector<PlatformResource> resources;
    std::unordered_map<WORD, PlatformResource*> byId;
};

struct Table {
    std::mutex mutex;
    // Registered resources, keyed by type << 16 | id.
    std::unordered_map<uint32_t, std::unique_ptr<PlatformResource>> registered;
    // Every pack ever installed; the last one is the book.
    std::vector<std::unique_ptr<InstalledBook>> books;
};

// The table is created on first use and never destroyed, so modules may
// register resources from their static initialisers and look them up from
// static destructors.
Table& GetTable()
{
    static Table* table = new Table;
    return *table;
}

uint32_t KeyOf(WORD type, WORD id) { return static_cast<uint32_t>(type) << 16 | id; }

HMODULE OwnModule() { return reinterpret_cast<HMODULE>(&g_moduleObject); }

bool IsOwnModule(HMODULE module) { return module == nullptr || module == OwnModule(); }

void CopyError(const std::string& message, char* error, size_t errorCapacity)
{
    if (error == nullptr || errorCapacity == 0) return;
    std::snprintf(error, errorCapacity, "%s", message.c_str());
}

// 64-bit FNV-1a over the bytes, as 16 hexadecimal digits.
std::string Fingerprint(const std::vector<uint8_t>& bytes)
{
    constexpr uint64_t Offset = 0xcbf29ce484222325u;
    constexpr uint64_t Prime = 0x100000001b3u;
    uint64_t hash = Offset;
    for (uint8_t b : bytes) hash = (hash ^ b) * Prime;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The file's absolute path with links resolved, or the path as given when
// that cannot be had.
std::string ResolvedPath(const char* path)
{
    char resolved[PATH_MAX];
    return ::realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

// Reads and checks a pack file; the bytes on success.
bool ReadCheckedPack(const char* path, std::vector<uint8_t>& bytes, char* error, size_t errorCapacity)
{
    if (path == nullptr) {
        CopyError("cannot install book pack: no file name", error, errorCapacity);
        return false;
    }
    std::string problem;
    if (!ReadBookPackFile(path, bytes, problem)) {
        CopyError(problem, error, errorCapacity);
        return false;
    }
    std::vector<BookPackEntry> entries;
    if (!ParseBookPack(bytes.data(), bytes.size(), entries, problem)) {
        CopyError("cannot install book pack " + std::string(path) + ": " + problem, error, errorCapacity);
        return false;
    }
    return true;
}

// Checks the pack and, when it is sound, makes it the book. Takes the bytes
// over so that a pack read from a file is not copied twice. file is the
// resolved path of the pack's file, or empty.
bool InstallPack(std::vector<uint8_t> bytes, const std::string& what, const std::string& file, char* error, size_t errorCapacity)
{
    std::vector<BookPackEntry> entries;
    std::string problem;
    if (!ParseBookPack(bytes.data(), bytes.size(), entries, problem)) {
        CopyError("cannot install " + what + ": " + problem, error, errorCapacity);
        return false;
    }
    Table& table = GetTable();
    {
        // A pack installed before with the same bytes becomes the book again
        // rather than a new copy, so that switching between books while the
        // program runs keeps one copy of each.
        std::lock_guard<std::mutex> lock(table.mutex);
        for (auto it = table.books.begin(); it != table.books.end(); ++it) {
            if ((*it)->bytes != bytes) continue;
            (*it)->file = file;
            std::rotate(it, it + 1, table.books.end());
            return true;
        }
    }
    auto book = std::make_unique<InstalledBook>();
    book->file = file;
    book->bytes = std::move(bytes);
    book->resources.reserve(entries.size());
    book->byId.reserve(entries.size());
    for (const BookPackEntry& entry : entries) {
        book->resources.push_back(PlatformResource{book->bytes.data() + entry.offset, entry.size});
        book->byId.emplace(entry.id, &book->resources.back());
    }
    std::lock_guard<std::mutex> lock(table.mutex);
    table.books.push_back(std::move(book));
    return true;
}

}  // namespace
}  // namespace platform::resources

using namespace platform::resources;

void RegisterResource(LPCWSTR type, WORD id, const void* data, size_t size)
{
    if (!IS_INTRESOURCE(type)) return;
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto& slot = table.registered[KeyOf(LOWORD(type), id)];
    // A handle found earlier keeps pointing at this record, so it is updated
    // in place rather than replaced.
    if (!slot) slot = std::make_unique<PlatformResource>();
    slot->data = static_cast<const uint8_t*>(data);
    slot->size = size;
}

void Platform_RegisterResource(LPCWSTR type, WORD id, const void* data, size_t size) { RegisterResource(type, id, data, size); }

size_t RegisteredResourceSize(const void* data)
{
    if (!data) return 0;
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& [key, resource] : table.registered)
        if (resource->data == data) return resource->size;
    return 0;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    // FIXME: named resources are not supported; nothing registers any.
    if (!IsOwnModule(module) || !IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) return nullptr;
    const WORD id = LOWORD(name);
    const WORD typeNumber = LOWORD(type);
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (typeNumber == LOWORD(RT_RCDATA) && !table.books.empty()) {
        const InstalledBook& book = *table.books.back();
        auto found = book.byId.find(id);
        if (found != book.byId.end()) return found->second;
    }
    auto found = table.registered.find(KeyOf(typeNumber, id));
    if (found != table.registered.end()) return found->second.get();
    return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    if (!IsOwnModule(module) || resource == nullptr) return nullptr;
    return resource->data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    if (!IsOwnModule(module) || resource == nullptr) return 0;
    return static_cast<DWORD>(resource->size);
}

LPVOID LockResource(HGLOBAL data) { return const_cast<void*>(data); }

HINSTANCE Platform_ModuleInstance() { return OwnModule(); }

BOOL Platform_InstallBookPack(const void* data, size_t size, char* error, size_t errorCapacity)
{
    if (data == nullptr && size != 0) {
        CopyError("cannot install book pack: no data", error, errorCapacity);
        return FALSE;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size);
    return InstallPack(std::move(copy), "book pack", std::string(), error, errorCapacity) ? TRUE : FALSE;
}

BOOL Platform_InstallBookPackFile(const char* path, char* error, size_t errorCapacity)
{
    if (path == nullptr) {
        CopyError("cannot install book pack: no file name", error, errorCapacity);
        return FALSE;
    }
    const std::string what = std::string("book pack ") + path;
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!ReadBookPackFile(path, bytes, problem)) {
        CopyError(problem, error, errorCapacity);
        return FALSE;
    }
    return InstallPack(std::move(bytes), what, ResolvedPath(path), error, errorCapacity) ? TRUE : FALSE;
}

BOOL Platform_CheckBookPackFile(const char* path, char* error, size_t errorCapacity)
{
    std::vector<uint8_t> bytes;
    return ReadCheckedPack(path, bytes, error, errorCapacity) ? TRUE : FALSE;
}

const char* Platform_BookPackFile()
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.books.empty() || table.books.back()->file.empty()) return nullptr;
    return table.books.back()->file.c_str();
}

const char* Platform_BookPackFingerprint()
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.books.empty()) return "";
    // Only a pack from a file has a key of its own, so the built-in book is
    // not hashed at every start.
    InstalledBook& book = *table.books.back();
    if (book.fingerprint.empty()) book.fingerprint = Fingerprint(book.bytes);
    return book.fingerprint.c_str();
}
