// Popup menus on the screen and the modal tracking that runs them: a
// popup is a top-level topmost window of the menu class ("#32768"), one per
// open level, drawn in the 16-bit look. TrackMenu runs a modal loop with
// the mouse captured by the first level and the keys taken from whatever
// window has the focus.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "kernel/kernel.h"
#include "user/menu_records.h"

using namespace plat;
using namespace plat::user;
using namespace plat::user::menus;

namespace {

// ---- Popups on the screen ------------------------------------------------------

struct Metrics {
    int itemHeight = 18;
    int separatorHeight = 9;
    int aveChar = 8;
};

constexpr int kCheckColumn = 16;  // room for the check mark left of the text
constexpr int kArrowColumn = 16;  // room for the popup arrow right of the text

struct Level {
    HMENU menu;
    HWND hwnd;
    int sel = -1;
    std::vector<RECT> rects;  // per item, client coordinates
    int width = 0;
    int height = 0;
    int tabX = 0;       // left edge of the column of texts after a tab
    int accelWidth = 0;
    RECT screen{};      // where the level's window is
};

struct Tracker {
    HWND owner;
    HMENU top;
    bool system = false;
    std::vector<Level> levels;
    bool done = false;
    UINT chosen = 0;
    bool chosenByMouse = false;
    POINT chosenAt{};
    RECT box{};               // screen rectangle that opened the menu (may be empty)
    bool buttonHeld = false;  // a mouse button is down
    bool draggedOverItem = false;
    uint32_t openedAt = 0;
    bool openedByMouse = false;
    // The right button chooses only when the caller asked for it
    // (TPM_RIGHTBUTTON); otherwise it neither selects nor chooses.
    bool rightChooses = false;
    UINT closingKey = 0;  // Alt or F10 went down: the menu closes at its release
};

Tracker* tracker = nullptr;

Metrics MenuMetrics(HDC dc) {
    Metrics mt;
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) {
        mt.itemHeight = tm.tmHeight + 3;
        mt.aveChar = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
    }
    mt.separatorHeight = std::max(5, mt.itemHeight / 2);
    return mt;
}

int TextWidth(HDC dc, const std::string& s) {
    if (s.empty()) return 0;
    SIZE sz{};
    GetTextExtentPoint(dc, s.c_str(), (int)s.size(), &sz);
    return sz.cx;
}

// Measures a level's items (the menu may have changed since it opened).
void Layout(Level& L) {
    Menu* m = M(L.menu);
    L.rects.clear();
    HDC dc = CreateCompatibleDC(HDC());
    HGDIOBJ oldFont = dc ? SelectObject(dc, SystemFont()) : HGDIOBJ();
    Metrics mt = dc ? MenuMetrics(dc) : Metrics();
    int labelW = 0, accelW = 0;
    if (m) {
        for (const MenuItem& it : m->items) {
            if (IsSeparator(it)) continue;
            std::string label, accel;
            SplitTab(it.text, &label, &accel);
            if (dc) {
                labelW = std::max(labelW, TextWidth(dc, StripPrefix(label)));
                accelW = std::max(accelW, TextWidth(dc, accel));
            }
        }
    }
    if (dc) {
        SelectObject(dc, oldFont);
        DeleteDC(dc);
    }
    int gap = accelW ? 2 * mt.aveChar : 0;
    L.tabX = kBorder + kCheckColumn + labelW + gap;
    L.accelWidth = accelW;
    L.width = L.tabX + accelW + kArrowColumn + kBorder;
    L.width = std::max(L.width, 4 * mt.aveChar);
    int y = kBorder + 1;
    if (m) {
        for (const MenuItem& it : m->items) {
            int h = IsSeparator(it) ? mt.separatorHeight : mt.itemHeight;
            L.rects.push_back(RECT{kBorder, y, L.width - kBorder, y + h});
            y += h;
        }
    }
    L.height = y + 1 + kBorder;
}

HBRUSH SysBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }

// The 16-bit check mark, 7 by 7 pixels, its tip at the top right.
void DrawCheck(HDC dc, int x, int cy, COLORREF color) {
    static const char* rows[] = {"......X", ".....XX", "X...XX.", "XX.XX..", "XXXX...", ".XX....", "..X...."};
    int y0 = cy - 3;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (rows[r][c] == 'X') SetPixel(dc, x + c, y0 + r, color);
}

