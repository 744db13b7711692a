// Non-client frames: borders, the caption with its system-menu box and
// minimise/maximise boxes (the restore box while maximised), hit testing
// of the frame (the sizing border of a sizing frame included), and icon
// places.
//
// The look is the 16-bit one: a one-pixel black border (four pixels with a
// dialog frame), a caption bar of 18 rows and a black line under it, so
// SM_CYCAPTION is 20; the system-menu box at the left shows a bar, the
// minimise box at the right a downward triangle on a raised grey button.
#include <algorithm>

#include "host/host.h"
#include "user/core.h"

using namespace plat;
using namespace plat::user;

namespace {

constexpr int kBox = kCaptionHeight - 2;  // 18: the caption bar's height and the boxes' size

// The caption bar in window coordinates (left, top, right, bottom).
RECT CaptionBar(const Window* w) {
    int f = FrameWidth(w);
    int inset = f > kBorder ? f : kBorder;
    int width = w->rect.right - w->rect.left;
    return RECT{inset, inset, width - inset, inset + kBox};
}

// A raised grey box: white at the top and left, two lines of dark grey at
// the bottom and right.
void Raised(HDC dc, RECT r) {
    FillSolid(dc, r, RGB(192, 192, 192));
    Edge(dc, r, RGB(255, 255, 255), RGB(128, 128, 128));
    FillSolid(dc, RECT{r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, RGB(128, 128, 128));
    FillSolid(dc, RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, RGB(128, 128, 128));
}

// A filled triangle pointing down (dir 1) or up (dir -1), `size` rows high.
void Triangle(HDC dc, int cx, int top, int size, int dir) {
    for (int i = 0; i < size; ++i) {
        int half = dir > 0 ? size - 1 - i : i;
        FillSolid(dc, RECT{cx - half, top + i, cx + half + 1, top + i + 1}, RGB(0, 0, 0));
    }
}

}  // namespace

RECT plat::user::SysMenuBoxRect(const Window* w) {
    RECT bar = CaptionBar(w);
    RECT r{bar.left, bar.top, bar.left + kBox, bar.bottom};
    OffsetRect(&r, w->rect.left, w->rect.top);
    if (w->style & WS_CHILD) {
        RECT s = ScreenRect(w);
        OffsetRect(&r, s.left - w->rect.left, s.top - w->rect.top);
    }
    return r;
}

static RECT RightBox(const Window* w, int index) {
    RECT bar = CaptionBar(w);
    RECT r{bar.right - kBox * (index + 1) - index, bar.top, bar.right - (kBox + 1) * index, bar.bottom};
    RECT s = ScreenRect(w);
    OffsetRect(&r, s.left, s.top);
    return r;
}

RECT plat::user::MaxBoxRect(const Window* w) {
    if (!(w->style & WS_MAXIMIZEBOX) || !(w->style & WS_SYSMENU)) return RECT{0, 0, 0, 0};
    return RightBox(w, 0);
}

RECT plat::user::MinBoxRect(const Window* w) {
    if (!(w->style & WS_MINIMIZEBOX) || !(w->style & WS_SYSMENU)) return RECT{0, 0, 0, 0};
    return RightBox(w, (w->style & WS_MAXIMIZEBOX) ? 1 : 0);
}

int plat::user::NonClientHitTest(Window* w, POINT p) {
    if (w->minimized) return HTCAPTION;
    RECT wr = ScreenRect(w);
    if (!PtInRect(&wr, p)) return HTNOWHERE;
    RECT cr = ScreenClientRect(w);
    if (PtInRect(&cr, p)) return HTCLIENT;
    if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
        // The sizing border; along each border, the caption's height from
        // a corner sizes both borders of that corner.
        int f = FrameWidth(w);
        int corner = kCaptionHeight;
        bool l = p.x < wr.left + f, r = p.x >= wr.right - f, t = p.y < wr.top + f, b = p.y >= wr.bottom - f;
        bool nl = p.x < wr.left + corner, nr = p.x >= wr.right - corner;
        bool nt = p.y < wr.top + corner, nb = p.y >= wr.bottom - corner;
        if ((t && nl) || (l && nt)) return HTTOPLEFT;
        if ((t && nr) || (r && nt)) return HTTOPRIGHT;
        if ((b && nl) || (l && nb)) return HTBOTTOMLEFT;
        if ((b && nr) || (r && nb)) return HTBOTTOMRIGHT;
        if (t) return HTTOP;
        if (b) return HTBOTTOM;
        if (l) return HTLEFT;
        if (r) return HTRIGHT;
    }
    if (HasCaption(w)) {
        if (w->style & WS_SYSMENU) {
            RECT sb = SysMenuBoxRect(w);
            if (PtInRect(&sb, p)) return HTSYSMENU;
        }
        RECT mn = MinBoxRect(w);
        if (PtInRect(&mn, p)) return HTMINBUTTON;
        RECT mx = MaxBoxRect(w);
        if (PtInRect(&mx, p)) return HTMAXBUTTON;
        RECT bar = CaptionBar(w);
        OffsetRect(&bar, wr.left, wr.top);
        if (PtInRect(&bar, p)) return HTCAPTION;
    }
    return HTBORDER;
}

