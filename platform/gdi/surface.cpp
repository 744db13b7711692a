// Surfaces and the rasteriser: every GDI primitive ends in these few
// routines, which clip to a region, apply the raster operation and mark the
// screen changed.
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <atomic>

namespace plat::gdi {
namespace {
std::atomic<bool> screenChanged{true};
std::atomic<uint64_t> screenGeneration{1};
}

void Surface::Resize(int w, int h, uint32_t fill) {
    width = std::max(0, w);
    height = std::max(0, h);
    pixels.assign(size_t(width) * height, fill);
    MarkScreenChanged();
}

bool TakeScreenChanged() { return screenChanged.exchange(false); }
void MarkScreenChanged() {
    screenChanged.store(true);
    screenGeneration.fetch_add(1);
}
uint64_t ScreenGeneration() { return screenGeneration.load(); }

// R2 modes 1..16: (mode - 1) is the truth table of pen P and destination D,
// bit (P * 2 + D).
uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
    switch (rop2) {
    case R2_COPYPEN: return p;
    case R2_XORPEN: return (p ^ d) & 0xFFFFFF;
    case R2_NOT: return ~d & 0xFFFFFF;
    case R2_BLACK: return 0;
    case R2_WHITE: return 0xFFFFFF;
    default: break;
    }
    unsigned t = unsigned(rop2 - 1) & 15;
    uint32_t r = 0;
    if (t & 1) r |= ~p & ~d;
    if (t & 2) r |= ~p & d;
    if (t & 4) r |= p & ~d;
    if (t & 8) r |= p & d;
    return r & 0xFFFFFF;
}

// Ternary raster operations: the operation's index byte is the truth table
// of pattern P, source S and destination D, bit (P * 4 + S * 2 + D).
uint32_t ApplyRop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    switch (rop) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x66: return (s ^ d) & 0xFFFFFF;
    case 0x88: return s & d;
    case 0xEE: return (s | d) & 0xFFFFFF;
    case 0x33: return ~s & 0xFFFFFF;
    case 0x5A: return (p ^ d) & 0xFFFFFF;
    default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(rop & (1 << i))) continue;
        uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= term;
    }
    return r & 0xFFFFFF;
}

uint32_t MonoPixel(uint32_t p) {
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    // Perceived brightness; mid grey and lighter become white.
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFF : 0;
}

uint32_t DrawColor(const DC* dc, COLORREF c) {
    uint32_t p = ToPixel(c);
    return dc->Mono() ? MonoPixel(p) : p;
}

void FillSurfaceRect(Surface& s, const Region& clip, RECT r, uint32_t color, int rop2) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    bool any = false;
    for (const RECT& c : clip.Rects()) {
        int l = std::max(r.left, c.left), t = std::max(r.top, c.top);
        int rt = std::min(r.right, c.right), b = std::min(r.bottom, c.bottom);
        if (rt <= l || b <= t) continue;
        any = true;
        for (int y = t; y < b; ++y) {
            uint32_t* row = s.pixels.data() + size_t(y) * s.width;
            if (rop2 == R2_COPYPEN) {
                std::fill(row + l, row + rt, color);
            } else {
                for (int x = l; x < rt; ++x) row[x] = ApplyRop2(rop2, color, row[x]);
            }
        }
    }
    if (any) MarkScreenChanged();
}

// As up to four disjoint rectangles, so that every pixel of the ring meets
// the raster operation once.
void FillRing(Surface& s, const Region& clip, RECT outer, RECT inner, uint32_t color, int rop2) {
    if (inner.right <= inner.left || inner.bottom <= inner.top) {
        FillSurfaceRect(s, clip, outer, color, rop2);
        return;
    }
    FillSurfaceRect(s, clip, RECT{outer.left, outer.top, outer.right, inner.top}, color, rop2);
    FillSurfaceRect(s, clip, RECT{outer.left, inner.bottom, outer.right, outer.bottom}, color, rop2);
    FillSurfaceRect(s, clip, RECT{outer.left, inner.top, inner.left, inner.bottom}, color, rop2);
    FillSurfaceRect(s, clip, RECT{inner.right, inner.top, outer.right, inner.bottom}, color, rop2);
}

void PlotPixel(Surface& s, const Region& clip, int x, int y, uint32_t color, int rop2) {
    if (!clip.Contains(x, y)) return;
    uint32_t& px = s.pixels[size_t(y) * s.width + x];
    px = rop2 == R2_COPYPEN ? color : ApplyRop2(rop2, color, px);
    MarkScreenChanged();
}

}  // namespace plat::gdi
