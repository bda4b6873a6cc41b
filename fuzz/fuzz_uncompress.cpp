// Fuzz target for the two readers of untrusted book data: the lesson
// unpacker (through UnpackBlock) and the book pack parser. Each input is fed
// to both. The pack parser must accept only packs whose entries lie inside
// the input and fill it exactly; the unpacker must return a buffer with a 0
// after the text or null with an error code. Out-of-bounds accesses are left
// to the sanitizers.
//
// The unpacker shows a message box when the data runs out, so the target
// runs the platform headless and keeps one answer queued at all times.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/lesson_loader.h"
#include "platform/messages.h"
#include "platform/runtime.h"
#include "resources/book_pack.h"

namespace {

size_t g_messageBoxes = 0;

void CountMessageBoxes(const char* line, void*)
{
    if (std::strncmp(line, "messagebox", 10) == 0) ++g_messageBoxes;
}

void CheckPackParser(const uint8_t* data, size_t size)
{
    std::vector<platform::resources::BookPackEntry> entries;
    std::string error;
    if (!platform::resources::ParseBookPack(data, size, entries, error)) {
        if (error.empty() || !entries.empty()) std::abort();
        return;
    }
    size_t end = 12;
    for (const auto& entry : entries) {
        if (entry.offset != end + 8 || entry.size > size - entry.offset) std::abort();
        end = entry.offset + entry.size;
    }
    if (end != size) std::abort();
}

void CheckUnpacker(const uint8_t* data, size_t size)
{
    if (size < 5) return;
    // UnpackBlock trusts the compressed length to lie inside the payload (the
    // lesson loader checks it against the resource), so it is cut to what
    // the input holds. The copy has the input's exact size, so a read past it
    // is caught.
    std::vector<uint8_t> payload(data, data + size);
    const size_t available = size - 4;
    if ((static_cast<size_t>(payload[0]) << 8 | payload[1]) > available) {
        payload[0] = static_cast<uint8_t>(available >> 8);
        payload[1] = static_cast<uint8_t>(available);
    }
    const size_t boxesBefore = g_messageBoxes;
    int32_t code = 0;
    uint8_t* out = UnpackBlock(payload.data(), static_cast<uint32_t>(size), &code);
    if (g_messageBoxes != boxesBefore) Platform_QueueMessageBoxAnswer(IDOK);
    if (out == nullptr) {
        if (code < 3 || code > 6) std::abort();
        return;
    }
    const size_t unpacked = static_cast<size_t>(payload[2]) << 8 | payload[3];
    if (code != 0 || out[unpacked] != 0) std::abort();
    std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform_StartHeadless(0, 0);
    Platform_SetLogSink(&CountMessageBoxes, nullptr);
    Platform_QueueMessageBoxAnswer(IDOK);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckPackParser(data, size);
    CheckUnpacker(data, size);
    return 0;
}
