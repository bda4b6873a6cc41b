// The dialog manager: templates, placement in dialog units, the modal run
// and its result, the dialog keys, the caption's OK button, full-screen
// set-up, a window's own scroll bar, and dialogs whose window or owner goes
// away while they run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/window_dump.h"
#include "scripted_screen.h"
#include "user/dialog_template.h"

namespace {

using uitest::ScriptedScreen;

// Builds template bytes in the form the platform reads.
class TemplateBuilder {
public:
    // Lays out the dialog header in little-endian order: style, extended style, a count word that
    // control() patches, then x, y, cx and cy, then the caption as a length-prefixed run of UTF-16
    // units with no terminator. The font fields follow only when the style has DS_SETFONT.
    TemplateBuilder(DWORD style, DWORD exStyle, short cx, short cy, const std::u16string& caption, short x = 0, short y = 0)
    {
        dword(style);
        dword(exStyle);
        // Remembers where the count word sits so each added control can rewrite it in place.
        countAt_ = bytes_.size();
        word(0);
        for (short v : {x, y, cx, cy}) word(static_cast<WORD>(v));
        text(caption);
        // With DS_SETFONT the header carries point size 8 and the face "System"; the template
        // reader test and the font test expect exactly these back.
        if (style & DS_SETFONT) {
            word(8);
            text(u"System");
        }
    }
    // Appends one item: the style with WS_CHILD and WS_VISIBLE added, an extended style of 0,
    // position and size in dialog units, the id, then class and title in the caption's
    // length-prefixed form. Returns the builder so calls can be chained.
    TemplateBuilder& control(const std::u16string& cls, const std::u16string& title, WORD id, short x, short y, short cx,
                             short cy, DWORD style)
    {
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        for (short v : {x, y, cx, cy}) word(static_cast<WORD>(v));
        word(id);
        text(cls);
        text(title);
        ++count_;
        // After each control the count word's low byte is set to count_, so the header's count
        // follows every control added.
        bytes_[countAt_] = static_cast<uint8_t>(count_);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // The pointer aims into bytes_, so it holds only while the builder lives and no later
    // control() call grows the vector; each test keeps its builder in scope across
    // DialogBoxIndirectParamW.
    LPCDLGTEMPLATEW get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()); }

private:
    // Low byte first: 0x1234 is written as 0x34, then 0x12.
    void word(WORD w)
    {
        bytes_.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(w >> 8));
    }
    // Low word, then high word, which keeps the whole value little-endian.
    void dword(DWORD d)
    {
        word(static_cast<WORD>(d & 0xFFFF));
        word(static_cast<WORD>(d >> 16));
    }
    // The length counts UTF-16 units, not bytes: "OK" is written as 2 followed by two words.
    void text(const std::u16string& t)
    {
        word(static_cast<WORD>(t.size()));
        for (char16_t u : t) word(u);
    }
    std::vector<uint8_t> bytes_;
    size_t countAt_ = 0;
    int count_ = 0;
};

// A message of the test's own, posted to a dialog from inside its loop.
constexpr UINT DialogTestAppMessage = WM_USER + 0x100;

// The style most templates here share: DS_SETFONT makes the builder add the font fields, and
// DS_CENTER has the dialog centred on the screen.
constexpr DWORD Captioned = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT;

// What the test dialog procedure saw and does.
struct ProcState {
    LPARAM initParam = 0;
    // Returned from WM_INITDIALOG; TRUE has the manager focus the first tab stop, as the modal-run
    // test checks.
    BOOL initResult = TRUE;
    HWND focusAfterInit = nullptr;
    std::vector<int> commands;
    std::vector<int> scrollCodes;
    std::vector<LPARAM> scrollBars;
    std::vector<POINT> sizes;
    // When set, which is the default, a command ends the dialog with the command's id as its
    // result; destroyOnCommand is checked first and wins over it.
    bool endOnCommand = true;
    bool destroyOnCommand = false;
    // Taken in WM_INITDIALOG and released only in WM_DESTROY, so a test can draw with it while the
    // dialog runs.
    HDC keptDc = nullptr;
    HDC erasedWith = nullptr;
    bool fullScreen = false;
    int destroyed = 0;
    // Run when the dialog gets DialogTestAppMessage (a test posts it from inside the loop).
    std::function<void(HWND)> onApp;
};
// TestProc is a plain function and reaches the test only through this global, so SetUp and every
// looped case reset it to defaults.
ProcState g_proc;

