// Lines and shapes: MoveTo/LineTo, Polyline, Rectangle, Ellipse, Polygon.
//
// Pixel rules (see README.md):
// - A line covers the pixels of a Bresenham walk from its start up to, but
//   not including, its end point.
// - A pen w pixels wide draws, at each pixel (x, y) of that walk, the square
//   x - (w-1)/2 .. x + w/2 by y - (w-1)/2 .. y + w/2.
// - Rectangle: the ideal outline is the ring of pixels just inside
//   (left, top, right, bottom), which a one-pixel pen covers exactly. A
//   wider pen is centred on that ring; for even widths the extra pixel lies
//   inside the rectangle, so a two-pixel pen stays entirely inside (the
//   raised face buttons rely on that). PS_INSIDEFRAME keeps the whole pen
//   inside for every width. The brush fills what the pen leaves inside.
// - Ellipse: the outline always lies inside the bounding box.
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plat::gdi {
namespace {

// On/off run lengths of the styled one-pixel pens.
const int* DashPattern(int style, int* count) {
    static const int dash[] = {18, 6};
    static const int dot[] = {3, 3};
    static const int dashDot[] = {9, 6, 3, 6};
    static const int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: *count = 2; return dash;
    case PS_DOT: *count = 2; return dot;
    case PS_DASHDOT: *count = 4; return dashDot;
    case PS_DASHDOTDOT: *count = 6; return dashDotDot;
    default: *count = 0; return nullptr;
    }
}

}  // namespace

void DrawPenLine(DC* dc, POINT a, POINT b, const PenInfo& pen) {
    if (pen.null || !dc->surface) return;
    if (a.x == b.x && a.y == b.y) return;
    Surface& s = *dc->surface;
    const Region& clip = EffectiveClip(dc);
    if (clip.Empty()) return;
    int rop = dc->st.rop2;
    int w = pen.width;
    int lo = -(w - 1) / 2, hi = w / 2;
    int dashCount = 0;
    const int* dash = w == 1 ? DashPattern(pen.style, &dashCount) : nullptr;

    // Horizontal and vertical solid lines are rectangles.
    if (!dash && (a.x == b.x || a.y == b.y)) {
        RECT r;
        if (a.y == b.y) {
            int x0 = a.x < b.x ? a.x : b.x + 1;
            int x1 = a.x < b.x ? b.x : a.x + 1;
            r = RECT{x0 + lo, a.y + lo, x1 - 1 + hi + 1, a.y + hi + 1};
        } else {
            int y0 = a.y < b.y ? a.y : b.y + 1;
            int y1 = a.y < b.y ? b.y : a.y + 1;
            r = RECT{a.x + lo, y0 + lo, a.x + hi + 1, y1 - 1 + hi + 1};
        }
        FillSurfaceRect(s, clip, r, pen.color, rop);
        return;
    }

    uint32_t gapColor = DrawColor(dc, dc->st.bkColor);
    bool opaqueGaps = dc->st.bkMode == OPAQUE;
    int dashIndex = 0, dashLeft = dash ? dash[0] : 0;

    std::vector<POINT> wide;  // a wide pen's pixels, drawn once each
    int x = a.x, y = a.y;
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    while (!(x == b.x && y == b.y)) {
        if (dash) {
            bool on = (dashIndex & 1) == 0;
            if (on)
                PlotPixel(s, clip, x, y, pen.color, rop);
            else if (opaqueGaps)
                PlotPixel(s, clip, x, y, gapColor, rop);
            if (--dashLeft == 0) {
                dashIndex = (dashIndex + 1) % dashCount;
                dashLeft = dash[dashIndex];
            }
        } else if (w == 1) {
            PlotPixel(s, clip, x, y, pen.color, rop);
        } else {
            for (int oy = lo; oy <= hi; ++oy)
                for (int ox = lo; ox <= hi; ++ox) wide.push_back(POINT{x + ox, y + oy});
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (!wide.empty()) {
        std::sort(wide.begin(), wide.end(),
                  [](POINT p, POINT q) { return p.y != q.y ? p.y < q.y : p.x < q.x; });
        wide.erase(std::unique(wide.begin(), wide.end(),
                               [](POINT p, POINT q) { return p.x == q.x && p.y == q.y; }),
                   wide.end());
        for (POINT p : wide) PlotPixel(s, clip, p.x, p.y, pen.color, rop);
    }
}

namespace {

void Normalise(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

// The pixel columns [x0, x1) of row y inside the ellipse inscribed in box.
bool EllipseSpan(const RECT& box, int y, int* x0, int* x1) {
    double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
    if (a <= 0 || b <= 0) return false;
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    double t = (y + 0.5 - cy) / b;
    if (t <= -1 || t >= 1) return false;
    double half = a * std::sqrt(1 - t * t);
    *x0 = int(std::ceil(cx - half - 0.5));
    *x1 = int(std::floor(cx + half - 0.5)) + 1;
    return *x1 > *x0;
}

void FillPolygon(DC* dc, const POINT* pts, int count, uint32_t color) {
    int minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    const Region& clip = EffectiveClip(dc);
    std::vector<double> xs;
    for (int y = minY; y < maxY; ++y) {
        double yc = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            POINT p = pts[i], q = pts[(i + 1) % count];
            if (p.y == q.y) continue;
            double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
            if (yc < y0 || yc >= y1) continue;
            xs.push_back(p.x + (yc - p.y) * double(q.x - p.x) / double(q.y - p.y));
        }
        std::sort(xs.begin(), xs.end());
        // Alternate filling: between the first and second crossing, the third and fourth...
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            int x0 = int(std::ceil(xs[i] - 0.5)), x1 = int(std::ceil(xs[i + 1] - 0.5));
            FillSurfaceRect(*dc->surface, clip, RECT{x0, y, x1, y + 1}, color, dc->st.rop2);
        }
    }
}

}  // namespace
}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

