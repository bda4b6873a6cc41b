// Modal loops when windows go away under them: closing the owner of a
// message box (or of a pop-up menu, or of boxes nested in one another) ends
// the loops first and destroys the owner afterwards, once; a box whose own
// window is destroyed under it returns without touching it again; and the
// loop itself reports how it ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_screen.h"

namespace {

using uitest::ScriptedScreen;

constexpr UINT OpenBoxMessage = WM_USER + 1;
constexpr UINT DestroyBoxMessage = WM_USER + 2;

// What happened, in order, to the owner and the boxes it opened.
std::vector<std::string> g_events;
int g_boxesToOpen = 0;

HWND FrontBox() { return FindWindowW(u"#MessageBox", nullptr); }

// An owner that records its destruction, opens a box (nested in the loop
// it was reached from) when asked, and destroys the box in front when asked.
LRESULT OwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_DESTROY: g_events.push_back("owner destroyed"); return 0;
    case OpenBoxMessage: {
        const std::string name = "box " + std::to_string(wp);
        const int answer = MessageBoxW(w, u"Inner", u"Inner", MB_YESNOCANCEL);
        g_events.push_back(name + " -> " + std::to_string(answer) + (IsWindow(w) ? ", owner alive" : ", owner gone"));
        // Opening yet another box now gets no loop: the owner is on its way out.
        if (g_boxesToOpen-- > 0) {
            const int late = MessageBoxW(w, u"Late", u"Late", MB_OK);
            g_events.push_back("late box -> " + std::to_string(late));
        }
        return 0;
    }
    case DestroyBoxMessage: DestroyWindow(FrontBox()); return 0;
    default: return DefWindowProcW(w, m, wp, lp);
    }
}

