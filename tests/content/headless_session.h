// A test fixture that runs each test on a headless screen and collects the
// platform's log lines, for tests that look at message boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/runtime.h"

class HeadlessSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform_StartHeadless(0, 0));
        Platform_SetLogSink(&HeadlessSession::Collect, this);
    }

    void TearDown() override
    {
        Platform_SetLogSink(nullptr, nullptr);
        Platform_Stop();
    }

    // The log lines that start with "messagebox".
    std::vector<std::string> messageBoxLines() const
    {
        std::vector<std::string> boxes;
        for (const std::string& line : log)
            if (line.rfind("messagebox", 0) == 0) boxes.push_back(line);
        return boxes;
    }

    std::vector<std::string> log;

private:
    static void Collect(const char* line, void* context) { static_cast<HeadlessSession*>(context)->log.emplace_back(line); }
};

// The log line of the box UnCompress shows when the data runs out, answered
// OK. The box has no caption of its own, so the platform titles it "Error".
inline const char* const BufferErrorLine = "messagebox \"UnCompress() buffer error!\" \"Error\" -> 1";
