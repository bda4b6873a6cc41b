// The pointer on a headless screen: the three buttons and their messages,
// the keys held in wParam, click counting by time and distance, capture
// through a drag that ends outside and through the capturing window's end,
// and the script lines that drive all of it.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automation/script.h"
#include "backend/headless/headless_screen.h"
#include "clipboard/clipboard_internal.h"
#include "gdi/gdi_internal.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "user/window_manager.h"

namespace {

using platform::backend::MouseButton;

// Every pointer message and WM_CAPTURECHANGED that reaches RecordingProc, in the order it arrives;
// all tests share it, so Make and the tests clear it before each stage. Only hwnd, message, wParam
// and lParam are filled in; time and pt stay zero.
std::vector<MSG> g_seen;

// The range check treats the pointer messages as one run from WM_MOUSEMOVE to WM_LBUTTONTRIPLECLK.
// WM_CAPTURECHANGED lies outside that run, so it is named on its own, which lets the capture test
// see it.
bool IsPointerMessage(UINT m) { return (m >= WM_MOUSEMOVE && m <= WM_LBUTTONTRIPLECLK) || m == WM_CAPTURECHANGED; }

// Both classes use this procedure. It records and then hands every message to DefWindowProcW, so
// default handling still happens.
LRESULT RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (IsPointerMessage(m)) g_seen.push_back(MSG{w, m, wp, lp, 0, {0, 0}});
    return DefWindowProcW(w, m, wp, lp);
}

class Pointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The headless screen is 240 by 320, the same as Make's default size, so a window made
        // with no arguments covers the whole screen.
        ASSERT_TRUE(Platform_StartHeadless(240, 320));
        RegisterClasses();
    }
    static void RegisterClasses()
    {
        g_seen.clear();
        // The two classes differ only in CS_DBLCLKS. Only "Clicks" should receive double and
        // triple click messages.
        for (auto [name, style] : {std::pair{u"Plain", 0u}, std::pair{u"Clicks", static_cast<UINT>(CS_DBLCLKS)}}) {
            WNDCLASSW wc{};
            wc.style = style;
            wc.lpfnWndProc = &RecordingProc;
            wc.hbrBackground = GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = name;
            RegisterClassW(&wc);
        }
    }
    // The platform is stopped, then both classes are unregistered, so the next test's SetUp can
    // register them again on a new screen.
    void TearDown() override
    {
        Platform_Stop();
        UnregisterClassW(u"Plain", nullptr);
        UnregisterClassW(u"Clicks", nullptr);
    }
    // A window is top-level unless a parent is given. Draining and clearing after creation drops
    // any pointer messages that creation caused, so each test starts with an empty log.
    static HWND Make(LPCWSTR cls, int x = 0, int y = 0, int w = 240, int h = 320, HWND parent = nullptr)
    {
        HWND window =
            CreateWindowExW(0, cls, u"", WS_VISIBLE | (parent ? WS_CHILD : 0), x, y, w, h, parent, nullptr, nullptr, nullptr);
        Drain();
        g_seen.clear();
        return window;
    }
    // Input from the sink is queued, so tests Drain before reading g_seen; only then does
    // RecordingProc see the messages.
    static void Drain()
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    static platform::backend::EventSink* Input() { return platform::user::InputEventSink(); }
    // pressTime stamps the press that follows with a time, and click counting compares these
    // times. Presses made by penDown without a stamp never join a series, as the last stage of the
    // series test shows.
    static void Press(int x, int y, uint32_t time)
    {
        Input()->pressTime(time);
        Input()->buttonDown(MouseButton::Left, x, y);
        Input()->buttonUp(MouseButton::Left, x, y);
    }
    // The button messages seen, in order (moves and the rest left out).
    static std::vector<UINT> Presses()
    {
        std::vector<UINT> out;
        for (const MSG& m : g_seen)
            if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK || m.message == WM_LBUTTONTRIPLECLK)
                out.push_back(m.message);
        return out;
    }
};

