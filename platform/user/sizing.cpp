// Maximising and restoring top-level windows, and sizing a window with a
// sizing frame: by dragging its border or a corner, or from the keyboard
// after the window menu's Size. The window follows as it is sized (no
// outline), as it does when moved.
#include <algorithm>

#include "host/host.h"
#include "user/core.h"

using namespace plat;
using namespace plat::user;

namespace {

constexpr int kKeyStep = 8;  // pixels a border moves per arrow key, as a move does

// Which borders a size moves: the low bits of SC_SIZE's wParam (1 left,
// 2 right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom left,
// 8 bottom right), as bits.
enum Edge { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int EdgesOf(int wmsz) {
    static const int edges[9] = {0, kLeft, kRight, kTop, kTop | kLeft, kTop | kRight, kBottom, kBottom | kLeft,
                                 kBottom | kRight};
    return wmsz >= 1 && wmsz <= 8 ? edges[wmsz] : 0;
}

// `r` with the borders in `edges` moved by (dx, dy), kept within the
// window's smallest and largest tracking sizes (the opposite border stays).
RECT Sized(RECT r, int edges, int dx, int dy, const MINMAXINFO& mm) {
    if (edges & kLeft) r.left += dx;
    if (edges & kRight) r.right += dx;
    if (edges & kTop) r.top += dy;
    if (edges & kBottom) r.bottom += dy;
    auto clampSpan = [](LONG& lo, LONG& hi, bool movingLo, int minimum, int maximum) {
        int span = std::clamp<int>(hi - lo, minimum, std::max(minimum, maximum));
        if (movingLo) lo = hi - span;
        else hi = lo + span;
    };
    if (edges & (kLeft | kRight)) clampSpan(r.left, r.right, edges & kLeft, mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
    if (edges & (kTop | kBottom)) clampSpan(r.top, r.bottom, edges & kTop, mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
    return r;
}

void Place(HWND hwnd, const RECT& r) {
    Window* w = Get(hwnd);
    if (!w || EqualRect(&w->rect, &r)) return;
    SetWindowPos(hwnd, HWND(), r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

MINMAXINFO plat::user::MinMaxInfo(Window* w) {
    // The defaults: maximised, the window fills the screen with its
    // borders just off it; sized, it stays big enough for its caption's
    // boxes and no bigger than the maximised window.
    // The frame of the window as it is when not an icon.
    bool icon = w->minimized;
    w->minimized = false;
    int f = FrameWidth(w);
    w->minimized = icon;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    MINMAXINFO mm{};
    mm.ptMaxSize = POINT{sw + 2 * f, sh + 2 * f};
    mm.ptMaxPosition = POINT{-f, -f};
    mm.ptMinTrackSize = POINT{2 * f + 4 * kCaptionHeight + 8, 2 * f + kCaptionHeight};
    mm.ptMaxTrackSize = mm.ptMaxSize;
    HWND hwnd = w->hwnd;
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, FarPtr(&mm));
    return mm;
}

void plat::user::MaximizeWindow(Window* w) {
    if (!IsTopLevel(w)) return;
    HWND hwnd = w->hwnd;
    MINMAXINFO mm = MinMaxInfo(w);
    if (!Get(hwnd)) return;
    RECT full{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + mm.ptMaxSize.x,
              mm.ptMaxPosition.y + mm.ptMaxSize.y};
    if (w->minimized) {
        // From the icon straight to the whole screen: the restore brings
        // the window back maximised.
        if (!(w->style & WS_MAXIMIZE)) w->zoomRestoreRect = w->restoreRect;
        w->style |= WS_MAXIMIZE;
        w->restoreRect = full;
        RestoreWindow(w);
        return;
    }
    if (w->style & WS_MAXIMIZE) return;
    w->zoomRestoreRect = w->rect;
    w->style |= WS_MAXIMIZE;
    w->frameDirty = true;
    Place(hwnd, full);
    if (Window* still = Get(hwnd)) {
        RaiseTopLevel(still);
        Activate(still, false);
    }
}

void plat::user::RestoreFromMaximized(Window* w) {
    if (!(w->style & WS_MAXIMIZE) || w->minimized) return;
    w->style &= ~WS_MAXIMIZE;
    w->frameDirty = true;
    Place(w->hwnd, w->zoomRestoreRect);
}

// A drag on the sizing border: the borders `wmsz` names follow the
// pointer until the button comes up; Escape puts the window back.
void plat::user::TrackSize(Window* w, int wmsz, POINT start) {
    HWND hwnd = w->hwnd;
    int edges = EdgesOf(wmsz);
    if (!edges) return;
    RECT orig = w->rect;
    MINMAXINFO mm = MinMaxInfo(w);
    if (!Get(hwnd)) return;
    SetCapture(hwnd);
    bool done = false;
    ModalLoop([&] { return done || !Get(hwnd); },
              [&](MSG& m) {
                  if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
                      Place(hwnd, Sized(orig, edges, m.pt.x - start.x, m.pt.y - start.y, mm));
                      if (m.message == WM_LBUTTONUP) done = true;
                      return true;
                  }
                  if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
                      Place(hwnd, orig);
                      done = true;
                      return true;
                  }
                  return m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
              });
    if (Get(hwnd) && GetCapture() == hwnd) ReleaseCapture();
}

// Size from the window menu: the first arrow key picks the border it
// points at (Left the left border, Up the top one ...; an arrow across
// it adds the other border, making a corner), further arrows move the
// picked borders 8 pixels a press. Enter or a click keeps the size,
// Escape puts the window back.
void plat::user::KeyboardSize(Window* w) {
    HWND hwnd = w->hwnd;
    RECT orig = w->rect;
    MINMAXINFO mm = MinMaxInfo(w);
    if (!Get(hwnd)) return;
    int edges = 0;
    RECT now = orig;
    KeyboardTrack(
        hwnd,
        [&](UINT key) {
            int dx = 0, dy = 0, pick = 0;
            switch (key) {
                case VK_LEFT: dx = -kKeyStep; pick = kLeft; break;
                case VK_RIGHT: dx = kKeyStep; pick = kRight; break;
                case VK_UP: dy = -kKeyStep; pick = kTop; break;
                default: dy = kKeyStep; pick = kBottom; break;
            }
            int axis = dx ? (kLeft | kRight) : (kTop | kBottom);
            if (!(edges & axis)) {
                edges |= pick;  // the first press on this axis picks its border
                return;
            }
            now = Sized(now, edges & axis, dx, dy, mm);
            Place(hwnd, now);
        },
        [&] { Place(hwnd, orig); });
}

// ---- The interface ------------------------------------------------------------

BOOL IsZoomed(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && IsTopLevel(w) && (w->style & WS_MAXIMIZE) && !w->minimized;
}
