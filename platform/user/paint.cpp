// Invalidation and painting: update regions, WM_PAINT and WM_NCPAINT,
// BeginPaint/EndPaint, GetDC/ReleaseDC.
#include <algorithm>
#include <cctype>

#include "host/host.h"
#include "user/core.h"

using namespace plat;
using namespace plat::user;

namespace {

RECT ClientBox(const Window* w) {
    return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// Invalidating a parent without WS_CLIPCHILDREN paints over its children,
// so they are invalidated too where they overlap, as the interface does.
void InvalidateChildrenUnder(Window* parent, const RECT& clientArea, bool erase) {
    if (parent->style & WS_CLIPCHILDREN) return;
    for (HWND ch : parent->children) {
        Window* c = Get(ch);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        RECT inter;
        // The child's rect and client are both held in the parent's client coordinates, so they
        // can be tested against clientArea directly. The overlap must then be shifted by the
        // child's client origin before it enters the child's own update region.
        if (!IntersectRect(&inter, &clientArea, &c->rect)) continue;
        RECT local = inter;
        OffsetRect(&local, -c->client.left, -c->client.top);
        RECT box = ClientBox(c);
        RECT clipped;
        if (IntersectRect(&clipped, &local, &box)) c->update.Add(clipped);
        if (erase) c->erasePending = true;
        // The frame is marked even when the overlap touches only the border and adds nothing to
        // the client update.
        c->frameDirty = true;
        RECT childArea = clipped;
        InvalidateChildrenUnder(c, childArea, erase);
    }
}

// A null rect means the whole client area and also marks the frame for redrawing. Otherwise the
// rectangle is clipped first: in a 100 by 50 client area, (80,40,120,60) becomes (80,40,100,50).
// If nothing remains, no state changes and the host is not woken.
void AddUpdate(Window* w, const RECT* rect, bool erase) {
    RECT box = ClientBox(w);
    RECT r = box;
    if (rect) {
        if (!IntersectRect(&r, rect, &box)) return;
    }
    if (IsRectEmpty(&r)) return;
    w->update.Add(r);
    // A request without erase must not cancel an earlier one that asked for it, so the flag is
    // only ever raised here.
    if (erase) w->erasePending = true;
    if (!rect) w->frameDirty = true;
    InvalidateChildrenUnder(w, r, erase);
    host::Wake();
}

// Depth-first, parents before children, top-level windows top first.
bool FindIn(Window* w, MSG* msg, HWND filter) {
    if (!(w->style & WS_VISIBLE)) return false;
    // A window that fails the filter is passed over, but its children are still searched. A hidden
    // window ends the search for its whole subtree.
    if (!w->update.Empty() && (!filter || filter == w->hwnd)) {
        *msg = MSG{};
        msg->hwnd = w->hwnd;
        // An icon drawn from its class is painted by the default procedure.
        msg->message = (w->minimized && w->cls->icon) ? WM_PAINTICON : WM_PAINT;
        msg->time = Now();
        return true;
    }
    for (HWND ch : w->children)
        if (Window* c = Get(ch); c && FindIn(c, msg, filter)) return true;
    return false;
}

void FrameIn(Window* w) {
    if (!(w->style & WS_VISIBLE)) return;
    if (w->frameDirty) {
        // Cleared before the message goes out, so a frame invalidated again by the WM_NCPAINT
        // handler stays marked for the next pass.
        w->frameDirty = false;
        if (IsTopLevel(w) || (w->style & (WS_BORDER | WS_DLGFRAME)))
            SendMessage(w->hwnd, WM_NCPAINT, 1, 0);
    }
    // A parent that paints over its children (no WS_CLIPCHILDREN) and has
    // yet to paint would cover their frames: they wait for its paint.
    if (!(w->style & WS_CLIPCHILDREN) && !w->update.Empty()) return;
    // WM_NCPAINT handlers may create or destroy windows, so the walk uses a copy of the list and
    // looks up each handle again.
    std::vector<HWND> kids = w->children;
    for (HWND ch : kids)
        if (Window* c = Get(ch)) FrameIn(c);
}

}  // namespace

void plat::user::InvalidateParentArea(Window* w) {
    Window* parent = Get(w->parent);
    if (!parent) return;
    RECT r = w->rect;
    AddUpdate(parent, &r, true);
}

bool plat::user::FindPaintWork(MSG* msg, HWND filter) {
    // The list runs from bottom to top, hence the reverse walk.
    auto tops = C().topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (Window* w = Get(*it); w && FindIn(w, msg, filter)) return true;
    return false;
}

void plat::user::DoFrames() {
    auto tops = C().topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (Window* w = Get(*it)) FrameIn(w);
}

HDC plat::user::WindowDC(Window* w, bool clientOnly) {
    POINT origin;
    gdi::Surface* s = SurfaceOf(w, &origin, clientOnly);
    if (!s) return HDC();
    return gdi::CreateSurfaceDC(s, origin, VisibleRegion(w, clientOnly), w->hwnd);
}

void plat::user::ReleaseWindowDC(HDC dc) { gdi::DestroySurfaceDC(dc); }

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    if (!hwnd) {
        // Without a window, every top-level window is invalidated in full and rect is ignored.
        for (HWND t : C().topLevels)
            if (Window* w = Get(t)) AddUpdate(w, nullptr, erase);
        return;
    }
    if (Window* w = Get(hwnd)) AddUpdate(w, rect, erase);
}

