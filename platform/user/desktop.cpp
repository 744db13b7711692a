// The desktop: composing the screen from the windows' surfaces and the
// icons, system metrics and colours, and the beep.
#include <algorithm>

#include "host/host.h"
#include "user/core.h"

using namespace plat;
using namespace plat::user;

namespace {

// The 16-bit default colour scheme; the desktop is a dark teal.
COLORREF sysColors[21] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

// Copies a surface onto the screen with its corner at (x0, y0), cutting off what lies outside. The
// pixels replace those beneath without mixing, so the order of the calls decides what covers what.
void Blit(gdi::Surface& screen, const gdi::Surface& s, int x0, int y0) {
    for (int y = 0; y < s.height; ++y) {
        int sy = y0 + y;
        if (sy < 0 || sy >= screen.height) continue;
        // The visible columns, counted in the surface. For x0 = -10, a 50-pixel-wide surface and a
        // 640-pixel screen they run from 10 up to 50, so 40 pixels land at screen columns 0 to 39.
        int xStart = std::max(0, -x0), xEnd = std::min(s.width, screen.width - x0);
        if (xEnd <= xStart) continue;
        std::copy(s.pixels.begin() + size_t(y) * s.width + xStart,
                  s.pixels.begin() + size_t(y) * s.width + xEnd,
                  screen.pixels.begin() + size_t(sy) * screen.width + x0 + xStart);
    }
}

// Draws an icon's title straight onto the composed screen, below the window's rectangle. It is in
// no window's surface, which is why a change of text has to mark the screen as changed.
void IconTitle(gdi::Surface& screen, Window* w) {
    if (w->text.empty()) return;
    HDC dc = gdi::CreateSurfaceDC(&screen, POINT{0, 0},
                                  Region(RECT{0, 0, screen.width, screen.height}), HWND());
    HFONT old = (HFONT)SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    SIZE sz;
    GetTextExtentPoint(dc, w->text.c_str(), (int)w->text.size(), &sz);
    int cx = (w->rect.left + w->rect.right) / 2;
    // Two pixels of margin on each side, at most 74 in all, just under the 76-pixel icon spacing.
    // A text 30 pixels wide gets a 34-pixel box; one of 100 is held to 74.
    int width = std::min(sz.cx + 4, 74);
    RECT r{cx - width / 2, w->rect.bottom + 2, cx - width / 2 + width, w->rect.bottom + 2 + sz.cy};
    bool active = ActiveWindow() == w->hwnd;
    FillSolid(dc, r, active ? GetSysColor(COLOR_ACTIVECAPTION) : RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, active ? RGB(255, 255, 255) : RGB(0, 0, 0));
    DrawText(dc, w->text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // The old font goes back in before the DC is destroyed, so the stock font is not left selected
    // in it.
    SelectObject(dc, old);
    gdi::DestroySurfaceDC(dc);
}

}  // namespace

void plat::user::ComposeScreen(gdi::Surface& screen) {
    EnsureInit();
    int w = host::ScreenWidth(), h = host::ScreenHeight();
    screen.Resize(w, h, gdi::ToPixel(sysColors[COLOR_BACKGROUND]));
    // The list runs from the bottom of the z-order up, so each window covers those below it. An
    // icon's title is drawn right after its window and can be covered by the next ones in the same
    // way.
    for (HWND t : C().topLevels) {
        Window* win = Get(t);
        if (!win || !(win->style & WS_VISIBLE)) continue;
        Blit(screen, win->surface, win->rect.left, win->rect.top);
        if (win->minimized) IconTitle(screen, win);
    }
}

// Sizes come from the host's screen and the constants the frames use. An index without a case
// gives 0.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: case SM_CXFULLSCREEN: return host::ScreenWidth();
        case SM_CYSCREEN: return host::ScreenHeight();
        case SM_CYFULLSCREEN: return host::ScreenHeight() - kCaptionHeight;
        case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
        case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
        case SM_CYCAPTION: return kCaptionHeight;
        case SM_CXBORDER: case SM_CYBORDER: return kBorder;
        case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 4;
        case SM_CXFRAME: case SM_CYFRAME: return 4;
        case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return kIconSize;
        case SM_CYMENU: return 18;
        case SM_MOUSEPRESENT: return 1;
        case SM_SWAPBUTTON: return 0;
        case SM_CXMIN: return 100;
        case SM_CYMIN: return kCaptionHeight + 2;
        case SM_CXSIZE: case SM_CYSIZE: return kCaptionHeight - 2;
        case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
        case SM_CXICONSPACING: return 76;
        case SM_CYICONSPACING: return 72;
    }
    return 0;
}

