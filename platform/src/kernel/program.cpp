// The program description: one copy, kept in a function-local object so that
// a program may register its description from a static initializer, before
// this module's own globals would exist.
#include "kernel/program.h"

#include <cstdlib>
#include <utility>

#include "platform/program.h"

namespace platform::kernel {
namespace {

ProgramFacts& Facts()
{
    static ProgramFacts facts;
    return facts;
}

std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

const ProgramFacts& Program() { return Facts(); }

const char* ProgramEnvironment(const char* suffix)
{
    const ProgramFacts& facts = Facts();
    if (facts.environmentPrefix.empty()) return nullptr;
    return std::getenv((facts.environmentPrefix + "_" + suffix).c_str());
}

}  // namespace platform::kernel

void Platform_SetProgram(const PlatformProgram* program)
{
    using platform::kernel::ProgramFacts;
    ProgramFacts facts;
    if (program) {
        if (program->title) facts.title = program->title;
        if (program->name && *program->name) facts.name = program->name;
        facts.usage = platform::kernel::Text(program->usage);
        facts.version = platform::kernel::Text(program->version);
        facts.environmentPrefix = platform::kernel::Text(program->environmentPrefix);
        facts.bookPackMagic = platform::kernel::Text(program->bookPackMagic);
        facts.desktopId = platform::kernel::Text(program->desktopId);
    }
    platform::kernel::Facts() = std::move(facts);
}
