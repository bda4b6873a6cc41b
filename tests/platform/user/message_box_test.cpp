// Message boxes: a queued answer returns at once, a real box answers the pen
// and the keys, and every box leaves one log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "support/step_screen.h"
#include "user/window_manager.h"

namespace {

// Drives MessageBoxW on a step screen, where each wait for input runs the next queued action, and
// checks the answer it returns together with the log line each box writes. g_log gathers those
// lines through Collect, which start installs once the screen is up; TearDown removes the sink
// before stopping the platform. ButtonCentre finds buttons on the foreground window by dialog id,
// so it is meant to run inside an action, while the box is in front.
std::vector<std::string> g_log;

void Collect(const char* line, void*) { g_log.push_back(line); }

// Runs a box on a headless screen whose input is the given list of actions,
// one per wait for input.
class MessageBoxTest : public ::testing::Test {
protected:
    void start(std::vector<std::function<void(platform::backend::EventSink*)>> actions)
    {
        steps_ = StepSource{};
        for (auto& action : actions)
            steps_.pending.push_back([action = std::move(action)] { action(platform::user::InputEventSink()); });
        ASSERT_TRUE(StartStepScreen(steps_));
        // The log is cleared after the screen starts, so only lines written by the test itself are
        // counted.
        g_log.clear();
        Platform_SetLogSink(&Collect, nullptr);
    }
    void TearDown() override
    {
        Platform_SetLogSink(nullptr, nullptr);
        Platform_Stop();
    }
    // The screen position of a button of the box in front.
    static POINT ButtonCentre(int id)
    {
        HWND box = GetForegroundWindow();
        HWND b = GetDlgItem(box, id);
        RECT r{};
        GetWindowRect(b, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    StepSource steps_;
};

TEST_F(MessageBoxTest, QueuedAnswerReturnsAtOnceAndIsLogged)
{
    start({});
    // With an answer queued, the box returns it without showing a window.
    Platform_QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark", MB_YESNOCANCEL), IDNO);
    ASSERT_EQ(g_log.size(), 1u);
    // The log escapes the newlines and gives the answer as its number: IDNO is 7.
    EXPECT_EQ(g_log[0], "messagebox \"Remove Bookmark?\\n\\nCancel - Don't ask again\" \"Bookmark\" -> 7");
    EXPECT_EQ(GetForegroundWindow(), nullptr) << "no window was shown";
}

TEST_F(MessageBoxTest, TappingAButtonAnswersWithIt)
{
    start({[](auto* in) {
        POINT p = ButtonCentre(IDNO);
        in->penDown(p.x, p.y);
        in->penUp(p.x, p.y);
    }});
    EXPECT_EQ(MessageBoxW(nullptr, u"Question", u"Caption", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(g_log.back(), "messagebox \"Question\" \"Caption\" -> 7");
}

TEST_F(MessageBoxTest, KeysAnswer)
{
    struct Case {
        UINT type;
        unsigned key;
        int expected;
    };
    // Enter picks the default button, IDYES for MB_YESNOCANCEL; Escape picks IDCANCEL where there
    // is one and IDOK for MB_OK.
    for (const Case& c : {Case{MB_OK, VK_RETURN, IDOK}, Case{MB_OK, VK_ESCAPE, IDOK}, Case{MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
                          Case{MB_YESNOCANCEL, VK_RETURN, IDYES}}) {
        start({[k = c.key](auto* in) { in->key(k, true); }});
        EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", c.type), c.expected) << "type " << c.type << " key " << c.key;
        // Called by hand so the next case's start gets a fresh screen.
        TearDown();
    }
}

TEST_F(MessageBoxTest, EndOfInputClosesTheBox)
{
    start({});
    // A null caption is logged as "Error", and with no input at all MB_OK ends as IDOK, 1.
    EXPECT_EQ(MessageBoxW(nullptr, u"UnCompress() buffer error!", nullptr, MB_OK), IDOK);
    EXPECT_EQ(g_log.back(), "messagebox \"UnCompress() buffer error!\" \"Error\" -> 1");
    EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Q", MB_YESNO), IDNO);
}

TEST_F(MessageBoxTest, OwnerIsDisabledWhileTheBoxIsUp)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"Owner";
    RegisterClassW(&wc);
    bool ownerWasDisabled = false;
    HWND owner = nullptr;
    start({[&](auto* in) {
               // Read from the first action, while the box's loop is waiting for input.
               ownerWasDisabled = !IsWindowEnabled(owner);
               // A tap on the disabled owner outside the box does nothing.
               in->penDown(2, 2);
               in->penUp(2, 2);
           },
           [](auto* in) { in->key(VK_RETURN, true); }});
    // The owner is created after start, once the screen is running.
    owner = CreateWindowExW(0, u"Owner", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(MessageBoxW(owner, u"Text", u"Caption", MB_OK), IDOK);
    EXPECT_TRUE(ownerWasDisabled);
    // Once the box returns, the owner is enabled again.
    EXPECT_TRUE(IsWindowEnabled(owner));
    UnregisterClassW(u"Owner", nullptr);
}

}  // namespace
