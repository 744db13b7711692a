// Minimising and restoring top-level windows, activation, the keyboard
// focus, the mouse capture, and hit testing: which window a point lies in.
#include <algorithm>

#include "host/host.h"
#include "user/core.h"

using namespace plat;
using namespace plat::user;

// ---- Minimising ---------------------------------------------------------------------

void plat::user::MinimizeWindow(Window* w) {
    // Expects a window that is not minimised yet; a second call would overwrite restoreRect, which
    // RestoreWindow needs to put the window back.
    Core& c = C();
    HWND hwnd = w->hwnd;
    w->restoreRect = w->rect;
    w->minimized = true;
    w->style |= WS_MINIMIZE;
    PlaceIcon(w);
    ComputeClient(w);
    w->surface.Resize(kIconSize, kIconSize, 0xC0C0C0);
    InvalidateAll(w);
    // The focus may be on the window itself or on any descendant. WM_KILLFOCUS goes out while
    // c.focus still names the old holder, and afterwards no window has the focus.
    if (c.focus && (c.focus == hwnd || IsChild(hwnd, c.focus))) {
        SendMessage(c.focus, WM_KILLFOCUS, 0, 0);
        c.focus = HWND();
    }
    gdi::MarkScreenChanged();
    WINDOWPOS wp{hwnd, HWND(), w->rect.left, w->rect.top, kIconSize, kIconSize, SWP_NOZORDER};
    // The default procedure answers with WM_SIZE (SIZE_MINIMIZED) and WM_MOVE.
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, FarPtr(&wp));
}

// Undoes MinimizeWindow from restoreRect. The client area and the surface depend on rect, so rect
// is set before either is worked out again.
void plat::user::RestoreWindow(Window* w) {
    HWND hwnd = w->hwnd;
    w->minimized = false;
    w->style &= ~WS_MINIMIZE;
    w->rect = w->restoreRect;
    ComputeClient(w);
    w->surface.Resize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top, 0xC0C0C0);
    InvalidateAll(w);
    InvalidateChildren(w);
    RaiseTopLevel(w);
    gdi::MarkScreenChanged();
    WINDOWPOS wp{hwnd, HWND(), w->rect.left, w->rect.top, w->rect.right - w->rect.left,
                 w->rect.bottom - w->rect.top, SWP_NOZORDER};
    // The default procedure answers with WM_SIZE (SIZE_RESTORED) and WM_MOVE.
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, FarPtr(&wp));
    // The handlers of the message above may have destroyed the window, so it is looked up again by
    // handle before `w` is used.
    if (!Get(hwnd)) return;
    // The window may have stayed the active one while minimised, and Activate returns at once for
    // the active window. Clearing the record makes it send the activation messages.
    C().active = HWND();
    Activate(w, false);
}

// ---- Activation, focus, capture --------------------------------------------------------

void plat::user::Activate(Window* w, bool mouse) {
    // A child stands for its top-level window. Nothing is sent when that window is already active,
    // which also stops handlers that activate the same window again from looping.
    Core& c = C();
    w = TopLevelOf(w);
    if (!w || c.active == w->hwnd) return;
    HWND old = c.active;
    HWND self = w->hwnd;
    // The old window is told first, with the new window's handle in the low word and its own
    // minimised state in the high word. c.active still names the old window while these handlers
    // run.
    if (Window* o = Get(old)) {
        o->active = false;
        o->frameDirty = true;
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(self.v, o->minimized));
    }
    // The old window's handlers run program code that may have destroyed the new window; then
    // c.active is left as it was.
    if (!Get(self)) return;
    c.active = self;
    w->active = true;
    w->frameDirty = true;
    RaiseTopLevel(w);
    SendMessage(self, WM_NCACTIVATE, TRUE, 0);
    SendMessage(self, WM_ACTIVATE, mouse ? WA_CLICKACTIVE : WA_ACTIVE,
                MAKELPARAM(old.v, w->minimized));
    host::Wake();
}

// Finds a successor for a window that is going away. It does nothing when some other window is
// already active, and leaves no window active when none qualifies.
void plat::user::ActivateNext(Window* leaving) {
    Core& c = C();
    if (c.active && c.active != leaving->hwnd) return;
    // Cleared before Activate runs, so that the leaving window is not sent deactivation messages.
    c.active = HWND();
    // The owner first, then the topmost other visible window.
    Window* next = Get(leaving->owner);
    if (next && (!(next->style & WS_VISIBLE) || (next->style & WS_DISABLED))) next = nullptr;
    if (!next) {
        // topLevels runs from back to front, so the reverse walk meets the frontmost window first.
        // WS_EX_TOPMOST windows are passed over here, though an owner with that style is accepted
        // above.
        for (auto it = c.topLevels.rbegin(); it != c.topLevels.rend(); ++it) {
            Window* t = Get(*it);
            if (t && t != leaving && (t->style & WS_VISIBLE) && !(t->exStyle & WS_EX_TOPMOST) &&
                !(t->style & WS_DISABLED)) {
                next = t;
                break;
            }
        }
    }
    if (next) Activate(next, false);
}

// Returns the window that was active before, also when `hwnd` is no window and nothing changes.
HWND SetActiveWindow(HWND hwnd) {
    HWND old = C().active;
    Window* w = Get(hwnd);
    if (w) Activate(w, false);
    return old;
}

