// Copy and Append to ClipBoard (see clipboard_export.h).
//
// The RTF document is assembled in the clipboard's block itself: the old
// document without its trailing blanks and closing brace, the separator,
// the new body and the closing; or the header, the body and the closing.
// The block is sized before anything is written (old + body + 58, or body
// + 186), and whatever it has left after the terminating 0 is cleared, so
// the clipboard never holds stray bytes.
#include "export/clipboard_export.h"

#include <cstdlib>
#include <cstring>

#include "export/plain_text.h"
#include "export/rtf.h"
#include "state/app_state.h"
#include "state/safe_alloc.h"
#include "view/book_code.h"
#include "view/text_view.h"

namespace {

constexpr size_t AppendSlack = 58;  // separator, closing and two spare bytes
constexpr size_t CopySlack = 186;   // header, closing and two spare bytes

bool IsRtfMode() { return appState.font.FontAsciiBase > RtfExportAbove; }

size_t UnitCount(const WCHAR* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

bool IsBlank(uint8_t c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// The length of the old document that stays: without trailing blanks and
// one closing brace after them. 0 when only blanks would stay, which is no
// document to append to.
size_t KeptLength(const uint8_t* document, size_t length)
{
    size_t k = length;
    while (k > 0 && IsBlank(document[k - 1])) --k;
    if (k > 0 && document[k - 1] == '}') --k;
    for (size_t i = 0; i < k; ++i)
        if (!IsBlank(document[i])) return k;
    return 0;
}

// Hands block to the clipboard, which must be open; frees it when the
// clipboard does not take it.
void PutBlock(UINT format, HLOCAL block)
{
    if (block && !SetClipboardData(format, block)) LocalFree(block);
}

}  // namespace

WCHAR* Export_RenderView(const TextView* view, bool reversed, int* result)
{
    *result = PlainTextDone;
    if (!view || !view->text) return nullptr;
    size_t size = 0;
    WCHAR* buffer = PlainTextAlloc(view->text, &size);
    if (!buffer) return nullptr;
    *result = PlainText_Render(view->text, buffer, size, reversed);
    return buffer;
}

int ExportLesson(const TextView* view, int append)
{
    const uint32_t flags = IsRtfMode() ? appState.Flags ^ FlagReverse : appState.Flags;
    int rendered = PlainTextDone;
    WCHAR* buffer = Export_RenderView(view, ReversingRunsWith(flags), &rendered);
    if (buffer && rendered == PlainTextDone) ClipboardPutText(buffer, append);
    std::free(buffer);
    return rendered;
}

void ClipboardPutText(const WCHAR* text, int append)
{
    if (IsRtfMode()) {
        ClipboardPutRtf(text, append);
        return;
    }
    size_t n = 0;
    uint8_t* old = append ? ReadClipboard(&n, CF_UNICODETEXT) : nullptr;
    const size_t m = (UnitCount(text) + 1) * sizeof(WCHAR);
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, n + m);
    if (block) {
        if (n) std::memcpy(block, old, n);
        std::memcpy(static_cast<uint8_t*>(block) + n, text, m);
    }
    std::free(old);
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        PutBlock(CF_UNICODETEXT, block);
        CloseClipboard();
    } else {
        LocalFree(block);
    }
}

void ClipboardPutRtf(const WCHAR* text, int append)
{
    const UINT format = RegisterClipboardFormatW(RtfFormatName);
    size_t n = 0;
    uint8_t* old = append ? ReadClipboard(&n, format) : nullptr;
    const size_t kept = old ? KeptLength(old, n) : 0;
    if (kept == 0) n = 0;
    if (!OpenClipboard(nullptr)) {
        std::free(old);
        return;
    }
    EmptyClipboard();
    char* body = RtfBody(text);
    HLOCAL block = nullptr;
    if (body) {
        const size_t b = std::strlen(body);
        const size_t size = n > 0 ? b + n + AppendSlack : b + CopySlack;
        block = LocalAlloc(LMEM_MOVEABLE, size);
        if (block) {
            auto* out = static_cast<char*>(block);
            size_t k;
            if (n > 0) {
                std::memcpy(out, old, kept);
                std::memcpy(out + kept, RtfSeparator, RtfSeparatorLength);
                k = kept + RtfSeparatorLength;
            } else {
                std::memcpy(out, RtfHeader, RtfHeaderLength);
                k = RtfHeaderLength;
            }
            std::memcpy(out + k, body, b);
            k += b;
            std::memcpy(out + k, RtfClosing, RtfClosingLength);
            k += RtfClosingLength;
            std::memset(out + k, 0, size - k);
        }
    }
    std::free(old);
    std::free(body);
    PutBlock(format, block);
    CloseClipboard();
}

uint8_t* ReadClipboard(size_t* length, UINT format)
{
    *length = 0;
    if (!OpenClipboard(nullptr)) return nullptr;
    if (format == 0) format = CF_UNICODETEXT;
    HANDLE data = GetClipboardData(format);
    if (!data) {
        CloseClipboard();
        return nullptr;
    }
    const size_t blockSize = LocalSize(data);
    size_t size = 0;
    if (format == CF_UNICODETEXT) {
        const auto* units = static_cast<const WCHAR*>(data);
        const size_t room = blockSize / sizeof(WCHAR);
        while (size < room && units[size]) ++size;
        size *= sizeof(WCHAR);
    } else {
        const void* zero = std::memchr(data, 0, blockSize);
        size = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - static_cast<const uint8_t*>(data)) : blockSize;
    }
    auto* copy = static_cast<uint8_t*>(SafeAlloc(size ? size : 1));
    if (!copy) {
        CloseClipboard();
        return nullptr;
    }
    if (size) std::memcpy(copy, data, size);
    CloseClipboard();
    *length = size;
    return copy;
}
