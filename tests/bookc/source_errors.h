// Tables of bad sources: each case names the place its error must point at
// and a piece of the error's text, and one loop checks them all.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "source_text.h"

namespace bookc_test {

// One bad source. The line and column are those of the SourceError (0 and 0
// for an error about the whole source); message is a part of its text.
template <typename Source> struct SourceErrorCase {
    Source source;
    int line;
    int column;
    const char* message;
};

inline std::string Printable(const char* source) { return source; }
inline std::string Printable(const std::string& source) { return source; }
inline std::string Printable(const char32_t* source) { return bookc::ToUtf8(source); }

// Runs compile on every case's source and expects it to throw a SourceError
// at the case's line and column whose text holds the case's message.
template <typename Source, std::size_t N, typename Compile>
void ExpectSourceErrors(const SourceErrorCase<Source> (&cases)[N], Compile compile)
{
    for (const SourceErrorCase<Source>& c : cases) {
        const std::string shown = Printable(c.source);
        try {
            compile(c.source);
            ADD_FAILURE() << "no error for: " << shown << " (expected " << c.line << ":" << c.column << " " << c.message << ")";
        } catch (const bookc::SourceError& error) {
            EXPECT_EQ(error.at().line, c.line) << shown << ": " << error.what();
            EXPECT_EQ(error.at().column, c.column) << shown << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << shown << ": " << error.what();
        }
    }
}

}  // namespace bookc_test
