// Menu objects: creating and destroying menus, their items, check and radio
// marks, enabling, item information, and loading menu templates from the
// program's resources.
//
// A menu is a vector of items; a pop-up item owns the menu it leads to.
// Handles are the addresses of the objects, checked against the set of live
// menus before use, so a stale handle fails instead of crashing. Looking an
// item up by command walks the pop-ups depth first, as the platform does,
// so the whole menu of a bar can be handed around and still find the item
// in its pop-up.
#include <algorithm>
#include <memory>
#include <set>

#include "kernel/unicode.h"
#include "platform/resources.h"
#include "user/menu_internal.h"

namespace platform::user {
namespace {

// Deep enough for any menu a program builds; stops a menu that was made to
// contain itself from recursing forever.
constexpr int MaxDepth = 16;

// Every handle that NewMenu hands out is registered here and removed by Destroy, so IsLiveMenu can
// reject a handle that was never made or was already destroyed; the set lives in a function-local
// static, so it exists whenever it is first asked for.
std::set<HMENU>& LiveMenus()
{
    static std::set<HMENU> live;
    return live;
}

// The menu's address is the handle. It stays in the live set until Destroy deletes the menu.
HMENU NewMenu()
{
    auto* menu = new PlatformMenu;
    LiveMenus().insert(menu);
    return menu;
}

// Where an item lives: its menu and its index there.
struct ItemRef {
    HMENU menu = nullptr;
    size_t index = 0;
    MenuItem& item() const { return menu->items[index]; }
    MenuItem* operator->() const { return &item(); }
};

// Depth first, in menu order: a pop-up item is searched and never matched by its own id. With
// items [File(pop-up: 10, 11), 11], command 11 is found inside File first. The depth cap ends the
// walk in a menu that contains itself.
bool FindByCommand(HMENU menu, UINT id, int depth, ItemRef& out)
{
    if (depth > MaxDepth || !IsLiveMenu(menu)) return false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.subMenu) {
            if (FindByCommand(item.subMenu, id, depth + 1, out)) return true;
        } else if (item.id == id) {
            out = ItemRef{menu, i};
            return true;
        }
    }
    return false;
}

// By position only the given menu is looked at; by command the whole tree below it is searched, so
// the item found may sit in a sub-menu.
bool FindItem(HMENU menu, UINT item, bool byPosition, ItemRef& out)
{
    if (!IsLiveMenu(menu)) return false;
    if (byPosition) {
        if (item >= menu->items.size()) return false;
        out = ItemRef{menu, item};
        return true;
    }
    return FindByCommand(menu, item, 0, out);
}

// A separator keeps no id, state or text, whatever else the flags carry. For a pop-up the item
// parameter is the sub-menu handle; otherwise it is the command id.
MenuItem ItemFromFlags(UINT flags, UINT_PTR item, LPCWSTR text)
{
    MenuItem m;
    if (flags & MF_SEPARATOR) {
        m.type = MFT_SEPARATOR;
        return m;
    }
    if (flags & MF_POPUP) m.subMenu = reinterpret_cast<HMENU>(item);
    else m.id = static_cast<UINT>(item);
    m.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (text) m.text = text;
    return m;
}

// A pop-up is accepted only when its sub-menu is live, so later walks never follow a dead handle.
// A position past the end is clamped, which appends: at 7 in a menu of 3 items inserts at 3.
bool Insert(HMENU menu, size_t at, UINT flags, UINT_PTR item, LPCWSTR text)
{
    if (!IsLiveMenu(menu)) return false;
    if ((flags & MF_POPUP) && !(flags & MF_SEPARATOR) && !IsLiveMenu(reinterpret_cast<HMENU>(item))) return false;
    at = std::min(at, menu->items.size());
    menu->items.insert(menu->items.begin() + static_cast<long>(at), ItemFromFlags(flags, item, text));
    return true;
}

// The menu leaves the live set before its children are visited. A menu that leads back to itself
// is then no longer live when it is reached again, and is not deleted twice. Below MaxDepth the
// sub-menus are not visited.
void Destroy(HMENU menu, int depth)
{
    if (!IsLiveMenu(menu)) return;
    LiveMenus().erase(menu);
    if (depth < MaxDepth)
        for (const MenuItem& item : menu->items)
            if (item.subMenu) Destroy(item.subMenu, depth + 1);
    delete menu;
}

// The sub-menu handle is read before the erase, because the erase moves the items the reference
// points into. RemoveMenu passes false and leaves the detached sub-menu alive for the caller to
// keep or destroy.
bool Remove(HMENU menu, UINT position, UINT flags, bool destroySubMenu)
{
    ItemRef ref;
    if (!FindItem(menu, position, (flags & MF_BYPOSITION) != 0, ref)) return false;
    HMENU sub = ref->subMenu;
    ref.menu->items.erase(ref.menu->items.begin() + static_cast<long>(ref.index));
    if (destroySubMenu && sub) Destroy(sub, 0);
    return true;
}

