// Benchmarks run against the test tree's fonts: before main, FONTCONFIG_FILE
// names tests/fonts' fontconfig file unless the environment already names
// one (to measure with another set, such as fonts-noto.conf beside it).
#include <cstdlib>

namespace {

const bool testFonts = [] {
    setenv("FONTCONFIG_FILE", TAVREL_TEST_FONTS, 0);
    return true;
}();

}  // namespace