HWND GetActiveWindow() { return C().active; }

// A null handle takes the focus away from every window. An unknown or disabled window is refused
// with a null result, and the focus stays where it was.
HWND SetFocus(HWND hwnd) {
    Core& c = C();
    HWND old = c.focus;
    if (hwnd == old) return old;
    Window* w = Get(hwnd);
    if (hwnd && !w) return HWND();
    if (w && (w->style & WS_DISABLED)) return HWND();
    if (w) {
        Window* top = TopLevelOf(w);
        if (top && top->minimized) {
            // An icon takes no focus; keys go to it as system keys.
            if (c.active != top->hwnd) Activate(top, false);
            return old;
        }
        // The top-level window becomes active before its child gets the focus. Its WM_ACTIVATE
        // handler may destroy the child or set the focus itself, hence the checks that follow.
        if (top && c.active != top->hwnd) Activate(top, false);
        if (!Get(hwnd)) return old;
        // The activation handler has already given this window the focus, so going on would send
        // WM_SETFOCUS twice.
        if (c.focus == hwnd) return old;
        // Activation may have moved the focus, so the window to notify is read afresh.
        old = c.focus;
    }
    // Recorded before the messages go out, so GetFocus inside the WM_KILLFOCUS handler already
    // gives the new window. WM_SETFOCUS follows only if that handler did not move the focus on.
    c.focus = hwnd;
    if (Get(old)) SendMessage(old, WM_KILLFOCUS, hwnd.v, 0);
    if (c.focus == hwnd && Get(hwnd)) SendMessage(hwnd, WM_SETFOCUS, old.v, 0);
    return old;
}

HWND GetFocus() { return C().focus; }

// An invalid handle leaves the capture as it is; ReleaseCapture is the way to end it.
HWND SetCapture(HWND hwnd) {
    HWND old = C().capture;
    if (Get(hwnd)) C().capture = hwnd;
    return old;
}

void ReleaseCapture() { C().capture = HWND(); }
HWND GetCapture() { return C().capture; }

HWND SetSysModalWindow(HWND hwnd) {
    HWND old = C().sysModal;
    C().sysModal = hwnd;
    return old;
}
HWND GetSysModalWindow() { return C().sysModal; }

// ---- Hit testing -------------------------------------------------------------------------

// The deepest child under a point. As in the interface, hidden and
// disabled children are passed over, and so is a child that answers the hit
// test with HTTRANSPARENT (statics, group boxes): the search goes on with
// the siblings beneath, then the parent.
static Window* ChildAt(Window* parent, POINT screen) {
    LPARAM at = MAKELPARAM((int16_t)screen.x, (int16_t)screen.y);
    // Children are listed front to back, the reverse of topLevels, so the first match is the one
    // on top.
    for (HWND ch : parent->children) {
        Window* c = Get(ch);
        if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
        RECT r = ScreenRect(c);
        if (!PtInRect(&r, screen)) continue;
        RECT cr = ScreenClientRect(c);
        // Only a point in the child's client area can lie in a grandchild; on its frame the child
        // itself is the answer.
        Window* found = PtInRect(&cr, screen) ? ChildAt(c, screen) : c;
        // The child is asked only when it is itself the result. A deeper window that was found has
        // already answered for itself.
        if (found == c && SendMessage(ch, WM_NCHITTEST, 0, at) == HTTRANSPARENT) continue;
        // The hit test runs the child's window procedure, which may have destroyed it.
        if (!Get(ch)) continue;
        return found;
    }
    return parent;
}

Window* plat::user::WindowAt(POINT screen, bool* onIcon) {
    Core& c = C();
    if (onIcon) *onIcon = false;
    // Walks from the frontmost window back. Unlike ChildAt it accepts disabled windows, so a
    // disabled top-level window still covers those behind it.
    for (auto it = c.topLevels.rbegin(); it != c.topLevels.rend(); ++it) {
        Window* t = Get(*it);
        if (!t || !(t->style & WS_VISIBLE)) continue;
        RECT r = t->rect;
        if (!PtInRect(&r, screen)) continue;
        // A minimised window counts as an icon over its whole rectangle, and its children are not
        // searched.
        if (t->minimized) {
            if (onIcon) *onIcon = true;
            return t;
        }
        RECT cr = ScreenClientRect(t);
        if (PtInRect(&cr, screen)) return ChildAt(t, screen);
        return t;
    }
    return nullptr;
}

HWND WindowFromPoint(POINT point) {
    Window* w = WindowAt(point, nullptr);
    return w ? w->hwnd : HWND();
}

// Takes client coordinates of the parent and looks at direct children only. Unlike ChildAt it
// counts hidden, disabled and transparent children. The parent is the answer where no child lies,
// and null outside its client area.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* p = Get(parent);
    if (!p) return HWND();
    POINT s = point;
    ClientToScreen(parent, &s);
    RECT cr = ScreenClientRect(p);
    if (!PtInRect(&cr, s)) return HWND();
    for (HWND ch : p->children) {
        Window* c = Get(ch);
        if (!c) continue;
        RECT r = ScreenRect(c);
        if (PtInRect(&r, s)) return ch;
    }
    return parent;
}

