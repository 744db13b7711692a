// The scroll-bar control (class "scrollbar", SBS_HORZ / SBS_VERT) and the
// scroll-bar functions of the interface.
//
// The bar draws itself in the 16-bit look: an arrow box at each end, the
// track between them and a square thumb. It never moves its own position:
// what the user does becomes WM_HSCROLL / WM_VSCROLL to the parent (wParam
// the code, lParam the position and the bar), and the parent answers with
// SetScrollPos.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "user/core.h"

using namespace plat;
using namespace plat::user;

namespace {

const char kClass[] = "scrollbar";
constexpr UINT kRepeatTimer = 0x5342;
constexpr UINT kFirstRepeatMs = 400;  // a held arrow or page area repeats after this...
constexpr UINT kRepeatMs = 50;        // ...and then this often
constexpr LRESULT kWantArrows = 0x0001;  // DLGC_WANTARROWS

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

struct Range {
    int min = 0;
    int max = 0;  // a control's range starts empty
    int pos = 0;
};

struct ScrollState {
    Range range;
    UINT disabledArrows = ESB_ENABLE_BOTH;
    Part pressed = Part::None;  // what the mouse holds
    bool pressedShown = false;  // the pointer is over what it holds
    POINT mouse{};              // last pointer position while held, client coordinates
    int trackPos = 0;           // the thumb's position while dragged
    int dragOffset = 0;         // pointer offset from the thumb's start while dragged
    bool timer = false;
};

// Window scroll bars (SB_HORZ, SB_VERT of ordinary windows) keep their
// values here; the programs use only scroll-bar controls, so such bars are
// remembered but not drawn.
std::map<uint16_t, std::array<Range, 2>>& WindowBars() {
    static std::map<uint16_t, std::array<Range, 2>> bars;
    return bars;
}

void Clamp(Range& r) {
    int lo = std::min(r.min, r.max), hi = std::max(r.min, r.max);
    r.pos = std::max(lo, std::min(r.pos, hi));
}

ScrollState* StateOf(Window* w) {
    if (!w || !IsScrollBar(w)) return nullptr;
    if (!w->control) {
        auto* s = new ScrollState();
        w->control = s;
        w->freeControl = [s] { delete s; };
        HWND self = w->hwnd;
        w->dumpExtra = [self](std::string& json) {
            Window* bar = Get(self);
            if (!bar || !bar->control) return;
            const Range& r = static_cast<ScrollState*>(bar->control)->range;
            json += ",\"range\":[" + std::to_string(r.min) + "," + std::to_string(r.max) +
                    "],\"pos\":" + std::to_string(r.pos);
        };
    }
    return static_cast<ScrollState*>(w->control);
}

Range* RangeOf(HWND hwnd, int bar) {
    Window* w = Get(hwnd);
    if (!w) return nullptr;
    if (bar == SB_CTL) {
        ScrollState* s = StateOf(w);
        return s ? &s->range : nullptr;
    }
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    auto& bars = WindowBars()[hwnd.v];
    return &bars[bar == SB_VERT ? 1 : 0];
}

bool IsVertical(const Window* w) { return (w->style & SBS_VERT) != 0; }

// The bar's layout along its length: arrow boxes at both ends, and the
// square thumb travelling between them (its black edges overlapping the
// arrows' at the ends).
struct Geometry {
    bool vertical = false;
    int length = 0;     // along the bar
    int thickness = 0;  // across it
    int arrow = 0;      // length of each arrow box
    int travelStart = 0;
    int travel = 0;     // how far the thumb's start can move
    int thumb = 0;      // thumb length; 0 when no thumb is shown
    int thumbStart = 0;
};

Geometry Measure(Window* w, const Range& r, int pos) {
    Geometry g;
    g.vertical = IsVertical(w);
    int width = w->client.right - w->client.left;
    int height = w->client.bottom - w->client.top;
    g.length = g.vertical ? height : width;
    g.thickness = g.vertical ? width : height;
    g.arrow = std::min(g.thickness, g.length / 2);
    g.travelStart = g.arrow - 1;
    int room = (g.length - g.arrow + 1) - g.travelStart;
    int span = r.max - r.min;
    if (span > 0 && room >= g.arrow + 2 && g.arrow > 0) {
        g.thumb = g.arrow;
        g.travel = room - g.thumb;
        long along = (long)(std::max(r.min, std::min(pos, r.max)) - r.min) * g.travel;
        g.thumbStart = g.travelStart + (int)((along + span / 2) / span);
    }
    return g;
}

int Along(const Geometry& g, POINT p) { return g.vertical ? p.y : p.x; }
int Across(const Geometry& g, POINT p) { return g.vertical ? p.x : p.y; }

// A rectangle from a span along the bar, across its whole thickness.
RECT Span(const Geometry& g, int from, int to) {
    return g.vertical ? RECT{0, from, g.thickness, to} : RECT{from, 0, to, g.thickness};
}

Part HitPart(const Geometry& g, POINT p) {
    int a = Along(g, p), c = Across(g, p);
    if (a < 0 || a >= g.length || c < 0 || c >= g.thickness) return Part::None;
    if (a < g.arrow) return Part::LineUp;
    if (a >= g.length - g.arrow) return Part::LineDown;
    if (!g.thumb) return Part::None;
    if (a < g.thumbStart) return Part::PageUp;
    if (a >= g.thumbStart + g.thumb) return Part::PageDown;
    return Part::Thumb;
}

int PosFromThumb(const Geometry& g, const Range& r, int thumbStart) {
    if (g.travel <= 0) return r.min;
    int t = std::max(0, std::min(thumbStart - g.travelStart, g.travel));
    long span = r.max - r.min;
    return r.min + (int)((t * span + g.travel / 2) / g.travel);
}

// ---- Drawing ------------------------------------------------------------------

// A raised (or pressed) box with a black edge, as the arrows and the thumb are.
void DrawBox(HDC dc, RECT r, bool pressed) {
    FillSolid(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (pressed) {
        FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, shadow);
        FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, shadow);
        return;
    }
    int depth = (r.right - r.left >= 12 && r.bottom - r.top >= 12) ? 2 : 1;
    FillSolid(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
    FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
    for (int i = 0; i < depth; ++i) {
        FillSolid(dc, RECT{r.left + i, r.bottom - 1 - i, r.right, r.bottom - i}, shadow);
        FillSolid(dc, RECT{r.right - 1 - i, r.top + i, r.right - i, r.bottom}, shadow);
    }
}

// A solid arrow head in `box`, pointing up/down (vertical bars) or
// left/right, `first` for the up or left one.
void DrawArrowHead(HDC dc, const RECT& box, bool vertical, bool first, bool pressed, COLORREF color) {
    int w = box.right - box.left, h = box.bottom - box.top;
    int size = std::max(2, (std::min(w, h) - 2) / 4 + 1);  // rows of the head
    int cx = box.left + w / 2 - (w % 2 == 0 ? 1 : 0);
    int cy = box.top + h / 2 - (h % 2 == 0 ? 1 : 0);
    if (pressed) ++cx, ++cy;
    for (int i = 0; i < size; ++i) {
        int half = i;  // the row i steps from the tip spans 2i+1 pixels
        int off = i - size / 2;
        if (vertical) {
            int y = first ? cy + off : cy - off;
            FillSolid(dc, RECT{cx - half, y, cx + half + 1, y + 1}, color);
        } else {
            int x = first ? cx + off : cx - off;
            FillSolid(dc, RECT{x, cy - half, x + 1, cy + half + 1}, color);
        }
    }
}

void Paint(Window* w, HDC dc) {
    ScrollState* s = StateOf(w);
    if (!s) return;
    bool dragging = s->pressed == Part::Thumb;
    int shownPos = dragging ? s->trackPos : s->range.pos;
    Geometry g = Measure(w, s->range, shownPos);
    if (g.length <= 0 || g.thickness <= 0) return;
    bool enabled = IsWindowEnabled(w->hwnd);
    RECT all = Span(g, 0, g.length);
    // The track: light grey inside a black edge.
    FillSolid(dc, all, GetSysColor(COLOR_WINDOWFRAME));
    RECT inner = all;
    InflateRect(&inner, -1, -1);
    FillSolid(dc, inner, GetSysColor(COLOR_SCROLLBAR));
    // A page area held down shows inverted while the pointer is on it.
    if ((s->pressed == Part::PageUp || s->pressed == Part::PageDown) && s->pressedShown && g.thumb) {
        RECT page = s->pressed == Part::PageUp ? Span(g, g.arrow, g.thumbStart)
                                               : Span(g, g.thumbStart + g.thumb, g.length - g.arrow);
        if (g.vertical) page.left += 1, page.right -= 1;
        else page.top += 1, page.bottom -= 1;
        InvertRect(dc, &page);
    }
    COLORREF active = GetSysColor(COLOR_BTNTEXT), inactive = GetSysColor(COLOR_BTNSHADOW);
    bool upOn = enabled && !(s->disabledArrows & ESB_DISABLE_LTUP);
    bool downOn = enabled && !(s->disabledArrows & ESB_DISABLE_RTDN);
    bool upPressed = s->pressed == Part::LineUp && s->pressedShown;
    bool downPressed = s->pressed == Part::LineDown && s->pressedShown;
    RECT up = Span(g, 0, g.arrow), down = Span(g, g.length - g.arrow, g.length);
    DrawBox(dc, up, upPressed);
    DrawArrowHead(dc, up, g.vertical, true, upPressed, upOn ? active : inactive);
    DrawBox(dc, down, downPressed);
    DrawArrowHead(dc, down, g.vertical, false, downPressed, downOn ? active : inactive);
    if (g.thumb && enabled) {
        RECT thumb = Span(g, g.thumbStart, g.thumbStart + g.thumb);
        DrawBox(dc, thumb, false);
        // The bar with the keyboard focus shows it by an inverted thumb
        // (steady rather than blinking, so that a still screen stays still).
        if (GetFocus() == w->hwnd) {
            RECT face = thumb;
            InflateRect(&face, -1, -1);
            InvertRect(dc, &face);
        }
    }
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// ---- Behaviour ----------------------------------------------------------------

void Notify(HWND bar, UINT code, int pos) {
    Window* w = Get(bar);
    if (!w) return;
    HWND parent = (w->style & WS_CHILD) ? w->parent : w->owner;
    if (!IsWindow(parent)) return;
    SendMessage(parent, IsVertical(w) ? WM_VSCROLL : WM_HSCROLL, code,
                MAKELPARAM((WORD)(int16_t)pos, bar.v));
}

UINT CodeOf(Part p) {
    switch (p) {
        case Part::LineUp: return SB_LINEUP;
        case Part::LineDown: return SB_LINEDOWN;
        case Part::PageUp: return SB_PAGEUP;
        case Part::PageDown: return SB_PAGEDOWN;
        default: return SB_ENDSCROLL;
    }
}

// Is the pointer still where the held part repeats? A page area counts on
// the side of the thumb as it is now (the parent moved it meanwhile).
bool StillOver(Window* w, ScrollState* s) {
    Geometry g = Measure(w, s->range, s->range.pos);
    return HitPart(g, s->mouse) == s->pressed;
}

void StopTracking(HWND hwnd, ScrollState* s) {
    if (s->timer) KillTimer(hwnd, kRepeatTimer);
    s->timer = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    s->pressed = Part::None;
    s->pressedShown = false;
}

void ButtonDown(HWND hwnd, Window* w, ScrollState* s, POINT p) {
    Geometry g = Measure(w, s->range, s->range.pos);
    Part part = HitPart(g, p);
    if (part == Part::None) return;
    if (part == Part::LineUp && (s->disabledArrows & ESB_DISABLE_LTUP)) return;
    if (part == Part::LineDown && (s->disabledArrows & ESB_DISABLE_RTDN)) return;
    // A bar that is a tab stop takes the focus when clicked.
    if ((w->style & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
    if (!IsWindow(hwnd)) return;
    SetCapture(hwnd);
    s->pressed = part;
    s->pressedShown = true;
    s->mouse = p;
    if (part == Part::Thumb) {
        s->trackPos = s->range.pos;
        s->dragOffset = Along(g, p) - g.thumbStart;
        Redraw(hwnd);
        return;
    }
    Redraw(hwnd);
    s->timer = SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr) != 0;
    Notify(hwnd, CodeOf(part), 0);
}

void MouseMoved(HWND hwnd, Window* w, ScrollState* s, POINT p) {
    s->mouse = p;
    if (s->pressed == Part::Thumb) {
        Geometry g = Measure(w, s->range, s->range.pos);
        int pos = PosFromThumb(g, s->range, Along(g, p) - s->dragOffset);
        if (pos != s->trackPos) {
            s->trackPos = pos;
            Redraw(hwnd);
            Notify(hwnd, SB_THUMBTRACK, pos);
        }
        return;
    }
    bool shown = StillOver(w, s);
    if (shown != s->pressedShown) {
        s->pressedShown = shown;
        Redraw(hwnd);
    }
}

void ButtonUp(HWND hwnd, ScrollState* s) {
    Part part = s->pressed;
    int pos = s->trackPos;
    StopTracking(hwnd, s);
    Redraw(hwnd);
    if (part == Part::Thumb) Notify(hwnd, SB_THUMBPOSITION, pos);
    if (IsWindow(hwnd)) Notify(hwnd, SB_ENDSCROLL, 0);
}

void Repeat(HWND hwnd, Window* w, ScrollState* s) {
    if (s->pressed == Part::None || s->pressed == Part::Thumb) {
        if (s->timer) KillTimer(hwnd, kRepeatTimer);
        s->timer = false;
        return;
    }
    SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
    bool over = StillOver(w, s);
    if (over != s->pressedShown) {
        s->pressedShown = over;
        Redraw(hwnd);
    }
    if (over) Notify(hwnd, CodeOf(s->pressed), 0);
}

bool KeyCode(UINT vk, UINT* code) {
    switch (vk) {
        case VK_LEFT: case VK_UP: *code = SB_LINEUP; return true;
        case VK_RIGHT: case VK_DOWN: *code = SB_LINEDOWN; return true;
        case VK_PRIOR: *code = SB_PAGEUP; return true;
        case VK_NEXT: *code = SB_PAGEDOWN; return true;
        case VK_HOME: *code = SB_TOP; return true;
        case VK_END: *code = SB_BOTTOM; return true;
    }
    return false;
}

LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    ScrollState* s = StateOf(w);
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            return PaintWith(hwnd, [&](HDC dc) { Paint(w, dc); });
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_SIZE:
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE:
            return kWantArrows;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (s->pressed != Part::None) StopTracking(hwnd, s);
            ButtonDown(hwnd, w, s, MAKEPOINT(lParam));
            return 0;
        case WM_MOUSEMOVE:
            if (s->pressed != Part::None) MouseMoved(hwnd, w, s, MAKEPOINT(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (s->pressed != Part::None) ButtonUp(hwnd, s);
            return 0;
        case WM_CANCELMODE:
            if (s->pressed != Part::None) ButtonUp(hwnd, s);
            return 0;
        case WM_TIMER:
            if (wParam == kRepeatTimer) {
                Repeat(hwnd, w, s);
                return 0;
            }
            break;
        case WM_KEYDOWN: {
            UINT code;
            if (!KeyCode(wParam, &code)) break;
            Notify(hwnd, code, 0);
            return 0;
        }
        case WM_KEYUP: {
            UINT code;
            if (!KeyCode(wParam, &code)) break;
            Notify(hwnd, SB_ENDSCROLL, 0);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            // One line per notch, away from the user scrolling up.
            int delta = (int16_t)wParam;
            int lines = std::max(1, std::abs(delta) / 120);
            for (int i = 0; i < lines && IsWindow(hwnd); ++i)
                Notify(hwnd, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
            if (IsWindow(hwnd)) Notify(hwnd, SB_ENDSCROLL, 0);
            return 0;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

// ---- Inside the platform -------------------------------------------------------

bool plat::user::IsScrollBar(const Window* w) {
    return w && w->cls && kernel::LowerAscii(w->cls->name) == kClass;
}

void plat::user::RegisterScrollBarClass() {
    RegisterBuiltinClass(kClass, ScrollBarProc, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW);
}

// ---- The interface ------------------------------------------------------------

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Range* r = RangeOf(hwnd, bar);
    if (!r) return 0;
    int previous = r->pos;
    r->pos = pos;
    Clamp(*r);
    if (redraw && bar == SB_CTL && r->pos != previous) Redraw(hwnd);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
    Range* r = RangeOf(hwnd, bar);
    return r ? r->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    Range* r = RangeOf(hwnd, bar);
    if (!r) return;
    r->min = minPos;
    r->max = maxPos;
    Clamp(*r);
    if (redraw && bar == SB_CTL) Redraw(hwnd);
}

void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    Range* r = RangeOf(hwnd, bar);
    if (minPos) *minPos = r ? r->min : 0;
    if (maxPos) *maxPos = r ? r->max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (bar == SB_CTL) {
        if (IsScrollBar(Get(hwnd))) ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    // Window scroll bars are not drawn (see WindowBars).
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
    if (bar != SB_CTL) return FALSE;
    ScrollState* s = StateOf(Get(hwnd));
    if (!s) return FALSE;
    UINT want = arrows & ESB_DISABLE_BOTH;
    if (s->disabledArrows == want) return FALSE;
    s->disabledArrows = want;
    Redraw(hwnd);
    return TRUE;
}
