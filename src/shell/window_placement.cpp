// The main window's placement between runs. The platform brings a stored
// rectangle onto a monitor that is there now, so a monitor unplugged since
// the last run leaves nothing off screen; here a stored value is only kept
// within what any desktop can hold, so that no sum overflows, and the
// smallest window that reads is announced to the platform, which keeps the
// window (a stored one too) at least that large.
#include "shell/window_placement.h"

#include <algorithm>
#include <cstdint>

#include "state/registry_values.h"

namespace {

// Stored rectangles are kept within X's 16-bit coordinates.
constexpr int32_t MinWindowCoordinate = -32768;
constexpr int32_t MaxWindowCoordinate = 32767;
constexpr int32_t MaxWindowSide = 32767;

// The smallest readable window: as wide as the handheld's screen, which
// the command bar's menus and buttons fill, and tall enough for the bar and
// a few rows in each pane.
constexpr LONG MinReadableWidth = 240;
constexpr LONG MinReadableHeight = 200;

constexpr LPCWSTR LeftValue = u"WindowLeft";
constexpr LPCWSTR TopValue = u"WindowTop";
constexpr LPCWSTR WidthValue = u"WindowWidth";
constexpr LPCWSTR HeightValue = u"WindowHeight";
constexpr LPCWSTR MaximizedValue = u"WindowMaximized";

}  // namespace

void WindowPlacement_Restore(HWND window)
{
    const int32_t width = ReadSetting(WidthValue, 0);
    const int32_t height = ReadSetting(HeightValue, 0);
    if (width <= 0 || height <= 0) return;
    const int32_t left = std::clamp(ReadSetting(LeftValue, 0), MinWindowCoordinate, MaxWindowCoordinate);
    const int32_t top = std::clamp(ReadSetting(TopValue, 0), MinWindowCoordinate, MaxWindowCoordinate);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = ReadSetting(MaximizedValue, 0) != 0 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement.rcNormalPosition = RECT{left, top, left + std::min(width, MaxWindowSide), top + std::min(height, MaxWindowSide)};
    SetWindowPlacement(window, &placement);
}

void WindowPlacement_Save(HWND window)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return;
    const RECT& r = placement.rcNormalPosition;
    WriteSetting(LeftValue, static_cast<uint32_t>(r.left));
    WriteSetting(TopValue, static_cast<uint32_t>(r.top));
    WriteSetting(WidthValue, static_cast<uint32_t>(r.right - r.left));
    WriteSetting(HeightValue, static_cast<uint32_t>(r.bottom - r.top));
    WriteSetting(MaximizedValue, placement.showCmd == SW_SHOWMAXIMIZED ? 1u : 0u);
}

void WindowPlacement_Minimum(MINMAXINFO* info)
{
    if (!info) return;
    info->ptMinTrackSize = POINT{MinReadableWidth, MinReadableHeight};
}
