// Writes the fixture book (see fixture_book.h) as a book pack file.
//
//   make_fixture_book OUTPUT
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/fixture_book.h"

int main(int argc, char** argv)
{
    // Exit code 2 means a usage error and 1 a failure to create or write the file.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argc > 0 ? argv[0] : "make_fixture_book");
        return 2;
    }
    const std::vector<uint8_t> pack = MakeFixtureBook();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make_fixture_book: cannot create %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(pack.data(), 1, pack.size(), file) == pack.size();
    // fclose runs even when fwrite fell short, so the file is closed, and buffered data that fails
    // only at fclose is caught too; either failure removes the partial file.
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_fixture_book: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
