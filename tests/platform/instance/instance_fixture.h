// A private XDG_RUNTIME_DIR for one test, removed afterwards. The tests run
// under the reader's names (program_for_tests.h).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_for_tests.h"

namespace instancetest {

// The previous XDG_RUNTIME_DIR is saved and restored, and hadOld_ tells unset apart from set, so
// TearDown unsets the variable when it was unset.
class PrivateRuntimeDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        char base[] = "/tmp/tavrel-instance-test-XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        base_ = base;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadOld_) setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        // Tests may change base_'s mode. Giving the owner all rights back lets remove_all enter
        // and empty it, and errors are ignored.
        std::filesystem::permissions(base_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(base_, ignored);
    }
    std::string base_;

private:
    bool hadOld_ = false;
    std::string old_;
};

}  // namespace instancetest
