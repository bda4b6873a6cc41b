// The button bar shared by the command bar and the shell's menu bar.
//
// Items sit left to right on a plain light-grey strip with a line along the
// edge that faces the content; adornments sit at the right end. A Menu item
// is a text button that opens its pop-up below the bar (above it for a bar
// at the bottom) the moment the pen touches it; while the pop-up is open,
// Left and Right, or a tap on another Menu item, move to the neighbouring
// pop-up, and a tap on the same item closes it. A toolbar button shows
// pressed while the pen is on it, shows its tooltip meanwhile, and sends
// WM_COMMAND to the parent when the pen is lifted over it; a check button
// toggles first. Images are drawn with the bitmap's light grey left out; on
// a scaled screen an image the bitmap brings a rendition of is drawn from
// the rendition made for the scale, sharp rather than enlarged.
//
// FIXME: items that do not fit the bar's width are cut off rather than
// moved to an overflow menu. The tooltip shows as soon as the pen touches a
// button, not after the pause of a long press: waiting needs timers, which
// the message queue does not have yet.
#include "user/toolbar.h"

#include <algorithm>

#include "gdi/gdi_internal.h"
#include "platform/controls.h"
#include "platform/resources.h"
#include "user/menu_internal.h"
#include "user/palette.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

// ButtonMargin insets the items from the top and bottom of the client area. For a client height of
// 26, items span y 2 to 24, and each adornment is a 22-pixel square.
constexpr int ButtonMargin = 2;  // above and below the buttons
constexpr int LeftMargin = 2;
// For example, a 16-pixel image with no text makes a button 23 pixels wide.
constexpr int ImagePadding = 7;  // a button is its image plus this
constexpr int TextPadding = 6;   // on each side of a text button's text
// This width is used when a separator's TBBUTTON gives no positive width in iBitmap.
constexpr int DefaultSeparator = 6;

using gdi::FillSolid;

// Frame outlines r with a 1-pixel pen and NULL_BRUSH, so the inside is left as it was. It restores
// the old pen and brush and deletes its own pen.
void Frame(HDC dc, const RECT& r, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// The width is measured in the font selected into dc. Layout selects SYSTEM_FONT, as paint does,
// so measured widths match the drawn text.
int TextWidth(HDC dc, const std::u16string& text)
{
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// ToScreen shifts the rectangle by the client-to-screen offset of its top-left corner, so the size
// stays the same. Tooltip anchors and pop-up positions are placed with it.
RECT ToScreen(HWND window, RECT r)
{
    POINT a{r.left, r.top};
    ClientToScreen(window, &a);
    OffsetRect(&r, a.x - r.left, a.y - r.top);
    return r;
}

}  // namespace

ButtonBar::ButtonBar(HWND window, BarDock dock) : window_(window), dock_(dock) { }

// Every menu in menus_ is destroyed here, whether it was taken over by insertMenu or by adoptMenu.
ButtonBar::~ButtonBar()
{
    DestroyTooltip(window_);
    for (HMENU menu : menus_) DestroyMenu(menu);
}

ButtonBar* ButtonBar::Of(HWND window) { return FindControlState<ButtonBar>(window); }

// Assigning to window->control releases any state the window had attached before.
void ButtonBar::Attach(HWND window, BarDock dock) { window->control = std::make_unique<ButtonBar>(window, dock); }

// Only entries that have a sub-menu become Menu items; plain commands of the menu are skipped. A
// menu that is not live is refused and leaves the bar unchanged.
bool ButtonBar::insertMenu(HMENU menu, size_t position)
{
    if (!IsLiveMenu(menu)) return false;
    adoptMenu(menu);
    position = std::min(position, items_.size());
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const MenuItem& m = menu->items[static_cast<size_t>(i)];
        if (!m.subMenu) continue;
        BarItem item;
        item.kind = BarItem::Kind::Menu;
        item.text = SplitMenuText(m.text).label;
        item.menu = m.subMenu;
        item.source = menu;
        item.fromMenu = true;
        item.state = m.enabled() ? TBSTATE_ENABLED : 0;
        // position++ keeps the pop-ups in the menu's order. A menu with two pop-ups inserted at 0
        // fills items 0 and 1, and earlier items move right.
        items_.insert(items_.begin() + static_cast<long>(position++), item);
    }
    InvalidateRect(window_, nullptr, FALSE);
    return true;
}

