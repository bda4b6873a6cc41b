// The main window's placement between runs. The platform brings a stored
// rectangle onto a monitor that is there now, so a monitor unplugged since
// the last run leaves nothing off screen; here a stored value is only kept
// within what any desktop can hold, so that no sum overflows, and the
// smallest window that reads is announced to the platform, which keeps the
// window (a stored one too) at least that large.
#include "shell/window_placement.h"

#include <algorithm>
#include <cstdint>

#include "state/settings_table.h"

namespace {

// Stored rectangles are kept within X's 16-bit coordinates (the corner is
// clamped as it is read, through the settings table).
constexpr int32_t MaxWindowSide = 32767;

// The smallest readable window: as wide as the handheld's screen, which
// the command bar's menus and buttons fill, and tall enough for the bar and
// a few rows in each pane.
constexpr LONG MinReadableWidth = 240;
constexpr LONG MinReadableHeight = 200;

}  // namespace

void WindowPlacement_Restore(HWND window)
{
    const int32_t width = Setting_Read(SettingId::WindowWidth);
    const int32_t height = Setting_Read(SettingId::WindowHeight);
    if (width <= 0 || height <= 0) return;
    const int32_t left = Setting_Read(SettingId::WindowLeft);
    const int32_t top = Setting_Read(SettingId::WindowTop);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = Setting_Read(SettingId::WindowMaximized) != 0 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement.rcNormalPosition = RECT{left, top, left + std::min(width, MaxWindowSide), top + std::min(height, MaxWindowSide)};
    SetWindowPlacement(window, &placement);
}

void WindowPlacement_Save(HWND window)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return;
    const RECT& r = placement.rcNormalPosition;
    Setting_Write(SettingId::WindowLeft, static_cast<uint32_t>(r.left));
    Setting_Write(SettingId::WindowTop, static_cast<uint32_t>(r.top));
    Setting_Write(SettingId::WindowWidth, static_cast<uint32_t>(r.right - r.left));
    Setting_Write(SettingId::WindowHeight, static_cast<uint32_t>(r.bottom - r.top));
    Setting_Write(SettingId::WindowMaximized, placement.showCmd == SW_SHOWMAXIMIZED ? 1u : 0u);
}

void WindowPlacement_Minimum(MINMAXINFO* info)
{
    if (!info) return;
    info->ptMinTrackSize = POINT{MinReadableWidth, MinReadableHeight};
}
