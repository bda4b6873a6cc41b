// The program description the platform's tests run under. The layer names
// no program of its own; these tests check the reader's files, variables and
// pack format, so they register the reader's names, before main() as the
// reader does. ProgramScope runs a block under another description.
#pragma once

#include "platform/program.h"

namespace platformtest {

inline const PlatformProgram ReaderNames = {u"Tavrel (Selvandor)",      "tavrel", "", "", "TAVREL", "TVRLBOOK",
                                            "org.example.tavrel.Tavrel"};
[[maybe_unused]] inline const bool readerNamesRegistered = (Platform_SetProgram(&ReaderNames), true);

// Registers program for the life of the scope, then the reader's names again.
class ProgramScope {
public:
    explicit ProgramScope(const PlatformProgram& program) { Platform_SetProgram(&program); }
    ~ProgramScope() { Platform_SetProgram(&ReaderNames); }
    ProgramScope(const ProgramScope&) = delete;
    ProgramScope& operator=(const ProgramScope&) = delete;
};

// Another program: other names everywhere, to show that none is built in.
inline const PlatformProgram OtherNames = {u"Other", "other", "", "", "OTHER", "OTHERPAK", nullptr};
// A program that gave no environment prefix and no pack format.
inline const PlatformProgram BareNames = {u"Bare", "bare", "", "", nullptr, nullptr, nullptr};

}  // namespace platformtest
