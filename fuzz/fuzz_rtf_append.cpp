// Fuzz target for Append over old clipboard data of any shape: the input is
// put on the clipboard as another program would, as the old RTF document
// (with the Unicode mapping mode) or as old Unicode text (with a code page
// mode, or with the Unicode mode, where it becomes the first paragraphs of
// a new document), chosen by its first byte, and a small lesson is appended
// to it. The document must begin as one does and end in the closing the
// export writes, and each text must end in its 0; reads and writes outside
// the blocks are left to the sanitizers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "clipboard/clipboard_internal.h"
#include "export/clipboard_export.h"
#include "platform/runtime.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace {

const uint8_t Lesson[] = {0x20, 0x00, 'a', ' ', 'b', 0x10, '{', 0, 0x87, 20, 0, 0x20, 5, 0, 0, 0, 0, 0};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform_StartHeadless(0, 0);
    appState.Flags = DefaultFlags;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool rtf = data[0] & 1;
    const bool unicode = rtf || (data[0] & 2);
    appState.font.FontAsciiBase = unicode ? 1488 : 224;
    const UINT format = rtf ? RegisterClipboardFormatW(u"Rich Text Format") : CF_UNICODETEXT;
    platform::clipboard::SetFromOutside(format, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    auto* text = static_cast<uint8_t*>(std::malloc(sizeof Lesson));
    std::memcpy(text, Lesson, sizeof Lesson);
    TextView view{};
    view.text = text;
    ExportLesson(&view, 1);
    std::free(text);

    std::string block;
    if (unicode) {
        if (!platform::clipboard::BlockBytes(RegisterClipboardFormatW(u"Rich Text Format"), block)) std::abort();
        const std::string document = block.substr(0, block.find('\0'));
        if (document.size() < 3 || document.compare(document.size() - 3, 3, "}\r\n") != 0) std::abort();
        if (document.compare(document.find_first_not_of(" \t\r\n"), 5, "{\\rtf") != 0) std::abort();
    }
    if (!platform::clipboard::BlockBytes(CF_UNICODETEXT, block)) std::abort();
    if (block.size() < 2 || block.size() % 2 != 0 || block[block.size() - 1] != 0 || block[block.size() - 2] != 0) std::abort();
    return 0;
}
