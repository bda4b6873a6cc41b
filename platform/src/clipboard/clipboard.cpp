// The clipboard's store: one block per format, the registered format names,
// and the bridge to the screen's desktop clipboard.
//
// Blocks are kept with where they came from. The program's own blocks are
// published to the screen whenever the clipboard closes after a change, so
// that the desktop sees them (with the desktop's line ends, and a text made
// from an RTF document for programs that take only text when the program
// gave none). Blocks put there from outside (the automation script) stay
// until replaced. Blocks fetched from another program on demand live only
// until the clipboard closes, since that program may change its data at
// any time; all the fetches of one opening share one deadline, so that
// asking for a document and then for a text waits no longer than asking
// for one. When another program takes the desktop clipboard, the store is
// emptied.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "clipboard/clipboard_internal.h"
#include "kernel/log.h"
#include "kernel/unicode.h"
#include "platform/kernel.h"

namespace platform::clipboard {
namespace {

constexpr UINT FirstRegisteredFormat = 0xC000;
constexpr UINT LastRegisteredFormat = 0xFFFF;

enum class Origin { Own, Outside, Fetched };

struct Entry {
    UINT format;
    HLOCAL block;
    Origin origin;
};

struct Store {
    std::vector<Entry> entries;
    std::vector<std::u16string> names;  // format FirstRegisteredFormat + i
    bool open = false;
    bool changed = false;
    // When the fetches of this opening give up; none before the first.
    std::optional<std::chrono::steady_clock::time_point> fetchUntil;
    backend::Screen* screen = nullptr;

    // The blocks go with the process.
    ~Store()
    {
        for (Entry& e : entries) LocalFree(e.block);
    }
};

Store& TheStore()
{
    static Store store;
    return store;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (unicode::FoldChar(a[i]) != unicode::FoldChar(b[i])) return false;
    return true;
}

Entry* Find(UINT format)
{
    for (Entry& e : TheStore().entries)
        if (e.format == format) return &e;
    return nullptr;
}

void FreeWhere(bool (*drop)(const Entry&))
{
    auto& entries = TheStore().entries;
    for (Entry& e : entries)
        if (drop(e)) LocalFree(e.block);
    entries.erase(std::remove_if(entries.begin(), entries.end(), drop), entries.end());
}

void FreeAll()
{
    FreeWhere([](const Entry&) { return true; });
}

const std::u16string* RegisteredName(UINT format)
{
    const auto& names = TheStore().names;
    if (format < FirstRegisteredFormat || format - FirstRegisteredFormat >= names.size()) return nullptr;
    return &names[format - FirstRegisteredFormat];
}

bool IsRtfFormat(UINT format)
{
    const std::u16string* name = RegisteredName(format);
    return name && EqualNoCase(*name, RtfFormatName);
}

// The desktop's view of the program's own blocks.
backend::ClipboardContents OwnContents()
{
    backend::ClipboardContents contents;
    for (const Entry& e : TheStore().entries) {
        if (e.origin != Origin::Own) continue;
        if (e.format == CF_UNICODETEXT) {
            contents.hasText = true;
            contents.text = DesktopText(TextOfBlock(e.block));
        } else if (IsRtfFormat(e.format)) {
            contents.hasRtf = true;
            contents.rtf = std::string(BytesOfBlock(e.block));
        }
    }
    if (contents.hasRtf && !contents.hasText) {
        contents.hasText = true;
        contents.derivedText = true;
        contents.text = DesktopText(RtfToPlainText(contents.rtf));
    }
    return contents;
}

void OnDesktopClipboardLost()
{
    Store& store = TheStore();
    if (store.open) {
        // Only the program's own blocks go; the caller keeps using the rest.
        FreeWhere([](const Entry& e) { return e.origin == Origin::Own; });
        return;
    }
    FreeAll();
}

}  // namespace

void Attach(backend::Screen* screen)
{
    Store& store = TheStore();
    FreeAll();
    store.names.clear();
    store.open = false;
    store.changed = false;
    store.screen = screen;
    if (screen) screen->setClipboardLostHandler(&OnDesktopClipboardLost);
    AttachPrimary(screen);
}

void Detach()
{
    Store& store = TheStore();
    if (!store.screen) return;
    store.screen->handOverClipboard();
    store.screen->setClipboardLostHandler(nullptr);
    store.screen = nullptr;
    AttachPrimary(nullptr);
}

bool SetFromOutside(UINT format, std::string_view bytes)
{
    Store& store = TheStore();
    if (store.open || format == 0) return false;
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, bytes.size());
    if (!block) return false;
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    FreeAll();
    store.entries.push_back({format, block, Origin::Outside});
    return true;
}