// The default double-click time is 400 ms and the box is 4 pixels wide, so a second press within 2
// pixels either way counts. For example dx=2, dy=-2 is a double click, while dx=3 or dy=-3 is a
// plain press.
TEST_F(Pointer, TheSecondPressIsADoubleClickOnlyWithinTheTimeAndTheBox)
{
    struct Case {
        const char* what;
        uint32_t firstTime;
        uint32_t gapMs;
        int dx, dy;
        // A value of 0 goes through SetDoubleClickTime(0), which restores the default 400 ms
        // rather than setting zero.
        UINT doubleClickMs;  // 0: the default
        UINT second;
    };
    const Case cases[] = {
        {"at once, same spot", 1000, 0, 0, 0, 0, WM_LBUTTONDBLCLK},
        {"at the time limit", 1000, 400, 0, 0, 0, WM_LBUTTONDBLCLK},
        {"just after it", 1000, 401, 0, 0, 0, WM_LBUTTONDOWN},
        {"a corner of the box", 1000, 100, 2, -2, 0, WM_LBUTTONDBLCLK},
        {"just right of the box", 1000, 100, 3, 0, 0, WM_LBUTTONDOWN},
        {"just above the box", 1000, 100, 0, -3, 0, WM_LBUTTONDOWN},
        {"a longer time set", 1000, 550, 0, 0, 600, WM_LBUTTONDBLCLK},
        {"a shorter time set", 1000, 250, 0, 0, 200, WM_LBUTTONDOWN},
        {"across the clock's wrap", 0xFFFFFF00u, 0x110, 0, 0, 0, WM_LBUTTONDBLCLK},
    };
    HWND w = Make(u"Clicks");
    // These defaults are asserted first because the case boundaries of 400 ms and ±2 pixels depend
    // on them.
    ASSERT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
    ASSERT_EQ(GetDoubleClickTime(), 400u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting the input state keeps the previous case's second press from starting a series
        // with this case's first press.
        platform::user::ResetInput();
        // The time is set in every case, including 0, so a 600 or 200 from an earlier case does
        // not carry over.
        SetDoubleClickTime(c.doubleClickMs);
        g_seen.clear();
        Press(100, 100, c.firstTime);
        // The sum wraps in uint32_t. For the wrap case, 0xFFFFFF00 + 0x110 = 0x10, and the gap is
        // still 0x110 = 272 ms, under 400, so it is a double click.
        Press(100 + c.dx, 100 + c.dy, c.firstTime + c.gapMs);
        Drain();
        EXPECT_EQ(Presses(), (std::vector<UINT>{WM_LBUTTONDOWN, c.second}));
        ASSERT_FALSE(g_seen.empty());
        EXPECT_EQ(g_seen.back().hwnd, w);
    }
}

// A screen whose desktop has pointer settings, put in place of the running
// one for a test and given back at its end.
class DesktopScreen : public platform::backend::HeadlessScreen {
public:
    // On construction the object records the running screen and installs itself; the destructor
    // puts the recorded one back. Its lifetime as a local therefore bounds the test's desktop
    // settings.
    DesktopScreen() : HeadlessScreen(Options()), running_(platform::gdi::CurrentScreen()) { platform::gdi::SetScreen(this); }
    ~DesktopScreen() override { platform::gdi::SetScreen(running_); }
    // The settings are returned as they stand, so a test can change the public field at any point
    // and the next query sees the new value.
    platform::backend::PointerSettings pointerSettings() override { return settings; }
    // The first field is the double-click time and the second is the drag threshold. A zero field
    // means the desktop gives no value, and the platform's own value is used: {200, 0} yields a
    // drag of 4, and {} yields 400 ms.
    platform::backend::PointerSettings settings;

private:
    static platform::backend::ScreenOptions Options()
    {
        platform::backend::ScreenOptions options;
        options.width = 240;
        options.height = 320;
        return options;
    }
    platform::backend::Screen* running_;
};

