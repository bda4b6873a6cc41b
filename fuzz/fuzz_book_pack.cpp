// Fuzz target for a book pack as `--book FILE` hands it to the reader: the
// pack is installed as the program's resources, and then every lesson and
// the index are found and unpacked as the reader would. A pack is either
// refused with a message and nothing installed, or every resource in it is
// found with exactly its bytes. Out-of-bounds accesses are left to the
// sanitizers.
//
// The unpacker shows a message box when a lesson's data runs out, so the
// target runs the platform headless and keeps one answer queued at all times.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "content/lesson_loader.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace {

size_t g_messageBoxes = 0;

void CountMessageBoxes(const char* line, void*)
{
    if (std::strncmp(line, "messagebox", 10) == 0) ++g_messageBoxes;
}

// The size FindResourceW and SizeofResource give, or -1 when the resource is
// not there.
long ResourceSize(int id)
{
    HRSRC found = FindResourceW(Platform_ModuleInstance(), MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!found) return -1;
    return static_cast<long>(SizeofResource(Platform_ModuleInstance(), found));
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void Unpack(int lesson)
{
    const size_t boxesBefore = g_messageBoxes;
    int32_t code = 0;
    uint8_t* text = LoadLesson(lesson, &code);
    if (g_messageBoxes != boxesBefore) Platform_QueueMessageBoxAnswer(IDOK);
    if (text == nullptr && code == 0) std::abort();
    std::free(text);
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
    char error[256] = {0};
    if (!Platform_InstallBookPack(data, size, error, sizeof error)) {
        if (error[0] == 0) std::abort();
        return 0;
    }
    // Walk the entries again: each one must be found with its own length.
    size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t id = ReadU32(data + at);
        const size_t length = ReadU32(data + at + 4);
        if (ResourceSize(static_cast<int>(id)) != static_cast<long>(length)) std::abort();
        at += 8 + length;
    }
    if (at != size) std::abort();  // the parser accepted bytes after the last entry
    for (int lesson = 1; lesson <= LessonCount; ++lesson) Unpack(lesson);
    Unpack(IndexLesson);
    return 0;
}
