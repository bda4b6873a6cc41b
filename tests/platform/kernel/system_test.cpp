// The system version and the program file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/kernel.h"
#include "program_for_tests.h"

namespace {

// The cases trace how the version is read: unset and "garbage" both give 3.0, "4.20" gives 4.20,
// and a bare "5" with no dot gives 5.0. Each case sets or clears the variable before it calls, so
// no case sees the value of the one before.
TEST(System, VersionComesFromTheEnvironmentOrIsThreeZero)
{
    struct Case {
        const char* value;
        DWORD major;
        DWORD minor;
    };
    for (const Case& c : {Case{nullptr, 3, 0}, Case{"4.20", 4, 20}, Case{"5.0", 5, 0}, Case{"5", 5, 0}, Case{"garbage", 3, 0}}) {
        if (c.value) setenv("TAVREL_OS_VERSION", c.value, 1);
        else unsetenv("TAVREL_OS_VERSION");
        OSVERSIONINFOW info{};
        // The size field is filled in before the call, as the structure is declared to carry it.
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionExW(&info));
        EXPECT_EQ(info.dwMajorVersion, c.major) << (c.value ? c.value : "unset");
        EXPECT_EQ(info.dwMinorVersion, c.minor) << (c.value ? c.value : "unset");
    }
    // Clearing the variable after the loop keeps the last case's value away from later tests in
    // the same process.
    unsetenv("TAVREL_OS_VERSION");
}

// The variable is the program's: another program's prefix names another
// variable, and a program without a prefix reads none.
TEST(System, VersionVariableIsNamedAfterTheProgram)
{
    // Both variables are set together so each program shows that it reads only its own prefix:
    // OtherNames reads OTHER_OS_VERSION (5.1), BareNames has a null prefix and falls back to 3.0,
    // and ReaderNames reads TAVREL_OS_VERSION (4.20).
    setenv("TAVREL_OS_VERSION", "4.20", 1);
    setenv("OTHER_OS_VERSION", "5.1", 1);
    struct Case {
        const PlatformProgram* program;
        DWORD major;
        DWORD minor;
    };
    for (const Case& c :
         {Case{&platformtest::OtherNames, 5, 1}, Case{&platformtest::BareNames, 3, 0}, Case{&platformtest::ReaderNames, 4, 20}}) {
        // The scope puts the reader's names back at the end of each pass, so the next case and
        // later tests start from them.
        platformtest::ProgramScope scope(*c.program);
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionExW(&info));
        EXPECT_EQ(info.dwMajorVersion, c.major) << c.program->name;
        EXPECT_EQ(info.dwMinorVersion, c.minor) << c.program->name;
    }
    unsetenv("TAVREL_OS_VERSION");
    unsetenv("OTHER_OS_VERSION");
}

TEST(System, ModuleFileNameIsCutToTheBuffer)
{
    WCHAR full[MAX_PATH];
    // n counts characters without the terminator; full[n] being zero shows that the terminator is
    // written after them.
    const DWORD n = GetModuleFileNameW(nullptr, full, MAX_PATH);
    ASSERT_GT(n, 5u);
    EXPECT_EQ(full[0], u'/');
    EXPECT_EQ(full[n], 0);
    WCHAR small[5];
    // A buffer of five holds four characters and a terminator, so the call returns 4, and the text
    // matches the first four characters of the full path.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 4u);
    EXPECT_EQ(std::u16string(small), std::u16string(full, 4));
    // A buffer size of zero gives a result of zero.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 0), 0u);
}

}  // namespace