class ModalLoopTest : public ScriptedScreen {
protected:
    void SetUp() override
    {
        ScriptedScreen::SetUp();
        g_events.clear();
        g_boxesToOpen = 0;
        WNDCLASSW wc{};
        wc.lpfnWndProc = &OwnerProc;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = u"Owner";
        RegisterClassW(&wc);
        makeOwner();
    }
    void makeOwner()
    {
        owner_ = CreateWindowExW(0, u"Owner", u"Owner", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        drain();
        g_events.clear();
    }
    void TearDown() override
    {
        ScriptedScreen::TearDown();
        UnregisterClassW(u"Owner", nullptr);
    }
    // Runs a box owned by the owner from outside any loop, as the main loop
    // would, and records its answer.
    void runOuterBox()
    {
        const int answer = MessageBoxW(owner_, u"Remove Bookmark?", u"Bookmark", MB_YESNOCANCEL);
        g_events.push_back("outer box -> " + std::to_string(answer) + (IsWindow(owner_) ? ", owner alive" : ", owner gone"));
    }
    HWND owner_ = nullptr;
};

TEST_F(ModalLoopTest, ClosingTheOwnerEndsTheBoxFirstThenDestroysTheOwnerOnce)
{
    // Every way the owner can be told to go while the box is up.
    const std::vector<std::pair<const char*, std::function<void(HWND)>>> ways = {
        {"WM_CLOSE posted", [](HWND o) { PostMessageW(o, WM_CLOSE, 0, 0); }},
        {"WM_CLOSE sent", [](HWND o) { SendMessageW(o, WM_CLOSE, 0, 0); }},
        {"DestroyWindow", [](HWND o) { DestroyWindow(o); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        if (!IsWindow(owner_)) makeOwner();
        then([this, close = close] { close(owner_); });
        runOuterBox();
        g_events.push_back("back in the outer loop");
        drain();
        EXPECT_EQ(g_events,
                  (std::vector<std::string>{"outer box -> 0, owner alive", "back in the outer loop", "owner destroyed"}));
        EXPECT_FALSE(IsWindow(owner_));
        EXPECT_EQ(FrontBox(), nullptr) << "the box went with its loop";
    }
}

TEST_F(ModalLoopTest, NestedBoxesAllEndInnermostFirstAndNoNewBoxOpens)
{
    g_boxesToOpen = 1;
    then([this] { PostMessageW(owner_, OpenBoxMessage, 1, 0); });
    then([this] { PostMessageW(owner_, WM_CLOSE, 0, 0); });
    runOuterBox();
    drain();
    EXPECT_EQ(g_events, (std::vector<std::string>{"box 1 -> 0, owner alive", "late box -> 0", "outer box -> 0, owner alive",
                                                  "owner destroyed"}));
    EXPECT_EQ(steps_.ran, 2u) << "the late box waited for no input";
}

TEST_F(ModalLoopTest, ABoxDestroyedUnderItsLoopReturnsAndLeavesItsOwnerUsable)
{
    // Destroyed straight from the input, and from a handler nested in the
    // box's loop.
    const std::vector<std::pair<const char*, std::function<void(HWND)>>> ways = {
        {"from the input", [](HWND) { DestroyWindow(FrontBox()); }},
        {"from a nested handler", [](HWND o) { PostMessageW(o, DestroyBoxMessage, 0, 0); }},
    };
    for (const auto& [name, destroy] : ways) {
        SCOPED_TRACE(name);
        then([this, destroy = destroy] {
            ASSERT_NE(FrontBox(), nullptr);
            EXPECT_FALSE(IsWindowEnabled(owner_));
            destroy(owner_);
        });
        runOuterBox();
        EXPECT_EQ(g_events.back(), "outer box -> 0, owner alive");
        EXPECT_EQ(FrontBox(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(owner_)) << "the owner was enabled again";
        EXPECT_EQ(GetForegroundWindow(), owner_);
    }
}

TEST_F(ModalLoopTest, APopupMenuEndsBeforeItsOwnerGoes)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 7, u"Item");
    then([this] { PostMessageW(owner_, WM_CLOSE, 0, 0); });
    const BOOL chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner_, nullptr);
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(IsWindow(owner_)) << "the owner goes only once the menu's loop has returned";
    EXPECT_EQ(findTopLevel(u"#PopupMenu"), nullptr);
    drain();
    EXPECT_FALSE(IsWindow(owner_));
    DestroyMenu(menu);
}

// A bare modal window for the loop's own results.
TEST_F(ModalLoopTest, TheLoopSaysHowItEnded)
{
    using platform::user::ModalEnd;
    using platform::user::RunModalLoop;
    auto makeModal = [this] {
        return CreateWindowExW(0, u"Recorder", u"Modal", WS_POPUP | WS_VISIBLE, 20, 20, 100, 100, owner_, nullptr, nullptr,
                               nullptr);
    };
    bool done = false;

    HWND modal = makeModal();
    then([&done] {
        done = true;
        PostMessageW(nullptr, WM_NULL, 0, 0);
    });
    EXPECT_EQ(RunModalLoop(modal, done), ModalEnd::Done);
    EXPECT_TRUE(IsWindow(modal));
    DestroyWindow(modal);

    done = false;
    modal = makeModal();
    then([&modal] { DestroyWindow(modal); });
    EXPECT_EQ(RunModalLoop(modal, done), ModalEnd::WindowGone);

    modal = makeModal();
    then([this] { DestroyWindow(owner_); });
    EXPECT_EQ(RunModalLoop(modal, done), ModalEnd::Cut);
    EXPECT_TRUE(IsWindow(modal)) << "the caller cleans up its own window";
    DestroyWindow(modal);
    EXPECT_EQ(RunModalLoop(makeModal(), done), ModalEnd::Cut) << "no loop under an owner on its way out";
    drain();
    EXPECT_FALSE(IsWindow(owner_));

    modal = makeModal();
    then([] { PostQuitMessage(3); });
    EXPECT_EQ(RunModalLoop(modal, done), ModalEnd::Quit);
    MSG m{};
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE) << "the quit message is there for the outer loop";
    EXPECT_EQ(m.wParam, 3u);
}

}  // namespace