// Records what the dialog manager sends. WM_COMMAND, WM_DESTROY and the test's own message return
// TRUE as handled; everything else returns FALSE and is left to the default handling.
BOOL TestProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        g_proc.initParam = lParam;
        if (g_proc.fullScreen) {
            // Has the shell set-up size the dialog to the whole screen with the input panel down
            // and no menu bar; the full-screen tests then expect a window as large as the screen.
            SHINITDLGINFO info{SHIDIM_FLAGS, dialog,
                               SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_FULLSCREENNOMENUBAR};
            SHInitDialog(&info);
        }
        g_proc.keptDc = GetDC(dialog);
        return g_proc.initResult;
    case WM_SIZE: g_proc.sizes.push_back(POINT{LOWORD(lParam), HIWORD(lParam)}); return FALSE;
    case WM_ERASEBKGND: g_proc.erasedWith = reinterpret_cast<HDC>(wParam); return FALSE;
    case WM_VSCROLL:
        g_proc.scrollCodes.push_back(LOWORD(wParam));
        g_proc.scrollBars.push_back(lParam);
        return FALSE;  // the default does nothing with it
    case WM_COMMAND:
        g_proc.commands.push_back(LOWORD(wParam));
        // EndDialog comes before DestroyWindow, so the run returns 77 although the window goes
        // away inside its own procedure.
        if (g_proc.destroyOnCommand) {
            EndDialog(dialog, 77);
            DestroyWindow(dialog);
        } else if (g_proc.endOnCommand) {
            // The command's id becomes the result: Escape's IDCANCEL makes DialogBoxIndirectParamW
            // return 2.
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    case WM_DESTROY:
        ++g_proc.destroyed;
        // The window the context belongs to is going; clearing the field keeps a later dialog in
        // the same test from releasing it a second time.
        if (g_proc.keptDc) ReleaseDC(dialog, g_proc.keptDc);
        g_proc.keptDc = nullptr;
        return TRUE;
    case DialogTestAppMessage:
        if (g_proc.onApp) g_proc.onApp(dialog);
        return TRUE;
    default: return FALSE;
    }
}

// A second dialog, opened over the first: it has no controls and sets no
// focus (WM_INITDIALOG says FALSE), as the Index has and does.
struct NestedState {
    std::vector<int> commands;
    std::vector<WPARAM> keys;
};
NestedState g_nested;

// Ends on any command with that command's id and records the keys that reach it. Returning FALSE
// from WM_INITDIALOG means the manager sets no focus for this dialog.
BOOL NestedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: return FALSE;
    case WM_KEYDOWN: g_nested.keys.push_back(wParam); return FALSE;
    case WM_COMMAND:
        g_nested.commands.push_back(LOWORD(wParam));
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

std::vector<std::string> g_log;
// Appends each line the platform logs. SetUp clears g_log and installs this sink, and TearDown
// removes it so that no line logged later lands here.
void Collect(const char* line, void*) { g_log.push_back(line); }

class DialogTest : public ScriptedScreen {
protected:
    void SetUp() override
    {
        ScriptedScreen::SetUp();
        g_proc = ProcState{};
        g_log.clear();
        Platform_SetLogSink(&Collect, nullptr);
    }
    void TearDown() override
    {
        Platform_SetLogSink(nullptr, nullptr);
        ScriptedScreen::TearDown();
    }
    // Finds a window of the dialog class. Tests check for null after a run returns, which means no
    // dialog is left.
    static HWND dialog() { return FindWindowW(u"Dialog", nullptr); }
    // A template with OK and Cancel buttons and an edit-like tab stop that
    // is not a push button (a disabled button between them is skipped).
    static TemplateBuilder twoButtons()
    {
        TemplateBuilder t(Captioned, 0, 100, 50, u"Two");
        // In tab order: OK, a disabled tab stop, Cancel, and a button without WS_TABSTOP. Only OK
        // and Cancel can take the focus by Tab.
        t.control(u"BUTTON", u"OK", IDOK, 10, 30, 30, 12, BS_DEFPUSHBUTTON | WS_TABSTOP)
            .control(u"BUTTON", u"Off", 50, 45, 30, 10, 12, WS_TABSTOP | WS_DISABLED)
            .control(u"BUTTON", u"Cancel", IDCANCEL, 60, 30, 30, 12, WS_TABSTOP)
            .control(u"BUTTON", u"NoStop", 51, 60, 5, 30, 12, 0);
        return t;
    }
};

