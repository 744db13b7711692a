// Input from the hosts: the mouse (with capture, hit testing, activation
// and double clicks) and the keyboard (virtual keys to the focus, or as
// system keys to the active window), and the key-state functions.
#include <cstdlib>

#include "host/host.h"
#include "user/core.h"

using namespace plat;
using namespace plat::user;

namespace {

constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

WPARAM MouseKeys() {
    Core& c = C();
    WPARAM k = 0;
    if (c.keyState[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (c.keyState[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (c.keyState[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (c.keyState[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (c.keyState[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

LPARAM ClientPoint(Window* w, POINT screen) {
    POINT p = screen;
    ScreenToClient(w->hwnd, &p);
    return MAKELPARAM((int16_t)p.x, (int16_t)p.y);
}

UINT ButtonMessage(int button, bool down, bool dbl, bool nonClient) {
    static const UINT client[3][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                      {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                      {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}};
    static const UINT nc[3][3] = {{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK},
                                  {WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDOWN},
                                  {0, 0, 0}};
    int kind = dbl ? 2 : (down ? 0 : 1);
    return nonClient ? nc[button][kind] : client[button][kind];
}

// The window a mouse message goes to, and whether it lands in its frame.
Window* Target(POINT p, int* hit) {
    Core& c = C();
    *hit = HTCLIENT;
    if (Window* cap = Get(c.capture)) return cap;
    Window* w = WindowAt(p, nullptr);
    if (!w) return nullptr;
    *hit = (int)SendMessage(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM((int16_t)p.x, (int16_t)p.y));
    if (!Get(w->hwnd)) return nullptr;
    return w;
}

bool Blocked(Window* w) {
    Core& c = C();
    Window* top = TopLevelOf(w);
    if (!top) return true;
    if (c.sysModal && top->hwnd != c.sysModal) {
        Window* sm = Get(c.sysModal);
        bool ownedBySysModal = false;
        for (Window* o = top; o; o = Get(o->owner))
            if (sm && o == sm) ownedBySysModal = true;
        if (!ownedBySysModal) return true;
    }
    return (top->style & WS_DISABLED) != 0;
}

}  // namespace

void plat::user::MouseMove(int x, int y) {
    EnsureInit();
    Core& c = C();
    c.cursor = POINT{x, y};
    int hit;
    Window* w = Target(c.cursor, &hit);
    if (!w) return;
    if (!Get(c.capture) && (w->style & WS_DISABLED)) return;
    if (hit == HTCLIENT || Get(c.capture) == w)
        Post(w->hwnd, WM_MOUSEMOVE, MouseKeys(), ClientPoint(w, c.cursor));
    else
        Post(w->hwnd, WM_NCMOUSEMOVE, (WPARAM)hit, MAKELPARAM((int16_t)x, (int16_t)y));
}

void plat::user::MouseLeave() {
    EnsureInit();
    Core& c = C();
    c.cursor = POINT{-1, -1};
    Window* w = Get(c.capture);
    if (!w) return;
    Post(w->hwnd, WM_MOUSEMOVE, MouseKeys(), ClientPoint(w, c.cursor));
}

void plat::user::MouseButton(int x, int y, int button, bool down) {
    EnsureInit();
    Core& c = C();
    if (button < 0 || button > 2) return;
    c.cursor = POINT{x, y};
    static const int vk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    if (down) c.keyState[vk[button]] |= 0x80;
    else c.keyState[vk[button]] &= ~0x80;
    if (down) c.altAlone = false;  // Alt with a click is not the menu key

    int hit;
    Window* w = Target(c.cursor, &hit);
    if (!w) return;
    bool captured = Get(c.capture) == w;
    if (!captured && Blocked(w)) {
        if (down) MessageBeep(0);
        return;
    }
    if (!captured && (w->style & WS_DISABLED)) return;
    bool nonClient = !captured && hit != HTCLIENT;

    if (down && !captured) {
        Window* top = TopLevelOf(w);
        if (top && ActiveWindow() != top->hwnd && !(top->exStyle & WS_EX_TOPMOST)) {
            Activate(top, true);
        }
        if (!Get(w->hwnd)) return;
    }

    bool dbl = false;
    if (down) {
        uint32_t now = Now();
        bool near = std::abs(x - c.lastDownPos.x) <= kDoubleClickSlop &&
                    std::abs(y - c.lastDownPos.y) <= kDoubleClickSlop;
        bool wantsDbl = nonClient || (w->cls->style & CS_DBLCLKS);
        if (wantsDbl && c.lastDownWindow == w->hwnd && c.lastDownButton == button && near &&
            c.lastDownNonClient == nonClient && now - c.lastDownTime <= kDoubleClickMs) {
            dbl = true;
            c.lastDownWindow = HWND();
        } else {
            c.lastDownWindow = w->hwnd;
            c.lastDownTime = now;
            c.lastDownPos = POINT{x, y};
            c.lastDownButton = button;
            c.lastDownNonClient = nonClient;
        }
    }
    UINT msg = ButtonMessage(button, down, dbl, nonClient);
    if (!msg) return;
    if (nonClient)
        Post(w->hwnd, msg, (WPARAM)hit, MAKELPARAM((int16_t)x, (int16_t)y));
    else
        Post(w->hwnd, msg, MouseKeys(), ClientPoint(w, c.cursor));
}

void plat::user::MouseWheel(int x, int y, int delta) {
    EnsureInit();
    Core& c = C();
    c.cursor = POINT{x, y};
    Window* w = Get(c.focus);
    if (!w) {
        int hit;
        w = Target(c.cursor, &hit);
    }
    if (!w) return;
    // The later interface's packing: wParam's high word carries the delta,
    // which a 16-bit wParam cannot; the delta goes in wParam and the point
    // in lParam.
    Post(w->hwnd, WM_MOUSEWHEEL, (WPARAM)(int16_t)delta, MAKELPARAM((int16_t)x, (int16_t)y));
}

void plat::user::Key(UINT vk, bool down, char ch) {
    EnsureInit();
    Core& c = C();
    vk &= 0xFF;
    bool wasDown = (c.keyState[vk] & 0x80) != 0;
    if (down) {
        if (!wasDown) c.keyState[vk] ^= 0x01;  // toggle state
        c.keyState[vk] |= 0x80;
    } else {
        c.keyState[vk] &= ~0x80;
    }
    // Alt pressed and released with nothing else in between is the menu
    // key; DefWindowProc asks at the release.
    if (vk == VK_MENU) {
        if (down && !wasDown) c.altAlone = true;
        if (!down) c.altReleasedAlone = c.altAlone, c.altAlone = false;
    } else if (down) {
        c.altAlone = false;
    }
    bool alt = (c.keyState[VK_MENU] & 0x80) != 0;
    const bool media = vk >= VK_MEDIA_NEXT_TRACK && vk <= VK_MEDIA_PLAY_PAUSE;
    Window* target = Get(c.focus);
    bool system = false;
    if (!target) {
        target = Get(c.active);
        system = !media;  // no focus (an icon): keys arrive as system keys
    }
    if (!target && media) {
        // The desktop hands the media keys to the program even when none of
        // its windows is active: they go to its main window, the first
        // window it made that no other window owns.
        for (HWND t : c.topLevels)
            if (Window* w = Get(t); w && !w->owner && (w->style & WS_VISIBLE) && (!target || w->hwnd.v < target->hwnd.v))
                target = w;
    }
    if (!target) return;
    if (media) {
        // From any window of the program (a dialog open over the main
        // window included), a media key acts on its main window: the
        // window that owns the others, whatever keeps it disabled.
        Window* top = TopLevelOf(target);
        Window* main = top;
        for (Window* o = top; o; o = Get(o->owner)) main = o;
        if (main && main != top) target = main;
        else if (Blocked(target)) return;
    } else if (Blocked(target)) {
        return;
    }
    if (!media && (alt || vk == VK_MENU || vk == VK_F10)) system = true;
    if (alt && (c.keyState[VK_CONTROL] & 0x80)) system = false;
    LPARAM l = 1 | ((LPARAM)(BYTE)ch << 16);
    if (alt) l |= (1L << 29);
    if (!down) l |= (LPARAM)(3UL << 30);
    else if (wasDown) l |= (1L << 30);
    UINT msg = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Post(target->hwnd, msg, (WPARAM)vk, l);
}

bool plat::user::KeyDown(UINT vk) { return (C().keyState[vk & 0xFF] & 0x80) != 0; }

int GetKeyState(int vk) {
    uint8_t s = C().keyState[vk & 0xFF];
    int16_t r = 0;
    if (s & 0x80) r = (int16_t)0x8000;
    if (s & 0x01) r |= 1;
    return r;
}

int GetAsyncKeyState(int vk) { return GetKeyState(vk) & (int)(int16_t)0x8000; }

BOOL GetCursorPos(LPPOINT p) {
    if (p) *p = C().cursor;
    return TRUE;
}

void SetCursorPos(int x, int y) { C().cursor = POINT{x, y}; }

HCURSOR SetCursor(HCURSOR cursor) { return cursor; }
HCURSOR LoadCursor(HINSTANCE, LPCSTR) { return HCURSOR(1); }
int ShowCursor(BOOL show) { return show ? 0 : -1; }
UINT GetDoubleClickTime() { return (UINT)kDoubleClickMs; }
