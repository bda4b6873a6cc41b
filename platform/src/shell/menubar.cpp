// The shell's menu bar ("MenuBar"): a button bar along the bottom of the
// screen, in front of the window that owns it, built from menu bar data.
//
// The bar is a top-level window so that it sits at the bottom of the
// screen whatever its owner does; it never takes the activation, so keys
// keep going to the owner. Whenever it paints it first docks itself to the
// bottom edge at the screen's width, which keeps it in place when the
// screen changes size. Its buttons with a sub-menu are Menu items of the
// button bar (they open the sub-menu above themselves); the others are
// plain buttons.
//
// FIXME: the input panel button at the right end of the bar is not drawn;
// there is no input panel yet.
#include <vector>

#include "platform/resources.h"
#include "platform/shell.h"
#include "user/toolbar.h"
#include "user/window_manager.h"

namespace platform::shell {
namespace {

using user::BarItem;
using user::ButtonBar;

constexpr char16_t MenuBarClass[] = u"MenuBar";
constexpr uint16_t NoSubMenu = 0xFFFF;

void DockToScreenBottom(HWND bar)
{
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    RECT r;
    GetWindowRect(bar, &r);
    if (r.left != 0 || r.right != sw || r.top != sh - ButtonBar::Height || r.bottom != sh)
        SetWindowPos(bar, nullptr, 0, sh - ButtonBar::Height, sw, ButtonBar::Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT MenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        ButtonBar::Attach(window, user::BarDock::Bottom);
        return 0;
    }
    ButtonBar* bar = ButtonBar::Of(window);
    if (!bar) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: DockToScreenBottom(window); break;
    case SHCMBM_GETSUBMENU: return reinterpret_cast<LRESULT>(bar->subMenuOf(static_cast<int>(lParam)));
    case SHCMBM_SETSUBMENU: {
        HMENU menu = reinterpret_cast<HMENU>(lParam);
        bar->adoptMenu(menu);
        return reinterpret_cast<LRESULT>(bar->replaceSubMenu(static_cast<int>(wParam), menu));
    }
    case SHCMBM_GETMENU: return reinterpret_cast<LRESULT>(bar->ownedMenu());
    default: break;
    }
    return user::ButtonBarProc(window, message, wParam, lParam);
}

void RegisterMenuBarClass() { user::RegisterClassOnce(MenuBarClass, &MenuBarProc); }

// The menu bar data as 16-bit words; false when it is damaged.
bool ReadWords(HINSTANCE instance, UINT id, std::vector<uint16_t>& out)
{
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!resource) return false;
    const auto* bytes = static_cast<const uint8_t*>(LoadResource(instance, resource));
    const DWORD size = SizeofResource(instance, resource);
    if (!bytes || size % 2) return false;
    out.clear();
    for (DWORD i = 0; i < size; i += 2) out.push_back(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return true;
}

bool BuildFromData(ButtonBar& bar, HINSTANCE instance, UINT id)
{
    std::vector<uint16_t> words;
    if (!ReadWords(instance, id, words) || words.size() < 2) return false;
    const uint16_t count = words[1];
    if (words.size() < 2 + 7u * count) return false;
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(words[0]));
    bar.adoptMenu(menu);
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t* w = &words[2 + 7u * i];
        BarItem item;
        item.image = w[0] == 0xFFFE ? I_IMAGENONE : w[0];
        item.command = w[1];
        item.state = static_cast<BYTE>(w[2]);
        item.style = static_cast<BYTE>(w[3]);
        if (w[4]) {
            WCHAR text[256];
            LoadStringW(instance, w[4], text, 256);
            item.text = text;
        }
        if (w[6] != NoSubMenu) {
            item.kind = BarItem::Kind::Menu;
            item.menu = GetSubMenu(menu, w[6]);
            item.source = menu;
            item.fromMenu = true;
            if (!item.menu) return false;
        }
        bar.addItem(std::move(item), bar.items().size());
    }
    return true;
}

}  // namespace
}  // namespace platform::shell

using namespace platform::shell;

BOOL SHCreateMenuBar(SHMENUBARINFO* info)
{
    if (!info || (info->cbSize != sizeof(SHMENUBARINFO) && info->cbSize != SHMENUBARINFO_HANDHELD_SIZE)) return FALSE;
    if (!IsWindow(info->hwndParent)) return FALSE;
    info->hwndMB = nullptr;
    RegisterMenuBarClass();
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE, MenuBarClass, u"", WS_POPUP, 0, sh - ButtonBar::Height, sw, ButtonBar::Height,
                                  info->hwndParent, nullptr, info->hInstRes, nullptr);
    ButtonBar* bar = window ? ButtonBar::Of(window) : nullptr;
    if (!bar) return FALSE;
    bool built = true;
    if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
        if (info->dwFlags & SHCMBF_HMENU) {
            built = bar->insertMenu(LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId)), 0);
        } else {
            built = BuildFromData(*bar, info->hInstRes, info->nToolBarId);
        }
    }
    if (built && info->nBmpId) built = bar->addImages(info->hInstRes, static_cast<UINT_PTR>(info->nBmpId), info->cBmpImages) >= 0;
    if (!built) {
        DestroyWindow(window);
        return FALSE;
    }
    if (!(info->dwFlags & SHCMBF_HIDDEN)) ShowWindow(window, SW_SHOWNA);
    info->hwndMB = window;
    return TRUE;
}
