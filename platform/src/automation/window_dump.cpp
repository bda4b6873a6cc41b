// The window tree for the script's dump: one line per window, and under a
// bar or an open pop-up menu, its items; last, the count of characters
// drawn as the missing-glyph box. On a scaled screen a first line gives the
// scale and each window its device rectangle. A script that checks one
// thing dumps one part: the menu bar's items, or the windows of one name.
#include "automation/window_dump.h"

#include <algorithm>

#include "backend/scale_factor.h"
#include "gdi/font.h"
#include "kernel/log.h"
#include "kernel/unicode.h"
#include "platform/controls.h"
#include "user/menu_internal.h"
#include "user/toolbar.h"
#include "user/window_manager.h"

namespace platform::automation {
namespace {

using user::BarItem;
using user::MenuItem;

std::string Rect(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string Indent(int depth) { return std::string(static_cast<size_t>(depth) * 2, ' '); }

// A menu text quoted for the log, its right-aligning "\b" shown as \b.
std::string QuoteMenuText(const std::u16string& text)
{
    std::string out;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(u'\b', from);
        std::string part = QuoteForLog(text.substr(from, at == std::u16string::npos ? std::u16string::npos : at - from));
        part = part.substr(1, part.size() - 2);
        out += part;
        if (at == std::u16string::npos) break;
        out += "\\b";
        from = at + 1;
    }
    return "\"" + out + "\"";
}

std::string Mark(const MenuItem& item)
{
    if (!item.checked()) return "none";
    return item.radio() ? "radio" : "check";
}

// Which of a bar's items a dump lists: all of them, indented under their
// menus, or only those of one command, without indent.
struct Only {
    bool all = true;
    long long command = 0;

    bool keeps(long long id) const { return all || id == command; }
    std::string indent(int depth) const { return all ? Indent(depth) : std::string(); }
};

void DumpMenu(HMENU menu, int depth, int selected, std::vector<std::string>& out, const Only& only = {})
{
    if (!user::IsLiveMenu(menu) || depth > 16) return;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.separator()) {
            if (only.all) out.push_back(Indent(depth) + "separator");
            continue;
        }
        if (item.subMenu) {
            if (only.all) out.push_back(Indent(depth) + "menu " + QuoteMenuText(item.text));
            DumpMenu(item.subMenu, depth + 1, -1, out, only);
            continue;
        }
        if (!only.keeps(item.id)) continue;
        out.push_back(only.indent(depth) + "item " + std::to_string(item.id) + " " + QuoteMenuText(item.text) +
                      " enabled=" + (item.enabled() ? "1" : "0") + " mark=" + Mark(item) +
                      (static_cast<int>(i) == selected ? " selected" : ""));
    }
}

void DumpBar(const user::ButtonBar& bar, int depth, std::vector<std::string>& out, const Only& only = {})
{
    const auto& items = bar.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const BarItem& item = items[i];
        const std::string state =
            std::string(" enabled=") + (item.enabled() ? "1" : "0") + " checked=" + ((item.state & TBSTATE_CHECKED) ? "1" : "0");
        switch (item.kind) {
        case BarItem::Kind::Menu:
            if (only.all)
                out.push_back(Indent(depth) + "menu " + std::to_string(item.command) + " " + QuoteMenuText(item.text) +
                              " enabled=" + (item.enabled() ? "1" : "0"));
            DumpMenu(item.menu, depth + 1, -1, out, only);
            break;
        case BarItem::Kind::Button: {
            if (!only.keeps(item.command)) break;
            std::string line = only.indent(depth) + "button " + std::to_string(item.command);
            if (!item.text.empty()) line += " " + QuoteForLog(item.text);
            line += " image=" + std::to_string(item.image) + state;
            const std::u16string tip = bar.tooltipOf(i);
            if (!tip.empty()) line += " tooltip " + QuoteForLog(tip);
            out.push_back(line);
            break;
        }
        case BarItem::Kind::Separator:
            if (only.all) out.push_back(Indent(depth) + "separator");
            break;
        case BarItem::Kind::Close:
            if (only.all) out.push_back(Indent(depth) + "close-box");
            break;
        case BarItem::Kind::Help:
            if (only.all) out.push_back(Indent(depth) + "help-button");
            break;
        case BarItem::Kind::Ok:
            if (only.all) out.push_back(Indent(depth) + "ok-button");
            break;
        }
    }
}

