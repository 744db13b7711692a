// Menus: menu records behind HMENU handles, the window menu, declared menus,
// and the menu part of the window dump. Popup menus on the screen and the
// modal tracking that runs them are in menu_track.cpp.
//
// A menu is a list of items; an item is a string, a separator, or a popup
// (an item that opens another menu).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "kernel/kernel.h"
#include "user/menu_records.h"

using namespace plat;
using namespace plat::user;
using namespace plat::user::menus;

namespace plat::user::menus {

// The table lives as long as the process (menus a program never destroys
// stay reachable through it, as handles do).
HandleTable<Menu>& Menus() {
    static auto* table = new HandleTable<Menu>();
    return *table;
}
int liveMenus = 0;  // menus made and not yet destroyed

Menu* M(HMENU h) { return h ? Menus().Get(h.v) : nullptr; }

HMENU NewMenu(bool popup) {
    auto* m = new Menu();
    m->popup = popup;
    uint16_t h = Menus().Add(m);
    if (!h) {
        delete m;
        return HMENU();
    }
    ++liveMenus;
    return HMENU(h);
}


bool IsSeparator(const MenuItem& it) { return (it.flags & MF_SEPARATOR) != 0; }
bool IsPopupItem(const MenuItem& it) { return (it.flags & MF_POPUP) != 0; }
bool IsUnavailable(const MenuItem& it) { return (it.flags & (MF_GRAYED | MF_DISABLED)) != 0; }

// Builds an item from the interface's (flags, newItem, text); false when a
// popup item names no menu.
bool MakeItem(UINT flags, UINT newItem, LPCSTR text, MenuItem* out) {
    MenuItem it;
    it.flags = flags & kItemFlags;
    if (flags & MF_SEPARATOR) {
        it.flags = MF_SEPARATOR | (flags & (MF_MENUBREAK | MF_MENUBARBREAK));
        *out = it;
        return true;
    }
    if (flags & MF_POPUP) {
        Menu* sub = M(HMENU(newItem));
        if (!sub) return false;
        sub->popup = true;
        it.popup = HMENU(newItem);
    }
    it.id = newItem;
    // A bitmap item's "text" is a bitmap handle; bitmaps in menus are not
    // drawn here, so such an item shows no text.
    if (text && !(flags & MF_BITMAP)) it.text = text;
    *out = it;
    return true;
}


// By command: a plain item anywhere in the tree first, then a popup item
// whose handle value is the command (the interface names popups that way).
bool FindByCommand(HMENU h, UINT id, bool popups, Found* out, int depth) {
    Menu* m = M(h);
    if (!m || depth > kMaxDepth) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (IsPopupItem(it)) {
            if (popups && it.popup.v == id) {
                *out = Found{m, h, i};
                return true;
            }
            if (FindByCommand(it.popup, id, popups, out, depth + 1)) return true;
        } else if (!IsSeparator(it) && it.id == id) {
            *out = Found{m, h, i};
            return true;
        }
    }
    return false;
}

bool FindItem(HMENU h, UINT item, UINT flags, Found* out) {
    Menu* m = M(h);
    if (!m) return false;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return false;
        *out = Found{m, h, item};
        return true;
    }
    return FindByCommand(h, item, false, out, 0) || FindByCommand(h, item, true, out, 0);
}

