// Fuzz target for the registry file's text form, which is the user's file
// and may hold anything. The parser must never fail or crash, and whatever
// it kept must survive the writer: the text it writes parses back, undamaged,
// to the same tree, and writing that again gives the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "registry/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::registry;
    const ParseResult first = ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = FormatRegistryText(first.hive);
    const ParseResult second = ParseRegistryText(text);
    if (second.damaged || !(second.hive == first.hive)) std::abort();
    if (FormatRegistryText(second.hive) != text) std::abort();
    return 0;
}