// Reads back a one-control template, then feeds every shorter prefix, from 0 bytes up to one byte
// short of the whole, and expects the reader to refuse each one.
TEST(DialogTemplate, EveryCutShortTemplateIsRefused)
{
    TemplateBuilder t(Captioned, WS_EX_CAPTIONOKBTN, 160, 160, u"Choose Section");
    t.control(u"BUTTON", u"OK", IDOK, 1, 2, 3, 4, WS_TABSTOP);
    const auto& bytes = t.bytes();
    platform::user::DialogDescription d;
    ASSERT_TRUE(platform::user::ReadDialogTemplate(bytes.data(), bytes.size(), d));
    EXPECT_EQ(d.caption, u"Choose Section");
    EXPECT_EQ(d.face, u"System");
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.exStyle, static_cast<DWORD>(WS_EX_CAPTIONOKBTN));
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].className, u"BUTTON");
    EXPECT_EQ(d.items[0].id, IDOK);
    EXPECT_EQ(d.items[0].cy, 4);
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(platform::user::ReadDialogTemplate(bytes.data(), cut, d)) << "cut at " << cut;
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsAndTheDialogIsCentred)
{
    TemplateBuilder t = twoButtons();
    RECT dialogRect{}, clientRect{}, okRect{};
    RECT mapped{10, 30, 40, 42};
    // The queued step runs while the dialog's loop is going and measures it; its Escape then ends
    // the run with IDCANCEL.
    then([&] {
        GetWindowRect(dialog(), &dialogRect);
        clientRect = platform::user::ClientRectOnScreen(dialog());
        GetWindowRect(GetDlgItem(dialog(), IDOK), &okRect);
        // Horizontal units are scaled by 6/4 and vertical ones by 13/8, then rounded: 30 units
        // down is 48.75, giving 49, and 42 is 68.25, giving 68.
        MapDialogRect(dialog(), &mapped);
        key(VK_ESCAPE);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, &TestProc, 0), IDCANCEL);
    // 100 x 50 units are 150 x 81 pixels (base units 6 and 13), framed by
    // the 20-pixel caption and 1-pixel borders, in the middle of 240 x 320.
    EXPECT_EQ(dialogRect.left, 44);
    EXPECT_EQ(dialogRect.top, 109);
    EXPECT_EQ(dialogRect.right, 44 + 152);
    EXPECT_EQ(dialogRect.bottom, 109 + 102);
    // The client starts one border in and under the caption: 44 + 1 = 45 and 109 + 20 = 129.
    EXPECT_EQ(clientRect.left, 45);
    EXPECT_EQ(clientRect.top, 129);
    EXPECT_EQ(clientRect.right - clientRect.left, 150);
    EXPECT_EQ(clientRect.bottom - clientRect.top, 81);
    // The OK button at (10, 30) units, 30 x 12: (15, 49) to (60, 68) pixels.
    EXPECT_EQ(okRect.left, clientRect.left + 15);
    EXPECT_EQ(okRect.top, clientRect.top + 49);
    EXPECT_EQ(okRect.right, clientRect.left + 60);
    EXPECT_EQ(okRect.bottom, clientRect.top + 68);
    EXPECT_EQ(mapped.left, 15);
    EXPECT_EQ(mapped.top, 49);
    EXPECT_EQ(mapped.right, 60);
    EXPECT_EQ(mapped.bottom, 68);
}

