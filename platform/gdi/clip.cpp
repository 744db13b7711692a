// Clipping: the DC's clip region (device coordinates) and what drawing is
// allowed to touch — the visible region USER gives the DC, intersected with
// the clip region, intersected with the surface.
#include "gdi/gdi_internal.h"

namespace plat::gdi {
namespace {

// A DC without a clip region clips only to its visible region; operations
// that need a starting region use one that holds every device coordinate.
constexpr RECT kEverything{-32768, -32768, 32767, 32767};

RECT DeviceRect(const DC* dc, int left, int top, int right, int bottom) {
    POINT a = LogicalToDevice(dc, left, top);
    POINT b = LogicalToDevice(dc, right, bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

int ClipResult(DC* dc) {
    InvalidateClip(dc);
    return RegionType(EffectiveClip(dc));
}

}  // namespace
}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
    DC* dc = GetDC_(h);
    if (!dc) return RGN_ERROR;
    RECT r = DeviceRect(dc, left, top, right, bottom);
    if (!dc->st.clip)
        dc->st.clip = Region(r);
    else
        dc->st.clip->Intersect(r);
    return ClipResult(dc);
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
    DC* dc = GetDC_(h);
    if (!dc) return RGN_ERROR;
    if (!dc->st.clip) dc->st.clip = Region(kEverything);
    dc->st.clip->Subtract(DeviceRect(dc, left, top, right, bottom));
    return ClipResult(dc);
}

int SelectClipRgn(HDC h, HRGN rgn) {
    DC* dc = GetDC_(h);
    if (!dc) return RGN_ERROR;
    if (!rgn) {
        dc->st.clip.reset();  // back to the visible region alone
        return ClipResult(dc);
    }
    GdiObject* o = GetObj(HGDIOBJ(rgn), ObjKind::Region);
    if (!o) return RGN_ERROR;
    dc->st.clip = o->region;  // a copy: the region may be deleted afterwards
    return ClipResult(dc);
}

int GetClipBox(HDC h, LPRECT rect) {
    DC* dc = GetDC_(h);
    if (!dc || !rect) return RGN_ERROR;
    const Region& eff = EffectiveClip(dc);
    if (eff.Empty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    RECT b = eff.Bounds();
    POINT o = ToSurface(dc, 0, 0);  // back from surface to logical coordinates
    *rect = RECT{b.left - o.x, b.top - o.y, b.right - o.x, b.bottom - o.y};
    return RegionType(eff);
}

BOOL PtVisible(HDC h, int x, int y) {
    DC* dc = GetDC_(h);
    if (!dc) return FALSE;
    POINT p = ToSurface(dc, x, y);
    return EffectiveClip(dc).Contains(p.x, p.y);
}
