// Filled areas and single pixels: FillRect, FrameRect, InvertRect, PatBlt,
// SetPixel/GetPixel and the dotted focus rectangle.
#include "gdi/gdi_internal.h"

#include <algorithm>

namespace plat::gdi {
namespace {

// A raster operation that uses no source, as the R2 mode it amounts to
// (0 when it needs a source).
int PatternRop2(DWORD rop) {
    uint8_t code = uint8_t(rop >> 16);
    int t = 0;
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d) {
            bool s0 = code & (1 << (p * 4 + d));
            bool s1 = code & (1 << (p * 4 + 2 + d));
            if (s0 != s1) return 0;
            if (s0) t |= 1 << (p * 2 + d);
        }
    return t + 1;
}

}  // namespace
}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

int FillRect(HDC h, LPCRECT rect, HBRUSH brush) {
    DC* dc = GetDC_(h);
    uint32_t color;
    if (!dc || !rect || !BrushColor(dc, brush, &color)) return FALSE;
    FillSurfaceRect(*dc->surface, EffectiveClip(dc), ToSurfaceRect(dc, *rect), color, R2_COPYPEN);
    return TRUE;
}

int FrameRect(HDC h, LPCRECT rect, HBRUSH brush) {
    DC* dc = GetDC_(h);
    uint32_t c;
    if (!dc || !rect || !BrushColor(dc, brush, &c)) return FALSE;
    RECT r = ToSurfaceRect(dc, *rect);
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    FillRing(*dc->surface, EffectiveClip(dc), r, inner, c, R2_COPYPEN);
    return TRUE;
}

void InvertRect(HDC h, LPCRECT rect) {
    DC* dc = GetDC_(h);
    if (!dc || !rect) return;
    FillSurfaceRect(*dc->surface, EffectiveClip(dc), ToSurfaceRect(dc, *rect), 0, R2_NOT);
}

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop) {
    DC* dc = GetDC_(h);
    if (!dc) return FALSE;
    int rop2 = PatternRop2(rop);
    if (!rop2) return FALSE;  // needs a source: that is BitBlt's
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    uint32_t color = 0;
    if (!CurrentBrush(dc, &color)) {
        // A null brush has no pattern: only operations that ignore it draw.
        int t = rop2 - 1;
        bool usesPattern = (t & 3) != ((t >> 2) & 3);
        if (usesPattern) return TRUE;
    }
    RECT r = ToSurfaceRect(dc, RECT{x, y, x + width, y + height});
    FillSurfaceRect(*dc->surface, EffectiveClip(dc), r, color, rop2);
    return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
    DC* dc = GetDC_(h);
    if (!dc) return CLR_INVALID;
    POINT p = ToSurface(dc, x, y);
    const Region& clip = EffectiveClip(dc);
    if (!clip.Contains(p.x, p.y)) return CLR_INVALID;
    uint32_t c = DrawColor(dc, color);
    PlotPixel(*dc->surface, clip, p.x, p.y, c, R2_COPYPEN);
    return ToColorRef(c);
}

COLORREF GetPixel(HDC h, int x, int y) {
    DC* dc = GetDC_(h);
    if (!dc) return CLR_INVALID;
    POINT p = ToSurface(dc, x, y);
    if (!EffectiveClip(dc).Contains(p.x, p.y)) return CLR_INVALID;
    return ToColorRef(dc->surface->At(p.x, p.y));
}

// Every other pixel of the rectangle's edge, inverted, so drawing it a
// second time takes it away again. The dots follow the device grid.
void DrawFocusRect(HDC h, LPCRECT rect) {
    DC* dc = GetDC_(h);
    if (!dc || !rect) return;
    RECT r = ToSurfaceRect(dc, *rect);
    if (r.right <= r.left || r.bottom <= r.top) return;
    const Region& clip = EffectiveClip(dc);
    Surface& s = *dc->surface;
    auto dot = [&](int x, int y) {
        if (((x - dc->origin.x + y - dc->origin.y) & 1) == 0)
            PlotPixel(s, clip, x, y, 0xFFFFFF, R2_XORPEN);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
}