bool BlockBytes(UINT format, std::string& out)
{
    out.clear();
    const Entry* e = Find(format);
    if (!e) return false;
    out.assign(static_cast<const char*>(e->block), LocalSize(e->block));
    return true;
}

UINT FormatFromName(const std::string& utf8)
{
    if (utf8 == "CF_UNICODETEXT") return CF_UNICODETEXT;
    if (utf8 == "CF_TEXT") return CF_TEXT;
    if (!utf8.empty() && std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (utf8.size() > 5) return 0;
        const long value = std::strtol(utf8.c_str(), nullptr, 10);
        return value > 0 && value <= 0xFFFF ? static_cast<UINT>(value) : 0;
    }
    const std::u16string name = unicode::Utf8ToUtf16(utf8);
    return RegisterClipboardFormatW(name.c_str());
}

std::string FormatNameForLog(UINT format)
{
    if (format == CF_UNICODETEXT) return "CF_UNICODETEXT";
    if (format == CF_TEXT) return "CF_TEXT";
    if (const std::u16string* name = RegisteredName(format)) {
        const std::string utf8 = unicode::Utf16ToUtf8(*name);
        return utf8.find(' ') == std::string::npos ? utf8 : QuoteForLog(*name);
    }
    return std::to_string(format);
}

}  // namespace platform::clipboard

using namespace platform::clipboard;

BOOL OpenClipboard(HWND)
{
    Store& store = TheStore();
    if (store.open) return FALSE;
    store.open = true;
    store.changed = false;
    store.fetchUntil.reset();
    return TRUE;
}

BOOL CloseClipboard()
{
    Store& store = TheStore();
    if (!store.open) return FALSE;
    store.open = false;
    FreeWhere([](const Entry& e) { return e.origin == Origin::Fetched; });
    if (store.changed && store.screen) store.screen->publishClipboard(OwnContents());
    store.changed = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    Store& store = TheStore();
    if (!store.open) return FALSE;
    FreeAll();
    store.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    Store& store = TheStore();
    if (!store.open || format == 0 || !memory) return nullptr;
    if (Entry* old = Find(format)) {
        if (old->block != memory) LocalFree(old->block);
        old->block = memory;
        old->origin = Origin::Own;
    } else {
        store.entries.push_back({format, memory, Origin::Own});
    }
    store.changed = true;
    platform::Log("clipboard " + FormatNameForLog(format) + " " + std::to_string(LocalSize(memory)) + " bytes");
    return memory;
}

HANDLE GetClipboardData(UINT format)
{
    Store& store = TheStore();
    if (!store.open || format == 0) return nullptr;
    if (Entry* e = Find(format)) return e->block;
    // The screen knows whether the program still owns the desktop
    // clipboard; while it does, no other program has data to offer.
    if (!store.screen) return nullptr;
    const bool text = format == CF_UNICODETEXT;
    if (!text && !IsRtfFormat(format)) return nullptr;
    std::string bytes;
    if (!store.fetchUntil) store.fetchUntil = std::chrono::steady_clock::now() + platform::backend::ClipboardFetchDeadline;
    if (!store.screen->fetchClipboard(text ? platform::backend::ClipboardKind::Text : platform::backend::ClipboardKind::Rtf,
                                      bytes, *store.fetchUntil))
        return nullptr;
    HLOCAL block = text ? TextBlockFromUtf8(bytes) : RtfBlockFromBytes(bytes);
    if (!block) return nullptr;
    store.entries.push_back({format, block, Origin::Fetched});
    return block;
}

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    if (!name || !name[0]) return 0;
    auto& names = TheStore().names;
    const std::u16string_view wanted(name);
    for (size_t i = 0; i < names.size(); ++i)
        if (EqualNoCase(names[i], wanted)) return FirstRegisteredFormat + static_cast<UINT>(i);
    if (names.size() > LastRegisteredFormat - FirstRegisteredFormat) return 0;
    names.emplace_back(wanted);
    return FirstRegisteredFormat + static_cast<UINT>(names.size() - 1);
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Store& store = TheStore();
    if (format == 0) return FALSE;
    if (Find(format)) return TRUE;
    if (!store.screen) return FALSE;
    if (format == CF_UNICODETEXT) return store.screen->clipboardOffers(platform::backend::ClipboardKind::Text);
    if (IsRtfFormat(format)) return store.screen->clipboardOffers(platform::backend::ClipboardKind::Rtf);
    return FALSE;
}