// A solid triangle pointing right, 4 wide and 7 tall.
void DrawRightArrow(HDC dc, int x, int cy, COLORREF color) {
    for (int i = 0; i < 4; ++i) FillSolid(dc, RECT{x + i, cy - 3 + i, x + i + 1, cy + 4 - i}, color);
}

void PaintLevel(HDC dc, Level& L) {
    Menu* m = M(L.menu);
    RECT all{0, 0, L.width, L.height};
    HBRUSH back = SysBrush(COLOR_MENU);
    FillRect(dc, &all, back);
    DeleteObject(back);
    HBRUSH frame = SysBrush(COLOR_WINDOWFRAME);
    FrameRect(dc, &all, frame);
    DeleteObject(frame);
    if (!m) return;
    HGDIOBJ oldFont = SelectObject(dc, SystemFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = GetTextColor(dc);
    size_t n = std::min(m->items.size(), L.rects.size());
    for (size_t i = 0; i < n; ++i) {
        const MenuItem& it = m->items[i];
        RECT r = L.rects[i];
        if (IsSeparator(it)) {
            int y = (r.top + r.bottom) / 2;
            FillSolid(dc, RECT{r.left, y, r.right, y + 1}, GetSysColor(COLOR_MENUTEXT));
            continue;
        }
        bool hi = (int)i == L.sel || (it.flags & MF_HILITE);
        if (hi) FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
        COLORREF color = (it.flags & MF_GRAYED) ? GetSysColor(COLOR_GRAYTEXT)
                         : hi                   ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                : GetSysColor(COLOR_MENUTEXT);
        SetTextColor(dc, color);
        std::string label, accel;
        SplitTab(it.text, &label, &accel);
        RECT lr{r.left + kCheckColumn - kBorder, r.top, L.tabX, r.bottom};
        DrawText(dc, label.c_str(), (int)label.size(), &lr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (!accel.empty()) {
            RECT ar{L.tabX, r.top, L.tabX + L.accelWidth, r.bottom};
            DrawText(dc, accel.c_str(), (int)accel.size(), &ar,
                     DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        }
        int cy = (r.top + r.bottom) / 2;
        if (it.flags & MF_CHECKED) DrawCheck(dc, r.left + 4, cy, color);
        if (IsPopupItem(it)) DrawRightArrow(dc, r.right - 10, cy, color);
    }
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

Level* LevelOf(HWND hwnd) {
    if (!tracker) return nullptr;
    for (Level& L : tracker->levels)
        if (L.hwnd == hwnd) return &L;
    return nullptr;
}

LRESULT MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            return PaintWith(hwnd, [&](HDC dc) {
                if (Level* L = LevelOf(hwnd)) PaintLevel(dc, *L);
            });
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_MOUSEACTIVATE:
            return kNoActivate;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void Redraw(Level& L) {
    if (!IsWindow(L.hwnd)) return;
    int w = L.width, h = L.height;
    Layout(L);
    if (w != L.width || h != L.height) {
        L.screen.right = L.screen.left + L.width;
        L.screen.bottom = L.screen.top + L.height;
        SetWindowPos(L.hwnd, HWND(), 0, 0, L.width, L.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(L.hwnd, nullptr, FALSE);
    UpdateWindow(L.hwnd);
}

int ScreenW() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenH() { return GetSystemMetrics(SM_CYSCREEN); }

// Opens `menu` as a new level. The first level goes below `anchor` (above
// it when there is no room below); a cascade goes to the right of the item
// `anchor` of the level under it (to its left when there is no room).
bool OpenLevel(Tracker& t, HMENU menu, RECT anchor, bool cascade, UINT align, int position) {
    SendMessage(t.owner, WM_INITMENUPOPUP, (WPARAM)menu.v,
                MAKELPARAM(position, (!cascade && t.system) ? 1 : 0));
    if (!M(menu) || t.done) return false;
    Level L;
    L.menu = menu;
    Layout(L);
    int x, y;
    if (!cascade) {
        x = anchor.left;
        if (align & TPM_CENTERALIGN) x -= L.width / 2;
        else if (align & TPM_RIGHTALIGN) x -= L.width;
        y = anchor.bottom;
        if (y + L.height > ScreenH() && anchor.top - L.height >= 0) y = anchor.top - L.height;
    } else {
        const Level& parent = t.levels.back();
        x = parent.screen.right - 1;
        if (x + L.width > ScreenW()) x = parent.screen.left - L.width + 1;
        y = anchor.top - kBorder - 1;
    }
    x = std::max(0, std::min(x, ScreenW() - L.width));
    y = std::max(0, std::min(y, ScreenH() - L.height));
    L.screen = RECT{x, y, x + L.width, y + L.height};
    L.hwnd = CreateWindowEx(WS_EX_TOPMOST, kMenuClass, "", WS_POPUP, x, y, L.width, L.height,
                            HWND(), HMENU(), HINSTANCE(), nullptr);
    if (!L.hwnd) return false;
    if (Window* w = Get(L.hwnd)) {
        HWND self = L.hwnd;
        w->dumpExtra = [self](std::string& json) {
            Level* lv = LevelOf(self);
            if (!lv) return;
            json += ",\"popup\":";
            MenuJsonInto(json, lv->menu, 0);
            json += ",\"sel\":" + std::to_string(lv->sel);
            // Where the items are on the screen, for scripts that click them.
            json += ",\"itemRects\":[";
            for (size_t i = 0; i < lv->rects.size(); ++i) {
                RECT r = lv->rects[i];
                OffsetRect(&r, lv->screen.left, lv->screen.top);
                if (i) json += ',';
                json += "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                        std::to_string(r.right) + "," + std::to_string(r.bottom) + "]";
            }
            json += "]";
        };
    }
    t.levels.push_back(L);
    ShowWindow(L.hwnd, SW_SHOWNA);
    UpdateWindow(L.hwnd);
    return true;
}

void CloseLevelsAbove(Tracker& t, size_t keep) {
    while (t.levels.size() > keep + 1) {
        HWND h = t.levels.back().hwnd;
        t.levels.pop_back();
        if (IsWindow(h)) DestroyWindow(h);
    }
}

void SendMenuSelect(Tracker& t, size_t k, int i, bool mouse) {
    Menu* m = M(t.levels[k].menu);
    if (!m || i < 0 || (size_t)i >= m->items.size()) return;
    const MenuItem& it = m->items[i];
    UINT flags = (it.flags & kItemFlags) | MF_HILITE;
    if (t.system) flags |= MF_SYSMENU;
    if (mouse) flags |= MF_MOUSESELECT;
    WPARAM wp = IsPopupItem(it) ? (WPARAM)it.popup.v : (WPARAM)it.id;
    SendMessage(t.owner, WM_MENUSELECT, wp, MAKELPARAM(flags, t.levels[k].menu.v));
}

const MenuItem* ItemAt(Tracker& t, size_t k, int i) {
    if (k >= t.levels.size()) return nullptr;
    Menu* m = M(t.levels[k].menu);
    if (!m || i < 0 || (size_t)i >= m->items.size()) return nullptr;
    return &m->items[i];
}

// Highlights item i of level k (-1: none), closing deeper levels that item i
// did not open.
void Select(Tracker& t, size_t k, int i, bool mouse) {
    if (k >= t.levels.size()) return;
    if (t.levels.size() > k + 1) {
        const MenuItem* cur = ItemAt(t, k, t.levels[k].sel);
        bool keep = i == t.levels[k].sel && cur && IsPopupItem(*cur) &&
                    t.levels[k + 1].menu == cur->popup;
        if (!keep) CloseLevelsAbove(t, k);
    }
    if (t.levels[k].sel == i) return;
    t.levels[k].sel = i;
    if (i >= 0) SendMenuSelect(t, k, i, mouse);
    if (k < t.levels.size()) Redraw(t.levels[k]);
}

int FirstSelectable(Tracker& t, size_t k) {
    Menu* m = M(t.levels[k].menu);
    if (!m) return -1;
    for (size_t i = 0; i < m->items.size(); ++i)
        if (!IsSeparator(m->items[i])) return (int)i;
    return -1;
}

// Opens the popup of the selected item of level k; `selectFirst` for the
// keyboard, which lands on the popup's first item.
void OpenSelectedPopup(Tracker& t, size_t k, bool selectFirst) {
    Level& L = t.levels[k];
    const MenuItem* it = ItemAt(t, k, L.sel);
    if (!it || !IsPopupItem(*it) || IsUnavailable(*it)) return;
    HMENU sub = it->popup;
    if (t.levels.size() > k + 1 && t.levels[k + 1].menu == sub) {
        if (selectFirst && t.levels[k + 1].sel < 0) Select(t, k + 1, FirstSelectable(t, k + 1), false);
        return;
    }
    CloseLevelsAbove(t, k);
    RECT item = L.rects[L.sel];
    OffsetRect(&item, L.screen.left, L.screen.top);
    if (!OpenLevel(t, sub, item, true, 0, L.sel)) return;
    if (selectFirst) Select(t, t.levels.size() - 1, FirstSelectable(t, t.levels.size() - 1), false);
}

void Choose(Tracker& t, size_t k, int i, bool mouse, POINT at) {
    const MenuItem* it = ItemAt(t, k, i);
    if (!it || IsSeparator(*it) || IsPopupItem(*it) || IsUnavailable(*it)) return;
    t.chosen = it->id;
    t.chosenByMouse = mouse;
    t.chosenAt = at;
    t.done = true;
}

void CloseAll(Tracker& t) { t.done = true; }

// Which level and item lie under a screen point: the deepest level wins.
// *item is -1 on a level's border or a separator.
bool HitTest(Tracker& t, POINT p, size_t* level, int* item) {
    for (size_t k = t.levels.size(); k-- > 0;) {
        Level& L = t.levels[k];
        if (!PtInRect(&L.screen, p)) continue;
        *level = k;
        *item = -1;
        POINT c{p.x - L.screen.left, p.y - L.screen.top};
        for (size_t i = 0; i < L.rects.size(); ++i) {
            if (PtInRect(&L.rects[i], c)) {
                const MenuItem* it = ItemAt(t, k, (int)i);
                if (it && !IsSeparator(*it)) *item = (int)i;
                break;
            }
        }
        return true;
    }
    return false;
}

POINT ScreenPointOf(const MSG& m) {
    POINT p = MAKEPOINT(m.lParam);
    if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCRBUTTONUP + 4) return p;
    if (!IsWindow(m.hwnd)) return m.pt;
    ClientToScreen(m.hwnd, &p);
    return p;
}

bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONUP + 4);
}

void MouseOver(Tracker& t, POINT p) {
    size_t k;
    int i;
    if (HitTest(t, p, &k, &i)) {
        if (i < 0) return;
        Select(t, k, i, true);
        if (t.buttonHeld) t.draggedOverItem = true;
        if (!t.done && k < t.levels.size()) OpenSelectedPopup(t, k, false);
        return;
    }
    // Off every level: the deepest highlight goes unless it opened a popup.
    size_t d = t.levels.size() - 1;
    const MenuItem* it = ItemAt(t, d, t.levels[d].sel);
    if (it && !IsPopupItem(*it)) Select(t, d, -1, true);
}

bool IsRightButton(UINT m) {
    return m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WM_RBUTTONDBLCLK || m == WM_NCRBUTTONDOWN ||
           m == WM_NCRBUTTONUP || m == WM_NCRBUTTONUP + 1;
}

void HandleMouse(Tracker& t, const MSG& m) {
    POINT p = ScreenPointOf(m);
    if (IsRightButton(m.message) && !t.rightChooses) {
        // Over the menu the right button does nothing; a press anywhere
        // else still closes the menu, as any click outside it does.
        size_t k;
        int i;
        bool down = m.message != WM_RBUTTONUP && m.message != WM_NCRBUTTONUP;
        if (down && !HitTest(t, p, &k, &i)) CloseAll(t);
        return;
    }
    switch (m.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            MouseOver(t, p);
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK: {
            t.buttonHeld = true;
            t.draggedOverItem = false;
            size_t k;
            int i;
            if (HitTest(t, p, &k, &i)) {
                if (i >= 0) MouseOver(t, p);
                return;
            }
            if (PtInRect(&t.box, p)) {
                // A second click on the window-menu box: the double click
                // that closes the window.
                if (t.system && t.openedByMouse && Now() - t.openedAt <= GetDoubleClickTime()) {
                    Found f;
                    if (FindByCommand(t.top, SC_CLOSE, false, &f, 0) && !IsUnavailable(f.item())) {
                        t.chosen = SC_CLOSE;
                        t.chosenByMouse = false;
                        t.done = true;
                        return;
                    }
                }
            }
            // A click anywhere else closes the menu and goes no further.
            CloseAll(t);
            return;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONUP: {
            bool dragged = t.draggedOverItem;
            t.buttonHeld = false;
            t.draggedOverItem = false;
            size_t k;
            int i;
            if (HitTest(t, p, &k, &i)) {
                if (i >= 0) Choose(t, k, i, true, p);
                return;
            }
            // Released off the menu after dragging through it: nothing chosen.
            if (dragged && !PtInRect(&t.box, p)) CloseAll(t);
            return;
        }
    }
}

int NextSelectable(Tracker& t, size_t k, int from, int step) {
    Menu* m = M(t.levels[k].menu);
    if (!m || m->items.empty()) return -1;
    int n = (int)m->items.size();
    int i = from;
    for (int tries = 0; tries < n; ++tries) {
        i = (i < 0 && step < 0) ? n - 1 : (i + step + n) % n;
        if (!IsSeparator(m->items[i])) return i;
    }
    return -1;
}

void HandleKey(Tracker& t, UINT vk) {
    size_t d = t.levels.size() - 1;
    Level& L = t.levels[d];
    switch (vk) {
        case VK_UP:
        case VK_DOWN: {
            int n = NextSelectable(t, d, L.sel, vk == VK_DOWN ? 1 : -1);
            if (n >= 0) Select(t, d, n, false);
            return;
        }
        case VK_HOME:
        case VK_END: {
            // The first or the last item, found the way Down and Up find
            // the next one (separators skipped).
            int n = vk == VK_HOME ? NextSelectable(t, d, -1, 1) : NextSelectable(t, d, -1, -1);
            if (n >= 0) Select(t, d, n, false);
            return;
        }
        case VK_RIGHT:
            OpenSelectedPopup(t, d, true);
            return;
        case VK_LEFT:
            if (d > 0) CloseLevelsAbove(t, d - 1);
            return;
        case VK_RETURN: {
            const MenuItem* it = ItemAt(t, d, L.sel);
            if (!it) return;
            if (IsPopupItem(*it)) OpenSelectedPopup(t, d, true);
            else Choose(t, d, L.sel, false, POINT{0, 0});
            return;
        }
        case VK_ESCAPE:
            if (d > 0) CloseLevelsAbove(t, d - 1);
            else CloseAll(t);
            return;
        case VK_MENU:
        case VK_F10:
            // The menu key closes the menu when it comes up again, so the
            // release is the menu's and does not open the menu anew.
            t.closingKey = vk;
            return;
    }
    bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
    if (!letter) return;
    Menu* m = M(L.menu);
    if (!m) return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        // The letter lies in the label, not in the accelerator after the tab.
        if (IsSeparator(it) || AccessLetter(it.text.substr(0, it.text.find('\t'))) != (char)vk) continue;
        Select(t, d, (int)i, false);
        if (t.done || d >= t.levels.size()) return;
        const MenuItem* cur = ItemAt(t, d, (int)i);
        if (!cur) return;
        if (IsPopupItem(*cur)) OpenSelectedPopup(t, d, true);
        else Choose(t, d, (int)i, false, POINT{0, 0});
        return;
    }
    // No item has the letter: the owner may name one (WM_MENUCHAR); its
    // answer's high word is 2 to choose the item in the low word, 1 to close
    // the menu, 0 to beep.
    UINT flags = MF_POPUP | (t.system ? MF_SYSMENU : 0);
    LRESULT r = SendMessage(t.owner, WM_MENUCHAR, (WPARAM)vk, MAKELPARAM(flags, L.menu.v));
    if (t.done || d >= t.levels.size()) return;
    if (HIWORD(r) == 2) {
        int i = LOWORD(r);
        Select(t, d, i, false);
        const MenuItem* cur = ItemAt(t, d, i);
        if (cur && IsPopupItem(*cur)) OpenSelectedPopup(t, d, true);
        else Choose(t, d, i, false, POINT{0, 0});
    } else if (HIWORD(r) == 1) {
        CloseAll(t);
    } else {
        MessageBeep(0);
    }
}

bool Filter(Tracker& t, MSG& m) {
    if (t.done) return false;
    if (IsMouseMessage(m.message)) {
        HandleMouse(t, m);
        return true;
    }
    switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            HandleKey(t, m.wParam);
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (t.closingKey && m.wParam == t.closingKey) CloseAll(t);
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            return true;  // the menu has the keyboard
    }
    return false;
}

// Runs the menu. `anchor`: see OpenLevel; `box` a screen rectangle where a
// click does not close the menu (the window-menu box); `flags` the TPM_ flags
// (alignment, and whether the right button chooses).
UINT Track(HMENU menu, HWND owner, RECT anchor, RECT box, bool system, UINT key, UINT flags) {
    if (tracker || !M(menu) || !IsWindow(owner)) return 0;
    Tracker t;
    t.rightChooses = (flags & TPM_RIGHTBUTTON) != 0;
    t.owner = owner;
    t.top = menu;
    t.system = system;
    t.box = box;
    t.openedAt = Now();
    t.buttonHeld = (GetKeyState(VK_LBUTTON) | (t.rightChooses ? GetKeyState(VK_RBUTTON) : 0)) & 0x8000;
    t.openedByMouse = key == 0 && t.buttonHeld;
    tracker = &t;
    if (system)
        if (Window* w = Get(owner))
            if (w->sysMenu == menu) UpdateSystemMenu(w, menu);
    SendMessage(owner, WM_INITMENU, (WPARAM)menu.v, 0);
    if (!t.done && IsWindow(owner) && OpenLevel(t, menu, anchor, false, flags, 0)) {
        HWND oldCapture = GetCapture();
        SetCapture(t.levels[0].hwnd);
        if (key) {
            Select(t, 0, FirstSelectable(t, 0), false);
            if (key != ' ' && !t.done) HandleKey(t, (UINT)toupper((int)key));
        }
        ModalLoop([&] { return t.done || !IsWindow(owner) || t.levels.empty() || !M(t.top); },
                  [&](MSG& m) { return Filter(t, m); });
        if (!t.levels.empty() && GetCapture() == t.levels[0].hwnd) {
            ReleaseCapture();
            if (oldCapture && IsWindow(oldCapture)) SetCapture(oldCapture);
        }
    }
    if (!t.levels.empty()) CloseLevelsAbove(t, 0);
    if (!t.levels.empty()) {
        HWND h = t.levels[0].hwnd;
        t.levels.clear();
        if (IsWindow(h)) DestroyWindow(h);
    }
    tracker = nullptr;
    if (!IsWindow(owner)) return 0;
    SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    if (!t.chosen) return 0;
    if (system) {
        LPARAM at = t.chosenByMouse ? MAKELPARAM((int16_t)t.chosenAt.x, (int16_t)t.chosenAt.y) : 0;
        PostMessage(owner, WM_SYSCOMMAND, t.chosen, at);
    } else {
        PostMessage(owner, WM_COMMAND, t.chosen, 0);
    }
    return t.chosen;
}

}  // namespace