void DumpTree(HWND w, int depth, std::vector<std::string>& out)
{
    RECT r;
    GetWindowRect(w, &r);
    std::string line = Indent(depth);
    line += "window " + QuoteForLog(w->className) + " id=" + std::to_string(w->id) + " " + QuoteForLog(w->text) + " " + Rect(r) +
            " client=" + Rect(user::ClientRectOnScreen(w)) + " visible=" + (IsWindowVisible(w) ? "1" : "0") +
            " enabled=" + (IsWindowEnabled(w) ? "1" : "0");
    // On a scaled screen, the device pixels the window covers.
    if (const backend::Screen* screen = gdi::CurrentScreen(); screen && screen->scale() != 1.0)
        line += " device=" + Rect(gdi::ScreenDeviceRect(r));
    if (user::HasOwnVScroll(w)) {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(w, SB_VERT, &info);
        line += " vscroll=" + std::to_string(info.nMin) + ".." + std::to_string(info.nMax) + " pos=" + std::to_string(info.nPos);
    }
    // Buttons carry a check state (check boxes and radio buttons).
    if (user::EqualNoCase(w->className, u"BUTTON")) line += " checked=" + std::to_string(SendMessageW(w, BM_GETCHECK, 0, 0));
    // An edit control's selection; its text is the window text above.
    if (user::EqualNoCase(w->className, u"EDIT")) {
        DWORD start = 0, end = 0;
        SendMessageW(w, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        line += " sel=" + std::to_string(start) + ".." + std::to_string(end);
    }
    out.push_back(line);
    // A list box's items in order, the selected one marked.
    if (user::EqualNoCase(w->className, u"LISTBOX")) {
        const LRESULT count = SendMessageW(w, LB_GETCOUNT, 0, 0);
        const LRESULT selected = SendMessageW(w, LB_GETCURSEL, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(w, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            std::u16string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
            SendMessageW(w, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
            out.push_back(Indent(depth + 1) + "entry " + QuoteForLog(text) + (i == selected ? " selected" : ""));
        }
    }
    if (const user::ButtonBar* bar = user::ButtonBar::Of(w)) DumpBar(*bar, depth + 1, out);
    if (HMENU menu = user::PopupMenuOf(w)) DumpMenu(menu, depth + 1, user::PopupSelection(w), out);
    for (HWND c : w->children)
        if (!c->nonClient) DumpTree(c, depth + 1, out);  // the own scroll bar shows as vscroll= above
}

// The bar of w or of the first window under it that has one, front to back.
const user::ButtonBar* FindBar(HWND w)
{
    if (const user::ButtonBar* bar = user::ButtonBar::Of(w)) return bar;
    for (HWND c : w->children)
        if (const user::ButtonBar* bar = FindBar(c)) return bar;
    return nullptr;
}

bool HasName(HWND w, const std::string& name)
{
    return (!w->automationName.empty() && w->automationName == name) || w->text == unicode::Utf8ToUtf16(name) ||
           user::EqualNoCase(w->className, unicode::Utf8ToUtf16(name));
}

// Dumps each window named name in w's tree; a named window's own tree is
// dumped whole and not searched further.
void DumpNamed(HWND w, const std::string& name, std::vector<std::string>& out)
{
    if (HasName(w, name)) {
        DumpTree(w, 0, out);
        return;
    }
    for (HWND c : w->children)
        if (!c->nonClient) DumpNamed(c, name, out);
}

}  // namespace

bool DumpMenuBar(std::optional<long long> command, std::vector<std::string>& out)
{
    HWND main = user::MainWindow();
    const user::ButtonBar* bar = main ? FindBar(main) : nullptr;
    if (!bar) return false;
    DumpBar(*bar, 0, out, command ? Only{false, *command} : Only{});
    return true;
}

bool DumpNamedWindows(const std::string& name, std::vector<std::string>& out)
{
    const size_t before = out.size();
    for (HWND w : user::TopLevelWindows()) DumpNamed(w, name, out);
    return out.size() > before;
}

std::vector<std::string> DumpWindows()
{
    std::vector<std::string> out;
    // A desktop screen names itself (a headless one, the usual, does not).
    if (const backend::Screen* screen = gdi::CurrentScreen(); screen && screen->name() != "headless")
        out.push_back("backend " + screen->name());
    // A scaled screen says so first: its logical and device sizes.
    if (const backend::Screen* screen = gdi::CurrentScreen(); screen && screen->scale() != 1.0)
        out.push_back("screen " + std::to_string(screen->width()) + "x" + std::to_string(screen->height()) + " device " +
                      std::to_string(screen->deviceWidth()) + "x" + std::to_string(screen->deviceHeight()) + " scale " +
                      backend::FormatScale(screen->scale()));
    for (HWND w : user::TopLevelWindows()) DumpTree(w, 0, out);
    // Characters no installed face could draw show as boxes; scripts see
    // how many were drawn so far.
    out.push_back("missing-glyphs " + std::to_string(gdi::MissingGlyphsDrawn()));
    return out;
}

}  // namespace platform::automation

void Platform_SetAutomationName(HWND window, const char* name)
{
    if (!platform::user::IsLive(window)) return;
    window->automationName = name ? name : "";
}