void ButtonBar::adoptMenu(HMENU menu)
{
    // Duplicates are ignored, so the destructor destroys each menu only once.
    if (IsLiveMenu(menu) && std::find(menus_.begin(), menus_.end(), menu) == menus_.end()) menus_.push_back(menu);
}

HMENU ButtonBar::menuAt(size_t position) const
{
    if (position >= items_.size() || items_[position].kind != BarItem::Kind::Menu) return nullptr;
    // A Menu item without a source, such as one added through addItem, answers with the menu taken
    // over last.
    return items_[position].source ? items_[position].source : ownedMenu();
}

HMENU ButtonBar::subMenuOf(int command) const
{
    // The first Menu item with a matching command wins.
    for (const BarItem& item : items_)
        if (item.kind == BarItem::Kind::Menu && item.command == command) return item.menu;
    return nullptr;
}

// Returns the previous pop-up, or null when no Menu item has the command. menus_ is not changed.
HMENU ButtonBar::replaceSubMenu(int command, HMENU menu)
{
    for (BarItem& item : items_)
        if (item.kind == BarItem::Kind::Menu && item.command == command) {
            HMENU old = item.menu;
            item.menu = menu;
            return old;
        }
    return nullptr;
}

void ButtonBar::addItem(BarItem item, size_t position)
{
    position = std::min(position, items_.size());
    // Adornments stay at the end.
    while (position > 0 && items_[position - 1].adornment() && !item.adornment()) --position;
    items_.insert(items_.begin() + static_cast<long>(position), std::move(item));
    InvalidateRect(window_, nullptr, FALSE);
}

bool ButtonBar::insertButton(size_t position, const TBBUTTON& button)
{
    BarItem item;
    // A TBSTYLE_SEP button becomes a Separator item; any other button becomes a Button item. The
    // function always reports success.
    item.kind = (button.fsStyle & TBSTYLE_SEP) ? BarItem::Kind::Separator : BarItem::Kind::Button;
    item.image = button.iBitmap;
    item.command = button.idCommand;
    item.state = button.fsState;
    item.style = button.fsStyle;
    item.data = button.dwData;
    // For a separator, iBitmap carries its width. For example, an iBitmap of 0 gives 6 pixels.
    if (item.kind == BarItem::Kind::Separator) item.separatorWidth = button.iBitmap > 0 ? button.iBitmap : DefaultSeparator;
    // FIXME: string indexes (TB_ADDSTRING) are not kept; only addresses
    // of texts are.
    if (button.iString != -1 && !IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(button.iString)))
        item.text = reinterpret_cast<LPCWSTR>(button.iString);
    addItem(std::move(item), position);
    return true;
}

// The adornments are added only once; a Close item already present ends the call. Help and Ok,
// when their flags ask for them, go before Close, so Close takes the right-most square.
void ButtonBar::addAdornments(DWORD flags)
{
    for (const BarItem& item : items_)
        if (item.kind == BarItem::Kind::Close) return;
    auto add = [this](BarItem::Kind kind) {
        BarItem item;
        item.kind = kind;
        items_.push_back(item);
    };
    if (flags & CMDBAR_HELP) add(BarItem::Kind::Help);
    if (flags & CMDBAR_OK) add(BarItem::Kind::Ok);
    add(BarItem::Kind::Close);
    InvalidateRect(window_, nullptr, FALSE);
}

// Worked example: items [menu-made, menu-made, Button, Separator, Button, Close] take slots 0, 0,
// 1, 2 and 3, and Close takes none. Separators use up a text as well. A slot beyond tooltips_
// yields an empty text.
std::u16string ButtonBar::tooltipOf(size_t index) const
{
    // The items take the texts in order; adjacent items made from the
    // bar's menu share one text, and adornments take none.
    long slot = -1;
    bool previousFromMenu = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const BarItem& item = items_[i];
        if (item.adornment()) {
            if (i == index) return {};
            continue;
        }
        if (!(item.fromMenu && previousFromMenu)) ++slot;
        previousFromMenu = item.fromMenu;
        if (i == index)
            return static_cast<size_t>(slot) < tooltips_.size() ? tooltips_[static_cast<size_t>(slot)] : std::u16string();
    }
    return {};
}

