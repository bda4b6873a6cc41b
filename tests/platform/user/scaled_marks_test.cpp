// The controls' own pictures on a scaled screen: a radio button's round
// mark, a pop-up menu's radio disc and a message box's icon are drawn at
// the device resolution inside the cell their scale-1 picture fills, and at
// scale 1 the round marks keep the handheld's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scaled_capture.h"
#include "user/menu_internal.h"
#include "user/window_manager.h"

namespace {

using scaled::Capture;
using scaled::Picture;

constexpr int ButtonId = 7;
constexpr UINT RadioItem = 101;
// Around each picture's cell, a margin of background that must stay clear.
constexpr int Margin = 2;

LRESULT HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

HWND MakeHost()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HostProc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = u"MarkHost";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"MarkHost", u"Host", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
}

void Drain()
{
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

void Key(unsigned vk)
{
    platform::user::InputEventSink()->key(vk, true);
    platform::user::InputEventSink()->key(vk, false);
}

// A checked radio button at 20, 20 of a host window; its mark is the 9 x 9
// box at its left, centred on its height.
constexpr RECT RadioButtonRect{20, 20, 100, 36};
constexpr RECT RadioMarkArea{20 - Margin, 23 - Margin, 29 + Margin, 32 + Margin};

void ShowRadio(StepSource&, const std::function<void()>& grab)
{
    HWND host = MakeHost();
    HWND button = CreateWindowExW(0, u"BUTTON", u"Radio", WS_VISIBLE | WS_CHILD | BS_AUTORADIOBUTTON, RadioButtonRect.left,
                                  RadioButtonRect.top, RadioButtonRect.right - RadioButtonRect.left,
                                  RadioButtonRect.bottom - RadioButtonRect.top, host,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(ButtonId)), nullptr, nullptr);
    SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
    Drain();
    grab();
    DestroyWindow(host);
}

// A pop-up menu whose first item has the radio disc; the area is the
// item's mark column, left of its text.
constexpr int MarkColumn = 18;

void ShowMenu(StepSource& steps, const std::function<void()>& grab)
{
    HWND host = MakeHost();
    Drain();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, RadioItem, u"One");
    AppendMenuW(menu, MF_STRING, RadioItem + 1, u"Two");
    CheckMenuRadioItem(menu, RadioItem, RadioItem + 1, RadioItem, MF_BYCOMMAND);
    steps.pending.push_back([grab] {
        grab();
        Key(VK_ESCAPE);
    });
    TrackPopupMenuEx(menu, 0, 20, 30, host, nullptr);
    DestroyMenu(menu);
    DestroyWindow(host);
}

RECT MenuMarkArea()
{
    const RECT item = platform::user::PopupItemRect(FindWindowW(u"#PopupMenu", nullptr), 0);
    return RECT{item.left, item.top, item.left + MarkColumn, item.bottom};
}

// A message box with the information icon, the 24 x 24 square at the top
// left of its client area, 8 pixels in.
void ShowMessageBox(StepSource& steps, const std::function<void()>& grab)
{
    HWND host = MakeHost();
    Drain();
    steps.pending.push_back([grab] {
        grab();
        Key(VK_RETURN);
    });
    MessageBoxW(host, u"Text", u"Caption", MB_OK | MB_ICONINFORMATION);
    DestroyWindow(host);
}

RECT MessageBoxIconArea()
{
    POINT at{8, 8};
    ClientToScreen(FindWindowW(u"#MessageBox", nullptr), &at);
    return RECT{at.x - Margin, at.y - Margin, at.x + 24 + Margin, at.y + 24 + Margin};
}

struct Case {
    const char* name;
    void (*show)(StepSource&, const std::function<void()>&);
    RECT (*where)();
};

const Case Cases[] = {
    {"radio mark", &ShowRadio, [] { return RadioMarkArea; }},
    {"menu disc", &ShowMenu, &MenuMarkArea},
    {"message box icon", &ShowMessageBox, &MessageBoxIconArea},
};

TEST(ScaledMarks, AreDrawnAtTheDeviceResolutionInsideTheirCell)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const Picture one = Capture(1.0, c.show, c.where);
        const Picture two = Capture(2.0, c.show, c.where);
        scaled::ExpectSharpInItsCell(one, two);
    }
}

// The scale-1 marks as rows, '#' for ink and '.' for background.
std::vector<std::string> Rows(const Picture& p)
{
    std::vector<std::string> rows;
    for (int y = 0; y < p.height; ++y) {
        std::string row;
        for (int x = 0; x < p.width; ++x) row += p.at(x, y) == p.at(0, 0) ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

TEST(ScaledMarks, AtScaleOneTheRoundMarksKeepTheirPixels)
{
    // The radio mark: a 9 x 9 square with its corners cut, and the 5 x 5
    // dot of a checked button; the margin around it stays clear.
    const std::vector<std::string> radio = {
        ".............", ".............", "....#####....", "...#.....#...", "..#.#####.#..", "..#.#####.#..", "..#.#####.#..",
        "..#.#####.#..", "..#.#####.#..", "...#.....#...", "....#####....", ".............", ".............",
    };
    EXPECT_EQ(Rows(Capture(1.0, &ShowRadio, [] { return RadioMarkArea; })), radio);
    // The menu's disc: seven rows 3, 5, 7, 7, 7, 5 and 3 pixels wide,
    // centred on column 9 of the item.
    const Picture menu = Capture(1.0, &ShowMenu, &MenuMarkArea);
    const RECT disc = scaled::InkBox(menu);
    ASSERT_EQ(disc.right - disc.left, 7);
    ASSERT_EQ(disc.bottom - disc.top, 7);
    EXPECT_EQ(disc.left, 6);
    const int widths[] = {3, 5, 7, 7, 7, 5, 3};
    for (int row = 0; row < 7; ++row) {
        int ink = 0;
        for (int x = 0; x < menu.width; ++x) ink += menu.at(x, disc.top + row) != menu.at(0, 0);
        EXPECT_EQ(ink, widths[row]) << "row " << row;
    }
}

}  // namespace
