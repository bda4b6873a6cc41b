// Blocks made from data that comes from outside the program, and the
// reading of blocks whose contents nobody vouches for: every read stops at
// the block's end whether or not a 0 is there.
#include <cstring>

#include "clipboard/clipboard_internal.h"
#include "platform/kernel.h"

namespace platform::clipboard {

HLOCAL TextBlockFromUtf8(std::string_view utf8)
{
    const std::u16string text = ProgramText(utf8);
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (!block) return nullptr;
    std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
    static_cast<char16_t*>(block)[text.size()] = 0;
    return block;
}

HLOCAL RtfBlockFromBytes(std::string_view bytes)
{
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, bytes.size() + 1);
    if (!block) return nullptr;
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    static_cast<char*>(block)[bytes.size()] = 0;
    return block;
}

std::u16string TextOfBlock(HLOCAL block)
{
    if (!block) return {};
    const size_t room = LocalSize(block) / sizeof(char16_t);
    const auto* units = static_cast<const char16_t*>(block);
    size_t n = 0;
    while (n < room && units[n] != 0) ++n;
    return std::u16string(units, n);
}

std::string_view BytesOfBlock(HLOCAL block)
{
    if (!block) return {};
    const size_t size = LocalSize(block);
    const auto* bytes = static_cast<const char*>(block);
    const void* zero = std::memchr(bytes, 0, size);
    return std::string_view(bytes, zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size);
}

}  // namespace platform::clipboard