// Layout works on a memory DC, so it can run outside painting (in pen handling and TB_GETRECT). A
// hidden item still gets a rectangle, but one of zero width.
void ButtonBar::layout()
{
    RECT client;
    GetClientRect(window_, &client);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    const int top = ButtonMargin, bottom = client.bottom - ButtonMargin;
    const int square = bottom - top;
    int x = LeftMargin;
    for (BarItem& item : items_) {
        if (item.adornment()) continue;
        int width = 0;
        if (item.hidden()) width = 0;
        else if (item.kind == BarItem::Kind::Separator) width = item.separatorWidth;
        else if (item.kind == BarItem::Kind::Menu) width = TextWidth(dc, StripMnemonic(item.text)) + 2 * TextPadding;
        else if (item.image >= 0)
            width = imageWidth_ + ImagePadding + (item.text.empty() ? 0 : TextWidth(dc, item.text) + TextPadding);
        else width = TextWidth(dc, item.text) + 2 * TextPadding;
        // For example, a Menu item whose label is 20 pixels wide takes 32. A "Save" button with an
        // image, where the text is 28 wide, takes 16+7+28+6 = 57.
        item.rect = RECT{x, top, x + width, bottom};
        x += width;
    }
    // Adornments are laid out right to left from 2 pixels inside the right edge. On a 240-wide bar
    // with 22-pixel squares, the last adornment spans 216 to 238 and the one before it 194 to 216.
    int right = client.right - LeftMargin;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!it->adornment()) continue;
        it->rect = RECT{right - square, top, right, bottom};
        right -= square;
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
}

int ButtonBar::itemAt(POINT p) const
{
    // The adornments at the right end stand over items that run under them
    // when the bar is too narrow for its items.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].adornment() && PtInRect(&items_[i].rect, p)) return static_cast<int>(i);
    // Hidden items and separators never take the pen. When rectangles overlap, the first item in
    // list order wins.
    for (size_t i = 0; i < items_.size(); ++i) {
        const BarItem& item = items_[i];
        if (!item.hidden() && item.kind != BarItem::Kind::Separator && PtInRect(&item.rect, p)) return static_cast<int>(i);
    }
    return -1;
}

int ButtonBar::indexOfCommand(int command) const
{
    // Only Button and Menu items are searched, and the first match is returned. Separators and
    // adornments never answer to a command.
    for (size_t i = 0; i < items_.size(); ++i)
        if ((items_[i].kind == BarItem::Kind::Button || items_[i].kind == BarItem::Kind::Menu) && items_[i].command == command)
            return static_cast<int>(i);
    return -1;
}