TEST_F(Pointer, TheDesktopsDoubleClickTimeAndDragThresholdApplyUnlessTheProgramSetsATime)
{
    HWND w = Make(u"Clicks");
    ASSERT_TRUE(w);
    DesktopScreen desktop;
    // Returns the second press's message, or WM_NULL if there were not exactly two presses. Both
    // presses are at the same spot, so only the gap decides.
    const auto secondPress = [](uint32_t gapMs) {
        platform::user::ResetInput();
        g_seen.clear();
        Press(100, 100, 1000);
        Press(100, 100, 1000 + gapMs);
        Drain();
        const std::vector<UINT> presses = Presses();
        return presses.size() == 2 ? presses[1] : WM_NULL;
    };
    // A 550 ms gap is within the desktop's 600 ms but past the default 400, so the double click
    // proves the desktop value is in use.
    desktop.settings = {600, 10};
    EXPECT_EQ(GetDoubleClickTime(), 600u);
    EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 10);
    EXPECT_EQ(GetSystemMetrics(SM_CYDRAG), 10);
    EXPECT_EQ(secondPress(550), static_cast<UINT>(WM_LBUTTONDBLCLK));

    // Here 250 ms is past the desktop's 200 although it is under the default 400.
    desktop.settings = {200, 0};
    EXPECT_EQ(secondPress(250), static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 4) << "the platform's own where the desktop says nothing";

    SetDoubleClickTime(500);
    EXPECT_EQ(GetDoubleClickTime(), 500u) << "a time the program set wins";
    // Setting 0 drops the program's own time, and the desktop's 200 applies again.
    SetDoubleClickTime(0);
    EXPECT_EQ(GetDoubleClickTime(), 200u);

    // Empty settings bring back the defaults: 400 ms, so a 401 ms gap is a plain press.
    desktop.settings = {};
    EXPECT_EQ(GetDoubleClickTime(), 400u);
    EXPECT_EQ(secondPress(401), static_cast<UINT>(WM_LBUTTONDOWN));
}

TEST_F(Pointer, ASeriesCountsToThreeOnlyForClassesThatAskAndBreaksOnAnythingElse)
{
    // The two windows sit side by side, each 120 wide, so x=118 falls in "Clicks" and x=121 in
    // "Plain".
    HWND clicks = Make(u"Clicks", 0, 0, 120, 320);
    HWND plain = Make(u"Plain", 120, 0, 120, 320);
    ASSERT_TRUE(clicks && plain);

    // The presses are 100 ms apart, well within 400 ms. The fourth press would be a fourth click,
    // but the count stops at three and starts again.
    for (uint32_t t = 0; t < 4; ++t) Press(50, 50, 5000 + 100 * t);
    Drain();
    EXPECT_EQ(Presses(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONTRIPLECLK, WM_LBUTTONDOWN}))
        << "a fourth press starts a new series";

    g_seen.clear();
    for (uint32_t t = 0; t < 3; ++t) Press(180, 50, 9000 + 100 * t);
    Drain();
    EXPECT_EQ(Presses(), (std::vector<UINT>(3, WM_LBUTTONDOWN))) << "a class without CS_DBLCLKS hears plain presses";

    // Another button in between, a press on another window, or presses
    // without a time each break the series.
    g_seen.clear();
    Press(50, 50, 20000);
    Input()->buttonDown(MouseButton::Right, 50, 50);
    Input()->buttonUp(MouseButton::Right, 50, 50);
    Press(50, 50, 20100);
    Drain();
    EXPECT_EQ(Presses(), (std::vector<UINT>(2, WM_LBUTTONDOWN)));

    g_seen.clear();
    // The third press returns to the first press's spot within the time, yet it is still a plain
    // press: the press on the other window ended the series.
    Press(118, 50, 30000);
    Press(121, 50, 30050);  // within the box, but on the other window
    Press(118, 50, 30100);
    Drain();
    EXPECT_EQ(Presses(), (std::vector<UINT>(3, WM_LBUTTONDOWN)));

    g_seen.clear();
    // These pen presses carry no pressTime stamp.
    Input()->penDown(50, 50);
    Input()->penUp(50, 50);
    Input()->penDown(50, 50);
    Input()->penUp(50, 50);
    Drain();
    EXPECT_EQ(Presses(), (std::vector<UINT>(2, WM_LBUTTONDOWN))) << "presses without a time are single clicks";
}

// wParam shows the state after the event: a down message includes its own button, and an up
// message has already lost it. WM_LBUTTONUP, for example, carries MK_RBUTTON but not MK_LBUTTON.
TEST_F(Pointer, EveryPointerMessageCarriesTheButtonsAndKeysHeld)
{
    HWND w = Make(u"Plain");
    auto* in = Input();
    in->key(VK_SHIFT, true);
    in->buttonDown(MouseButton::Left, 10, 10);
    in->penMove(20, 20);
    in->key(VK_CONTROL, true);
    in->buttonDown(MouseButton::Right, 20, 20);
    in->penMove(30, 30);
    in->buttonUp(MouseButton::Left, 30, 30);
    in->key(VK_SHIFT, false);
    in->buttonDown(MouseButton::Middle, 30, 30);
    in->buttonUp(MouseButton::Right, 30, 30);
    in->key(VK_CONTROL, false);
    in->buttonUp(MouseButton::Middle, 30, 30);
    in->penMove(40, 40);
    Drain();
    struct Expected {
        UINT message;
        WPARAM keys;
    };
    const Expected expected[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT},
        {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL},
        {WM_LBUTTONUP, MK_RBUTTON | MK_SHIFT | MK_CONTROL},
        {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON | MK_CONTROL},
        {WM_RBUTTONUP, MK_MBUTTON | MK_CONTROL},
        {WM_MBUTTONUP, 0},
        {WM_MOUSEMOVE, 0},
    };
    // Nine messages are expected: one for each button event and each move, and none for the key
    // changes alone.
    ASSERT_EQ(g_seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_seen[i].hwnd, w);
        EXPECT_EQ(g_seen[i].message, expected[i].message);
        EXPECT_EQ(g_seen[i].wParam, expected[i].keys);
    }
}