void plat::user::PaintFrame(Window* w) {
    if (w->minimized) return;
    int f = FrameWidth(w);
    bool caption = HasCaption(w);
    if (f == 0 && !caption) return;
    HDC dc = WindowDC(w, false);
    if (!dc) return;
    // Nothing inside the client area is touched.
    RECT cl = ScreenClientRect(w);
    RECT wr = ScreenRect(w);
    OffsetRect(&cl, -wr.left, -wr.top);
    ExcludeClipRect(dc, cl.left, cl.top, cl.right, cl.bottom);
    int width = wr.right - wr.left;
    int height = wr.bottom - wr.top;
    bool active = w->active;
    COLORREF black = RGB(0, 0, 0);

    // Border
    HBRUSH frameBrush = CreateSolidBrush(black);
    RECT all{0, 0, width, height};
    FrameRect(dc, &all, frameBrush);
    if (f > kBorder) {
        COLORREF band = active ? GetSysColor(COLOR_ACTIVECAPTION) : GetSysColor(COLOR_INACTIVEBORDER);
        FillSolid(dc, RECT{1, 1, width - 1, f - 1}, band);
        FillSolid(dc, RECT{1, height - f + 1, width - 1, height - 1}, band);
        FillSolid(dc, RECT{1, 1, f - 1, height - 1}, band);
        FillSolid(dc, RECT{width - f + 1, 1, width - 1, height - 1}, band);
        RECT inner{f - 1, f - 1, width - f + 1, height - f + 1};
        FrameRect(dc, &inner, frameBrush);
    }
    DeleteObject(frameBrush);

    if (caption) {
        RECT bar = CaptionBar(w);
        COLORREF barColor = active ? GetSysColor(COLOR_ACTIVECAPTION) : GetSysColor(COLOR_INACTIVECAPTION);
        COLORREF textColor = active ? GetSysColor(COLOR_CAPTIONTEXT) : GetSysColor(COLOR_INACTIVECAPTIONTEXT);
        FillSolid(dc, bar, barColor);
        FillSolid(dc, RECT{bar.left, bar.bottom, bar.right, bar.bottom + 1}, black);  // line under the caption
        RECT textArea = bar;
        if (w->style & WS_SYSMENU) {
            // The system-menu box: grey, with a white bar outlined in black.
            FillSolid(dc, RECT{bar.left, bar.top, bar.left + kBox, bar.bottom}, RGB(192, 192, 192));
            FillSolid(dc, RECT{bar.left + kBox, bar.top, bar.left + kBox + 1, bar.bottom}, black);
            int bx = bar.left + 3, by = bar.top + 7;
            FillSolid(dc, RECT{bx + 1, by + 1, bx + 14, by + 5}, RGB(128, 128, 128));
            FillSolid(dc, RECT{bx, by, bx + 13, by + 4}, black);
            FillSolid(dc, RECT{bx + 1, by + 1, bx + 12, by + 3}, RGB(255, 255, 255));
            textArea.left += kBox + 1;
        }
        RECT s = ScreenRect(w);
        int boxes = 0;
        if ((w->style & WS_SYSMENU) && (w->style & WS_MAXIMIZEBOX)) {
            RECT mx = MaxBoxRect(w);
            OffsetRect(&mx, -s.left, -s.top);
            FillSolid(dc, RECT{mx.left - 1, mx.top, mx.left, mx.bottom}, black);
            Raised(dc, mx);
            if (w->style & WS_MAXIMIZE) {
                // The restore box: a triangle up over a triangle down.
                Triangle(dc, (mx.left + mx.right) / 2 - 1, mx.top + 2, 4, -1);
                Triangle(dc, (mx.left + mx.right) / 2 - 1, mx.top + 9, 4, 1);
            } else {
                Triangle(dc, (mx.left + mx.right) / 2, mx.top + 6, 5, -1);
            }
            ++boxes;
        }
        if ((w->style & WS_SYSMENU) && (w->style & WS_MINIMIZEBOX)) {
            RECT mn = MinBoxRect(w);
            OffsetRect(&mn, -s.left, -s.top);
            FillSolid(dc, RECT{mn.left - 1, mn.top, mn.left, mn.bottom}, black);
            Raised(dc, mn);
            Triangle(dc, (mn.left + mn.right) / 2 - 1, mn.top + 7, 5, 1);
            ++boxes;
        }
        textArea.right -= boxes * (kBox + 1);
        HFONT old = (HFONT)SelectObject(dc, SystemFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColor);
        DrawText(dc, w->text.c_str(), -1, &textArea,
                 DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    ReleaseWindowDC(dc);
}

RECT plat::user::IconRect(int slot) {
    int perRow = std::max(1, host::ScreenWidth() / 76);
    int row = slot / perRow, col = slot % perRow;
    int x = 22 + col * 76;
    int y = host::ScreenHeight() - 56 - row * 72;
    return RECT{x, y, x + kIconSize, y + kIconSize};
}

void plat::user::PlaceIcon(Window* w) {
    for (int slot = 0; slot < 256; ++slot) {
        RECT r = IconRect(slot);
        bool used = false;
        for (HWND t : C().topLevels) {
            Window* o = Get(t);
            if (o && o != w && o->minimized && o->rect.left == r.left && o->rect.top == r.top) used = true;
        }
        if (!used) {
            w->rect = r;
            return;
        }
    }
    w->rect = IconRect(0);
}

HFONT plat::user::SystemFont() { return (HFONT)GetStockObject(SYSTEM_FONT); }