// ---- Inside the platform -------------------------------------------------------

UINT plat::user::TrackMenu(HMENU menu, HWND owner, POINT at, bool system, UINT initialKey) {
    RECT anchor{at.x, at.y, at.x, at.y};
    return Track(menu, owner, anchor, RECT{0, 0, 0, 0}, system, initialKey, 0);
}

void plat::user::OpenSystemMenu(HWND hwnd, UINT key) {
    Window* w = Get(hwnd);
    if (!w || tracker) return;
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu) return;
    // Below the window-menu box, or for an icon below it (above it at the
    // bottom of the screen, where the icons sit).
    RECT box = w->minimized ? ScreenRect(w) : SysMenuBoxRect(w);
    Track(menu, hwnd, box, box, true, key, 0);
}

void plat::user::CancelMenu() {
    if (!tracker) return;
    tracker->done = true;
    Post(tracker->owner, WM_NULL, 0, 0);  // the menu's loop sees it at once
}

void plat::user::DestroyWindowMenus(Window* w) {
    if (!w) return;
    if (tracker && tracker->owner == w->hwnd) tracker->done = true;
    if (w->sysMenu) DestroyMenu(w->sysMenu);
    if (w->menu && !(w->style & WS_CHILD)) DestroyMenu(w->menu);
    w->sysMenu = HMENU();
    w->menu = HMENU();
}

void plat::user::RegisterMenuClass() {
    RegisterBuiltinClass(kMenuClass, MenuWindowProc, CS_SAVEBITS | CS_GLOBALCLASS);
}

// ---- The interface ------------------------------------------------------------

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT rect) {
    if (!M(menu) || !IsWindow(owner)) return FALSE;
    RECT anchor{x, y, x, y};
    RECT box = rect ? *rect : RECT{0, 0, 0, 0};
    Track(menu, owner, anchor, box, false, 0, flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN | TPM_RIGHTBUTTON));
    return TRUE;
}
