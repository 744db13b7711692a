// Bitmaps: loading picture resources, creating bitmaps, memory DCs' drawing
// surfaces, BitBlt and StretchBlt with the ternary raster operations.
//
// Bitmaps are colour (24 bits shown, 0x00RRGGBB kept) or monochrome (black
// and white pixels). Between the two, as the interface converts: a
// monochrome source paints its black pixels in the destination's text
// colour and its white ones in the destination's background colour; a
// colour source becomes white where it equals the source DC's background
// colour and black elsewhere.
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <cstdlib>

namespace plat::gdi {

void RenderPicture(const ResPicture& pic, Surface& out, std::vector<uint8_t>* mask) {
    out.Resize(pic.width, pic.height, 0);
    if (mask) mask->assign(size_t(std::max(0, pic.width)) * std::max(0, pic.height), 0);
    for (int y = 0; y < pic.height && pic.rows; ++y) {
        const char* row = pic.rows[y];
        for (int x = 0; x < pic.width && row && row[x]; ++x) {
            for (size_t k = 0; k < pic.paletteCount; ++k) {
                if (pic.palette[k].key != row[x]) continue;
                out.pixels[size_t(y) * out.width + x] = ToPixel(pic.palette[k].color);
                if (mask) (*mask)[size_t(y) * out.width + x] = 1;
                break;
            }
        }
    }
}

const Surface* BitmapSurface(HBITMAP bitmap) {
    GdiObject* o = GetObj(HGDIOBJ(bitmap), ObjKind::Bitmap);
    return o ? &o->surface : nullptr;
}

namespace {

HBITMAP NewBitmap(int w, int h, bool mono) {
    auto* o = new GdiObject(ObjKind::Bitmap);
    o->mono = mono;
    o->surface.Resize(w, h, 0);
    return HBITMAP(AddObject(o));
}

bool UsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

// The core of BitBlt and StretchBlt, in surface coordinates with positive
// sizes; `mirrorX`/`mirrorY` flip the source.
void Blit(DC* dst, RECT d, DC* src, RECT s, bool mirrorX, bool mirrorY, uint8_t rop) {
    int w = d.right - d.left, h = d.bottom - d.top;
    int sw = s.right - s.left, sh = s.bottom - s.top;
    if (w <= 0 || h <= 0 || !dst->surface) return;
    const Region& clip = EffectiveClip(dst);
    if (clip.Empty()) return;

    uint32_t pattern = 0;
    CurrentBrush(dst, &pattern);
    bool useSrc = UsesSource(rop);
    if (useSrc && (!src || !src->surface || sw <= 0 || sh <= 0)) return;

    // The source block as it will be painted (converted, and copied first so
    // that overlapping blits within one surface read the old pixels).
    std::vector<uint32_t> block;
    std::vector<uint8_t> valid;
    if (useSrc) {
        const Surface& ss = *src->surface;
        bool srcMono = src->Mono(), dstMono = dst->Mono();
        uint32_t fg = ToPixel(dst->st.textColor), bg = ToPixel(dst->st.bkColor);
        uint32_t srcBk = ToPixel(src->st.bkColor);
        block.resize(size_t(w) * h);
        valid.assign(size_t(w) * h, 0);
        for (int j = 0; j < h; ++j) {
            int v = int((int64_t(2 * j + 1) * sh) / (2 * h));
            int sy = s.top + (mirrorY ? sh - 1 - v : v);
            if (sy < 0 || sy >= ss.height) continue;
            for (int i = 0; i < w; ++i) {
                int u = w == sw ? i : int((int64_t(2 * i + 1) * sw) / (2 * w));
                int sx = s.left + (mirrorX ? sw - 1 - u : u);
                if (sx < 0 || sx >= ss.width) continue;
                uint32_t p = ss.pixels[size_t(sy) * ss.width + sx];
                if (srcMono && !dstMono)
                    p = p ? bg : fg;
                else if (!srcMono && dstMono)
                    p = p == srcBk ? 0xFFFFFF : 0;
                block[size_t(j) * w + i] = p;
                valid[size_t(j) * w + i] = 1;
            }
        }
    }
    Surface& ds = *dst->surface;
    for (const RECT& c : clip.Rects()) {
        int x0 = std::max(d.left, c.left), x1 = std::min(d.right, c.right);
        int y0 = std::max(d.top, c.top), y1 = std::min(d.bottom, c.bottom);
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = ds.pixels.data() + size_t(y) * ds.width;
            ptrdiff_t b = ptrdiff_t(y - d.top) * w - d.left;
            for (int x = x0; x < x1; ++x) {
                if (useSrc && !valid[size_t(b + x)]) continue;
                uint32_t sp = useSrc ? block[size_t(b + x)] : 0;
                row[x] = rop == 0xCC ? sp : ApplyRop3(rop, pattern, sp, row[x]);
            }
        }
    }
    MarkScreenChanged();
}

}  // namespace
}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

