// The 3-D look's colours: the brushes of the grey face and the white
// edits and lists, following changed system colours, and the colours a
// control asks its dialog for.
#include <functional>
#include <string>
#include <vector>

#include "user/controls.h"

using namespace plat;
using namespace plat::user;

namespace {


// The stock brushes serve while the colours are the default ones, so the
// look creates no GDI objects; changed system colours get brushes of their
// own, replaced when the colours change again.
struct LookBrushes {
    HBRUSH face;
    HBRUSH window;
    COLORREF faceColor = CLR_INVALID;
    COLORREF windowColor = CLR_INVALID;
};

LookBrushes& Brushes() {
    static LookBrushes b;
    return b;
}

HBRUSH BrushFor(HBRUSH& cached, COLORREF& cachedColor, COLORREF want, int stock, COLORREF stockColor) {
    if (want == stockColor) return (HBRUSH)GetStockObject(stock);
    if (cached && cachedColor == want) return cached;
    if (cached) DeleteObject(cached);
    cached = CreateSolidBrush(want);
    cachedColor = want;
    return cached;
}

HBRUSH FaceBrush() {
    LookBrushes& b = Brushes();
    return BrushFor(b.face, b.faceColor, GetSysColor(COLOR_BTNFACE), LTGRAY_BRUSH, RGB(192, 192, 192));
}

HBRUSH WindowBrush() {
    LookBrushes& b = Brushes();
    return BrushFor(b.window, b.windowColor, GetSysColor(COLOR_WINDOW), WHITE_BRUSH, RGB(255, 255, 255));
}

}  // namespace

HBRUSH plat::user::PlainColor(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return WindowBrush();
}

void plat::user::Refresh3DLook() {
    FaceBrush();
    WindowBrush();
    for (HWND t : TopLevelWindows()) {
        Window* w = Get(t);
        if (!w || !IsDialog(w) || !Has3DLook(t)) continue;
        InvalidateAll(w);
        std::function<void(Window*)> all = [&](Window* p) {
            for (HWND ch : p->children)
                if (Window* c = Get(ch)) {
                    InvalidateAll(c);
                    all(c);
                }
        };
        all(w);
    }
}

HBRUSH plat::user::ColorFor3D(HDC dc, int type) {
    if (type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX) return PlainColor(dc);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return FaceBrush();
}

bool plat::user::Control3D(HWND control) {
    Window* w = Get(control);
    if (!w || !(w->style & WS_CHILD)) return false;
    return Has3DLook(w->parent);
}

HBRUSH plat::user::ControlColor(HWND control, HDC dc, int type) {
    Window* w = Get(control);
    HWND parent = (w && (w->style & WS_CHILD)) ? w->parent : HWND();
    HBRUSH b;
    if (IsWindow(parent)) b = HBRUSH((int)SendMessage(parent, WM_CTLCOLOR, dc.v, MAKELPARAM(control.v, type)));
    if (!b) b = PlainColor(dc);
    return b;
}