// Reads a menu template; see LoadMenuW in menus.h for the layout.
class TemplateReader {
public:
    TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) { }

    // Reads a little-endian 16-bit unit and fails rather than reading past size_, so a short
    // resource ends the parse cleanly.
    bool word(uint16_t& out)
    {
        if (size_ - at_ < 2) return false;
        out = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }

    // The length counts 16-bit units, not bytes. A text cut short fails the whole read.
    bool text(uint16_t length, std::u16string& out)
    {
        out.clear();
        for (uint16_t i = 0; i < length; ++i) {
            uint16_t unit;
            if (!word(unit)) return false;
            out += static_cast<char16_t>(unit);
        }
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A template item with any flag bit outside this set is treated as damaged.
constexpr UINT TemplateFlags = MF_POPUP | MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_DISABLED | MFT_RADIOCHECK;

// Fills menu from the reader; false on a damaged template.
bool ReadMenu(TemplateReader& in, HMENU menu, int depth)
{
    uint16_t count;
    if (depth > MaxDepth || !in.word(count)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t flags, id, length;
        std::u16string text;
        if (!in.word(flags) || !in.word(id) || !in.word(length) || !in.text(length, text)) return false;
        if (flags & ~TemplateFlags) return false;
        MenuItem item;
        if (flags & MF_SEPARATOR) {
            item.type = MFT_SEPARATOR;
        } else {
            item.type = flags & MFT_RADIOCHECK;
            item.state = flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
            item.id = id;
            item.text = std::move(text);
        }
        if (flags & MF_POPUP) {
            HMENU sub = NewMenu();
            item.subMenu = sub;
            item.id = 0;
            menu->items.push_back(std::move(item));
            if (!ReadMenu(in, sub, depth + 1)) return false;
        } else {
            menu->items.push_back(std::move(item));
        }
    }
    return true;
}

}  // namespace

bool IsLiveMenu(HMENU menu) { return menu && LiveMenus().count(menu) != 0; }

// Splits at the first "\b" or "\t", whichever comes first: "&Open\tCtrl+O" gives the label "&Open"
// and the shortcut "Ctrl+O". Text without either is all label.
MenuText SplitMenuText(const std::u16string& text)
{
    const size_t at = text.find_first_of(u"\b\t");
    if (at == std::u16string::npos) return MenuText{text, {}};
    return MenuText{text.substr(0, at), text.substr(at + 1)};
}

// Each "&" drops itself and keeps the next character, so "Save && &Exit" becomes "Save & Exit". A
// lone "&" at the end is dropped.
std::u16string StripMnemonic(const std::u16string& label)
{
    std::u16string out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == u'&') {
            if (++i >= label.size()) break;
        }
        out += label[i];
    }
    return out;
}

// A doubled "&&" is skipped as a literal ampersand. In "A&&B&c" the result is 'c' folded with
// FoldChar. A trailing "&" gives 0.
char16_t MnemonicOf(const std::u16string& label)
{
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != u'&') continue;
        if (label[i + 1] == u'&') {
            ++i;
            continue;
        }
        return unicode::FoldChar(label[i + 1]);
    }
    return 0;
}

}  // namespace platform::user

using namespace platform::user;

HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu)
{
    if (!IsLiveMenu(menu)) return FALSE;
    Destroy(menu, 0);
    return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text)
{
    if (!IsLiveMenu(menu)) return FALSE;
    return Insert(menu, menu->items.size(), flags, item, text) ? TRUE : FALSE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text)
{
    if (!IsLiveMenu(menu)) return FALSE;
    if (flags & MF_BYPOSITION) return Insert(menu, position, flags, item, text) ? TRUE : FALSE;
    // By command: before that item, in the menu that holds it.
    ItemRef ref;
    if (!FindByCommand(menu, position, 0, ref)) return FALSE;
    return Insert(ref.menu, ref.index, flags, item, text) ? TRUE : FALSE;
}

// DeleteMenu destroys a removed item's sub-menu; RemoveMenu only unlinks it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true) ? TRUE : FALSE; }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false) ? TRUE : FALSE; }

int GetMenuItemCount(HMENU menu) { return IsLiveMenu(menu) ? static_cast<int>(menu->items.size()) : -1; }

