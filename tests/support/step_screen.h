// A headless screen whose input is a list of steps, for tests and
// benchmarks that drive windows from the inside: each step runs when a
// message loop waits for input (so a step can reach into a nested loop of a
// message box or a menu), and once none is left, input has ended for good,
// as at the end of a script. Header-only: users link the platform layer.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "backend/headless/headless_screen.h"
#include "startup/runtime.h"

struct StepSource {
    std::deque<std::function<void()>> pending;
    size_t ran = 0;
};

// Makes the given headless screen, fed by steps, the one screen of the
// process; false when one runs already. steps must outlive the screen.
inline bool StartStepScreen(StepSource& steps, std::unique_ptr<platform::backend::HeadlessScreen> screen)
{
    screen->setInputSource([&steps] {
        if (steps.pending.empty()) return false;
        std::function<void()> next = std::move(steps.pending.front());
        steps.pending.pop_front();
        ++steps.ran;
        next();
        return true;
    });
    return platform::startup::StartScreen(std::move(screen));
}

// Makes a headless screen fed by steps the one screen of the process; false
// when one runs already. steps must outlive the screen. A scale other than 1
// gives a screen of width x height logical pixels over a framebuffer of
// device pixels, logical x scale.
inline bool StartStepScreen(StepSource& steps, int width = 240, int height = 320, const std::u16string& title = u"test",
                            double scale = 1.0)
{
    return StartStepScreen(steps, std::make_unique<platform::backend::HeadlessScreen>(platform::backend::ScreenOptions{
                                      width, height, 1, title, scale, scale == 1.0 ? "" : "--scale"}));
}
