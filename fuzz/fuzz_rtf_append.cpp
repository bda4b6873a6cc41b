// Fuzz target for Append over old clipboard data of any shape: the input is
// put on the clipboard as another program would, as the old RTF document
// (with the Unicode mapping mode) or as old Unicode text (with a code page
// mode), chosen by its first byte, and a small lesson is appended to it.
// The result must be one block that ends in the closing the export writes;
// reads and writes outside the blocks are left to the sanitizers.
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
    appState.font.FontAsciiBase = rtf ? 1488 : 224;
    const UINT format = rtf ? RegisterClipboardFormatW(u"Rich Text Format") : CF_UNICODETEXT;
    platform::clipboard::SetFromOutside(format, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    auto* text = static_cast<uint8_t*>(std::malloc(sizeof Lesson));
    std::memcpy(text, Lesson, sizeof Lesson);
    TextView view{};
    view.text = text;
    ExportLesson(&view, 1);
    std::free(text);

    std::string block;
    if (!platform::clipboard::BlockBytes(format, block)) std::abort();
    if (rtf) {
        const std::string document = block.substr(0, block.find('\0'));
        if (document.size() < 3 || document.compare(document.size() - 3, 3, "}\r\n") != 0) std::abort();
    } else if (block.size() < 2 || block[block.size() - 1] != 0 || block[block.size() - 2] != 0) {
        std::abort();
    }
    return 0;
}
