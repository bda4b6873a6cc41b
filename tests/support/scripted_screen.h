// A headless screen for tests of menus, bars and controls: input injected
// straight away (then handled with drain()), or queued as actions that run
// one by one whenever a loop waits for input, which is how a test reaches
// inside the nested loop of an open pop-up menu. When the actions run out,
// input has ended for the rest of the test, as at the end of a script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "backend/headless/headless_screen.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "support/step_screen.h"
#include "user/window_manager.h"

namespace uitest {

using Action = std::function<void()>;

// Messages a Recorder window saw, in order.
inline std::vector<MSG>& Seen()
{
    static std::vector<MSG> seen;
    return seen;
}

inline LRESULT RecorderProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m != WM_PAINT && m != WM_ERASEBKGND) Seen().push_back(MSG{w, m, wp, lp, 0, {0, 0}});
    return DefWindowProcW(w, m, wp, lp);
}

class ScriptedScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartStepScreen(steps_));
        screen_ = static_cast<platform::backend::HeadlessScreen*>(platform::startup::RunningScreen());
        Seen().clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &RecorderProc;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = u"Recorder";
        RegisterClassW(&wc);
    }
    void TearDown() override
    {
        Platform_Stop();
        UnregisterClassW(u"Recorder", nullptr);
    }

    // A full-screen main window that records its messages.
    HWND makeMainWindow()
    {
        HWND w = CreateWindowExW(0, u"Recorder", u"Main", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        drain();
        Seen().clear();
        return w;
    }

    // Handles everything queued and every pending paint, without waiting.
    static void drain()
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }

    void then(Action action) { steps_.pending.push_back(std::move(action)); }
    static platform::backend::EventSink* input() { return platform::user::InputEventSink(); }
    static void tap(int x, int y)
    {
        input()->penDown(x, y);
        input()->penUp(x, y);
    }
    static void tap(const RECT& r) { tap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    static void key(unsigned vk)
    {
        input()->key(vk, true);
        input()->key(vk, false);
    }
    static COLORREF pixel(int x, int y)
    {
        HDC dc = GetDC(nullptr);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(nullptr, dc);
        return c;
    }
    // The messages of one kind that a window saw.
    static std::vector<MSG> seen(UINT message, HWND window = nullptr)
    {
        std::vector<MSG> out;
        for (const MSG& m : Seen())
            if (m.message == message && (!window || m.hwnd == window)) out.push_back(m);
        return out;
    }
    // The top-level window of a class, front-most first; null when none.
    static HWND findTopLevel(const char16_t* className) { return FindWindowW(className, nullptr); }

    platform::backend::HeadlessScreen* screen_ = nullptr;
    StepSource steps_;
};

}  // namespace uitest
