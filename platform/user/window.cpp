// Windows: creation, destruction, geometry, showing, z-order and enabling
// (classes are in window_classes.cpp, window words and texts in
// window_words.cpp; minimising, activation, focus, capture and hit testing
// in activation.cpp).
#include <algorithm>
#include <cstring>

#include "host/host.h"
#include "user/core.h"

using namespace plat;
using namespace plat::user;

Core& plat::user::C() {
    // Never destroyed: windows still open when the process ends stay
    // reachable, and nothing runs window code during static destruction.
    static Core& core = *new Core;
    return core;
}

static LRESULT DesktopProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// The flag goes up before any work, so a call that comes back in here during the registrations
// below returns at once and no second desktop is made.
void plat::user::EnsureInit() {
    Core& c = C();
    if (c.initialised) return;
    c.initialised = true;
    auto desk = std::make_unique<WindowClass>();
    desk->name = "#32769";
    desk->proc = DesktopProc;
    desk->builtin = true;
    // The class goes into the table first because the table owns it: the desktop window's `cls`
    // points at the object held there.
    c.classes["#32769"] = std::move(desk);
    // The desktop is built by hand: it gets no creation messages and never enters `topLevels`. Its
    // client area is the whole screen, with no frame.
    auto* d = new Window();
    d->cls = c.classes["#32769"].get();
    d->proc = DesktopProc;
    d->style = WS_VISIBLE | WS_CLIPCHILDREN;
    d->rect = RECT{0, 0, host::ScreenWidth(), host::ScreenHeight()};
    d->client = d->rect;
    d->hwnd = HWND(c.windows.Add(d));
    c.desktop = d->hwnd;
    RegisterScrollBarClass();
    RegisterMenuClass();
    RegisterMessageBoxClass();
    RegisterDialogClasses();
}

// The one way from a handle to its record. A window marked destroyed counts as gone even while its
// record is still in the table. Any SendMessage may run a handler that destroys the window, so
// code that keeps a `Window*` across one asks Get again before touching it.
Window* plat::user::Get(HWND hwnd) {
    if (!hwnd) return nullptr;
    Window* w = C().windows.Get(hwnd.v);
    return (w && !w->destroyed) ? w : nullptr;
}

// The desktop has no WS_CHILD either, so it has to be told apart by its handle.
bool plat::user::IsTopLevel(const Window* w) { return w && !(w->style & WS_CHILD) && w->hwnd != C().desktop; }

// Climbs from a child to the window that holds its surface; a window without WS_CHILD is its own
// answer. Null comes back when `w` is null or a parent on the way is gone.
Window* plat::user::TopLevelOf(Window* w) {
    while (w && (w->style & WS_CHILD)) w = Get(w->parent);
    return w;
}

// Returns a copy, so a caller can loop over it while windows are raised or destroyed.
std::vector<HWND> plat::user::TopLevelWindows() { return C().topLevels; }

HWND plat::user::FocusWindow() { return C().focus; }
HWND plat::user::ActiveWindow() { return C().active; }
HWND plat::user::CaptureWindow() { return C().capture; }

// ---- Geometry ----------------------------------------------------------------

bool plat::user::HasCaption(const Window* w) { return (w->style & WS_CAPTION) == WS_CAPTION; }

// Width of the border on each side, without the caption. The order of the tests matters:
// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the comparison with WS_DLGFRAME alone picks
// a dialog frame (4) and lets a plain captioned window fall through to the one-pixel border. An
// icon has no frame.
int plat::user::FrameWidth(const Window* w) {
    if (w->minimized) return 0;
    if (w->style & WS_THICKFRAME) return 4;
    if ((w->exStyle & WS_EX_DLGMODALFRAME) || ((w->style & WS_CAPTION) == WS_DLGFRAME))
        return 4;
    if (w->style & WS_BORDER) return kBorder;
    return 0;
}

