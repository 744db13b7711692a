// Device contexts: surface DCs for USER's windows, memory DCs, information
// DCs, their saved states and attributes.
#include "gdi/gdi_internal.h"
#include "host/host.h"

#include <cstring>
#include <strings.h>

namespace plat::gdi {

HandleTable<DC>& DCs() {
    // Never destroyed, so objects still alive at exit stay reachable.
    static auto* table = new HandleTable<DC>;
    return *table;
}

// Only the low 16 bits of the handle are used for the lookup. Callers test for null, which is how
// a bad handle fails throughout.
DC* GetDC_(HDC h) { return DCs().Get(uint16_t(h)); }

// Asks the currently selected bitmap on each call instead of caching, so the answer follows a
// change of st.bitmap. A handle that no longer resolves counts as colour.
bool DC::Mono() const {
    if (type != Type::Memory) return false;
    GdiObject* b = GetObj(HGDIOBJ(st.bitmap), ObjKind::Bitmap);
    return b && b->mono;
}

// Needed after a change to visible, origin or st.clip, because EffectiveClip notices by itself
// only a change of surface size.
void InvalidateClip(DC* dc) { dc->effectiveDirty = true; }

// The cached result is in surface coordinates, while st.clip stays in device coordinates and is
// shifted by origin on a copy: with origin (10, 20), a clip starting at (0, 0) starts at (10, 20)
// here. No surface counts as 0 x 0, giving an empty region. The reference points into the DC, so a
// later recalculation changes what it shows.
const Region& EffectiveClip(DC* dc) {
    Surface* s = dc->surface;
    int w = s ? s->width : 0, h = s ? s->height : 0;
    if (dc->effectiveDirty || w != dc->effectiveW || h != dc->effectiveH) {
        dc->effective = dc->visible;
        dc->effective.Intersect(RECT{0, 0, w, h});
        if (dc->st.clip) {
            Region c = *dc->st.clip;
            c.Offset(dc->origin.x, dc->origin.y);
            dc->effective.Intersect(c);
        }
        dc->effectiveW = w;
        dc->effectiveH = h;
        dc->effectiveDirty = false;
    }
    return dc->effective;
}

// The corners are converted separately and not sorted; callers such as FrameRect do their own test
// for empty or reversed results.
RECT ToSurfaceRect(const DC* dc, const RECT& r) {
    POINT a = ToSurface(dc, r.left, r.top);
    POINT b = ToSurface(dc, r.right, r.bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

namespace {

// Takes ownership of dc, which FreeDC later deletes. The stock objects go in before Retain so that
// the references it takes match those FreeDC gives back.
HDC NewDC(DC* dc) {
    dc->st.pen = HPEN(StockObject(BLACK_PEN));
    dc->st.brush = HBRUSH(StockObject(WHITE_BRUSH));
    dc->st.font = HFONT(StockObject(SYSTEM_FONT));
    HDC h(DCs().Add(dc));
    Retain(dc->st, h);
    return h;
}

// The current state and each saved one hold their own references, from NewDC and SaveDC, so each
// is released once.
void FreeDC(HDC h) {
    DC* dc = DCs().Remove(uint16_t(h));
    if (!dc) return;
    Release(dc->st);
    for (const DCState& s : dc->saved) Release(s);
    delete dc;
}

}  // namespace

// The surface is borrowed from the bitmap object. The cached clip is not marked stale here;
// RestoreDC does that afterwards.
void AttachBitmap(DC* dc) {
    if (dc->type != DC::Type::Memory) return;
    GdiObject* b = GetObj(HGDIOBJ(dc->st.bitmap), ObjKind::Bitmap);
    if (!b) return;
    dc->surface = &b->surface;
    dc->visible = Region(RECT{0, 0, b->surface.width, b->surface.height});
}

HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& visible, HWND owner) {
    auto* dc = new DC;
    dc->type = DC::Type::Surface;
    // Without a surface the DC draws nowhere (its own empty one).
    dc->surface = surface ? surface : &dc->infoSurface;
    dc->origin = origin;
    dc->visible = visible;
    dc->owner = owner;
    return NewDC(dc);
}

// The handle, attributes and saved states survive; only the drawing target and its limits change.
void UpdateSurfaceDC(HDC h, Surface* surface, POINT origin, const Region& visible) {
    DC* dc = GetDC_(h);
    if (!dc) return;
    dc->surface = surface ? surface : &dc->infoSurface;
    dc->origin = origin;
    dc->visible = visible;
    InvalidateClip(dc);
}

void DestroySurfaceDC(HDC h) { FreeDC(h); }

HWND OwnerOfDC(HDC h) {
    DC* dc = GetDC_(h);
    return dc ? dc->owner : HWND();
}

int LiveDCCount() {
    int n = 0;
    DCs().ForEach([&](uint16_t, DC*) { ++n; });
    return n;
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

HDC CreateCompatibleDC(HDC) {
    auto* dc = new DC;
    dc->type = DC::Type::Memory;
    HDC h = NewDC(dc);
    SelectObject(h, DefaultBitmap());
    return h;
}

// Only the display exists. Its DC measures (metrics, text) but has no pixels
// of its own: the screen is composed by USER from the windows' surfaces.
HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
    if (!driver || strcasecmp(driver, "DISPLAY") != 0) return HDC();
    auto* dc = new DC;
    dc->type = DC::Type::Info;
    dc->surface = &dc->infoSurface;
    return NewDC(dc);
}

BOOL DeleteDC(HDC h) {
    DC* dc = GetDC_(h);
    // Window DCs belong to USER and go back through ReleaseDC/EndPaint.
    if (!dc || dc->type == DC::Type::Surface) return FALSE;
    FreeDC(h);
    return TRUE;
}

// Current and saved copies now both name the same objects, hence the second Retain. The result is
// the level RestoreDC accepts: 1 for the first save.
int SaveDC(HDC h) {
    DC* dc = GetDC_(h);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    Retain(dc->st, h);
    return int(dc->saved.size());
}

// With three saved states, -1 becomes 3 and -3 becomes 1. Restoring level 2 drops the third, takes
// the second and leaves one saved.
BOOL RestoreDC(HDC h, int level) {
    DC* dc = GetDC_(h);
    if (!dc) return FALSE;
    int depth = int(dc->saved.size());
    if (level < 0) level = depth + 1 + level;  // -1: the most recent
    if (level < 1 || level > depth) return FALSE;
    while (int(dc->saved.size()) > level) {
        Release(dc->saved.back());
        dc->saved.pop_back();
    }
    // Must precede the assignment, which overwrites the handles whose references are being given
    // back.
    Release(dc->st);
    dc->st = std::move(dc->saved.back());
    dc->saved.pop_back();
    // The restored state's references move from the saved list to the DC.
    AttachBitmap(dc);
    // The restored clip may differ even when the surface size does not.
    InvalidateClip(dc);
    return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
    DC* dc = GetDC_(h);
    if (!dc) return 0;
    switch (index) {
    case HORZRES: {
        int w = host::ScreenWidth();
        return w > 0 ? w : 640;
    }
    case VERTRES: {
        int v = host::ScreenHeight();
        return v > 0 ? v : 480;
    }
    // Follows the selected bitmap, so a memory DC's answer can change.
    case BITSPIXEL: return dc->Mono() ? 1 : 24;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

COLORREF SetTextColor(HDC h, COLORREF c) {
    DC* dc = GetDC_(h);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.textColor;
    dc->st.textColor = c;
    return old;
}

COLORREF GetTextColor(HDC h) {
    DC* dc = GetDC_(h);
    return dc ? dc->st.textColor : CLR_INVALID;
}

// Blit also reads this colour from the source DC, to decide which pixels turn white in a
// monochrome destination.
COLORREF SetBkColor(HDC h, COLORREF c) {
    DC* dc = GetDC_(h);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.bkColor;
    dc->st.bkColor = c;
    return old;
}

COLORREF GetBkColor(HDC h) {
    DC* dc = GetDC_(h);
    return dc ? dc->st.bkColor : CLR_INVALID;
}

// A rejected mode leaves the old one in place; 0 is neither valid mode, so it marks failure
// unambiguously.
int SetBkMode(HDC h, int mode) {
    DC* dc = GetDC_(h);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int old = dc->st.bkMode;
    dc->st.bkMode = mode;
    return old;
}

int GetBkMode(HDC h) {
    DC* dc = GetDC_(h);
    return dc ? dc->st.bkMode : 0;
}

int SetROP2(HDC h, int mode) {
    DC* dc = GetDC_(h);
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = dc->st.rop2;
    dc->st.rop2 = mode;
    return old;
}

// The clip needs no invalidating: st.clip was already converted to device coordinates when it was
// set.
DWORD SetWindowOrg(HDC h, int x, int y) {
    DC* dc = GetDC_(h);
    if (!dc) return 0;
    DWORD old = PackPoint(dc->st.windowOrg);
    dc->st.windowOrg = POINT{x, y};
    return old;
}

DWORD SetViewportOrg(HDC h, int x, int y) {
    DC* dc = GetDC_(h);
    if (!dc) return 0;
    DWORD old = PackPoint(dc->st.viewportOrg);
    dc->st.viewportOrg = POINT{x, y};
    return old;
}

DWORD GetViewportOrg(HDC h) {
    DC* dc = GetDC_(h);
    return dc ? PackPoint(dc->st.viewportOrg) : 0;
}

// The position is part of the saved state, so RestoreDC brings it back too.
DWORD GetCurrentPosition(HDC h) {
    DC* dc = GetDC_(h);
    return dc ? PackPoint(dc->st.pos) : 0;
}