TEST_F(DialogTest, RunsModallyWithItsParameterAndReturnsTheEndDialogValue)
{
    HWND main = makeMainWindow();
    TemplateBuilder t = twoButtons();
    bool ownerEnabledDuring = true;
    int focusDuring = 0;
    then([&] {
        ownerEnabledDuring = IsWindowEnabled(main);
        focusDuring = GetDlgCtrlID(GetFocus());
        tap([] {
            RECT r;
            GetWindowRect(GetDlgItem(dialog(), IDCANCEL), &r);
            return r;
        }());
    });
    // main is the owner: it is disabled while the dialog runs and enabled again once the run
    // returns. 1234 arrives as WM_INITDIALOG's lParam.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), main, &TestProc, 1234), IDCANCEL);
    EXPECT_EQ(g_proc.initParam, 1234);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(focusDuring, IDOK) << "TRUE from WM_INITDIALOG focuses the first tab stop";
    EXPECT_EQ(dialog(), nullptr) << "the dialog is gone when its loop returns";
    EXPECT_EQ(GetForegroundWindow(), main);
    // One line is logged as the dialog opens and one with its result as it returns; 2 is IDCANCEL.
    EXPECT_EQ(g_log, (std::vector<std::string>{"dialog \"Two\"", "dialog \"Two\" -> 2"}));
}

TEST_F(DialogTest, DialogKeysCloseAndCaptionButtonSendCommands)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        int expected;
    };
    // Each case queues one action for a fresh dialog's loop. Both the run's result and the single
    // command the procedure saw must equal the expected id.
    const Case cases[] = {
        {"Enter on the first tab stop", [] { key(VK_RETURN); }, IDOK},
        {"Enter on Cancel",
         [] {
             SetFocus(GetDlgItem(dialog(), IDCANCEL));
             key(VK_RETURN);
         },
         IDCANCEL},
        {"Escape", [] { key(VK_ESCAPE); }, IDCANCEL},
        {"WM_CLOSE", [] { PostMessageW(dialog(), WM_CLOSE, 0, 0); }, IDCANCEL},
        {"the caption's ok",
         [] {
             RECT r;
             GetWindowRect(dialog(), &r);
             // Near the caption's right end, where WS_EX_CAPTIONOKBTN places an OK button; a tap
             // there sends IDOK.
             tap(r.right - 10, r.top + 10);
         },
         IDOK},
        {"input ending", [] {}, IDCANCEL},
    };
    for (const Case& c : cases) {
        g_proc = ProcState{};
        TemplateBuilder t(Captioned, WS_EX_CAPTIONOKBTN, 100, 50, u"Keys");
        t.control(u"BUTTON", u"OK", IDOK, 10, 30, 30, 12, BS_DEFPUSHBUTTON | WS_TABSTOP)
            .control(u"BUTTON", u"Cancel", IDCANCEL, 60, 30, 30, 12, WS_TABSTOP);
        // The input-ending case queues no step. With no scripted input left the run still ends
        // with IDCANCEL, and the procedure receives it as a command.
        if (std::string(c.what) != "input ending") then(c.act);
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, &TestProc, 0), c.expected) << c.what;
        EXPECT_EQ(g_proc.commands, std::vector<int>{c.expected}) << c.what;
        // Stops the screen and starts it again with the same steps, so the next case begins with a
        // fresh run.
        Platform_Stop();
        ASSERT_TRUE(StartStepScreen(steps_));
    }
}

TEST_F(DialogTest, TabAndShiftTabMoveAmongEnabledTabStops)
{
    TemplateBuilder t = twoButtons();
    std::vector<int> focus;
    auto note = [&] { focus.push_back(GetDlgCtrlID(GetFocus())); };
    auto shiftTab = [] {
        input()->key(VK_SHIFT, true);
        key(VK_TAB);
        input()->key(VK_SHIFT, false);
    };
    // Each step records the focused id and then moves the focus, so the next step sees the
    // outcome. Tab from OK skips the disabled button and lands on Cancel, Tab from Cancel wraps to
    // OK, and Shift+Tab goes the other way.
    then([&] {
        note();
        key(VK_TAB);
    });
    then([&] {
        note();
        key(VK_TAB);
    });
    then([&] {
        note();
        shiftTab();
    });
    then([&] {
        note();
        shiftTab();
    });
    then([&] {
        note();
        key(VK_ESCAPE);
    });
    DialogBoxIndirectParamW(nullptr, t.get(), nullptr, &TestProc, 0);
    // The disabled button and the one without WS_TABSTOP are passed over.
    EXPECT_EQ(focus, (std::vector<int>{IDOK, IDCANCEL, IDOK, IDCANCEL, IDOK}));
}

