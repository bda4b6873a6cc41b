// The registered program description as the layer's modules read it.
#pragma once

#include <string>

namespace platform::kernel {

struct ProgramFacts {
    std::u16string title;
    std::string name = "program";
    std::string usage;
    std::string version;
    std::string environmentPrefix;
    std::string bookPackMagic;
    std::string desktopId;
};

const ProgramFacts& Program();

// The value of the program's environment variable PREFIX_suffix, or null
// when it is unset or the program has no environment prefix.
const char* ProgramEnvironment(const char* suffix);

}  // namespace platform::kernel