void SplitTab(const std::string& text, std::string* label, std::string* accel) {
    size_t tab = text.find('\t');
    *label = text.substr(0, tab);
    *accel = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

void MenuJsonInto(std::string& out, HMENU h, int depth) {
    out += '[';
    Menu* m = M(h);
    if (m && depth <= kMaxDepth) {
        bool first = true;
        for (const MenuItem& it : m->items) {
            if (!first) out += ',';
            first = false;
            if (IsSeparator(it)) {
                out += "{\"separator\":true}";
                continue;
            }
            out += '{';
            if (!IsPopupItem(it)) out += "\"id\":" + std::to_string(it.id) + ",";
            out += "\"text\":";
            out += JsonString(it.text);
            out += std::string(",\"checked\":") + ((it.flags & MF_CHECKED) ? "true" : "false");
            out += std::string(",\"grayed\":") + ((it.flags & MF_GRAYED) ? "true" : "false");
            if ((it.flags & MF_DISABLED) && !(it.flags & MF_GRAYED)) out += ",\"disabled\":true";
            if (IsPopupItem(it)) {
                out += ",\"popup\":";
                MenuJsonInto(out, it.popup, depth + 1);
            }
            out += '}';
        }
    }
    out += ']';
}

// ---- The window menu --------------------------------------------------------

HMENU MakeSystemMenu(const Window* w) {
    HMENU m = NewMenu(true);
    // A dialog-like window (no sizing frame, no minimise or maximise box)
    // gets the short window menu of dialogs: Move and Close.
    bool dialogLike = !(w->style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    if (!dialogLike) {
        AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    }
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    if (!dialogLike) {
        AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
        AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    }
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    if (!dialogLike) {
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
    }
    return m;
}

// Grays what does not apply to the window as it is now.
void UpdateSystemMenu(const Window* w, HMENU m) {
    bool minimized = w->minimized;
    bool zoomed = (w->style & WS_MAXIMIZE) != 0;
    auto set = [&](UINT cmd, bool on) {
        Found f;
        if (FindByCommand(m, cmd, false, &f, 0))
            f.item().flags = (f.item().flags & ~(MF_GRAYED | MF_DISABLED)) | (on ? 0 : MF_GRAYED);
    };
    set(SC_RESTORE, minimized || zoomed);
    set(SC_MOVE, !zoomed);
    set(SC_SIZE, (w->style & WS_THICKFRAME) && !minimized && !zoomed);
    set(SC_MINIMIZE, (w->style & WS_MINIMIZEBOX) && !minimized);
    set(SC_MAXIMIZE, (w->style & WS_MAXIMIZEBOX) && (!zoomed || minimized));
    // There is no task list to switch to: the user's desktop switches
    // between programs (and, in the virtual desktop, this program's
    // windows are all on the one screen), so Switch To is offered grayed.
    set(SC_TASKLIST, false);
    // Close is left as the window's owner set it (a message box without a
    // Cancel button grays it), except for a class that has no Close at all.
    if (w->cls && (w->cls->style & CS_NOCLOSE)) set(SC_CLOSE, false);
}

}  // namespace plat::user::menus

// ---- Inside the platform -------------------------------------------------------

std::string plat::user::MenuJson(HMENU menu) {
    std::string out;
    MenuJsonInto(out, menu, 0);
    return out;
}

int plat::user::LiveMenuCount() { return liveMenus; }

// ---- The interface ------------------------------------------------------------

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    const MenuResource* res = FindMenuResource(name);
    if (!res) return HMENU();
    HMENU top = CreateMenu();
    // The flat form: MF_POPUP opens a level whose items follow it, and the
    // item carrying MF_END is the last of its level.
    std::vector<HMENU> stack{top};
    for (const ResMenuItem& r : res->items) {
        if (stack.empty()) break;  // items after the last level closed
        HMENU into = stack.back();
        UINT flags = r.flags & ~MF_END;
        bool last = (r.flags & MF_END) != 0;
        if (flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            AppendMenu(into, flags, (UINT)sub.v, r.text);
            if (last) stack.pop_back();  // this level ends with the popup...
            stack.push_back(sub);        // ...whose own items come next
            continue;
        }
        if (!r.text && !(flags & MF_SEPARATOR) && r.id == 0) flags |= MF_SEPARATOR;
        AppendMenu(into, flags, r.id, r.text);
        if (last) stack.pop_back();
    }
    return top;
}

BOOL DestroyMenu(HMENU menu) {
    Menu* m = Menus().Remove(menu.v);
    if (!m) return FALSE;
    --liveMenus;
    for (const MenuItem& it : m->items)
        if (IsPopupItem(it)) DestroyMenu(it.popup);  // popups go with their menu
    delete m;
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return M(menu) != nullptr; }

HMENU GetMenu(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : HMENU();
}

// Menu bars are kept but not drawn: the programs have none.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = Get(hwnd);
    if (!w || (w->style & WS_CHILD)) return FALSE;
    if (menu && !M(menu)) return FALSE;
    w->menu = menu;
    return TRUE;
}

