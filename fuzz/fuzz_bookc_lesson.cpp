// Fuzz target for the book compiler's lesson source. Compiling either
// refuses the source with a SourceError or gives records that survive both
// ways back: their bytes read back to the same records, and their dumped
// source compiles to the same records again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lesson_source.h"
#include "source_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace bookc;
    std::vector<LessonRecord> records;
    try {
        records = CompileLesson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const SourceError&) {
        return 0;
    }
    (void)LessonProblems(records);

    std::vector<LessonRecord> read;
    std::string error;
    if (!ReadLesson(LessonBytes(records), read, error) || read != records) std::abort();

    const std::string dumped = DumpLesson(records);
    try {
        if (CompileLesson(dumped) != records) std::abort();
    } catch (const SourceError&) {
        std::abort();  // the dump wrote a source the compiler refuses
    }
    return 0;
}
