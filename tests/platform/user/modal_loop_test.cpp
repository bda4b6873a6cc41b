// Modal loops when windows go away under them: closing the owner of a
// message box (or of a pop-up menu, or of boxes nested in one another) ends
// the loops first and destroys the owner afterwards, once; a box whose own
// window is destroyed under it returns without touching it again; and the
// loop itself reports how it ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "scripted_screen.h"

namespace {

using uitest::ScriptedScreen;

constexpr UINT OpenBoxMessage = WM_USER + 1;
constexpr UINT DestroyBoxMessage = WM_USER + 2;
constexpr UINT RunStepMessage = WM_USER + 3;
// What the owner runs when it gets RunStepMessage (inside whatever loop).
std::function<void()> g_ownerStep;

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
    case RunStepMessage:
        if (g_ownerStep) g_ownerStep();
        return 0;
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

// Messages from outside (a script's command and send lines, another
// program's SEND) while a modal loop runs: only closing goes through, and
// what the innermost modal window is sent itself; everything else is
// refused as busy, logged, and never posted. With no loop, all go through.
TEST_F(ModalLoopTest, MessagesFromOutsideAreRefusedWhileADialogABoxOrAMenuIsOpen)
{
    using platform::user::OutsideDelivery;
    using platform::user::PostFromOutside;
    static std::vector<std::string> log;
    log.clear();
    Platform_SetLogSink([](const char* line, void*) { log.push_back(line); }, nullptr);
    HWND bystander = CreateWindowExW(0, u"Recorder", u"Bystander", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    struct Delivery {
        const char* what;
        UINT message;
        WPARAM wParam;
        bool toModal;  // sent to the innermost modal window itself
        bool goesThroughUnderALoop;
    };
    const Delivery deliveries[] = {
        {"a command", WM_COMMAND, 116, false, false},
        {"WM_HELP", WM_HELP, 0, false, false},
        {"another message", WM_USER + 5, 0, false, false},
        {"1023", 1023, 0, false, true},
        {"WM_CLOSE", WM_CLOSE, 0, false, true},
        {"a command to the modal window itself", WM_COMMAND, IDCANCEL, true, true},
    };
    struct Loop {
        const char* what;
        // Runs a loop that Escape or done ends.
        std::function<void(HWND owner, bool& done)> run;
    };
    const Loop loops[] = {{"a message box", [](HWND o, bool&) { MessageBoxW(o, u"Sure?", u"Question", MB_OKCANCEL); }},
                          {"a pop-up menu",
                           [](HWND o, bool&) {
                               HMENU menu = CreatePopupMenu();
                               AppendMenuW(menu, MF_STRING, 7, u"Item");
                               TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, o, nullptr);
                               DestroyMenu(menu);
                           }},
                          {"a modal window", [](HWND o, bool& done) {
                               HWND modal = CreateWindowExW(0, u"Recorder", u"Modal", WS_POPUP | WS_VISIBLE, 20, 20, 100, 100, o,
                                                            nullptr, nullptr, nullptr);
                               platform::user::RunModalLoop(modal, done);
                               DestroyWindow(modal);
                           }}};
    for (const Loop& loop : loops) {
        for (const Delivery& d : deliveries) {
            SCOPED_TRACE(std::string(loop.what) + ", " + d.what);
            log.clear();
            OutsideDelivery result = OutsideDelivery::NoWindow;
            HWND modalSeen = nullptr;
            bool done = false;
            then([&] {
                modalSeen = platform::user::InnermostModalWindow();
                // Closing messages go to a bystander, so the loop goes on.
                HWND target = d.toModal ? modalSeen : (d.goesThroughUnderALoop ? bystander : owner_);
                result = PostFromOutside(target, d.message, d.wParam, 0);
                platform::user::RemoveMessagesFor(target);
                key(VK_ESCAPE);
                done = true;
            });
            loop.run(owner_, done);
            ASSERT_NE(modalSeen, nullptr);
            EXPECT_EQ(result, d.goesThroughUnderALoop ? OutsideDelivery::Posted : OutsideDelivery::Busy);
            const std::string busy = "busy " + std::to_string(d.message) + " " + std::to_string(d.wParam) + " 0";
            EXPECT_EQ(std::count(log.begin(), log.end(), busy), d.goesThroughUnderALoop ? 0 : 1) << "logged once when refused";
            drain();
        }
    }
    // No loop: everything is posted.
    log.clear();
    EXPECT_EQ(PostFromOutside(owner_, WM_COMMAND, 116, 0), OutsideDelivery::Posted);
    EXPECT_EQ(PostFromOutside(owner_, WM_HELP, 0, 0), OutsideDelivery::Posted);
    platform::user::RemoveMessagesFor(owner_);
    EXPECT_TRUE(log.empty());
    DestroyWindow(bystander);
    Platform_SetLogSink(nullptr, nullptr);
}

// The keyboard goes to the innermost modal window even where the focus was
// left in a window under it (here a box's button).
TEST_F(ModalLoopTest, KeysGoToTheInnermostModalWindowNotToTheFocusUnderIt)
{
    HWND modal = nullptr, focusUnder = nullptr;
    std::vector<HWND> keyTargets;
    // A box is up with the focus on its button; its owner then runs a modal
    // loop over it for a window that does not take the focus.
    g_ownerStep = [&] {
        bool done = false;
        modal =
            CreateWindowExW(0, u"Recorder", u"Modal", WS_POPUP | WS_VISIBLE, 20, 20, 100, 100, owner_, nullptr, nullptr, nullptr);
        focusUnder = GetFocus();
        then([&] {
            uitest::Seen().clear();
            key(VK_RETURN);
            drain();
            for (const MSG& m : uitest::Seen())
                if (m.message == WM_KEYDOWN) keyTargets.push_back(m.hwnd);
            done = true;
        });
        platform::user::RunModalLoop(modal, done);
        DestroyWindow(modal);
    };
    then([this] { PostMessageW(owner_, RunStepMessage, 0, 0); });
    then([] { key(VK_ESCAPE); });
    runOuterBox();
    g_ownerStep = nullptr;
    ASSERT_NE(focusUnder, nullptr) << "the box's button had the focus";
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(keyTargets, (std::vector<HWND>{modal})) << "the key went to the modal window, not to the focus under it";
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
