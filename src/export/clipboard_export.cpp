// Copy and Append to ClipBoard (see clipboard_export.h).
//
// The RTF document is assembled in the clipboard's block itself: the old
// document without its trailing blanks and closing brace, the separator,
// the new body and the closing; or the header, the old text's body and the
// separator when there is an old text to begin with, the body and the
// closing. The block is sized before anything is written (old + body + 58,
// old text's body + body + 238, or body + 186), and whatever it has left
// after the terminating 0 is cleared, so the clipboard never holds stray
// bytes. The old document and the old text are read in one opening of the
// clipboard, so that another program gets one deadline for both.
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
// Header, separator, closing and two spare bytes.
constexpr size_t TextAppendSlack = RtfHeaderLength + RtfSeparatorLength + RtfClosingLength + 2;

constexpr char DocumentStart[] = "{\\rtf";
constexpr size_t DocumentStartLength = sizeof DocumentStart - 1;

bool IsRtfMode() { return appState.font.FontAsciiBase > RtfExportAbove; }

size_t UnitCount(const WCHAR* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

bool IsBlank(uint16_t c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// The length of the old document that stays: without trailing blanks and
// one closing brace after them. 0 when only blanks would stay, or when it
// does not begin as an RTF document does (another program's text offered
// under the document's name, say), which is no document to append to.
size_t KeptLength(const uint8_t* document, size_t length)
{
    size_t k = length;
    while (k > 0 && IsBlank(document[k - 1])) --k;
    if (k > 0 && document[k - 1] == '}') --k;
    size_t first = 0;
    while (first < k && IsBlank(document[first])) ++first;
    if (first == k) return 0;
    if (k - first < DocumentStartLength || std::memcmp(document + first, DocumentStart, DocumentStartLength) != 0) return 0;
    return k;
}

bool IsBlankText(const std::u16string& text)
{
    for (char16_t c : text)
        if (!IsBlank(c)) return false;
    return true;
}

bool EndsInLineEnd(const std::u16string& text) { return !text.empty() && (text.back() == u'\r' || text.back() == u'\n'); }

// Hands block to the clipboard, which must be open; frees it when the
// clipboard does not take it.
void PutBlock(UINT format, HLOCAL block)
{
    if (block && !SetClipboardData(format, block)) LocalFree(block);
}

// A copy of the open clipboard's data in format, as ReadClipboard reads it.
uint8_t* CopyOpenClipboard(size_t* length, UINT format)
{
    *length = 0;
    HANDLE data = GetClipboardData(format);
    if (!data) return nullptr;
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
    if (!copy) return nullptr;
    if (size) std::memcpy(copy, data, size);
    *length = size;
    return copy;
}

// What an Append in the Unicode mode finds on the clipboard: the document
// (null when there is none to append to) and the text, read in one opening.
struct OldClipboard {
    uint8_t* document = nullptr;
    size_t length = 0;  // of the whole document
    size_t kept = 0;    // of what stays of it
    std::u16string text;
};

OldClipboard ReadOldClipboard(UINT format)
{
    OldClipboard old;
    if (!OpenClipboard(nullptr)) return old;
    old.document = CopyOpenClipboard(&old.length, format);
    old.kept = old.document ? KeptLength(old.document, old.length) : 0;
    if (old.kept == 0) {
        std::free(old.document);
        old.document = nullptr;
        old.length = 0;
    }
    size_t bytes = 0;
    if (uint8_t* text = CopyOpenClipboard(&bytes, CF_UNICODETEXT)) {
        old.text.assign(bytes / sizeof(char16_t), u'\0');
        std::memcpy(old.text.data(), text, old.text.size() * sizeof(char16_t));
        std::free(text);
    }
    CloseClipboard();
    return old;
}

// A 0-terminated text in a clipboard block; null when none can be had.
HLOCAL TextBlock(const std::u16string& text)
{
    const size_t size = (text.size() + 1) * sizeof(char16_t);
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, size);
    if (block) std::memcpy(block, text.c_str(), size);
    return block;
}

}  // namespace

bool Export_ReversesRuns() { return IsRtfMode(); }

std::u16string Export_PlainText(const WCHAR* rendered)
{
    std::u16string text;
    for (const WCHAR* p = rendered; *p; ++p) {
        const DecompositionRow* row = IsRtfMode() ? FindDecomposition(*p) : nullptr;
        if (!row) {
            text += *p;
            continue;
        }
        for (uint16_t part : row->parts)
            if (part) text += static_cast<char16_t>(part);
    }
    return text;
}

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
    int rendered = PlainTextDone;
    WCHAR* buffer = Export_RenderView(view, Export_ReversesRuns(), &rendered);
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
    OldClipboard old = append ? ReadOldClipboard(format) : OldClipboard{};
    // Another program's text with no document becomes the document's start.
    const bool oldText = !old.document && !IsBlankText(old.text);
    const bool appending = old.document || oldText;
    if (!OpenClipboard(nullptr)) {
        std::free(old.document);
        return;
    }
    EmptyClipboard();
    char* body = RtfBody(text);
    char* oldBody = oldText ? RtfBody(old.text.c_str()) : nullptr;
    HLOCAL block = nullptr;
    if (body && (!oldText || oldBody)) {
        const size_t b = std::strlen(body);
        const size_t o = oldBody ? std::strlen(oldBody) : 0;
        const size_t size = old.document ? b + old.length + AppendSlack : oldText ? b + o + TextAppendSlack : b + CopySlack;
        block = LocalAlloc(LMEM_MOVEABLE, size);
        if (block) {
            auto* out = static_cast<char*>(block);
            size_t k;
            if (old.document) {
                std::memcpy(out, old.document, old.kept);
                k = old.kept;
            } else {
                std::memcpy(out, RtfHeader, RtfHeaderLength);
                k = RtfHeaderLength;
                if (oldBody) {
                    std::memcpy(out + k, oldBody, o);
                    k += o;
                }
            }
            if (appending) {
                std::memcpy(out + k, RtfSeparator, RtfSeparatorLength);
                k += RtfSeparatorLength;
            }
            std::memcpy(out + k, body, b);
            k += b;
            std::memcpy(out + k, RtfClosing, RtfClosingLength);
            k += RtfClosingLength;
            std::memset(out + k, 0, size - k);
        }
    }
    std::u16string plain;
    if (appending) {
        plain = old.text;
        if (!plain.empty() && !EndsInLineEnd(plain)) plain += u"\r\n";
        plain += PlainSeparator;
    }
    plain += Export_PlainText(text);
    std::free(old.document);
    std::free(body);
    std::free(oldBody);
    PutBlock(format, block);
    PutBlock(CF_UNICODETEXT, TextBlock(plain));
    CloseClipboard();
}

uint8_t* ReadClipboard(size_t* length, UINT format)
{
    *length = 0;
    if (!OpenClipboard(nullptr)) return nullptr;
    uint8_t* copy = CopyOpenClipboard(length, format == 0 ? CF_UNICODETEXT : format);
    CloseClipboard();
    return copy;
}