TEST_F(DialogTest, TheTemplateFontGoesToTheDialogAndItsControls)
{
    TemplateBuilder t = twoButtons();
    LOGFONTW dialogFont{}, buttonFont{};
    then([&] {
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog(), WM_GETFONT, 0, 0)), sizeof dialogFont, &dialogFont);
        GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog(), IDOK, WM_GETFONT, 0, 0)), sizeof buttonFont,
                   &buttonFont);
        key(VK_ESCAPE);
    });
    DialogBoxIndirectParamW(nullptr, t.get(), nullptr, &TestProc, 0);
    // 8 points at 96 pixels an inch: characters 11 pixels high.
    EXPECT_EQ(dialogFont.lfHeight, -11);
    EXPECT_EQ(std::u16string(dialogFont.lfFaceName), u"System");
    EXPECT_EQ(buttonFont.lfHeight, -11);
}

TEST_F(DialogTest, ItemTextsAndMessagesGoThroughTheDialog)
{
    TemplateBuilder t = twoButtons();
    WCHAR text[16]{};
    UINT length = 0;
    then([&] {
        EXPECT_TRUE(SetDlgItemTextW(dialog(), IDCANCEL, u"Stop"));
        length = GetDlgItemTextW(dialog(), IDCANCEL, text, 16);
        // No control has id 999, so the call returns 0. Its buffer starts at text + 8, which
        // leaves the "Stop" in the first half as it was.
        EXPECT_EQ(GetDlgItemTextW(dialog(), 999, text + 8, 8), 0u);
        // BM_CLICK makes the button send IDCANCEL to the dialog, and TestProc ends the run with
        // it.
        SendDlgItemMessageW(dialog(), IDCANCEL, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, &TestProc, 0), IDCANCEL);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(std::u16string(text), u"Stop");
}

TEST_F(DialogTest, FullScreenSetUpReportsTheNewClientSizeAndTheKeptDcFollows)
{
    g_proc.fullScreen = true;
    TemplateBuilder t(Captioned, WS_EX_CAPTIONOKBTN, 160, 160, u"Choose Section");
    COLORREF drawn = 0;
    RECT dialogRect{};
    then([&] {
        GetWindowRect(dialog(), &dialogRect);
        RECT r{0, 0, 4, 4};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Fills client (0, 0) to (4, 4) through the context kept since WM_INITDIALOG. It must show
        // at screen (1, 20), the full-screen dialog's client origin inside its border and under
        // its caption.
        FillRect(g_proc.keptDc, &r, red);
        DeleteObject(red);
        drawn = pixel(1, 20);
        key(VK_RETURN);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, &TestProc, 0), IDOK);
    EXPECT_EQ(dialogRect.left, 0);
    EXPECT_EQ(dialogRect.top, 0);
    EXPECT_EQ(dialogRect.right, 240);
    EXPECT_EQ(dialogRect.bottom, 320);
    ASSERT_FALSE(g_proc.sizes.empty());
    // The 240 x 320 screen less two 1-pixel borders across, and less the 20-pixel caption and the
    // bottom border down: 238 x 299.
    EXPECT_EQ(g_proc.sizes.back().x, 238);
    EXPECT_EQ(g_proc.sizes.back().y, 299);
    EXPECT_EQ(drawn, RGB(255, 0, 0)) << "the context taken before the move draws at the new place";
    EXPECT_NE(g_proc.erasedWith, nullptr);
}

// A dialog sized to the screen by the shell's set-up follows the screen when
// it changes size (a script's size line, the desktop's window resized) and
// hears of it in WM_SIZE; a centred dialog is centred again.
TEST_F(DialogTest, AScreenSizedDialogFollowsTheScreenAndACentredOneIsCentredAgain)
{
    struct Seen {
        RECT full{}, centred{};
        POINT size{};
    };
    const struct {
        int width, height;
    } sizes[] = {{480, 640}, {320, 240}, {240, 320}};
    for (const auto& screen : sizes) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        g_proc = ProcState{};
        g_proc.fullScreen = true;
        TemplateBuilder full(Captioned, WS_EX_CAPTIONOKBTN, 160, 160, u"Choose Section");
        TemplateBuilder centred = twoButtons();
        Seen seen;
        // Runs inside the full-screen dialog's loop and opens the centred dialog, which blocks
        // there until it ends, so the next queued step finds both dialogs up.
        g_proc.onApp = [&](HWND fullDialog) {
            // The centred one opens over the full-screen one, so both are up
            // when the screen changes.
            const HWND main = GetWindow(fullDialog, GW_OWNER);
            DialogBoxIndirectParamW(nullptr, centred.get(), main, &NestedProc, 0);
        };
        then([] { PostMessageW(dialog(), DialogTestAppMessage, 0, 0); });
        then([&] {
            // For 480 x 640 the full dialog must become 480 x 640 with a 478 x 619 client, and the
            // 152 x 102 centred one must move to (164, 269).
            screen_->resize(screen.width, screen.height);
            HWND front = FindWindowW(u"Dialog", u"Two"), back = FindWindowW(u"Dialog", u"Choose Section");
            GetWindowRect(back, &seen.full);
            GetWindowRect(front, &seen.centred);
            if (!g_proc.sizes.empty()) seen.size = g_proc.sizes.back();
            // This Escape closes the centred dialog; the next step's Escape closes the full-screen
            // one, whose result is IDCANCEL.
            key(VK_ESCAPE);
        });
        then([] { key(VK_ESCAPE); });
        HWND main = makeMainWindow();
        g_proc.sizes.clear();
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, full.get(), main, &TestProc, 0), IDCANCEL);
        EXPECT_EQ(seen.full.left, 0);
        EXPECT_EQ(seen.full.top, 0);
        EXPECT_EQ(seen.full.right, screen.width) << "the full-screen dialog covers the new screen";
        EXPECT_EQ(seen.full.bottom, screen.height);
        EXPECT_EQ(seen.size.x, screen.width - 2) << "and its WM_SIZE says so";
        EXPECT_EQ(seen.size.y, screen.height - 21);
        EXPECT_EQ(seen.centred.right - seen.centred.left, 152) << "the centred one keeps its size";
        EXPECT_EQ(seen.centred.left, (screen.width - 152) / 2);
        EXPECT_EQ(seen.centred.top, (screen.height - 102) / 2);
        DestroyWindow(main);
        drain();
    }
}

