// Fuzz target for the book compiler's index source. Compiling either
// refuses the source with a SourceError or gives records that survive both
// ways back: their bytes read back to the same records, and their dumped
// source compiles to the same records again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "index_source.h"
#include "source_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace bookc;
    std::vector<IndexRecord> records;
    try {
        records = CompileIndex(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const SourceError&) {
        return 0;
    }
    (void)IndexProblems(records, 36);

    std::vector<IndexRecord> read;
    std::string error;
    if (!ReadIndex(IndexBytes(records), read, error) || read != records) std::abort();

    const std::string dumped = DumpIndex(records);
    try {
        if (CompileIndex(dumped) != records) std::abort();
    } catch (const SourceError&) {
        std::abort();  // the dump wrote a source the compiler refuses
    }
    return 0;
}
