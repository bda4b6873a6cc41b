// The foreground window is the desktop's: it is one of ours only while the
// screen is in front. Inside the process the active window keeps getting the
// keys and the pen's activation either way, and only SetForegroundWindow asks
// the desktop to bring the screen forward.
#include <gtest/gtest.h>

#include <memory>

#include "backend/headless/headless_screen.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"

namespace {

using platform::backend::HeadlessScreen;
using platform::backend::ScreenOptions;

// A desktop where another program's window can be in front.
class DesktopScreen : public HeadlessScreen {
public:
    explicit DesktopScreen(bool* front, int* broughtForward)
        : HeadlessScreen(ScreenOptions{240, 320, 1, u"test", 1.0, {}}), front_(front), broughtForward_(broughtForward)
    { }
    bool inFront() override { return *front_; }
    void bringToFront() override
    {
        ++*broughtForward_;
        *front_ = true;
    }

private:
    bool* front_;
    int* broughtForward_;
};

class Foreground : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto screen = std::make_unique<DesktopScreen>(&front_, &broughtForward_);
        screen_ = screen.get();
        ASSERT_TRUE(platform::startup::StartScreen(std::move(screen)));
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = u"Plain";
        RegisterClassW(&wc);
        first_ = CreateWindowExW(0, u"Plain", u"First", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        second_ = CreateWindowExW(0, u"Plain", u"Second", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(first_ && second_);
    }
    void TearDown() override
    {
        Platform_Stop();
        UnregisterClassW(u"Plain", nullptr);
    }

    // The window the next posted key went to.
    HWND keyTarget()
    {
        screen_->sink()->key(VK_RETURN, true);
        MSG m{};
        HWND target = nullptr;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_KEYDOWN) target = m.hwnd;
            DispatchMessageW(&m);
        }
        return target;
    }

    bool front_ = true;
    int broughtForward_ = 0;
    DesktopScreen* screen_ = nullptr;
    HWND first_ = nullptr;
    HWND second_ = nullptr;
};

TEST_F(Foreground, IsTheActiveWindowOnlyWhileTheScreenIsInFront)
{
    EXPECT_EQ(GetForegroundWindow(), second_);
    front_ = false;
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetActiveWindow(), second_);
    EXPECT_EQ(keyTarget(), second_) << "keys still go to the active window";
    EXPECT_EQ(broughtForward_, 0);
}

TEST_F(Foreground, SetForegroundWindowBringsTheScreenForward)
{
    front_ = false;
    EXPECT_TRUE(SetForegroundWindow(first_));
    EXPECT_EQ(broughtForward_, 1);
    EXPECT_EQ(GetForegroundWindow(), first_);
    EXPECT_EQ(GetActiveWindow(), first_);
    EXPECT_FALSE(SetForegroundWindow(nullptr));
    EXPECT_EQ(broughtForward_, 1) << "no window, no request";
}

TEST_F(Foreground, APenTapActivatesInsideTheProcessOnly)
{
    front_ = false;
    // The first window shows beside the second, which covers its corner.
    screen_->sink()->penDown(200, 300);
    screen_->sink()->penUp(200, 300);
    EXPECT_EQ(GetActiveWindow(), first_);
    EXPECT_EQ(broughtForward_, 0);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

}  // namespace