// The keyboard goes to the innermost modal window: a dialog opened over
// another, one that sets no focus of its own, takes the keys from it.
TEST_F(DialogTest, ADialogOpenedOverAnotherTakesTheKeys)
{
    HWND main = makeMainWindow();
    TemplateBuilder outer = twoButtons();
    TemplateBuilder inner(Captioned, 0, 100, 50, u"Inner");
    g_nested = NestedState{};
    INT_PTR innerResult = 0;
    std::vector<int> outerCommandsWhileInner;
    // Opened from inside the outer dialog's loop, so the outer run stays blocked until the inner
    // one returns.
    g_proc.onApp = [&](HWND) { innerResult = DialogBoxIndirectParamW(nullptr, inner.get(), main, &NestedProc, 0); };
    then([] { PostMessageW(dialog(), DialogTestAppMessage, 0, 0); });
    // Escape, then Enter: the inner dialog's; the outer one hears nothing.
    then([] { key(VK_RETURN); });
    then([&] {
        outerCommandsWhileInner = g_proc.commands;
        // The inner dialog is gone by now, so this Escape reaches the outer dialog.
        key(VK_ESCAPE);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, outer.get(), main, &TestProc, 0), IDCANCEL);
    EXPECT_EQ(innerResult, IDOK) << "Enter reached the inner dialog";
    EXPECT_EQ(g_nested.commands, (std::vector<int>{IDOK}));
    EXPECT_TRUE(outerCommandsWhileInner.empty()) << "the outer dialog under it got no key";
    EXPECT_EQ(g_proc.commands, (std::vector<int>{IDCANCEL})) << "once the inner one is gone the keys are the outer one's";
}