// Derives `client` from `rect`, so it must run after each change of the rectangle or the frame
// styles. A captioned window of 200 by 100 at (0, 0) with a sizing border has f = 4 and its top at
// 4 - 1 + 20 = 23, giving the client (4, 23, 196, 96); with a plain border it is (1, 20, 199, 99).
void plat::user::ComputeClient(Window* w) {
    w->client = w->rect;
    if (w->minimized) return;
    int f = FrameWidth(w);
    w->client.left += f;
    w->client.right -= f;
    w->client.bottom -= f;
    if (HasCaption(w)) {
        // The caption row sits inside the frame; with a plain border the
        // border line is the caption's top line.
        w->client.top += (f > kBorder ? f - kBorder : 0) + kCaptionHeight;
    } else {
        w->client.top += f;
    }
    // A window smaller than its frame gets an empty client area, not a negative one: 6 pixels wide
    // with a 4-pixel frame gives left 4 and right 2, so right becomes 4.
    if (w->client.right < w->client.left) w->client.right = w->client.left;
    if (w->client.bottom < w->client.top) w->client.bottom = w->client.top;
}

// A child's rectangles are relative to its parent's client area, so the origins add up along the
// parents until a top-level window, whose rectangles are in screen coordinates. A child's client
// at (10, 30) in a window whose client starts at (104, 123) lies at (114, 153).
POINT plat::user::ClientOriginOnScreen(const Window* w) {
    POINT p{w->client.left, w->client.top};
    const Window* cur = w;
    while (cur && (cur->style & WS_CHILD)) {
        const Window* parent = Get(cur->parent);
        if (!parent) break;
        p.x += parent->client.left;
        p.y += parent->client.top;
        cur = parent;
    }
    return p;
}

// A child is offset by its parent's client origin, not by the corner of the parent's window.
RECT plat::user::ScreenRect(const Window* w) {
    RECT r = w->rect;
    if (w->style & WS_CHILD) {
        const Window* parent = Get(w->parent);
        if (parent) {
            POINT o = ClientOriginOnScreen(parent);
            OffsetRect(&r, o.x, o.y);
        }
    }
    return r;
}

RECT plat::user::ScreenClientRect(const Window* w) {
    POINT o = ClientOriginOnScreen(w);
    return RECT{o.x, o.y, o.x + (w->client.right - w->client.left),
                o.y + (w->client.bottom - w->client.top)};
}

// True only when the window and each ancestor up to its top-level window have WS_VISIBLE. A null
// window or a missing parent ends the loop and counts as hidden.
bool plat::user::IsReallyVisible(const Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!(w->style & WS_CHILD)) return true;
        w = Get(w->parent);
    }
    return false;
}

// Climbs the same way for WS_DISABLED, so a child of a disabled window counts as disabled.
// IsWindowEnabled below looks at the window's own bit alone.
bool plat::user::IsReallyEnabled(const Window* w) {
    while (w) {
        if (w->style & WS_DISABLED) return false;
        if (!(w->style & WS_CHILD)) return true;
        w = Get(w->parent);
    }
    return false;
}

// Children have no pixels of their own in use: they draw into the surface of their top-level
// window, and `origin` says where. With that window at (100, 100), a client area at (114, 153) on
// the screen starts at (14, 53) in the surface.
gdi::Surface* plat::user::SurfaceOf(Window* w, POINT* origin, bool clientOnly) {
    Window* top = TopLevelOf(w);
    if (!top) return nullptr;
    RECT topRect = top->rect;
    POINT o;
    if (clientOnly) {
        o = ClientOriginOnScreen(w);
    } else {
        RECT r = ScreenRect(w);
        o = POINT{r.left, r.top};
    }
    if (origin) *origin = POINT{o.x - topRect.left, o.y - topRect.top};
    return &top->surface;
}

