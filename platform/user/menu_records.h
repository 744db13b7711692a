// Inside platform/user, between menu.cpp (the menu records behind the
// handles, the window menu, the interface) and menu_track.cpp (popups on
// the screen and the modal tracking that runs them). Nothing else includes
// this.
#pragma once

#include <string>
#include <vector>

#include "user/core.h"

namespace plat::user::menus {

inline constexpr char kMenuClass[] = "#32768";
inline constexpr int kMaxDepth = 32;          // nesting guard (a menu inserted into itself)
inline constexpr LRESULT kNoActivate = 3;     // MA_NOACTIVATE
// The flags an item keeps; the operation flags (MF_BYPOSITION, MF_CHANGE,
// MF_APPEND, ...) only steer the call.
inline constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                                   MF_MENUBREAK | MF_SEPARATOR | MF_HELP | MF_BITMAP;

struct MenuItem {
    UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE ...
    UINT id = 0;     // command; for a popup the popup's handle value
    HMENU popup;
    std::string text;
};

struct Menu {
    std::vector<MenuItem> items;
    bool popup = false;  // made by CreatePopupMenu, or inserted into another menu as a popup
};

struct Found {
    Menu* menu = nullptr;
    HMENU hmenu;
    size_t index = 0;
    MenuItem& item() const { return menu->items[index]; }
};

HandleTable<Menu>& Menus();
extern int liveMenus;  // menus made and not yet destroyed
Menu* M(HMENU h);
HMENU NewMenu(bool popup);
bool IsSeparator(const MenuItem& it);
bool IsPopupItem(const MenuItem& it);
bool IsUnavailable(const MenuItem& it);
// Builds an item from the interface's (flags, newItem, text); false when a
// popup item names no menu.
bool MakeItem(UINT flags, UINT newItem, LPCSTR text, MenuItem* out);
bool FindByCommand(HMENU h, UINT id, bool popups, Found* out, int depth);
bool FindItem(HMENU h, UINT item, UINT flags, Found* out);
void SplitTab(const std::string& text, std::string* label, std::string* accel);
void MenuJsonInto(std::string& out, HMENU h, int depth);
// The window menu: made for a window, and its items brought up to date
// with the window's state before it opens.
HMENU MakeSystemMenu(const Window* w);
void UpdateSystemMenu(const Window* w, HMENU m);

}  // namespace plat::user::menus
