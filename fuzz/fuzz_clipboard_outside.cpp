// Fuzz target for data another program offers on the desktop clipboard, as
// the bridge hands it over: the bytes become a text block (from UTF-8, with
// the program's line ends) or an RTF block, are read back as Append reads
// them, the text goes back out with the desktop's line ends, and the RTF
// document is turned into the plain text the bridge offers for it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "clipboard/clipboard_internal.h"
#include "platform/kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace clip = platform::clipboard;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    HLOCAL text = clip::TextBlockFromUtf8(bytes);
    if (!text) std::abort();
    const std::u16string units = clip::TextOfBlock(text);
    if (units.size() * 2 + 2 > LocalSize(text)) std::abort();
    LocalFree(text);
    if (clip::DesktopText(units).size() > 3 * units.size()) std::abort();

    HLOCAL rtf = clip::RtfBlockFromBytes(bytes);
    if (!rtf) std::abort();
    if (clip::BytesOfBlock(rtf).size() > size) std::abort();
    LocalFree(rtf);

    const std::u16string plain = clip::RtfToPlainText(bytes);
    if (plain.size() > size) std::abort();
    return 0;
}