// Starts from the window's own rectangle and cuts away what it may not draw on. Other top-level
// windows are not subtracted, since each has its own surface and ComposeScreen lays them over one
// another.
Region plat::user::VisibleRegion(Window* w, bool clientOnly) {
    Region r;
    // This also ensures that `top` below is not null: a window is really visible only if the climb
    // reached a top-level window.
    if (!IsReallyVisible(w)) return r;
    Window* top = TopLevelOf(w);
    RECT tr = top->rect;
    auto toSurface = [&](RECT s) {
        OffsetRect(&s, -tr.left, -tr.top);
        return s;
    };
    r = Region(toSurface(clientOnly ? ScreenClientRect(w) : ScreenRect(w)));
    // Inside every ancestor's client area.
    for (Window* cur = w; cur && (cur->style & WS_CHILD);) {
        Window* parent = Get(cur->parent);
        if (!parent) break;
        if (parent->style & WS_CHILD || true) r.Intersect(toSurface(ScreenClientRect(parent)));
        // Siblings above with WS_CLIPSIBLINGS clip, as the interface does.
        if (cur->style & WS_CLIPSIBLINGS) {
            for (HWND sib : parent->children) {
                // The children are listed top first, so those before this window lie above it and
                // the rest cannot cover it.
                if (sib == cur->hwnd) break;
                Window* s = Get(sib);
                if (s && (s->style & WS_VISIBLE)) r.Subtract(toSurface(ScreenRect(s)));
            }
        }
        cur = parent;
    }
    // Children are cut out only for the window being drawn; its ancestors' styles play no part
    // here.
    if (w->style & WS_CLIPCHILDREN) {
        for (HWND ch : w->children) {
            Window* c = Get(ch);
            if (c && (c->style & WS_VISIBLE)) r.Subtract(toSurface(ScreenRect(c)));
        }
    }
    return r;
}

// ---- Creation and destruction --------------------------------------------------

static int defaultCascade = 0;

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId,
                          instance, param);
}

// Makes the record, links it into the handle table and the z-order, then sends WM_NCCREATE and
// WM_CREATE, either of which can refuse the window. An empty handle comes back for an unknown
// class, a child without a live parent, a full handle table, a refusal, or a window destroyed by
// its own handlers.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param) {
    EnsureInit();
    Core& c = C();
    WindowClass* cls = FindClass(className);
    if (!cls) return HWND();
    bool child = (style & WS_CHILD) != 0;
    Window* parentWindow = Get(parent);
    if (child && !parentWindow) return HWND();
    if (parent == c.desktop) parentWindow = nullptr;

    auto* w = new Window();
    w->cls = cls;
    // WS_VISIBLE is held back until the end, so the creation messages find a hidden window and
    // ShowWindow does the showing with its messages, repaint and activation.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->proc = cls->proc;
    w->instance = instance;
    w->createParam = param;
    if (child) {
        w->parent = parent;
        // For a child the menu argument carries its identifier, which GetDlgItem looks up.
        w->id = menuOrId.v;
    } else {
        // An owner is a top-level window: when a child is given as the parent, the window that
        // contains it becomes the owner.
        if (parentWindow) w->owner = TopLevelOf(parentWindow)->hwnd;
        w->menu = menuOrId;
        if (!(style & WS_POPUP)) w->style |= WS_CLIPSIBLINGS;
        if ((style & WS_POPUP) == 0 && (style & WS_CAPTION) != WS_CAPTION && !(style & WS_BORDER))
            w->style |= WS_CAPTION;  // overlapped windows always have a caption
    }
    if (cls->wndExtra > 0) w->extraBytes.assign(size_t(cls->wndExtra), 0);

    // Default position and size for overlapped windows.
    if (!child && x == CW_USEDEFAULT) {
        // Eight steps of 24 pixels, then over again: 20, 44, 68 and so on to 188, then 20. A
        // default `x` sets `y` too, whatever was passed for it.
        x = 20 + 24 * (defaultCascade % 8);
        y = 20 + 24 * (defaultCascade % 8);
        ++defaultCascade;
    }
    // A default width replaces the height as well: three quarters of the screen, 480 by 360 on one
    // of 640 by 480.
    if (!child && width == CW_USEDEFAULT) {
        width = host::ScreenWidth() * 3 / 4;
        height = host::ScreenHeight() * 3 / 4;
    }
    // Defaults still left, such as those of a child, become 0, so the marker value never gets into
    // a rectangle.
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (width == CW_USEDEFAULT) width = 0;
    if (height == CW_USEDEFAULT) height = 0;
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    ComputeClient(w);

    uint16_t h = c.windows.Add(w);
    if (!h) {
        // Nothing refers to the record yet, so deleting it is enough; later failures have to go
        // through DestroyWindow.
        delete w;
        return HWND();
    }
    w->hwnd = HWND(h);
    if (child) {
        parentWindow->children.push_back(w->hwnd);  // new children go to the bottom
    } else {
        // This list runs bottom first, so the end is the top. A parent's `children` runs the other
        // way, and there the end is the bottom.
        c.topLevels.push_back(w->hwnd);
        w->surface.Resize(width > 0 ? width : 0, height > 0 ? height : 0, 0xC0C0C0);
    }

    // The handlers see the position and size after the defaults were filled in, but the style as
    // the caller gave it, WS_VISIBLE included and without the styles added above.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = (LONG)style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // The handle is kept apart because `w` must not be read once a handler has destroyed the
    // window.
    HWND self = w->hwnd;
    // Zero from WM_NCCREATE refuses the window. It is already in the lists, so DestroyWindow takes
    // it out again.
    if (!SendMessage(self, WM_NCCREATE, 0, FarPtr(&cs))) {
        DestroyWindow(self);
        return HWND();
    }
    if (!Get(self)) return HWND();
    LRESULT r = SendMessage(self, WM_CREATE, 0, FarPtr(&cs));
    if (!Get(self)) return HWND();
    // From WM_CREATE only -1 refuses; 0 and other values let the window live.
    if (r == -1) {
        DestroyWindow(self);
        return HWND();
    }
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY) && parentWindow)
        SendMessage(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(self.v, w->id));
    if (style & WS_VISIBLE) ShowWindow(self, SW_SHOW);
    return self;
}