TEST_F(Pointer, RightAndMiddleButtonsReachTheWindowPressedEvenWhenReleasedOutside)
{
    HWND main = Make(u"Plain");
    HWND child = Make(u"Plain", 100, 100, 50, 50, main);
    // The child's client origin is at screen (100,100). The press at (110,120) arrives as (10,20),
    // and the release at (5,6) arrives as (-95,-94) on the same child, even though it lies outside
    // it.
    for (MouseButton b : {MouseButton::Right, MouseButton::Middle}) {
        g_seen.clear();
        Input()->buttonDown(b, 110, 120);
        Input()->penMove(5, 6);
        Input()->buttonUp(b, 5, 6);
        // A release of a button that is not down goes nowhere.
        Input()->buttonUp(b, 110, 120);
        Drain();
        const UINT down = b == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        const UINT up = b == MouseButton::Right ? WM_RBUTTONUP : WM_MBUTTONUP;
        ASSERT_EQ(g_seen.size(), 3u);
        // Every message, including the release outside, goes to the child that was pressed.
        for (const MSG& m : g_seen) EXPECT_EQ(m.hwnd, child);
        EXPECT_EQ(g_seen[0].message, down);
        EXPECT_EQ(GET_X_LPARAM(g_seen[0].lParam), 10);
        EXPECT_EQ(GET_Y_LPARAM(g_seen[0].lParam), 20);
        EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_MOUSEMOVE));
        EXPECT_EQ(g_seen[2].message, up);
        EXPECT_EQ(GET_X_LPARAM(g_seen[2].lParam), -95);
        EXPECT_EQ(GET_Y_LPARAM(g_seen[2].lParam), -94);
    }
    // The button held the pointer for the child only while it was down, and no capture is left
    // behind afterwards.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Pointer, CaptureHoldsThroughADragOutsideAndGoesWithItsWindow)
{
    HWND main = Make(u"Plain");
    HWND child = Make(u"Plain", 100, 100, 50, 50, main);
    Input()->penDown(110, 110);
    Drain();
    // The press itself leaves no capture that GetCapture reports, so SetCapture returns no earlier
    // holder.
    EXPECT_EQ(SetCapture(child), nullptr);
    Input()->penMove(300, 400);  // outside the child and the screen
    Input()->penUp(1, 1);
    Drain();
    // The first recorded message is the press. The move to (300,400) and the release both follow
    // it to the child.
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(g_seen[1].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(g_seen[2].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(g_seen[2].hwnd, child) << "the release outside still ends the drag in the capturing window";
    // The release at screen x=1 minus the child's origin at 100 gives -99.
    EXPECT_EQ(GET_X_LPARAM(g_seen[2].lParam), -99);

    // While the capture lasts, presses anywhere go to it too.
    g_seen.clear();
    Input()->buttonDown(MouseButton::Right, 5, 5);
    Input()->buttonUp(MouseButton::Right, 5, 5);
    Drain();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].hwnd, child);

    g_seen.clear();
    // WM_CAPTURECHANGED is sent during ReleaseCapture itself, so it is in g_seen without a Drain.
    ReleaseCapture();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_CAPTURECHANGED));
    EXPECT_EQ(g_seen[0].hwnd, child);
    EXPECT_EQ(GetCapture(), nullptr);

    // Destroyed in the middle of a drag it holds the capture for: nothing of
    // it stays, and the rest of the drag goes nowhere.
    Input()->penDown(110, 110);
    SetCapture(child);
    DestroyWindow(child);
    EXPECT_EQ(GetCapture(), nullptr);
    // The new window takes the destroyed child's place and size, so the later moves would fall on
    // it by position.
    HWND other = Make(u"Plain", 100, 100, 50, 50, main);
    EXPECT_EQ(GetCapture(), nullptr) << "a new window never inherits the capture";
    Input()->penMove(120, 120);
    Input()->penUp(120, 120);
    Drain();
    // The rest of the drag started on the destroyed child, and the window now under it receives
    // none of it.
    EXPECT_TRUE(g_seen.empty());
    Input()->penDown(110, 110);
    Input()->penUp(110, 110);
    Drain();
    ASSERT_EQ(g_seen.size(), 2u);
    // A fresh press after the drag reaches the new window normally.
    EXPECT_EQ(g_seen[0].hwnd, other);
}

