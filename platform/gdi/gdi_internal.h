// Inside GDI only: the records behind the handles and the rasteriser that
// every drawing primitive goes through. Nothing outside platform/gdi/
// includes this.
#pragma once

#include "gdi/gdi.h"
#include "kernel/kernel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::gdi {

struct RealFont;  // font.cpp: a face at one size, with its glyph cache

// ---- GDI objects (one handle table for all kinds) ------------------------
enum class ObjKind { Pen, Brush, Font, Bitmap, Region, Palette };

struct GdiObject {
    explicit GdiObject(ObjKind k) : kind(k) {}
    ObjKind kind;
    bool stock = false;
    bool reservedSlot = false;  // a placeholder keeping a low handle value unused
    int selected = 0;  // references from DCs (current and saved states)

    // Pen
    LOGPEN pen{};
    // Brush
    LOGBRUSH brush{};
    // Font
    LOGFONT font{};
    RealFont* real = nullptr;  // resolved on first use, shared between equal fonts
    // Bitmap
    Surface surface;
    bool mono = false;
    HDC selectedInto;  // the memory DC holding it (while selected > 0)
    // Region
    Region region;
};

HandleTable<GdiObject>& Objects();
uint16_t AddObject(GdiObject* o);  // a new (non-stock) object's handle value
GdiObject* Find(HGDIOBJ h);  // any kind; null for unknown handles
GdiObject* GetObj(HGDIOBJ h, ObjKind kind);
HGDIOBJ StockObject(int index);  // GetStockObject without the checks
HBITMAP DefaultBitmap();         // the 1 x 1 monochrome bitmap of a new memory DC

// ---- Device contexts -------------------------------------------------------
struct DCState {
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HBITMAP bitmap;  // memory DCs only
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    POINT pos{0, 0};
    std::optional<Region> clip;  // device coordinates; none = no clip region
};

struct DC {
    DCState st;
    std::vector<DCState> saved;
    enum class Type { Surface, Memory, Info } type = Type::Surface;
    Surface* surface = nullptr;
    POINT origin{0, 0};  // device (0,0) in surface pixels
    Region visible;      // surface coordinates
    HWND owner;
    Surface infoSurface;  // an information DC's empty drawing surface

    // The clip that drawing uses: visible ∩ clip ∩ the surface, in surface
    // pixels. Rebuilt when something it depends on changes.
    Region effective;
    bool effectiveDirty = true;
    int effectiveW = -1, effectiveH = -1;

    bool Mono() const;  // drawing into a monochrome bitmap
};

HandleTable<DC>& DCs();
DC* GetDC_(HDC h);
const Region& EffectiveClip(DC* dc);
void InvalidateClip(DC* dc);
// Logical to surface coordinates.
inline POINT ToSurface(const DC* dc, int x, int y) {
    return POINT{x - dc->st.windowOrg.x + dc->st.viewportOrg.x + dc->origin.x,
                 y - dc->st.windowOrg.y + dc->st.viewportOrg.y + dc->origin.y};
}
inline POINT LogicalToDevice(const DC* dc, int x, int y) {
    return POINT{x - dc->st.windowOrg.x + dc->st.viewportOrg.x,
                 y - dc->st.windowOrg.y + dc->st.viewportOrg.y};
}
// A point packed as the 16-bit interface returns it: x low word, y high.
inline DWORD PackPoint(POINT p) {
    return DWORD(uint16_t(int16_t(p.x))) | (DWORD(uint16_t(int16_t(p.y))) << 16);
}
RECT ToSurfaceRect(const DC* dc, const RECT& logical);
// Selection bookkeeping when DC states come and go.
void Retain(const DCState& st, HDC owner);
void Release(const DCState& st);
// A memory DC draws into the bitmap its state holds (after a selection or
// a restore).
void AttachBitmap(DC* dc);
int RegionType(const Region& r);

// ---- The rasteriser (surface.cpp) ------------------------------------------
// Colours are surface pixels (0x00RRGGBB); rop2 is an R2_* mode. All
// coordinates are surface pixels and everything is clipped to `clip`.
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t ApplyRop3(uint8_t rop3, uint32_t pat, uint32_t src, uint32_t dst);
uint32_t MonoPixel(uint32_t p);  // nearest of black and white
void FillSurfaceRect(Surface& s, const Region& clip, RECT r, uint32_t color, int rop2);
void PlotPixel(Surface& s, const Region& clip, int x, int y, uint32_t color, int rop2);
// The ring between two nested boxes (all of `outer` when `inner` is empty).
void FillRing(Surface& s, const Region& clip, RECT outer, RECT inner, uint32_t color, int rop2);
// A drawing colour as the DC's surface stores it (monochrome bitmaps keep
// only black and white).
uint32_t DrawColor(const DC* dc, COLORREF c);

// Pen and brush of a DC, resolved.
struct PenInfo {
    bool null = true;
    int style = PS_SOLID;
    int width = 1;
    uint32_t color = 0;
};
PenInfo CurrentPen(const DC* dc);
// A brush's colour as the DC draws it; false for a null brush or no brush.
bool BrushColor(const DC* dc, HBRUSH brush, uint32_t* color);
bool CurrentBrush(const DC* dc, uint32_t* color);  // the DC's own brush

// lines.cpp: one line of the DC's pen in surface pixels, end point excluded.
void DrawPenLine(DC* dc, POINT a, POINT b, const PenInfo& pen);

// ---- Fonts (font.cpp) ------------------------------------------------------
struct Glyph {
    int left = 0;     // ink offset from the pen position
    int top = 0;      // ink rows above the baseline
    int width = 0, height = 0;
    int advance = 0;  // pixels
    std::vector<uint8_t> ink;  // width * height, 1 = set
};

struct RealFont {
    std::string path;
    std::string family;
    int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false, underline = false, strikeOut = false;
    bool fixedPitch = false;
    int underlinePos = 1;  // rows below the baseline
    int underlineThickness = 1;
    int strikePos = 3;     // rows above the baseline
    int Height() const { return ascent + descent; }
    const Glyph& Get(unsigned char c);

    struct Impl;
    std::unique_ptr<Impl> impl;
    Glyph glyphs[256];
    bool loaded[256] = {};
    RealFont();
    ~RealFont();
};

RealFont* FontOf(GdiObject* font);  // resolves the LOGFONT on first use
RealFont* CurrentFont(DC* dc);

// text.cpp: one run of text with its top-left cell corner at logical (x, y);
// `extra` (surface coordinates) narrows the clip; `underline` (optional,
// one flag per character) underlines single characters, as access letters
// are. Returns the run's width.
int TextRun(DC* dc, int x, int y, const char* text, int count, const int* dx, const RECT* extra,
            const uint8_t* underline);
int TextWidth(RealFont* f, const char* text, int count);

// ---- Icons (icon.cpp) ------------------------------------------------------
struct Icon {
    Surface image;
    std::vector<uint8_t> opaque;  // width * height, 1 = drawn
    bool shared = false;          // standard icons and loaded resources
};
Icon* GetIcon(HICON h);

// A picture resource as pixels; `mask` (optional) gets 1 where the palette
// knows the character, 0 where the picture is transparent.
void RenderPicture(const ResPicture& pic, Surface& out, std::vector<uint8_t>* mask);

}  // namespace plat::gdi