void DrawMenuBar(HWND) {}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = Get(hwnd);
    if (!w) return HMENU();
    if (revert) {
        if (w->sysMenu) DestroyMenu(w->sysMenu);
        w->sysMenu = HMENU();
        return HMENU();
    }
    if (!M(w->sysMenu)) w->sysMenu = MakeSystemMenu(w);
    return w->sysMenu;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || (size_t)position >= m->items.size()) return HMENU();
    const MenuItem& it = m->items[position];
    return IsPopupItem(it) ? it.popup : HMENU();
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = M(menu);
    return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || (size_t)position >= m->items.size()) return (UINT)-1;
    const MenuItem& it = m->items[position];
    if (IsPopupItem(it)) return (UINT)-1;
    return IsSeparator(it) ? 0 : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Found f;
    if (!FindItem(menu, item, flags, &f)) return (UINT)-1;
    const MenuItem& it = f.item();
    UINT state = it.flags & (kItemFlags | MF_HILITE);
    if (IsPopupItem(it)) {
        // A popup: the high byte counts its items, the low byte its flags.
        int count = GetMenuItemCount(it.popup);
        return (UINT)(((count < 0 ? 0 : count) & 0xFF) << 8) | (state & 0xFF);
    }
    return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    Found f;
    if (!FindItem(menu, item, flags, &f)) return 0;
    const std::string& s = f.item().text;
    if (!buffer || size <= 0) return (int)s.size();
    int n = std::min((int)s.size(), size - 1);
    memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return n;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT newItem, LPCSTR text) {
    Menu* m = M(menu);
    MenuItem it;
    if (!m || !MakeItem(flags, newItem, text, &it)) return FALSE;
    m->items.push_back(it);
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT newItem, LPCSTR text) {
    Menu* m = M(menu);
    MenuItem it;
    if (!m || !MakeItem(flags, newItem, text, &it)) return FALSE;
    if (flags & MF_BYPOSITION) {
        // Position -1 (or past the end) appends.
        size_t at = std::min((size_t)position, m->items.size());
        m->items.insert(m->items.begin() + at, it);
        return TRUE;
    }
    Found f;
    if (!FindItem(menu, position, MF_BYCOMMAND, &f)) return FALSE;
    f.menu->items.insert(f.menu->items.begin() + f.index, it);
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT newItem, LPCSTR text) {
    Found f;
    MenuItem it;
    if (!FindItem(menu, position, flags, &f) || !MakeItem(flags, newItem, text, &it)) return FALSE;
    HMENU old = IsPopupItem(f.item()) ? f.item().popup : HMENU();
    it.flags |= f.item().flags & MF_HILITE;
    f.item() = it;
    // A popup replaced by something else is destroyed, as the interface does.
    if (old && !(IsPopupItem(it) && it.popup == old)) DestroyMenu(old);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Found f;
    if (!FindItem(menu, position, flags, &f)) return FALSE;
    f.menu->items.erase(f.menu->items.begin() + f.index);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Found f;
    if (!FindItem(menu, position, flags, &f)) return FALSE;
    HMENU popup = IsPopupItem(f.item()) ? f.item().popup : HMENU();
    f.menu->items.erase(f.menu->items.begin() + f.index);
    if (popup) DestroyMenu(popup);
    return TRUE;
}

BOOL CheckMenuItem(HMENU menu, UINT item, UINT check) {
    Found f;
    if (!FindItem(menu, item, check, &f)) return -1;
    UINT& flags = f.item().flags;
    BOOL previous = (BOOL)(flags & MF_CHECKED);
    flags = (flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    Found f;
    if (!FindItem(menu, item, enable, &f)) return -1;
    UINT& flags = f.item().flags;
    BOOL previous = (BOOL)(flags & (MF_GRAYED | MF_DISABLED));
    flags = (flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT hilite) {
    Found f;
    if (!FindItem(menu, item, hilite, &f)) return FALSE;
    UINT& flags = f.item().flags;
    flags = (flags & ~MF_HILITE) | (hilite & MF_HILITE);
    return TRUE;
}