void ValidateRect(HWND hwnd, LPCRECT rect) {
    Window* w = Get(hwnd);
    if (!w) return;
    if (!rect) {
        w->update.Clear();
        w->erasePending = false;
    } else {
        // Erasing stays pending here, because the area left in the region may still need it.
        w->update.Subtract(*rect);
    }
}

void InvalidateRgn(HWND hwnd, HRGN, BOOL erase) { InvalidateRect(hwnd, nullptr, erase); }

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    RECT b = w->update.Empty() ? RECT{0, 0, 0, 0} : w->update.Bounds();
    if (rect) *rect = b;
    return !w->update.Empty();
}

void UpdateWindow(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || !IsReallyVisible(w)) return;
    // The frame goes first. The update region is tested only afterwards, so whatever the frame
    // handlers add or validate is taken into account.
    if (w->frameDirty) FrameIn(w);
    if (!w->update.Empty()) SendMessage(hwnd, WM_PAINT, 0, 0);
}

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN, UINT flags) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    if (flags & RDW_INVALIDATE) AddUpdate(w, rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_FRAME) w->frameDirty = true;
    // Validation follows invalidation, so it wins when both flags are given. RDW_UPDATENOW comes
    // last in order to act on the final state.
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
    if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = Get(hwnd);
    if (!w || !ps) return HDC();
    *ps = PAINTSTRUCT{};
    // The pending state is taken and cleared before any message is sent. What the frame or erase
    // handlers invalidate then counts towards the next WM_PAINT instead of being lost.
    Region update = w->update;
    bool erase = w->erasePending;
    w->update.Clear();
    w->erasePending = false;
    if (w->frameDirty) FrameIn(w);
    POINT origin;
    gdi::Surface* s = SurfaceOf(w, &origin, true);
    Region vis = VisibleRegion(w, true);
    Region clip = update;
    // The update region is in client coordinates but the visible region is in surface coordinates.
    // With an origin of (30,40), (0,0,10,10) becomes (30,40,40,50). rcPaint below keeps the client
    // coordinates.
    clip.Offset(origin.x, origin.y);
    vis.Intersect(clip);
    HDC dc = gdi::CreateSurfaceDC(s, origin, vis, hwnd);
    ps->hdc = dc;
    ps->rcPaint = update.Empty() ? RECT{0, 0, 0, 0} : update.Bounds();
    ps->fErase = TRUE;
    // The DC is already clipped to the update area when the handler receives it. A nonzero answer
    // means the background is done, so fErase tells the painter FALSE.
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, dc.v, 0) ? FALSE : TRUE;
    return dc;
}

void EndPaint(HWND, const PAINTSTRUCT* ps) {
    // Only the DC is left to release, as BeginPaint has already emptied the update region.
    if (ps && ps->hdc) gdi::DestroySurfaceDC(ps->hdc);
}

HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        // The whole screen: drawing there lands on the desktop's surface,
        // which the compositor does not keep; hand out a DC onto a scratch
        // surface so that callers that measure text still work.
        static gdi::Surface scratch;
        if (scratch.width == 0) scratch.Resize(1, 1, 0);
        return gdi::CreateSurfaceDC(&scratch, POINT{0, 0}, Region(), HWND());
    }
    Window* w = Get(hwnd);
    if (!w) return HDC();
    return WindowDC(w, true);
}

HDC GetWindowDC(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return HDC();
    return WindowDC(w, false);
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc) return 0;
    gdi::DestroySurfaceDC(dc);
    // A program drawing in a loop without fetching messages is still seen.
    host::Painted();
    return 1;
}

// ---- Helpers for USER's own drawing -------------------------------------------

void plat::user::FillSolid(HDC dc, const RECT& r, COLORREF color) {
    // Empty or inverted rectangles leave before a brush is created, so callers may pass degenerate
    // spans.
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void plat::user::Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left lines stop one pixel short, which gives the top-right and bottom-left
    // corners to bottomRight. For (0,0,10,10) the top line covers x 0 to 8 and the right line owns
    // x 9.
    FillSolid(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

std::string plat::user::StripPrefix(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // A doubled ampersand yields one literal character and a single one vanishes, even at
            // the end: "&Cut && Paste" becomes "Cut & Paste".
            if (i + 1 < s.size() && s[i + 1] == '&') r += '&', ++i;
            continue;
        }
        r += s[i];
    }
    return r;
}

char plat::user::AccessLetter(const std::string& text) {
    // Comparing i + 1 with the size keeps empty text from wrapping around and ignores a trailing
    // ampersand. Doubled ones are skipped as a pair, so "A && &b" gives 'B'; text without a mark
    // gives 0.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return (char)toupper((unsigned char)text[i + 1]);
    }
    return 0;
}
