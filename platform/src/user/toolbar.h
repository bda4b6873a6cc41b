// Inside the bars: the button bar that the command bar (commandbar.cpp)
// and the shell's menu bar (shell/menubar.cpp) are both made of.
//
// A ButtonBar belongs to its window: the bar classes attach one when the
// window is created and it goes with the window's WM_DESTROY. It keeps the
// items left to right, the image list, the tooltip texts and the menu the
// bar owns, lays the items out, paints them, answers the toolbar messages
// and turns the pen into commands, opened menus and tooltips. The bar's
// window procedure (ButtonBarProc) sends everything it does not handle to
// DefWindowProcW, so a bar class wraps it to add its own messages.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "platform/commctrl.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "user/window_manager.h"

namespace platform::user {

// The edge a bar lies along: menus and tooltips open away from it.
enum class BarDock { Top, Bottom };

struct BarItem {
    enum class Kind { Button, Separator, Menu, Close, Help, Ok };
    Kind kind = Kind::Button;
    int image = I_IMAGENONE;
    int command = 0;
    BYTE state = TBSTATE_ENABLED;
    BYTE style = TBSTYLE_BUTTON;
    UINT_PTR data = 0;
    std::u16string text;
    HMENU menu = nullptr;    // Menu items: the pop-up they open
    HMENU source = nullptr;  // Menu items: the whole menu the pop-up belongs to
    bool fromMenu = false;   // made from the bar's menu (one tooltip for all of them)
    int separatorWidth = 0;  // Separator items
    RECT rect{0, 0, 0, 0};   // client coordinates, set by the layout

    bool enabled() const { return (state & TBSTATE_ENABLED) != 0; }
    bool hidden() const { return (state & TBSTATE_HIDDEN) != 0; }
    bool adornment() const { return kind == Kind::Close || kind == Kind::Help || kind == Kind::Ok; }
};

// An image of the bar's image list: pixels 0x00RRGGBB, with Transparent
// where the bar shows through, and the renditions of the image made for
// scaled screens when its bitmap brought them.
struct BarImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<gdi::Rendition> renditions;
};
constexpr uint32_t Transparent = 0xFF000000u;

class ButtonBar : public ControlState {
public:
    static constexpr int Height = 26;

    ButtonBar(HWND window, BarDock dock);
    ~ButtonBar() override;
    ButtonBar(const ButtonBar&) = delete;
    ButtonBar& operator=(const ButtonBar&) = delete;

    // The bar attached to a window, or null.
    static ButtonBar* Of(HWND window);
    static void Attach(HWND window, BarDock dock);

    // Puts the pop-ups of menu on the bar at item position as Menu items.
    // The bar owns menu from then on (and the menu it had before, too, until
    // the bar goes).
    bool insertMenu(HMENU menu, size_t position);
    // Takes a menu over without showing it; Menu items added with addItem
    // may lead to its pop-ups.
    void adoptMenu(HMENU menu);
    // The whole menu the Menu item at position belongs to; null when that
    // item is not one.
    HMENU menuAt(size_t position) const;
    HMENU ownedMenu() const { return menus_.empty() ? nullptr : menus_.back(); }
    // The pop-up a Menu item with this command opens; the old one is returned
    // by replaceSubMenu.
    HMENU subMenuOf(int command) const;
    HMENU replaceSubMenu(int command, HMENU menu);

    void addItem(BarItem item, size_t position);
    bool insertButton(size_t position, const TBBUTTON& button);
    void addAdornments(DWORD flags);
    // Adds count images (all the bitmap holds when count <= 0) of a bitmap
    // resource, of the standard images (HINST_COMMCTRL) or of an HBITMAP
    // (instance null). Returns the first new index, or -1.
    int addImages(HINSTANCE instance, UINT_PTR id, int count);
    void setImageSize(int width, int height);

    const std::vector<BarItem>& items() const { return items_; }
    std::u16string tooltipOf(size_t index) const;
    BarDock dock() const { return dock_; }
    HWND window() const { return window_; }

    // Everything the window procedure sends here; handled tells whether the
    // bar answered the message.
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

private:
    void layout();
    int itemAt(POINT p) const;
    int indexOfCommand(int command) const;
    void paint(HDC dc);
    void paintItem(HDC dc, size_t index);
    void drawImage(HDC dc, int image, int x, int y, bool greyed) const;
    void penDown(POINT p);
    void penMove(POINT p, bool penDown);
    void penUp(POINT p);
    void showTooltipFor(int index);
    void openMenus(size_t index);
    void setState(int index, BYTE state);

    HWND window_;
    BarDock dock_;
    std::vector<BarItem> items_;
    std::vector<BarImage> images_;
    int imageWidth_ = 16;
    int imageHeight_ = 16;
    std::vector<std::u16string> tooltips_;
    std::vector<HMENU> menus_;  // owned
    int pressed_ = -1;          // the item the pen went down on
    bool pressedInside_ = false;
    int hot_ = -1;       // the item the pointer hovers over
    int openMenu_ = -1;  // the Menu item whose pop-up is open
    int tooltipFor_ = -1;
};

LRESULT ButtonBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The standard images (IDB_STD_SMALL_COLOR or IDB_STD_LARGE_COLOR) as one
// strip, image after image; empty for any other id.
BarImage StandardImages(UINT_PTR id);

// Tooltips of a bar: one tooltip window per bar, shown next to anchor (a
// screen rectangle) on the side away from the dock, or hidden.
void ShowTooltip(HWND bar, const std::u16string& text, const RECT& anchor, BarDock dock);
void HideTooltip(HWND bar);
void DestroyTooltip(HWND bar);
// The bar's tooltip window while it shows, else null.
HWND ShownTooltip(HWND bar);
void RegisterTooltipClass();

}  // namespace platform::user