// A pop-up item has no command of its own, so it reports the same all-ones value as a bad
// position.
UINT GetMenuItemID(HMENU menu, int position)
{
    if (!IsLiveMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return 0xFFFFFFFFu;
    const MenuItem& item = menu->items[static_cast<size_t>(position)];
    return item.subMenu ? 0xFFFFFFFFu : item.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    if (!IsLiveMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
    return menu->items[static_cast<size_t>(position)].subMenu;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    ItemRef ref;
    if (!FindItem(menu, item, (flags & MF_BYPOSITION) != 0, ref)) return 0xFFFFFFFFu;
    const DWORD previous = ref->state & MF_CHECKED;
    if (flags & MF_CHECKED) ref->state |= MFS_CHECKED;
    else ref->state &= ~static_cast<UINT>(MFS_CHECKED);
    return previous;
}

// By position, the range must run from first to last and contain check. Separators in the range
// are left untouched.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    if (!IsLiveMenu(menu)) return FALSE;
    std::vector<ItemRef> group;
    ItemRef checked;
    if (flags & MF_BYPOSITION) {
        if (first > last || last >= menu->items.size() || check < first || check > last) return FALSE;
        for (UINT i = first; i <= last; ++i) group.push_back(ItemRef{menu, i});
        checked = ItemRef{menu, check};
    } else {
        // The group is made of commands, not positions: the items may be
        // listed in any order in the menu and still form one group.
        const UINT low = std::min(first, last), high = std::max(first, last);
        // By command, first and last may be given in either order. The group is made only from the
        // menu that holds check: matching commands in other sub-menus keep their marks.
        if (check < low || check > high || !FindByCommand(menu, check, 0, checked)) return FALSE;
        for (size_t i = 0; i < checked.menu->items.size(); ++i) {
            const MenuItem& item = checked.menu->items[i];
            if (!item.subMenu && !item.separator() && item.id >= low && item.id <= high)
                group.push_back(ItemRef{checked.menu, i});
        }
    }
    for (const ItemRef& ref : group) {
        if (ref->separator()) continue;
        ref->state &= ~static_cast<UINT>(MFS_CHECKED);
        ref->type &= ~static_cast<UINT>(MFT_RADIOCHECK);
    }
    checked->state |= MFS_CHECKED;
    checked->type |= MFT_RADIOCHECK;
    return TRUE;
}

// Only MF_GRAYED and MF_DISABLED are taken from enable, and they replace the old pair;
// MF_BYPOSITION only chooses the lookup. The old pair is returned.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    ItemRef ref;
    if (!FindItem(menu, item, (enable & MF_BYPOSITION) != 0, ref)) return 0xFFFFFFFFu;
    const DWORD previous = ref->state & (MF_GRAYED | MF_DISABLED);
    ref->state = (ref->state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

// Both the full and the handheld structure size are accepted. Other sizes fail before the menu is
// looked at.
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    if (!info || (info->cbSize != sizeof(MENUITEMINFOW) && info->cbSize != MENUITEMINFOW_HANDHELD_SIZE)) return FALSE;
    ItemRef ref;
    if (!FindItem(menu, item, byPosition != FALSE, ref)) return FALSE;
    const MenuItem& m = ref.item();
    if (info->fMask & MIIM_STATE) info->fState = m.state;
    if (info->fMask & MIIM_ID) info->wID = m.id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = m.subMenu;
    if (info->fMask & MIIM_DATA) info->dwItemData = m.data;
    if (info->fMask & MIIM_TYPE) {
        info->fType = m.type;
        if (!m.separator() && info->dwTypeData && info->cch > 0) {
            // The copy is cut to cch - 1 units plus the terminator, yet cch is then set to the
            // full length. With cch 4 and "Open File", the buffer gets "Ope" and cch becomes 9, so
            // a caller can see the text was cut.
            const size_t n = std::min<size_t>(info->cch - 1, m.text.size());
            std::copy(m.text.begin(), m.text.begin() + static_cast<long>(n), info->dwTypeData);
            info->dwTypeData[n] = 0;
        }
        info->cch = m.separator() ? 0 : static_cast<UINT>(m.text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!info || (info->cbSize != sizeof(MENUITEMINFOW) && info->cbSize != MENUITEMINFOW_HANDHELD_SIZE)) return FALSE;
    ItemRef ref;
    if (!FindItem(menu, item, byPosition != FALSE, ref)) return FALSE;
    // A null sub-menu is allowed and detaches the pop-up; a handle that is not live fails before
    // anything changes.
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !IsLiveMenu(info->hSubMenu)) return FALSE;
    MenuItem& m = ref.item();
    // Only the checked and grayed states are kept. Of the type, only the separator and radio bits
    // are kept. A separator's text is cleared.
    if (info->fMask & MIIM_STATE) m.state = info->fState & (MFS_CHECKED | MFS_GRAYED);
    if (info->fMask & MIIM_ID) m.id = info->wID;
    if (info->fMask & MIIM_SUBMENU) m.subMenu = info->hSubMenu;
    if (info->fMask & MIIM_DATA) m.data = info->dwItemData;
    if (info->fMask & MIIM_TYPE) {
        m.type = info->fType & (MFT_SEPARATOR | MFT_RADIOCHECK);
        m.text = (!m.separator() && info->dwTypeData) ? std::u16string(info->dwTypeData) : std::u16string();
    }
    return TRUE;
}

// The resource must be found and loaded. A damaged template destroys the half-built menu and all
// sub-menus already attached, then returns null.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC resource = FindResourceW(instance, name, RT_MENU);
    if (!resource) return nullptr;
    const auto* data = static_cast<const uint8_t*>(LoadResource(instance, resource));
    TemplateReader in(data, SizeofResource(instance, resource));
    HMENU menu = NewMenu();
    if (!data || !ReadMenu(in, menu, 0)) {
        Destroy(menu, 0);
        return nullptr;
    }
    return menu;
}