TEST_F(Pointer, AMiddleClickPastesNothing)
{
    // The desktop habit of pasting the primary selection with the middle
    // button is not the program's: an edit control keeps its text whatever
    // the clipboard and the primary selection hold.
    HWND main = Make(u"Plain");
    // The press at (50,20) lands inside this edit, which spans x 10 to 210 and y 10 to 34.
    HWND edit = CreateWindowExW(0, u"EDIT", u"kept", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, main, nullptr, nullptr, nullptr);
    ASSERT_TRUE(edit);
    // The edit's own procedure behind one that notes the middle button.
    static WNDPROC editProc = nullptr;
    // These are statics because the replacement procedure is a lambda with no captures. The unary
    // plus turns it into a plain function pointer, and it can reach only static state.
    static int middlePresses = 0;
    // The count proves the middle press reached the edit, so the unchanged text means the press
    // was ignored, not lost on the way.
    middlePresses = 0;
    editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWL_WNDPROC));
    SetWindowLongPtrW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          if (m == WM_MBUTTONDOWN) ++middlePresses;
                          return CallWindowProcW(editProc, w, m, wp, lp);
                      }));
    SetFocus(edit);
    const std::u16string clip = u"from the clipboard";
    // The clipboard receives the UTF-16 bytes including the terminating zero, so (size + 1) * 2
    // bytes.
    ASSERT_TRUE(platform::clipboard::SetFromOutside(
        CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(clip.c_str()), (clip.size() + 1) * 2)));
    ASSERT_TRUE(SetPrimarySelectionText(u"selected"));
    Input()->buttonDown(MouseButton::Middle, 50, 20);
    Input()->buttonUp(MouseButton::Middle, 50, 20);
    Drain();
    WCHAR text[64] = {};
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(middlePresses, 1);
    EXPECT_EQ(std::u16string(text), u"kept");
}

// The script lines of the pointer, run line by line on a screen of their own.
class PointerScript : public Pointer {
protected:
    // SetUp is left empty because Run starts its own screen through startup::StartScreen. TearDown
    // still stops the platform and unregisters the classes.
    void SetUp() override { }
    void TearDown() override { Pointer::TearDown(); }
    // This is the log sink callback. The self pointer given to Platform_SetLogSink is this
    // fixture, and each log line is appended to log_.
    static void Collect(const char* line, void* self) { static_cast<PointerScript*>(self)->log_.push_back(line); }

    bool Run(const std::string& text, LPCWSTR cls)
    {
        using namespace platform;
        auto screen = std::make_unique<backend::HeadlessScreen>(backend::ScreenOptions{240, 320, 1, u"script", 1.0, {}});
        auto* headless = screen.get();
        // If the screen fails to start, Run returns false before any class or window exists.
        if (!startup::StartScreen(std::move(screen))) return false;
        RegisterClasses();
        Platform_SetLogSink(&Collect, this);
        // The window is made after the classes are registered on the new screen. It covers the
        // whole 240 by 320 screen, so every scripted point falls inside it.
        window_ = Make(cls);
        automation::Script script(std::make_unique<std::istringstream>(text), *headless);
        while (script.step()) Drain();
        // The sink is cleared so that log lines after Run no longer reach this fixture.
        Platform_SetLogSink(nullptr, nullptr);
        return !script.failed();
    }
    std::vector<std::string> log_;
    HWND window_ = nullptr;
};