void ButtonBar::paintItem(HDC dc, size_t index)
{
    const BarItem& item = items_[index];
    if (item.hidden()) return;
    const RECT& r = item.rect;
    // An item shows pressed only while the pen went down on it and is still over it; dragging off
    // makes it show raised again.
    const bool down = static_cast<int>(index) == pressed_ && pressedInside_;
    const bool open = static_cast<int>(index) == openMenu_;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (item.kind) {
    // A separator is a 1-pixel vertical line at its centre, inset 2 pixels at top and bottom.
    case BarItem::Kind::Separator: FillSolid(dc, RECT{cx, r.top + 2, cx + 1, r.bottom - 2}, palette::Current().edge); return;
    case BarItem::Kind::Menu: {
        if (open) FillSolid(dc, r, palette::Current().selection);
        SetTextColor(dc, open             ? palette::Current().lightInk
                         : item.enabled() ? palette::Current().ink
                                          : palette::Current().greyInk);
        const std::u16string label = StripMnemonic(item.text);
        RECT t = r;
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    case BarItem::Kind::Close:
    case BarItem::Kind::Help:
    case BarItem::Kind::Ok: {
        RECT box = r;
        // The adornment box is shrunk by one pixel on each side, so neighbouring squares keep a
        // gap between their frames.
        InflateRect(&box, -1, -1);
        FillSolid(dc, box, down ? palette::Current().ink : palette::Current().face);
        Frame(dc, box, down ? palette::Current().ink : palette::Current().greyInk);
        const COLORREF ink = down ? palette::Current().lightInk : palette::Current().ink;
        if (item.kind == BarItem::Kind::Close) {
            // The cross is two 2-pixel strokes crossing at the centre of the square.
            HPEN pen = CreatePen(PS_SOLID, 2, ink);
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, cx - 4, cy - 4, nullptr);
            LineTo(dc, cx + 4, cy + 4);
            MoveToEx(dc, cx + 3, cy - 4, nullptr);
            LineTo(dc, cx - 5, cy + 4);
            SelectObject(dc, old);
            DeleteObject(pen);
        } else {
            SetTextColor(dc, ink);
            const char16_t* label = item.kind == BarItem::Kind::Help ? u"?" : u"ok";
            DrawTextW(dc, label, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        return;
    }
    case BarItem::Kind::Button: {
        const bool checked = (item.state & TBSTATE_CHECKED) != 0;
        const bool pressedState = (item.state & TBSTATE_PRESSED) != 0;
        // Pressing takes precedence over checked, and checked over hot. A hot face is drawn only
        // for enabled buttons.
        if (down || pressedState) {
            FillSolid(dc, r, palette::Current().pressedFace);
            Frame(dc, r, palette::Current().greyInk);
        } else if (checked) {
            FillSolid(dc, r, palette::Current().checkedFace);
            Frame(dc, r, palette::Current().greyInk);
        } else if (static_cast<int>(index) == hot_ && item.enabled()) {
            FillSolid(dc, r, palette::Current().hotFace);
        }
        // While pressed, the image and text move 1 pixel right and down.
        const int shift = (down || pressedState) ? 1 : 0;
        int textLeft = r.left + TextPadding;
        if (item.image >= 0) {
            // An image alone is centred. With text, the image sits 3 pixels in (7/2), and the text
            // follows 3 pixels after it.
            const int x = item.text.empty() ? cx - imageWidth_ / 2 : r.left + ImagePadding / 2;
            drawImage(dc, item.image, x + shift, cy - imageHeight_ / 2 + shift, !item.enabled());
            textLeft = x + imageWidth_ + TextPadding / 2;
        }
        if (!item.text.empty()) {
            SetTextColor(dc, item.enabled() ? palette::Current().ink : palette::Current().greyInk);
            RECT t{textLeft + shift, r.top + shift, r.right, r.bottom + shift};
            DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &t,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        return;
    }
    }
}

void ButtonBar::paint(HDC dc)
{
    // Layout runs on every paint, so WM_SIZE and item changes only need to invalidate the bar.
    layout();
    RECT client;
    GetClientRect(window_, &client);
    FillSolid(dc, client, palette::Current().face);
    // The edge line lies on the side facing the content: the bottom row for a top bar and the top
    // row for a bottom bar.
    if (dock_ == BarDock::Top) FillSolid(dc, RECT{0, client.bottom - 1, client.right, client.bottom}, palette::Current().edge);
    else FillSolid(dc, RECT{0, 0, client.right, 1}, palette::Current().edge);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(dc);
    // Items paint in list order, so a later item paints over an earlier one it overlaps.
    for (size_t i = 0; i < items_.size(); ++i) paintItem(dc, i);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void ButtonBar::showTooltipFor(int index)
{
    std::u16string text;
    // Only Button items show tooltips, and a Button with an empty text shows none. Any other case
    // hides the tooltip if one is shown.
    if (index >= 0 && items_[static_cast<size_t>(index)].kind == BarItem::Kind::Button)
        text = tooltipOf(static_cast<size_t>(index));
    if (text.empty()) {
        if (tooltipFor_ >= 0) HideTooltip(window_);
        tooltipFor_ = -1;
        return;
    }
    tooltipFor_ = index;
    ShowTooltip(window_, text, ToScreen(window_, items_[static_cast<size_t>(index)].rect), dock_);
}

void ButtonBar::penDown(POINT p)
{
    // While the window the bar works for is disabled (a message box or a
    // dialog runs), a bar of its own at the bottom of the screen is too.
    HWND target = GetParent(window_);
    // A bar with no parent skips this check.
    if (target && !IsWindowEnabled(target)) return;
    // Rectangles are refreshed before hit testing, since items or size may have changed since the
    // last paint.
    layout();
    const int i = itemAt(p);
    // While a pop-up is open, a pen down on the bar starts nothing.
    if (i < 0 || openMenu_ >= 0) return;
    const BarItem& item = items_[static_cast<size_t>(i)];
    if (!item.enabled()) return;
    if (item.kind == BarItem::Kind::Menu) {
        // A Menu item opens at once. openMenus returns only when the tracking of pop-ups ends, and
        // pressed_ is never set for Menu items.
        openMenus(static_cast<size_t>(i));
        return;
    }
    pressed_ = i;
    pressedInside_ = true;
    showTooltipFor(i);
    InvalidateRect(window_, nullptr, FALSE);
}

void ButtonBar::penMove(POINT p, bool penDown)
{
    layout();
    const int i = itemAt(p);
    // With the pen down, only the pressed item's inside/outside state is tracked. The tooltip
    // hides when the pen leaves that item and shows again when it comes back.
    if (penDown) {
        if (pressed_ < 0) return;
        const bool inside = i == pressed_;
        if (inside == pressedInside_) return;
        pressedInside_ = inside;
        showTooltipFor(inside ? pressed_ : -1);
        InvalidateRect(window_, nullptr, FALSE);
        return;
    }
    // Without the pen, hot_ follows the pointer and the tooltip follows the hot item.
    if (i == hot_) return;
    hot_ = i;
    showTooltipFor(i);
    InvalidateRect(window_, nullptr, FALSE);
}

void ButtonBar::penUp(POINT p)
{
    if (pressed_ < 0) return;
    layout();
    const int index = pressed_;
    const bool inside = itemAt(p) == index;
    // The pressed state is cleared and the bar invalidated before the command is sent, so the
    // parent's handler sees the bar unpressed.
    pressed_ = -1;
    pressedInside_ = false;
    showTooltipFor(-1);
    InvalidateRect(window_, nullptr, FALSE);
    if (!inside) return;
    BarItem& item = items_[static_cast<size_t>(index)];
    HWND self = window_, target = GetParent(window_);
    switch (item.kind) {
    case BarItem::Kind::Button: {
        if (item.style & TBSTYLE_CHECK) {
            if (item.style & TBSTYLE_GROUP) {
                // The checked button of a group is the one pressed last; the
                // group is the run of group buttons around it.
                size_t first = static_cast<size_t>(index), last = static_cast<size_t>(index);
                // Example: for [B1, B2, B3, Separator, B4], where B1 to B3 have TBSTYLE_GROUP,
                // lifting on B2 gives the run 0 to 2. All three are unchecked, and then B2 is
                // checked. The kind test stops the run at the separator.
                while (first > 0 && (items_[first - 1].style & TBSTYLE_GROUP) && items_[first - 1].kind == BarItem::Kind::Button)
                    --first;
                while (last + 1 < items_.size() && (items_[last + 1].style & TBSTYLE_GROUP) &&
                       items_[last + 1].kind == BarItem::Kind::Button)
                    ++last;
                for (size_t k = first; k <= last; ++k) items_[k].state &= static_cast<BYTE>(~TBSTATE_CHECKED);
                item.state |= TBSTATE_CHECKED;
            } else {
                // A lone check button flips its checked bit on each click.
                item.state ^= TBSTATE_CHECKED;
            }
        }
        // The command is read before the send. item is not used afterwards, because the parent's
        // handler may change items_.
        const int command = item.command;
        // The message is sent, not posted: the parent handles it before penUp returns. The bar
        // window goes in lParam, as for a control notification.
        SendMessageW(target, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(self));
        break;
    }
    // The window closes after the pen's message is done with, not inside it.
    case BarItem::Kind::Close: PostMessageW(target, WM_CLOSE, 0, 0); break;
    case BarItem::Kind::Help: PostMessageW(target, WM_HELP, 0, 0); break;
    // Ok is posted to the parent as WM_COMMAND with IDOK and BN_CLICKED, with the bar window in
    // lParam.
    case BarItem::Kind::Ok: PostMessageW(target, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(self)); break;
    default: break;
    }
}

// Each round opens one pop-up with TrackMenu, aligned to the button's left edge and to the bar's
// bottom (top bar) or top (bottom bar). A chosen command is posted to the parent with notification
// code 0 and no lParam. Left and Right move to the neighbouring Menu item. A tap on another Menu
// item opens that one. Any other ending closes the loop.
void ButtonBar::openMenus(size_t index)
{
    // The tracking loop may end with the bar gone (its window destroyed
    // meanwhile): after each pop-up, nothing of the bar is touched until
    // the window is known to be alive.
    HWND self = window_;
    HWND target = GetParent(window_);
    showTooltipFor(-1);
    for (;;) {
        // The index is checked again each round because items_ can change while a pop-up is open.
        if (index >= items_.size()) return;
        const BarItem& item = items_[index];
        openMenu_ = static_cast<int>(index);
        InvalidateRect(window_, nullptr, FALSE);
        RECT bar;
        GetWindowRect(window_, &bar);
        const RECT button = ToScreen(window_, item.rect);
        const bool below = dock_ == BarDock::Top;
        const MenuTrackResult result = TrackMenu(item.menu, below ? TPM_TOPALIGN : TPM_BOTTOMALIGN, button.left,
                                                 below ? bar.bottom : bar.top, target, &bar, true);
        // Even when the bar is gone, a chosen command still reaches the parent if the parent
        // window is alive.
        if (!IsWindow(self)) {
            if (result.end == MenuEnd::Chosen && IsWindow(target))
                PostMessageW(target, WM_COMMAND, MAKEWPARAM(result.command, 0), 0);
            return;
        }
        openMenu_ = -1;
        InvalidateRect(window_, nullptr, FALSE);
        int next = -1;
        if (result.end == MenuEnd::Chosen) {
            PostMessageW(target, WM_COMMAND, MAKEWPARAM(result.command, 0), 0);
        } else if (result.end == MenuEnd::Left || result.end == MenuEnd::Right) {
            const int n = static_cast<int>(items_.size()), step = result.end == MenuEnd::Left ? -1 : 1;
            for (int k = 1; k < n; ++k) {
                // The search wraps around. For example, with n = 5, index 0 and Left, k = 1 gives
                // ((0 - 1) % 5 + 5) % 5 = 4. Disabled or hidden Menu items are skipped, and with
                // no other Menu item the loop ends.
                const int j = ((static_cast<int>(index) + step * k) % n + n) % n;
                if (items_[static_cast<size_t>(j)].kind == BarItem::Kind::Menu && items_[static_cast<size_t>(j)].enabled() &&
                    !items_[static_cast<size_t>(j)].hidden()) {
                    next = j;
                    break;
                }
            }
        } else if (result.end == MenuEnd::TapOutside) {
            POINT p = result.point;
            ScreenToClient(window_, &p);
            layout();
            const int hit = itemAt(p);
            // A tap on the item whose pop-up was just open leaves next at -1, so the pop-up stays
            // closed.
            if (hit >= 0 && hit != static_cast<int>(index) && items_[static_cast<size_t>(hit)].kind == BarItem::Kind::Menu &&
                items_[static_cast<size_t>(hit)].enabled())
                next = hit;
        }
        if (next < 0) return;
        index = static_cast<size_t>(next);
    }
}

void ButtonBar::setState(int index, BYTE state)
{
    if (index < 0) return;
    // The whole state byte is replaced, not merged with the old one.
    items_[static_cast<size_t>(index)].state = state;
    InvalidateRect(window_, nullptr, FALSE);
}

LRESULT ButtonBar::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    // The pen position is decoded from lParam for every message, but it is used only by the pen
    // messages.
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The item a message names by its command in wParam.
    const auto byCommand = [this, wParam] { return indexOfCommand(static_cast<int>(wParam)); };
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        paint(dc);
        EndPaint(window_, &ps);
        return 0;
    }
    // Erasing is skipped because paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: InvalidateRect(window_, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN: penDown(p); return 0;
    case WM_MOUSEMOVE:
        // While a pop-up is open, pen moves and lifts go through ForwardPenToOpenMenu instead of
        // the bar's own pen handling.
        if (openMenu_ >= 0) ForwardPenToOpenMenu(window_, message, wParam, lParam);
        else penMove(p, (wParam & MK_LBUTTON) != 0);
        return 0;
    case WM_LBUTTONUP:
        if (openMenu_ >= 0) ForwardPenToOpenMenu(window_, message, wParam, lParam);
        else penUp(p);
        return 0;
    case WM_MOUSELEAVE:
        if (hot_ >= 0) {
            hot_ = -1;
            InvalidateRect(window_, nullptr, FALSE);
        }
        // During a press the tooltip stays, and penUp hides it later.
        if (pressed_ < 0) showTooltipFor(-1);
        return 0;
    // TB_BUTTONSTRUCTSIZE is accepted and has no effect.
    case TB_BUTTONSTRUCTSIZE: return 0;
    // lParam packs the width in its low word and the height in its high word.
    case TB_SETBITMAPSIZE: setImageSize(LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case TB_ADDBITMAP: {
        const auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
        if (!add) return -1;
        // wParam is the number of images; 0 or less takes every image the strip holds.
        return addImages(add->hInst, add->nID, static_cast<int>(static_cast<intptr_t>(wParam)));
    }
    case TB_ADDBUTTONSW: {
        const auto* buttons = reinterpret_cast<const TBBUTTON*>(lParam);
        if (!buttons) return FALSE;
        // Buttons are appended in array order. Each goes through addItem, so they land before any
        // adornments.
        for (WPARAM i = 0; i < wParam; ++i) insertButton(items_.size(), buttons[i]);
        return TRUE;
    }
    case TB_INSERTBUTTONW: {
        const auto* button = reinterpret_cast<const TBBUTTON*>(lParam);
        // wParam is the position, which addItem clamps.
        return button && insertButton(wParam, *button) ? TRUE : FALSE;
    }
    case TB_DELETEBUTTON:
        if (wParam >= items_.size()) return FALSE;
        items_.erase(items_.begin() + static_cast<long>(wParam));
        // Erasing shifts the later items, so every saved index is reset and the tooltip hidden.
        pressed_ = hot_ = tooltipFor_ = -1;
        HideTooltip(window_);
        InvalidateRect(window_, nullptr, FALSE);
        return TRUE;
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(items_.size());
    case TB_COMMANDTOINDEX: return byCommand();
    case TB_GETITEMRECT:
    case TB_GETRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        // TB_GETRECT finds the item by command and TB_GETITEMRECT by index. The rectangle is in
        // client coordinates after a fresh layout.
        const int index = message == TB_GETRECT ? byCommand() : (wParam < items_.size() ? static_cast<int>(wParam) : -1);
        if (!out || index < 0) return FALSE;
        layout();
        *out = items_[static_cast<size_t>(index)].rect;
        return TRUE;
    }
    case TB_SETTOOLTIPS: {
        const auto* texts = reinterpret_cast<const LPCWSTR*>(lParam);
        tooltips_.clear();
        // A null array clears every text. Null entries become empty texts, and those items show no
        // tooltip.
        for (WPARAM i = 0; texts && i < wParam; ++i) tooltips_.push_back(texts[i] ? std::u16string(texts[i]) : std::u16string());
        return TRUE;
    }
    case TB_GETSTATE: {
        const int index = byCommand();
        // An unknown command answers -1.
        return index < 0 ? -1 : items_[static_cast<size_t>(index)].state;
    }
    case TB_SETSTATE: {
        const int index = byCommand();
        if (index < 0) return FALSE;
        // The new state is the low word of lParam and replaces the item's whole state byte.
        setState(index, static_cast<BYTE>(LOWORD(lParam)));
        return TRUE;
    }
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON: {
        const int index = byCommand();
        if (index < 0) return FALSE;
        const BYTE bit = message == TB_ENABLEBUTTON ? TBSTATE_ENABLED : TBSTATE_CHECKED;
        const BYTE state = items_[static_cast<size_t>(index)].state;
        // A nonzero low word of lParam sets the bit, and zero clears it.
        setState(index, LOWORD(lParam) ? (state | bit) : (state & static_cast<BYTE>(~bit)));
        return TRUE;
    }
    case TB_ISBUTTONENABLED: {
        const int index = byCommand();
        return index >= 0 && items_[static_cast<size_t>(index)].enabled();
    }
    case TB_ISBUTTONCHECKED: {
        const int index = byCommand();
        return index >= 0 && (items_[static_cast<size_t>(index)].state & TBSTATE_CHECKED);
    }
    default: handled = false; return 0;
    }
}

LRESULT ButtonBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window with no ButtonBar attached behaves as a plain window.
    ButtonBar* bar = ButtonBar::Of(window);
    if (!bar) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        // Releasing the state runs the destructor, which destroys the tooltip window and the menus
        // the bar took over. WM_DESTROY is answered with 0 and not passed to DefWindowProcW.
        window->control.reset();
        return 0;
    }
    bool handled = false;
    const LRESULT result = bar->handle(message, wParam, lParam, handled);
    // Messages the bar does not answer fall through to DefWindowProcW.
    return handled ? result : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform::user