COLORREF GetSysColor(int index) {
    // COLOR_BTNHIGHLIGHT is the last entry of the table; an index outside it gives 0, which is
    // black.
    if (index < 0 || index > COLOR_BTNHIGHLIGHT) return 0;
    return sysColors[index];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    // A pair with an index outside the table is skipped and the others still apply.
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] <= COLOR_BTNHIGHLIGHT) sysColors[indexes[i]] = colors[i];
    // The windows are told only after all the colours are stored, so a handler that asks for any
    // of them gets the new scheme.
    for (HWND t : C().topLevels) {
        SendMessage(t, WM_SYSCOLORCHANGE, 0, 0);
        // Looked up after the message, since its handler may have destroyed the window.
        if (Window* w = Get(t)) InvalidateAll(w);
    }
}

BOOL MessageBeep(UINT) {
    // Makes no sound here; it only counts, and BeepCount reads the count.
    ++C().beeps;
    return TRUE;
}

int plat::user::BeepCount() { return C().beeps; }

// ---- The user's desktop -------------------------------------------------------------

HWND plat::user::ActivationTarget(HWND hwnd) {
    // A child stands for its top-level window, and an enabled one is its own target.
    Window* w = TopLevelOf(Get(hwnd));
    if (!w) return HWND();
    if (!(w->style & WS_DISABLED)) return w->hwnd;
    // A modal dialog keeps its owner disabled: the dialog (or whatever it
    // owns in turn, a message box) takes the activation.
    Core& c = C();
    // Searches from the top of the z-order down, so among several candidates the uppermost wins.
    // Hidden and disabled windows cannot take the activation.
    for (auto it = c.topLevels.rbegin(); it != c.topLevels.rend(); ++it) {
        Window* o = Get(*it);
        if (!o || !(o->style & WS_VISIBLE) || (o->style & WS_DISABLED)) continue;
        // Follows the owners upwards, however many there are. If a disabled window owns a disabled
        // dialog that owns a message box, the walk from the message box reaches the window and the
        // message box is returned.
        for (Window* up = Get(o->owner); up; up = Get(up->owner))
            if (up == w) return o->hwnd;
    }
    return HWND();
}

void plat::user::DeactivateApp() {
    Core& c = C();
    CancelMenu();
    // Alt held when the keyboard left (Alt+Tab) is not the menu key when
    // its release comes.
    c.altAlone = c.altReleasedAlone = false;
    if (Get(c.capture)) {
        HWND had = c.capture;
        // The window gets the chance to end its drag or tracking first. If its procedure kept the
        // capture it is taken away, but a capture it handed to another window is left alone.
        SendMessage(had, WM_CANCELMODE, 0, 0);
        if (c.capture == had) ReleaseCapture();
    }
    Window* w = Get(c.active);
    if (!w) return;
    // The window stays where it is and keeps its focus for when the user
    // comes back; only its caption says that it is no longer active.
    c.active = HWND();
    // Set here as well as in the default WM_NCACTIVATE, which a program's own procedure may not
    // pass on.
    w->active = false;
    w->frameDirty = true;
    SendMessage(w->hwnd, WM_NCACTIVATE, FALSE, 0);
    // The first message may have destroyed the window, so it is looked up again before w is read.
    if (Get(w->hwnd)) SendMessage(w->hwnd, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(0, w->minimized));
    host::Wake();
    gdi::MarkScreenChanged();
}

HWND plat::user::ActivateFromDesktop(HWND hwnd) {
    HWND target = ActivationTarget(hwnd);
    Window* w = Get(target);
    if (!w) return HWND();
    // An already active target gets no new activation messages; it is only raised to the top of
    // the z-order, without a move or a new size.
    if (C().active != target) Activate(w, true);
    else SetWindowPos(target, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The handlers that ran may have destroyed the target, and then the caller gets an empty
    // handle.
    return Get(target) ? target : HWND();
}