// WM_DESTROY reaches a window before its children and WM_NCDESTROY after them, so a parent can
// still use its children in the first and finds them gone in the second. The record is only marked
// here, as DestroyWindow still reads the root's afterwards.
static void DestroyTree(Window* w) {
    HWND self = w->hwnd;
    SendMessage(self, WM_DESTROY, 0, 0);
    // A copy, because a handler may destroy or move a child and so change the list. Get skips
    // those already gone.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (Window* kw = Get(k)) DestroyTree(kw);
    if (!Get(self)) return;
    SendMessage(self, WM_NCDESTROY, 0, 0);
    Core& c = C();
    if (c.focus == self) c.focus = HWND();
    if (c.capture == self) c.capture = HWND();
    RemoveTimersFor(self);
    RemoveMessagesFor(self);
    DestroyWindowMenus(w);
    // The control's state is freed after WM_NCDESTROY, so the window procedure can use it up to
    // its last message.
    if (w->freeControl) w->freeControl();
    w->freeControl = nullptr;
    w->control = nullptr;
    w->destroyed = true;
}

// Takes down the owned windows, then the window with its children, then its places in the lists,
// and the record last. The desktop cannot be destroyed.
BOOL DestroyWindow(HWND hwnd) {
    Core& c = C();
    Window* w = Get(hwnd);
    if (!w || hwnd == c.desktop) return FALSE;
    // Owned windows go first.
    if (IsTopLevel(w)) {
        // Gathered first, since each DestroyWindow removes entries from `topLevels`. Handles are
        // kept, not pointers: one that went along with an earlier window simply fails the lookup.
        std::vector<HWND> owned;
        for (HWND t : c.topLevels)
            if (Window* o = Get(t); o && o->owner == hwnd) owned.push_back(t);
        for (HWND o : owned) DestroyWindow(o);
    }
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (wasVisible) {
        if (w->style & WS_CHILD) InvalidateParentArea(w);
        // Hidden before the destroy messages go out, so VisibleRegion is empty for the window and
        // its children while their handlers run.
        w->style &= ~WS_VISIBLE;
        gdi::MarkScreenChanged();
    }
    // The double negation comes out as "is a child": only children report their end to a parent.
    if (!(w->style & WS_CHILD) == false) {
        Window* parent = Get(w->parent);
        if (parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
            SendMessage(parent->hwnd, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd.v, w->id));
    }
    // Focus inside the dying tree leaves it.
    for (Window* f = Get(c.focus); f; f = Get(f->parent)) {
        if (f == w) {
            c.focus = HWND();
            break;
        }
        if (!(f->style & WS_CHILD)) break;
    }
    bool wasActive = c.active == hwnd;
    DestroyTree(w);
    if (w->style & WS_CHILD) {
        if (Window* parent = Get(w->parent)) {
            auto& v = parent->children;
            v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
        }
    } else {
        auto& v = c.topLevels;
        v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
    }
    if (c.sysModal == hwnd) c.sysModal = HWND();
    if (wasActive) {
        c.active = HWND();
        // ActivateNext is given the record of the dying window, so it has to run before the delete
        // below. The window is out of `topLevels` by now.
        ActivateNext(w);
    }
    // The handle goes before the record, so no lookup can find freed memory.
    c.windows.Remove(hwnd.v);
    delete w;
    gdi::MarkScreenChanged();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Get(hwnd) != nullptr; }
BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && IsReallyVisible(w);
}
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && !(w->style & WS_DISABLED);
}
BOOL IsIconic(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && w->minimized;
}
// Climbs from `hwnd`, so descendants at any depth count. A window is not its own child, and owned
// windows are not children.
BOOL IsChild(HWND parent, HWND hwnd) {
    for (Window* w = Get(hwnd); w && (w->style & WS_CHILD); w = Get(w->parent))
        if (w->parent == parent) return TRUE;
    return FALSE;
}

// Returns whether the window was disabled before. A call that changes nothing returns early and
// sends no WM_ENABLE.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable) {
        if (!wasDisabled) return FALSE;
        w->style &= ~WS_DISABLED;
    } else {
        if (wasDisabled) return TRUE;
        w->style |= WS_DISABLED;
        Core& c = C();
        // The focus goes when it is on the window or anywhere inside it, since a disabled parent
        // disables its children too.
        if (c.focus == hwnd || IsChild(hwnd, c.focus)) SetFocus(HWND());
        // The window (or one of its children) holds the capture: it is told
        // to cancel what the capture served (a press, a drag, a tip), and
        // the capture goes in any case.
        const HWND capture = c.capture;
        if (capture && (capture == hwnd || IsChild(hwnd, capture))) {
            SendMessage(capture, WM_CANCELMODE, 0, 0);
            // The handler may already have let go of the capture or given it to another window;
            // only an unchanged capture is released.
            if (C().capture == capture) ReleaseCapture();
        }
    }
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

