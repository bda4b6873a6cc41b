// The window manager on a headless screen: messages sent at creation and
// destruction, placement, painting clipped to what shows, input routing and
// the end of input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless/headless_screen.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "user/window_manager.h"

namespace {

// Every message RecordingProc receives, in order, plus every message SolidProc receives except
// WM_PAINT. SetUp empties it, and tests clear it again just before the step whose messages they
// count.
std::vector<UINT> g_messages;

// It records first and then hands the message to DefWindowProcW, so these windows keep the default
// behaviour. A test relies on this when WM_CLOSE destroys the window.
LRESULT RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    g_messages.push_back(m);
    return DefWindowProcW(w, m, wp, lp);
}

// Paints its client area in the colour kept in its user data.
LRESULT SolidProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    // WM_PAINT returns before the recording line, so paints never reach g_messages.
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        // Each paint builds a fresh brush from GWL_USERDATA, and the brush is deleted once the
        // fill is done. Changing the user data therefore changes the colour at the next paint.
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(w, GWL_USERDATA)));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(w, &ps);
        return 0;
    }
    g_messages.push_back(m);
    return DefWindowProcW(w, m, wp, lp);
}

// Each test starts a 240 x 320 headless screen and registers the two classes above, both with a
// white background brush.
class WindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform_StartHeadless(240, 320));
        g_messages.clear();
        for (auto [name, proc] : {std::pair{u"Recording", &RecordingProc}, std::pair{u"Solid", &SolidProc}}) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = proc;
            wc.hbrBackground = GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = name;
            RegisterClassW(&wc);
        }
    }
    void TearDown() override
    {
        // The platform is stopped first and then both classes are unregistered, so the next SetUp
        // registers them afresh. RegisterClassW's result is never checked there.
        Platform_Stop();
        UnregisterClassW(u"Recording", nullptr);
        UnregisterClassW(u"Solid", nullptr);
    }
    // Handles everything queued and every pending paint, without waiting.
    static void Drain()
    {
        // PeekMessageW with PM_REMOVE returns false as soon as the queue is empty, so Drain never
        // blocks.
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    static COLORREF ScreenPixel(int x, int y)
    {
        // This reads through the screen's own context, not a window's. It sees the final pixel,
        // whichever window drew it.
        HDC dc = GetDC(nullptr);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(nullptr, dc);
        return c;
    }
};

// A headless screen that keeps the parts it was last asked to show.
class PresentRecordingScreen : public platform::backend::HeadlessScreen {
public:
    // The screen is 240 x 320 at scale 1.0. It writes into the caller's vector by reference, so
    // that vector must outlive the screen; the test calls Platform_Stop before its vector goes out
    // of scope.
    explicit PresentRecordingScreen(std::vector<std::string>& shown)
        : HeadlessScreen(platform::backend::ScreenOptions{240, 320, 1, u"test", 1.0, ""}), shown_(shown)
    { }
    using Screen::present;
    void present(std::span<const platform::backend::ScreenRect> parts) override
    {
        // Clearing first means shown_ holds only the last call's parts. Each part is written as
        // "x,y WxH"; for example, ScreenRect{2, 3, 10, 5} becomes "2,3 10x5".
        shown_.clear();
        for (const auto& r : parts)
            shown_.push_back(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                             std::to_string(r.height));
    }

private:
    std::vector<std::string>& shown_;
};

