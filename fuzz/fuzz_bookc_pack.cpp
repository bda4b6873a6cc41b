// Fuzz target for the book compiler's pack reader and what `bookc check` and
// `bookc dump` do with a pack: a pack the reader accepts is written back to
// a pack that reads to the same resources, and the check and the dump run to
// the end on anything. Out-of-bounds accesses are left to the sanitizers.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "book.h"
#include "book_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace bookc;
    const std::vector<uint8_t> pack(data, data + size);
    std::map<uint16_t, std::vector<uint8_t>> resources;
    std::string error;
    if (ReadPack(pack, resources, error)) {
        std::map<uint16_t, std::vector<uint8_t>> again;
        if (!ReadPack(WritePack(resources), again, error) || again != resources) std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    const CheckReport report = CheckBook(pack, "fuzz.tvb");
    if (report.summary.empty()) std::abort();

    std::map<std::string, std::string> files;
    std::vector<std::string> errors;
    if (!DumpBook(pack, files, errors) && errors.empty()) std::abort();
    return 0;
}