DWORD MoveTo(HDC h, int x, int y) {
    DC* dc = GetDC_(h);
    if (!dc) return 0;
    DWORD old = PackPoint(dc->st.pos);
    dc->st.pos = POINT{x, y};
    return old;
}

BOOL LineTo(HDC h, int x, int y) {
    DC* dc = GetDC_(h);
    if (!dc) return FALSE;
    POINT a = ToSurface(dc, dc->st.pos.x, dc->st.pos.y);
    POINT b = ToSurface(dc, x, y);
    DrawPenLine(dc, a, b, CurrentPen(dc));
    dc->st.pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC h, const POINT* points, int count) {
    DC* dc = GetDC_(h);
    if (!dc || !points || count < 2) return FALSE;
    PenInfo pen = CurrentPen(dc);
    for (int i = 0; i + 1 < count; ++i)
        DrawPenLine(dc, ToSurface(dc, points[i].x, points[i].y),
                    ToSurface(dc, points[i + 1].x, points[i + 1].y), pen);
    return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
    DC* dc = GetDC_(h);
    if (!dc) return FALSE;
    Normalise(left, right);
    Normalise(top, bottom);
    RECT box = ToSurfaceRect(dc, RECT{left, top, right, bottom});
    const Region& clip = EffectiveClip(dc);
    Surface& s = *dc->surface;
    int rop = dc->st.rop2;
    PenInfo pen = CurrentPen(dc);
    uint32_t brush = 0;
    bool hasBrush = CurrentBrush(dc, &brush);

    if (pen.null) {
        // Without a pen the filled area is one pixel smaller on the right and
        // at the bottom, as the interface documents.
        if (hasBrush)
            FillSurfaceRect(s, clip, RECT{box.left, box.top, box.right - 1, box.bottom - 1}, brush,
                            rop);
        return TRUE;
    }
    int w = pen.width;
    RECT outer, inner;
    if (pen.style == PS_INSIDEFRAME || w == 1) {
        outer = box;
        inner = RECT{box.left + w, box.top + w, box.right - w, box.bottom - w};
    } else {
        int out = (w - 1) / 2, in = w / 2 + 1;
        outer = RECT{box.left - out, box.top - out, box.right + out, box.bottom + out};
        inner = RECT{box.left + in, box.top + in, box.right - in, box.bottom - in};
    }
    if (hasBrush && inner.right > inner.left && inner.bottom > inner.top)
        FillSurfaceRect(s, clip, inner, brush, rop);
    if (w == 1 && pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT) {
        int r = box.right - 1, b = box.bottom - 1;
        POINT c[5] = {{box.left, box.top}, {r, box.top}, {r, b}, {box.left, b}, {box.left, box.top}};
        for (int i = 0; i < 4; ++i) DrawPenLine(dc, c[i], c[i + 1], pen);
    } else {
        FillRing(s, clip, outer, inner, pen.color, rop);
    }
    return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
    DC* dc = GetDC_(h);
    if (!dc) return FALSE;
    Normalise(left, right);
    Normalise(top, bottom);
    RECT box = ToSurfaceRect(dc, RECT{left, top, right, bottom});
    const Region& clip = EffectiveClip(dc);
    Surface& s = *dc->surface;
    int rop = dc->st.rop2;
    PenInfo pen = CurrentPen(dc);
    uint32_t brush = 0;
    bool hasBrush = CurrentBrush(dc, &brush);
    int w = pen.null ? 0 : pen.width;
    RECT inner{box.left + w, box.top + w, box.right - w, box.bottom - w};
    for (int y = box.top; y < box.bottom; ++y) {
        int o0, o1, i0 = 0, i1 = 0;
        if (!EllipseSpan(box, y, &o0, &o1)) continue;
        bool hasInner = w == 0 ? (i0 = o0, i1 = o1, true) : EllipseSpan(inner, y, &i0, &i1);
        if (!hasInner) {
            if (w) FillSurfaceRect(s, clip, RECT{o0, y, o1, y + 1}, pen.color, rop);
            continue;
        }
        if (w) {
            FillSurfaceRect(s, clip, RECT{o0, y, i0, y + 1}, pen.color, rop);
            FillSurfaceRect(s, clip, RECT{i1, y, o1, y + 1}, pen.color, rop);
        }
        if (hasBrush) FillSurfaceRect(s, clip, RECT{i0, y, i1, y + 1}, brush, rop);
    }
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count) {
    DC* dc = GetDC_(h);
    if (!dc || !points || count < 2) return FALSE;
    std::vector<POINT> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) pts[i] = ToSurface(dc, points[i].x, points[i].y);
    uint32_t brush = 0;
    if (count >= 3 && CurrentBrush(dc, &brush)) FillPolygon(dc, pts.data(), count, brush);
    PenInfo pen = CurrentPen(dc);
    for (int i = 0; i < count; ++i) DrawPenLine(dc, pts[i], pts[(i + 1) % count], pen);
    return TRUE;
}