// Bringing a window forward (the hand-over of a second start) brings the
// window the user can act on: the innermost modal window the window owns,
// in front and active; a menu comes in front without being activated.
TEST_F(DialogTest, BringingTheOwnerForwardBringsItsInnermostModalWindow)
{
    struct Case {
        const char* what;
        // What opens over the dialog, from inside its loop; null: nothing.
        std::function<void(HWND dialog)> open;
        const char16_t* frontClass;
        const char16_t* activeClass;
    };
    const Case cases[] = {
        {"a dialog", nullptr, u"Dialog", u"Dialog"},
        {"a message box over the dialog", [](HWND d) { MessageBoxW(d, u"Sure?", u"Question", MB_OKCANCEL); }, u"#MessageBox",
         u"#MessageBox"},
        {"a menu over the dialog",
         [](HWND d) {
             HMENU menu = CreatePopupMenu();
             AppendMenuW(menu, MF_STRING, 7, u"Item");
             TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, d, nullptr);
             DestroyMenu(menu);
         },
         u"#PopupMenu", u"Dialog"},
    };
    auto className = [](HWND w) {
        WCHAR name[32] = {};
        GetClassNameW(w, name, 32);
        return std::u16string(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_proc = ProcState{};
        HWND main = makeMainWindow();
        // A separate top-level window, brought to the front first so that bringing main forward
        // has something to replace.
        HWND other = CreateWindowExW(0, u"Recorder", u"Other", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        TemplateBuilder t = twoButtons();
        std::u16string front, active;
        bool mainEnabled = true;
        auto check = [&] {
            // Another window in front, then the hand-over brings the main
            // window forward.
            SetForegroundWindow(other);
            SetForegroundWindow(main);
            front = className(GetWindow(main, GW_HWNDFIRST));
            active = className(GetActiveWindow());
            mainEnabled = IsWindowEnabled(main);
        };
        // When something opens over the dialog, a posted message has TestProc open it inside the
        // dialog's loop. The check runs while it is up, its Escape closes it, and a second Escape
        // closes the dialog.
        if (c.open) {
            g_proc.onApp = c.open;
            then([] { PostMessageW(dialog(), DialogTestAppMessage, 0, 0); });
        }
        then([&] {
            check();
            key(VK_ESCAPE);
        });
        // The dialog's own Escape, once what was over it has gone.
        if (c.open) then([] { key(VK_ESCAPE); });
        DialogBoxIndirectParamW(nullptr, t.get(), main, &TestProc, 0);
        EXPECT_EQ(front, c.frontClass) << "the innermost modal window is in front";
        EXPECT_EQ(active, c.activeClass) << "the innermost one that takes the activation is active";
        EXPECT_FALSE(mainEnabled);
        DestroyWindow(other);
        DestroyWindow(main);
        drain();
    }
}

TEST_F(DialogTest, OwnScrollBarTakesItsWidthFromTheClientAreaAndReportsMoves)
{
    g_proc.fullScreen = true;
    TemplateBuilder t(Captioned, 0, 160, 160, u"Scroll");
    struct Seen {
        RECT clientBefore, clientShown, clientHidden;
        BOOL gotInfo;
        SCROLLINFO info;
        std::vector<std::string> dump;
    } s{};
    then([&] {
        HWND d = dialog();
        GetClientRect(d, &s.clientBefore);
        // A range of 0 to 10 at position 3 shows the bar, which takes 13 pixels from the client
        // width: 238 becomes 225, with a WM_SIZE.
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_POS, 0, 10, 0, 3, 0};
        SetScrollInfo(d, SB_VERT, &info, TRUE);
        GetClientRect(d, &s.clientShown);
        s.info = SCROLLINFO{sizeof info, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
        s.gotInfo = GetScrollInfo(d, SB_VERT, &s.info);
        s.dump = platform::automation::DumpWindows();
        // The lower arrow box of the bar at the right edge.
        tap(238 - 6, 318 - 6);
    });
    then([&] {
        // A range of 0 to 0 hides the bar and gives the 13 pixels back.
        SCROLLINFO none{sizeof none, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
        SetScrollInfo(dialog(), SB_VERT, &none, TRUE);
        GetClientRect(dialog(), &s.clientHidden);
        key(VK_ESCAPE);
    });
    DialogBoxIndirectParamW(nullptr, t.get(), nullptr, &TestProc, 0);
    EXPECT_EQ(s.clientBefore.right, 238);
    EXPECT_EQ(s.clientShown.right, 238 - 13);
    EXPECT_EQ(s.clientHidden.right, 238);
    ASSERT_GE(g_proc.sizes.size(), 2u);
    EXPECT_EQ(g_proc.sizes.back().x, 238) << "hiding the bar gives the width back, with WM_SIZE";
    EXPECT_EQ(g_proc.sizes[g_proc.sizes.size() - 2].x, 225);
    EXPECT_TRUE(s.gotInfo);
    EXPECT_EQ(s.info.nMax, 10);
    EXPECT_EQ(s.info.nPos, 3);
    // The tap on the lower arrow reports one line down and then the end of scrolling.
    EXPECT_EQ(g_proc.scrollCodes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(g_proc.scrollBars, (std::vector<LPARAM>{0, 0})) << "a window's own bar is named by no handle";
    ASSERT_FALSE(s.dump.empty());
    // The dump's client, (1, 20, 226, 319), is 225 wide: the 238-pixel client less the 13-pixel
    // bar.
    EXPECT_EQ(s.dump[0],
              "window \"Dialog\" id=0 \"Scroll\" (0,0,240,320) client=(1,20,226,319) visible=1 enabled=1 vscroll=0..10 pos=3");
    // The window and the count of missing glyphs: the bar is part of the
    // frame, not a child in the dump.
    ASSERT_EQ(s.dump.size(), 2u);
    EXPECT_EQ(s.dump[1], "missing-glyphs 0");
}

TEST_F(DialogTest, ATemplateThatCannotBeReadOpensNothing)
{
    TemplateBuilder t(Captioned, 0, 100, 50, u"Broken");
    // An item whose class does not exist makes the whole run fail: it returns -1, no window is
    // left, and not even the opening line is logged.
    t.control(u"NO SUCH CLASS", u"", 5, 0, 0, 10, 10, 0);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, &TestProc, 0), -1);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(DialogTest, ADialogOutlivesTheDestructionOfItsOwnerOrItself)
{
    struct Case {
        const char* what;
        bool destroyOwner;
        bool destroyInProc;
        INT_PTR expected;
    };
    // One case destroys the owner from inside the dialog's loop, which ends the run with IDCANCEL.
    // The other has Enter reach TestProc, which ends the run with 77 and destroys the dialog
    // itself.
    for (const Case& c : {Case{"owner destroyed", true, false, IDCANCEL}, Case{"destroyed by its procedure", false, true, 77}}) {
        g_proc = ProcState{};
        g_proc.destroyOnCommand = c.destroyInProc;
        HWND main = makeMainWindow();
        TemplateBuilder t = twoButtons();
        if (c.destroyOwner) then([main] { DestroyWindow(main); });
        else then([] { key(VK_RETURN); });
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), main, &TestProc, 0), c.expected) << c.what;
        EXPECT_EQ(g_proc.destroyed, 1) << c.what;
        EXPECT_EQ(dialog(), nullptr) << c.what;
        drain();  // a destroyed owner goes once the loops it owned have returned
        EXPECT_EQ(IsWindow(main), c.destroyOwner ? FALSE : TRUE) << c.what;
        if (!c.destroyOwner) {
            EXPECT_TRUE(IsWindowEnabled(main)) << c.what;
        }
        Platform_Stop();
        ASSERT_TRUE(StartStepScreen(steps_));
        // Clears the recorded messages so the next case starts without this one's.
        uitest::Seen().clear();
    }
}

}  // namespace
