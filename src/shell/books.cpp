#include "shell/books.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chooser/index_text.h"
#include "content/lesson_loader.h"
#include "platform/runtime.h"
#include "reader/lesson_navigation.h"
#include "reader/reading_window.h"
#include "shell/settings.h"
#include "state/app_state.h"
#include "state/registry_values.h"
#include "view/glyph_tables.h"

namespace {

// The file handed over last and not yet switched to.
std::string pendingBook;

// Between the book's name and the program's in the window's text.
constexpr char16_t TitleSeparator[] = u" \u2013 ";
// The longest book name shown, in UTF-16 units.
constexpr size_t MaxNameLength = 80;

// UTF-8 as UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string FromUtf8(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        uint32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        bool valid = length != 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        static constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
        if (!valid) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += static_cast<size_t>(length);
    }
    return out;
}

bool IsLeftToRight(char16_t unit) { return (unit >= u'0' && unit <= u'9') || (unit >= 0xC0 && unit <= 0xFF); }

// A right-to-left title's codes, stored as they look on a line read from
// left to right, as text in reading order: the letters with their points
// come out reversed, and the runs of digits and Latin letters are put back
// in their own order.
std::u16string ReadingOrder(const uint8_t* codes, size_t count)
{
    std::u16string units;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t code = codes[i];
        if (code < GlyphTableFirst || code >= GlyphTableFirst + GlyphTableSize) {
            units += static_cast<char16_t>(code);
            continue;
        }
        const GlyphEntry& entry = GlyphTable[code - GlyphTableFirst];
        units += static_cast<char16_t>(entry.first);
        if (entry.second) units += static_cast<char16_t>(entry.second);
    }
    std::u16string out(units.rbegin(), units.rend());
    for (char16_t& unit : out) {
        switch (unit) {
        case u'(': unit = u')'; break;
        case u')': unit = u'('; break;
        case u'[': unit = u']'; break;
        case u']': unit = u'['; break;
        default: break;
        }
    }
    for (size_t i = 0; i < out.size();) {
        if (!IsLeftToRight(out[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < out.size() && IsLeftToRight(out[end])) ++end;
        std::reverse(out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(end));
        i = end;
    }
    return out;
}

std::u16string Trimmed(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

std::u16string FileNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return FromUtf8(slash ? slash + 1 : path);
}

}  // namespace

void Books_UseInstalled() { RegistryValues_SetBook(Platform_BookPackFile() ? Platform_BookPackFingerprint() : nullptr); }

std::u16string Books_TitleOfIndex(const uint8_t* index)
{
    if (!index || IndexRecord_IsEnd(index)) return {};
    if (IndexRecord_Key(index) & (KeyGroup | KeySelectable)) return {};
    std::u16string title = ReadingOrder(IndexRecord_Title(index), IndexRecord_TitleLength(index));
    const size_t colon = title.find(u':');
    if (colon != std::u16string::npos) title.erase(colon);
    return Trimmed(title);
}

std::u16string Books_Name()
{
    const char* file = Platform_BookPackFile();
    if (!file) return {};
    std::u16string name;
    if (uint8_t* index = LoadLesson(IndexLesson, nullptr)) {
        name = Books_TitleOfIndex(index);
        std::free(index);
    }
    if (name.empty()) name = FileNameOf(file);
    if (name.size() > MaxNameLength) name = name.substr(0, MaxNameLength - 1) + u'\u2026';
    return name;
}

void Books_ShowTitle(HWND window)
{
    const std::u16string name = Books_Name();
    const std::u16string title = name.empty() ? std::u16string(AppTitle) : name + TitleSeparator + AppTitle;
    SetWindowTextW(window, title.c_str());
}

bool Books_HandOver(HWND running)
{
    const char* file = Platform_BookPackFile();
    if (!file) return true;
    const size_t length = std::strlen(file);
    COPYDATASTRUCT data{HandOverBookTag, static_cast<DWORD>(length), const_cast<char*>(file)};
    if (length <= MaxHandOverPath && SendMessageW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data))) return true;
    std::fprintf(stderr, "tavrel: the running reader did not open the book %s\n", file);
    return false;
}

bool Books_ParseHandOver(ULONG_PTR tag, const void* data, size_t size, std::string& path)
{
    if (tag != HandOverBookTag || !data || size == 0 || size > MaxHandOverPath) return false;
    const auto* bytes = static_cast<const char*>(data);
    if (bytes[0] != '/' || std::memchr(bytes, 0, size)) return false;
    path.assign(bytes, size);
    return true;
}

LRESULT Books_OnCopyData(HWND window, const COPYDATASTRUCT* data)
{
    std::string path;
    if (!data || !Books_ParseHandOver(data->dwData, data->lpData, data->cbData, path)) return FALSE;
    char error[512] = {0};
    if (!Platform_CheckBookPackFile(path.c_str(), error, sizeof error)) return FALSE;
    pendingBook = path;
    PostMessageW(window, BookSwitchMessage, 0, 0);
    return TRUE;
}

void Books_Switch(HWND window)
{
    if (pendingBook.empty()) return;
    const std::string path = std::move(pendingBook);
    pendingBook.clear();
    // The pack was checked when it was handed over; it is read again now,
    // and a file changed meanwhile is said here and changes nothing.
    // FIXME: a dialog opened between the hand-over and this message (the
    // second start is refused while one is open) sees the book change under
    // it.
    Settings_SaveBook();
    char error[512] = {0};
    if (!Platform_InstallBookPackFile(path.c_str(), error, sizeof error)) {
        MessageBoxW(window, FromUtf8(error).c_str(), AppTitle, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Books_UseInstalled();
    Settings_LoadBook();
    ReadingWindow_ClearSelection();
    Books_ShowTitle(window);
    ShowStoredPlace(window);
}