// Bitmaps of the program's own resources; the interface's built-in bitmaps
// (a null instance) are not provided.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    if (!instance || !name) return HBITMAP();
    const ResPicture* pic = FindBitmapResource(name);
    if (!pic) return HBITMAP();
    auto* o = new GdiObject(ObjKind::Bitmap);
    RenderPicture(*pic, o->surface, nullptr);
    return HBITMAP(AddObject(o));
}

// Compatible with the DC's current format: a memory DC holding a monochrome
// bitmap (as a new one does) gives a monochrome bitmap, as the interface
// does; every other DC gives a colour one. A zero size gives 1 x 1
// monochrome.
HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
    DC* dc = GetDC_(h);
    if (!dc || width < 0 || height < 0) return HBITMAP();
    if (width == 0 || height == 0) return NewBitmap(1, 1, true);
    return NewBitmap(width, height, dc->Mono());
}

// Monochrome bits: rows of whole 16-bit words, most significant bit first,
// 1 white. 24 and 32 bits per pixel: blue, green, red (and one unused byte),
// rows padded to whole words. Other depths have no colour table here and
// start black.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0) return HBITMAP();
    UINT depth = planes * bitsPerPixel;
    HBITMAP hb = NewBitmap(width, height, depth == 1);
    if (!bits) return hb;
    GdiObject* o = GetObj(HGDIOBJ(hb), ObjKind::Bitmap);
    auto* in = static_cast<const uint8_t*>(bits);
    Surface& s = o->surface;
    int stride = ((width * int(depth) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = in + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t p = 0;
            if (depth == 1) {
                p = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFF : 0;
            } else if (depth == 24 || depth == 32) {
                const uint8_t* px = row + x * int(depth / 8);
                p = (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
            }
            s.pixels[size_t(y) * width + x] = p;
        }
    }
    return hb;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
            DWORD rop) {
    return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
    DC* d = GetDC_(dest);
    if (!d) return FALSE;
    uint8_t code = uint8_t(rop >> 16);
    DC* s = GetDC_(src);
    if (UsesSource(code) && !s) return FALSE;
    // Negative sizes mirror; the rectangles below are normalised.
    bool mirrorX = (width < 0) != (srcWidth < 0), mirrorY = (height < 0) != (srcHeight < 0);
    if (width < 0) {
        x += width + 1;
        width = -width;
    }
    if (height < 0) {
        y += height + 1;
        height = -height;
    }
    if (srcWidth < 0) {
        srcX += srcWidth + 1;
        srcWidth = -srcWidth;
    }
    if (srcHeight < 0) {
        srcY += srcHeight + 1;
        srcHeight = -srcHeight;
    }
    POINT dp = ToSurface(d, x, y);
    RECT dr{dp.x, dp.y, dp.x + width, dp.y + height};
    RECT sr{0, 0, 0, 0};
    if (s) {
        POINT sp = ToSurface(s, srcX, srcY);
        sr = RECT{sp.x, sp.y, sp.x + srcWidth, sp.y + srcHeight};
    }
    Blit(d, dr, s, sr, mirrorX, mirrorY, code);
    return TRUE;
}