// For a top-level window this is the owner, which may be empty.
HWND GetParent(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return HWND();
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// Moves a child to the top of another parent's z-order and returns the old parent. Its rectangle
// keeps its numbers, which now count from the new parent's client area. Top-level windows are
// refused.
HWND SetParent(HWND child, HWND newParent) {
    Window* w = Get(child);
    Window* p = Get(newParent);
    if (!w || !(w->style & WS_CHILD) || !p) return HWND();
    HWND old = w->parent;
    if (Window* op = Get(old)) {
        auto& v = op->children;
        v.erase(std::remove(v.begin(), v.end(), child), v.end());
    }
    w->parent = newParent;
    p->children.insert(p->children.begin(), child);
    InvalidateAll(w);
    return old;
}

// Gives both kinds of window a list with the top first. The top-level list is stored the other way
// round, so it is reversed into the caller's vector, which must live as long as the returned
// pointer is used.
static const std::vector<HWND>* SiblingsOf(Window* w, std::vector<HWND>& topsTopFirst) {
    if (w->style & WS_CHILD) {
        Window* p = Get(w->parent);
        return p ? &p->children : nullptr;
    }
    topsTopFirst.assign(C().topLevels.rbegin(), C().topLevels.rend());
    return &topsTopFirst;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = Get(hwnd);
    if (!w) return HWND();
    if (relation == GW_CHILD) return w->children.empty() ? HWND() : w->children.front();
    if (relation == GW_OWNER) return w->owner;
    std::vector<HWND> tops;
    const std::vector<HWND>* sib = SiblingsOf(w, tops);
    if (!sib || sib->empty()) return HWND();
    auto it = std::find(sib->begin(), sib->end(), hwnd);
    switch (relation) {
        case GW_HWNDFIRST: return sib->front();
        case GW_HWNDLAST: return sib->back();
        // Next means one further down in the z-order and previous one further up; at either end
        // the answer is an empty handle.
        case GW_HWNDNEXT: return (it == sib->end() || it + 1 == sib->end()) ? HWND() : *(it + 1);
        case GW_HWNDPREV: return (it == sib->end() || it == sib->begin()) ? HWND() : *(it - 1);
    }
    return HWND();
}

HWND GetDesktopWindow() {
    EnsureInit();
    return C().desktop;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = Get(dialog);
    if (!w) return HWND();
    // Direct children only; when several share an identifier, the highest in the z-order wins.
    for (HWND ch : w->children)
        if (Window* c = Get(ch); c && c->id == (UINT)id) return ch;
    return HWND();
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Get(hwnd);
    return w ? (int)w->id : 0;
}

// Searches from the top of the z-order, so the highest match wins. A null class or title matches
// any window; a title has to be equal, case included.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (auto it = C().topLevels.rbegin(); it != C().topLevels.rend(); ++it) {
        Window* w = Get(*it);
        if (!w) continue;
        if (className && kernel::LowerAscii(w->cls->name) != ClassKey(className)) continue;
        if (windowName && w->text != windowName) continue;
        return *it;
    }
    return HWND();
}

// ---- Geometry functions -----------------------------------------------------------

void GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Get(hwnd);
    if (!rect) return;
    // A dead handle gives an empty rectangle, so the caller never reads uninitialised values.
    if (!w) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = Get(hwnd);
    if (!rect) return;
    *rect = w ? ScreenRect(w) : RECT{0, 0, 0, 0};
}

void ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = Get(hwnd);
    if (!w || !point) return;
    POINT o = ClientOriginOnScreen(w);
    point->x += o.x;
    point->y += o.y;
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = Get(hwnd);
    if (!w || !point) return;
    POINT o = ClientOriginOnScreen(w);
    point->x -= o.x;
    point->y -= o.y;
}

// Goes by way of the screen: out of `from`, then into `to`. A handle without a window skips its
// step, so an empty one stands for screen coordinates.
void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    for (UINT i = 0; i < count; ++i) {
        if (Get(from)) ClientToScreen(from, &points[i]);
        if (Get(to)) ScreenToClient(to, &points[i]);
    }
}

// Measures the frame by running ComputeClient on a probe window of 1000 by 1000 and adds the four
// margins to `rect`. With a caption and a sizing border the probe's client is (4, 23, 996, 996),
// so (0, 0, 100, 50) becomes (-4, -23, 104, 54).
void AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
    if (!rect) return;
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    // The same rule as in CreateWindowEx; the two must agree, or windows sized through here would
    // get the wrong client area.
    if (!(style & WS_CHILD) && !(style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION &&
        !(style & WS_BORDER))
        probe.style |= WS_CAPTION;
    probe.rect = RECT{0, 0, 1000, 1000};
    ComputeClient(&probe);
    rect->left -= probe.client.left;
    rect->top -= probe.client.top;
    rect->right += 1000 - probe.client.right;
    rect->bottom += 1000 - probe.client.bottom;
}

void AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    AdjustWindowRectEx(rect, style, menu, 0);
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    SetWindowPos(hwnd, HWND(), x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Every descendant paints again (after a show, a restore or a new size).
void plat::user::InvalidateChildren(Window* w) {
    for (HWND ch : w->children)
        if (Window* c = Get(ch)) {
            InvalidateAll(c);
            InvalidateChildren(c);
        }
}

void plat::user::RaiseTopLevel(Window* w) {
    auto& v = C().topLevels;
    // Owned windows stay above their owners: raise the owner chain's root
    // first, then every window it owns.
    auto raise = [&](HWND h) {
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
        v.push_back(h);
    };
    // The end of the list is the top, so each raise puts its window above those raised before.
    // With A, B (owned by A), C and a topmost T, raising A gives B C T A, then C T A B, and at
    // last C A B T.
    raise(w->hwnd);
    // Gathered before raising, because `raise` rearranges the list being looped over. It also
    // keeps the owned windows in their order among themselves.
    std::vector<HWND> owned;
    for (HWND t : v)
        if (Window* o = Get(t); o && o->owner == w->hwnd) owned.push_back(t);
    for (HWND o : owned) raise(o);
    // Topmost windows (menus) stay above everything.
    std::vector<HWND> topmost;
    for (HWND t : v)
        if (Window* o = Get(t); o && (o->exStyle & WS_EX_TOPMOST)) topmost.push_back(t);
    for (HWND t : topmost) raise(t);
    gdi::MarkScreenChanged();
}

// Every change of place, size or z-order through here runs in a fixed order: ask the window, set
// the rectangles, repaint what needs it, reorder, show or hide, then report.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    WINDOWPOS wp{};
    wp.hwnd = hwnd;
    wp.hwndInsertAfter = insertAfter;
    wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    wp.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(cx, 0);
    wp.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(cy, 0);
    wp.flags = flags;
    // The handler may alter the position and size in `wp`; the code below uses what it left there.
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, FarPtr(&wp));
    if (!Get(hwnd)) return FALSE;

    RECT old = w->rect;
    bool moved = wp.x != old.left || wp.y != old.top;
    bool sized = wp.cx != old.right - old.left || wp.cy != old.bottom - old.top;
    if (w->minimized) {
        // An icon keeps its size; a move or size of the normal window is
        // remembered for the restore.
        if (!(flags & SWP_NOSIZE) || !(flags & SWP_NOMOVE)) {
            // The offset shifts the whole remembered rectangle, so its size survives a move; the
            // size is set separately below.
            if (!(flags & SWP_NOMOVE)) OffsetRect(&w->restoreRect, wp.x - w->restoreRect.left, wp.y - w->restoreRect.top);
            if (!(flags & SWP_NOSIZE)) {
                w->restoreRect.right = w->restoreRect.left + wp.cx;
                w->restoreRect.bottom = w->restoreRect.top + wp.cy;
            }
        }
        // The icon's own rectangle is put back into `wp`, so the steps below neither move nor
        // repaint it and the final message reports no change.
        moved = sized = false;
        wp.x = old.left;
        wp.y = old.top;
        wp.cx = old.right - old.left;
        wp.cy = old.bottom - old.top;
    }
    // Called once with the old rectangle and again further down with the new one, so the parent
    // repaints both the area left and the area taken.
    if ((moved || sized) && (w->style & WS_CHILD) && (w->style & WS_VISIBLE)) InvalidateParentArea(w);
    w->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    ComputeClient(w);
    if (sized && IsTopLevel(w)) {
        w->surface.Resize(wp.cx, wp.cy, 0xC0C0C0);
    }
    // A top-level window that only moves keeps its surface and needs no repaint. A moved child
    // does, as its pixels lie at a fixed place in the shared surface.
    if (sized || (moved && (w->style & WS_CHILD))) {
        if (!(flags & SWP_NOREDRAW) || IsTopLevel(w)) InvalidateAll(w);
        // Children keep their pixels only in a composited top-level's surface
        // that did not change size; otherwise they paint again.
        if ((sized && IsTopLevel(w)) || (moved && (w->style & WS_CHILD))) InvalidateChildren(w);
    }
    if ((moved || sized) && (w->style & WS_CHILD) && (w->style & WS_VISIBLE)) InvalidateParentArea(w);
    if (!(flags & SWP_NOZORDER) && IsTopLevel(w)) {
        if (insertAfter == HWND_BOTTOM) {
            auto& v = C().topLevels;
            v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
            // The front of the list is the bottom of the z-order.
            v.insert(v.begin(), hwnd);
        } else {
            // The style has to change before RaiseTopLevel, which reads it to decide which windows
            // stay above the rest.
            if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
            if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
            RaiseTopLevel(w);
        }
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (IsTopLevel(w) && !(flags & SWP_NOACTIVATE) && (flags & SWP_SHOWWINDOW)) Activate(w, false);
    gdi::MarkScreenChanged();

    // Reports what really changed: a call that gives the window its present place and size arrives
    // with SWP_NOMOVE and SWP_NOSIZE set.
    wp.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, FarPtr(&wp));
    return TRUE;
}