// What was drawn in one frame reaches the screen as the parts drawn, not as
// the box around them: two corners of the screen are two small parts.
TEST(WindowManagerPresent, TheScreenIsShownThePartsDrawnNotTheBoxAroundThem)
{
    std::vector<std::string> shown;
    // StartScreen takes the unique_ptr, so the platform owns the screen until Platform_Stop.
    ASSERT_TRUE(platform::startup::StartScreen(std::make_unique<PresentRecordingScreen>(shown)));
    HDC dc = GetDC(nullptr);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT top{2, 3, 12, 8}, bottom{220, 300, 236, 316};
    FillRect(dc, &top, black);
    FillRect(dc, &bottom, black);
    ReleaseDC(nullptr, dc);
    // Two separate fills give two parts: top {2,3,12,8} is 10 x 5 at 2,3, and bottom
    // {220,300,236,316} is 16 x 16 at 220,300. A single box around both would instead have been
    // 234 x 313.
    platform::user::PresentDirty();
    EXPECT_EQ(shown, (std::vector<std::string>{"2,3 10x5", "220,300 16x16"}));

    // Nothing drawn since: nothing to show.
    shown.clear();
    // This passes whether present is not called at all or is called with no parts, since either
    // way the vector stays empty.
    platform::user::PresentDirty();
    EXPECT_TRUE(shown.empty());
    Platform_Stop();
}

TEST_F(WindowManager, CreationSendsCreateThenSizeAndDefaultsToTheWholeScreen)
{
    // With every position and size left to CW_USEDEFAULT, the window takes the whole 240 x 320
    // screen.
    HWND w = CreateWindowExW(WS_EX_WINDOWEDGE, u"Recording", u"Title", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Asserting the size first keeps the two index reads below within the vector.
    ASSERT_GE(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0], static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(g_messages[1], static_cast<UINT>(WM_SIZE));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, 320);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetForegroundWindow(), w);
    EXPECT_EQ(FindWindowW(u"recording", u"Title"), w) << "class names compare without case";
    EXPECT_EQ(FindWindowW(u"Recording", u"title"), nullptr) << "window names compare exactly";
}

TEST_F(WindowManager, CloseDestroysWindowAndChildrenAndPostsNothingAfterwards)
{
    HWND w = CreateWindowExW(0, u"Recording", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"Recording", u"", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, w, nullptr, nullptr, nullptr);
    ASSERT_TRUE(child);
    // The posted message waits in the queue for the child. Once both windows are destroyed it must
    // be gone, which the final PeekMessageW checks.
    PostMessageW(child, WM_USER, 0, 0);
    g_messages.clear();
    SendMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(child));
    const std::vector<UINT> destroyed(g_messages.begin(), g_messages.end());
    // There are two WM_DESTROY messages, one for the window and one for its child, because both
    // use the recording class.
    EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), static_cast<UINT>(WM_DESTROY)), 2);
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_REMOVE)) << "messages for a destroyed window are dropped";
}

// A control's state hangs off its window: freed with the window even when
// the control never lets it go, and replaced when a window asks for a state
// of another kind.
int g_probesFreed = 0;

// The destructor is the only thing that counts, so g_probesFreed tells how many Probe states have
// been freed.
struct Probe : ControlState {
    ~Probe() override { ++g_probesFreed; }
};
struct OtherProbe : ControlState { };

LRESULT KeepsStateProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    // WM_CREATE attaches a Probe to each window of this class, and the procedure never releases
    // it.
    if (m == WM_CREATE) platform::user::ControlStateOf<Probe>(w);
    return DefWindowProcW(w, m, wp, lp);
}

TEST_F(WindowManager, AControlsStateIsFreedWithItsWindow)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &KeepsStateProc;
    wc.lpszClassName = u"KeepsState";
    RegisterClassW(&wc);
    g_probesFreed = 0;
    HWND w = CreateWindowExW(0, u"KeepsState", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"KeepsState", u"", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, w, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w && child);
    ASSERT_NE(platform::user::FindControlState<Probe>(child), nullptr);
    EXPECT_EQ(platform::user::FindControlState<OtherProbe>(child), nullptr);

    // The child already has a Probe, so asking for an OtherProbe destroys the Probe: the count
    // goes from 0 to 1.
    platform::user::ControlStateOf<OtherProbe>(child);
    EXPECT_EQ(g_probesFreed, 1) << "a state of another kind replaces the old one";
    EXPECT_NE(platform::user::FindControlState<OtherProbe>(child), nullptr);

    // Destroying the parent also destroys the child. The child's OtherProbe does not count, while
    // the parent's Probe raises the count to 2.
    DestroyWindow(w);
    EXPECT_EQ(g_probesFreed, 2) << "the window's own state goes with it";
    UnregisterClassW(u"KeepsState", nullptr);
}