TEST_F(PointerScript, LinesMakeTheClicksAndDragsTheyName)
{
    // The last three lines make a drag by hand. The release at (300,400) lies off the screen but
    // still reaches the window with those coordinates.
    ASSERT_TRUE(Run("double-tap 10 10\n"
                    "tap 10 10\n"
                    "tap 10 10\n"
                    "triple-tap 50 60\n"
                    "right-tap 70 80\n"
                    "middle-tap 90 100\n"
                    "shift-tap 5 6\n"
                    "drag-path 10 20 30 40 50 60\n"
                    "press 1 2\n"
                    "move 3 4\n"
                    "release 300 400\n",
                    u"Clicks"));
    struct Expected {
        UINT message;
        WPARAM keys;
        int x, y;
    };
    const Expected expected[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 10},
        {WM_LBUTTONUP, 0, 10, 10},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, 10, 10},
        {WM_LBUTTONUP, 0, 10, 10},
        // Two tap lines are never a double click.
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 10},
        {WM_LBUTTONUP, 0, 10, 10},
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 10},
        {WM_LBUTTONUP, 0, 10, 10},
        {WM_LBUTTONDOWN, MK_LBUTTON, 50, 60},
        {WM_LBUTTONUP, 0, 50, 60},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, 50, 60},
        {WM_LBUTTONUP, 0, 50, 60},
        {WM_LBUTTONTRIPLECLK, MK_LBUTTON, 50, 60},
        {WM_LBUTTONUP, 0, 50, 60},
        {WM_RBUTTONDOWN, MK_RBUTTON, 70, 80},
        {WM_RBUTTONUP, 0, 70, 80},
        {WM_MBUTTONDOWN, MK_MBUTTON, 90, 100},
        {WM_MBUTTONUP, 0, 90, 100},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 5, 6},
        {WM_LBUTTONUP, MK_SHIFT, 5, 6},
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20},
        {WM_MOUSEMOVE, MK_LBUTTON, 30, 40},
        {WM_MOUSEMOVE, MK_LBUTTON, 50, 60},
        {WM_LBUTTONUP, 0, 50, 60},
        {WM_LBUTTONDOWN, MK_LBUTTON, 1, 2},
        {WM_MOUSEMOVE, MK_LBUTTON, 3, 4},
        {WM_LBUTTONUP, 0, 300, 400},
    };
    ASSERT_EQ(g_seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_seen[i].hwnd, window_);
        EXPECT_EQ(g_seen[i].message, expected[i].message);
        EXPECT_EQ(g_seen[i].wParam, expected[i].keys);
        EXPECT_EQ(GET_X_LPARAM(g_seen[i].lParam), expected[i].x);
        EXPECT_EQ(GET_Y_LPARAM(g_seen[i].lParam), expected[i].y);
    }
}

// The first Run logs "primary none" because nothing is offered yet. The second script runs after
// the program offers text: its bare line logs the text quoted, with quote, backslash and newline
// escaped, and the line with a file name writes the raw bytes and logs nothing, hence two log
// lines in all.
TEST_F(PointerScript, PrimaryGetLogsTheOfferedTextAndWritesItsBytes)
{
    const std::string file = ::testing::TempDir() + "primary.txt";
    ASSERT_TRUE(Run("primary-get\n", u"Plain"));
    SetPrimarySelectionText(u"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \"a\\b\"\nline 2");
    EXPECT_TRUE(OwnsPrimarySelection());
    std::u16string text;
    ASSERT_TRUE(platform::clipboard::PrimaryText(text));
    // A second script on the same run reads what the program offers now.
    auto* headless = static_cast<platform::backend::HeadlessScreen*>(platform::startup::RunningScreen());
    Platform_SetLogSink(&Collect, this);
    platform::automation::Script script(std::make_unique<std::istringstream>("primary-get\nprimary-get " + file + "\n"),
                                        *headless);
    while (script.step()) Drain();
    Platform_SetLogSink(nullptr, nullptr);
    ASSERT_FALSE(script.failed());
    // Setting null gives up the selection, and after that nothing can be read.
    SetPrimarySelectionText(nullptr);
    EXPECT_FALSE(OwnsPrimarySelection());
    EXPECT_FALSE(platform::clipboard::PrimaryText(text));

    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0], "primary none");
    EXPECT_EQ(log_[1], "primary \"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \\\"a\\\\b\\\"\\nline 2\"");
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer holds up to 256 bytes and is then cut down to what fread actually read.
    std::string bytes(256, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    EXPECT_EQ(bytes, "\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \"a\\b\"\nline 2");
}

}  // namespace
