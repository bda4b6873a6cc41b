// Runs the whole reader in-process on a headless screen: a fresh registry
// file, a book made for the test, the test face, and a list of steps that
// run one by one whenever the reader waits for input. Steps see the global
// state and may send messages or inject pen and key input; when they run
// out, input ends and the reader closes as at the end of a script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

class ReaderSession : public ::testing::Test {
protected:
    using Step = std::function<void()>;

    void SetUp() override;
    void TearDown() override;

    // A lesson of `records` right-aligned records of `letters` letters each.
    static std::vector<uint8_t> LessonOf(int records, int letters = 20);
    // A book with every lesson of the map and an index.
    void UseBook(const std::map<int, std::vector<uint8_t>>& lessons);
    // A book of all 36 lessons, each `records` records long.
    void UseFullBook(int records = 60);

    void PutDword(const char16_t* name, uint32_t value, bool sharedKey = false);
    uint32_t GetDword(const char16_t* name);

    // Runs WinMain with the steps; returns its exit code. Unless the run is
    // expected to end early, every step must have run.
    int Run(std::vector<Step> steps, bool endsEarly = false);
    size_t stepsRun_ = 0;
    // The screen the next Run starts with.
    int screenWidth_ = 240;
    int screenHeight_ = 320;
    double screenScale_ = 1.0;  // device pixels per logical pixel

    // Input as the screen would deliver it.
    static void Tap(int x, int y);
    static void Key(unsigned virtualKey);
    static HWND Main();

    std::string directory_;
    std::vector<std::string> log_;
};