TEST_F(WindowManager, MoveSendsPositionThenSizeOnlyWhenTheSizeChanged)
{
    HWND w = CreateWindowExW(0, u"Recording", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    g_messages.clear();
    // Only the position changes here (the size stays 100 x 100), so exactly one
    // WM_WINDOWPOSCHANGED arrives and no WM_SIZE.
    MoveWindow(w, 0, 10, 100, 100, FALSE);
    EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), static_cast<UINT>(WM_WINDOWPOSCHANGED)), 1);
    EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), static_cast<UINT>(WM_SIZE)), 0);
    g_messages.clear();
    MoveWindow(w, 0, 10, 120, 90, FALSE);
    EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), static_cast<UINT>(WM_SIZE)), 1);
    RECT c;
    GetClientRect(w, &c);
    // With no frame styles, the client area has the full new window size of 120 x 90.
    EXPECT_EQ(c.right, 120);
    EXPECT_EQ(c.bottom, 90);
}

TEST_F(WindowManager, DrawingIsClippedToWhatShowsAndUncoveringRepaints)
{
    HWND back = CreateWindowExW(0, u"Solid", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(back, GWL_USERDATA, RGB(255, 0, 0));
    // The front popup covers pixels 50 to 89 on both axes. That is why 89,89 is blue and 90,90 is
    // the first pixel outside it.
    HWND front = CreateWindowExW(0, u"Solid", u"", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(front, GWL_USERDATA, RGB(0, 0, 255));
    Drain();
    EXPECT_EQ(ScreenPixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(60, 60), RGB(0, 0, 255));

    // A window context of the back window may draw at any time, yet never
    // over the window in front.
    HDC dc = GetDC(back);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT all{0, 0, 240, 320};
    FillRect(dc, &all, green);
    EXPECT_EQ(ScreenPixel(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(ScreenPixel(60, 60), RGB(0, 0, 255));
    EXPECT_EQ(ScreenPixel(89, 89), RGB(0, 0, 255));
    EXPECT_EQ(ScreenPixel(90, 90), RGB(0, 255, 0));

    // Destroying the front window hands its area back to the one below.
    DestroyWindow(front);
    // The same dc is used again after DestroyWindow. Pixel 60,60 now turns green, so the context's
    // clip follows the changed window stack.
    FillRect(dc, &all, green);
    EXPECT_EQ(ScreenPixel(60, 60), RGB(0, 255, 0)) << "the held context sees the new geometry";
    DeleteObject(green);
    ReleaseDC(back, dc);
    // DestroyWindow left the uncovered square invalid. Draining lets SolidProc repaint it red,
    // covering the green that the held context drew.
    Drain();
    EXPECT_EQ(ScreenPixel(60, 60), RGB(255, 0, 0)) << "the uncovered part was painted again";
}

TEST_F(WindowManager, AFrameIsNeverDrawnOverTheWindowsInFront)
{
    // The back window gets a caption, and the front window covers its left 120 x 40.
    HWND back = CreateWindowExW(0, u"Solid", u"MMMMMMMMMMMMMMMM", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 240, 100, nullptr,
                                nullptr, nullptr, nullptr);
    HWND front = CreateWindowExW(0, u"Solid", u"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 40, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(front, GWL_USERDATA, RGB(0, 0, 255));
    Drain();
    // A new title repaints the back window's caption, which the front one covers on the left.
    SetWindowTextW(back, u"WWWWWWWWWWWWWWWWWWWWWW");
    Drain();
    // After the caption is redrawn with a longer title, every pixel of the front window must still
    // be blue.
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 40; ++y) ASSERT_EQ(ScreenPixel(x, y), RGB(0, 0, 255)) << x << "," << y;
    bool captionDrawn = false;
    // This scans the caption band to the right of the front window (x 121 to 238, y 2 to 17) for
    // any white pixel. The scan stops at the first one found.
    for (int x = 121; x < 239 && !captionDrawn; ++x)
        for (int y = 2; y < 18; ++y) captionDrawn = captionDrawn || ScreenPixel(x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(captionDrawn) << "the title shows where nothing covers it";
}

TEST_F(WindowManager, ValidatingPartOfTheInvalidAreaKeepsItForPainting)
{
    HWND w = CreateWindowExW(0, u"Solid", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    Drain();
    MSG m;
    RECT part{0, 0, 10, 10}, all{0, 0, 100, 100};
    // The whole client area is made invalid and then only its 10 x 10 corner is validated.
    // PM_NOREMOVE lets the check look for WM_PAINT without taking it off the queue.
    InvalidateRect(w, nullptr, FALSE);
    ValidateRect(w, &part);
    EXPECT_TRUE(PeekMessageW(&m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "still to be painted";
    ValidateRect(w, &all);
    EXPECT_FALSE(PeekMessageW(&m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    InvalidateRect(w, &part, FALSE);
    // A null rectangle validates the whole client area, so the corner invalidated just before is
    // cleared too.
    ValidateRect(w, nullptr);
    EXPECT_FALSE(PeekMessageW(&m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(WindowManager, ChildrenAreClippedOutOfTheirParentAndInsideIt)
{
    HWND parent = CreateWindowExW(0, u"Solid", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(parent, GWL_USERDATA, RGB(255, 0, 0));
    // The child reaches from 80 to 130, which is past the parent's right and bottom edges at 100.
    HWND child = CreateWindowExW(0, u"Solid", u"", WS_CHILD | WS_VISIBLE, 80, 80, 50, 50, parent, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(child, GWL_USERDATA, RGB(0, 0, 255));
    Drain();
    EXPECT_EQ(ScreenPixel(85, 85), RGB(0, 0, 255));
    EXPECT_EQ(ScreenPixel(79, 79), RGB(255, 0, 0));
    EXPECT_NE(ScreenPixel(105, 105), RGB(0, 0, 255)) << "a child never draws outside its parent";
}

TEST_F(WindowManager, PenAndKeysGoToTheirWindows)
{
    HWND w = CreateWindowExW(0, u"Recording", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"Recording", u"", WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, w, nullptr, nullptr, nullptr);
    Drain();
    // Input comes from the screen through the sink the window manager gives it.
    std::vector<MSG> seen;
    // This collects every non-paint message in the order it is dispatched.
    auto run = [&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message != WM_PAINT) seen.push_back(m);
            DispatchMessageW(&m);
        }
    };
    auto* input = platform::user::InputEventSink();
    // 110,120 falls in the child at 100,100, so its WM_LBUTTONDOWN carries client coordinates
    // 10,20. Two pen downs and ups plus one key down make the five messages expected.
    input->penDown(110, 120);
    input->penUp(110, 120);
    input->penDown(5, 6);
    input->penUp(5, 6);
    input->key(VK_NEXT, true);
    run();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].hwnd, child);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), 20);
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(seen[2].hwnd, w);
    EXPECT_EQ(GET_X_LPARAM(seen[2].lParam), 5);
    EXPECT_EQ(seen[4].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(seen[4].wParam, static_cast<WPARAM>(VK_NEXT));
    EXPECT_EQ(seen[4].hwnd, w) << "keys go to the active window when nothing has the focus";
}

TEST_F(WindowManager, EndOfInputClosesTheMainWindowSoTheLoopEnds)
{
    // This window has no parent. Its WM_CLOSE is caught by RecordingProc before DefWindowProcW
    // destroys it.
    CreateWindowExW(0, u"Recording", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    int handled = 0;
    // The headless screen has no input source here, so input has ended: the
    // main window gets WM_CLOSE, DefWindowProc destroys it, and with nothing
    // left the loop is ended with the quit message.
    while (GetMessageW(&m, nullptr, 0, 0) > 0 && handled < 1000) {
        DispatchMessageW(&m);
        ++handled;
    }
    EXPECT_LT(handled, 1000);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), static_cast<UINT>(WM_CLOSE)), g_messages.end());
}

}  // namespace