// Marks the whole client area, in its own coordinates, and the frame for drawing, in place of any
// smaller update pending. An empty client area adds no region, but the frame is still marked. The
// children are left to InvalidateChildren.
void plat::user::InvalidateAll(Window* w) {
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    w->update.Clear();
    if (r.right > r.left && r.bottom > r.top) w->update.Add(r);
    w->erasePending = true;
    w->frameDirty = true;
    host::Wake();
}

// Tells the window it is being shown, then shows and repaints it; false when
// WM_SHOWWINDOW destroyed it.
static bool MakeVisible(HWND hwnd, Window* w) {
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!Get(hwnd)) return false;
    w->style |= WS_VISIBLE;
    InvalidateAll(w);
    InvalidateChildren(w);
    if (w->style & WS_CHILD) InvalidateParentArea(w);
    gdi::MarkScreenChanged();
    return true;
}

// Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    Core& c = C();
    BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    switch (command) {
        case SW_HIDE:
            if (!wasVisible) return FALSE;
            SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
            if (!Get(hwnd)) return wasVisible;
            w->style &= ~WS_VISIBLE;
            if (w->style & WS_CHILD) InvalidateParentArea(w);
            if (c.focus == hwnd || IsChild(hwnd, c.focus)) {
                // A hidden child hands the focus to its parent; with a top-level window there is
                // nobody to take it, so it is cleared.
                if (w->style & WS_CHILD) SetFocus(w->parent);
                else c.focus = HWND();
            }
            if (c.capture == hwnd) ReleaseCapture();
            if (c.active == hwnd) ActivateNext(w);
            gdi::MarkScreenChanged();
            return wasVisible;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            if (!wasVisible) {
                w->style |= WS_VISIBLE;
                SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
            }
            // A child cannot become an icon, so for it these commands only show it.
            if (!w->minimized && IsTopLevel(w)) MinimizeWindow(w);
            return wasVisible;
        case SW_SHOWMAXIMIZED:
            if (!IsTopLevel(w)) break;
            // Shown first; MaximizeWindow then sizes the window and brings it to the front itself,
            // so the common ending below is not needed.
            if (!wasVisible && !MakeVisible(hwnd, w)) return FALSE;
            MaximizeWindow(w);
            return wasVisible;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            if (w->minimized) {
                // Back to what it was before: maximised if it was.
                if (!wasVisible) w->style |= WS_VISIBLE;
                RestoreWindow(w);
                return wasVisible;
            }
            // Puts back the rectangle from before maximising, then goes on to the common ending,
            // which shows, raises and activates the window.
            if (w->style & WS_MAXIMIZE) RestoreFromMaximized(w);
            break;
        default:
            break;
    }
    if (!wasVisible && !MakeVisible(hwnd, w)) return FALSE;
    // The two excluded commands show the window where it stands, without raising or activating it.
    if (IsTopLevel(w) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
        RaiseTopLevel(w);
        Activate(w, false);
    }
    return wasVisible;
}

void BringWindowToTop(HWND hwnd) {
    // A child's handle raises the top-level window that contains it.
    Window* w = TopLevelOf(Get(hwnd));
    if (!w) return;
    RaiseTopLevel(w);
    Activate(w, false);
}

BOOL OpenIcon(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || !w->minimized) return FALSE;
    RestoreWindow(w);
    return TRUE;
}

// Turns the window into an icon and does not destroy it. One that is an icon already counts as
// success.
BOOL CloseWindow(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || !IsTopLevel(w)) return FALSE;
    if (!w->minimized) MinimizeWindow(w);
    return TRUE;
}
