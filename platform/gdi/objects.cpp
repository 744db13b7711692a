// GDI objects: one handle table for pens, brushes, fonts, bitmaps, regions
// and palettes, the stock objects, selection into DCs and deletion.
#include "gdi/gdi_internal.h"

#include <cstring>

namespace plat::gdi {

HandleTable<GdiObject>& Objects() {
    // Never destroyed, so objects still alive at exit stay reachable.
    static auto* table = new HandleTable<GdiObject>;
    return *table;
}

GdiObject* GetObj(HGDIOBJ h, ObjKind kind) {
    GdiObject* o = Find(h);
    return o && o->kind == kind ? o : nullptr;
}

GdiObject* Find(HGDIOBJ h) {
    GdiObject* o = Objects().Get(uint16_t(h));
    return o && !o->reservedSlot ? o : nullptr;
}

namespace {

LOGFONT StockFont(int height, int weight, BYTE pitchAndFamily) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitchAndFamily;
    return lf;
}

GdiObject* MakeStock(int index) {
    auto* o = new GdiObject(ObjKind::Brush);
    o->stock = true;
    auto brush = [&](UINT style, COLORREF c) {
        o->kind = ObjKind::Brush;
        o->brush = LOGBRUSH{style, c, 0};
    };
    auto pen = [&](UINT style, COLORREF c) {
        o->kind = ObjKind::Pen;
        o->pen = LOGPEN{style, POINT{1, 0}, c};
    };
    auto font = [&](const LOGFONT& lf) {
        o->kind = ObjKind::Font;
        o->font = lf;
    };
    switch (index) {
    case WHITE_BRUSH: brush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: brush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: brush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: brush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: brush(BS_SOLID, RGB(0, 0, 0)); break;
    case NULL_BRUSH: brush(BS_NULL, 0); break;
    case WHITE_PEN: pen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: pen(PS_SOLID, RGB(0, 0, 0)); break;
    case NULL_PEN: pen(PS_NULL, 0); break;
    // The system font of captions, menus and dialogs: bold sans, 16-pixel cell.
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: font(StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS)); break;
    case ANSI_VAR_FONT: font(StockFont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS)); break;
    case ANSI_FIXED_FONT: font(StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN)); break;
    case OEM_FIXED_FONT:
    case SYSTEM_FIXED_FONT: font(StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN)); break;
    case DEFAULT_PALETTE: o->kind = ObjKind::Palette; break;
    default:
        delete o;
        return nullptr;
    }
    return o;
}

struct StockTable {
    HGDIOBJ handles[SYSTEM_FIXED_FONT + 1];
    HBITMAP defaultBitmap;
    StockTable() {
        // Handle values 1..31 stay unused: programs pass system colour
        // numbers plus one where a brush is expected (a class background),
        // and those must never be mistaken for a real brush.
        for (int i = 1; i < 32; ++i) {
            auto* placeholder = new GdiObject(ObjKind::Palette);
            placeholder->stock = true;
            placeholder->reservedSlot = true;
            Objects().Add(placeholder);
        }
        for (int i = 0; i <= SYSTEM_FIXED_FONT; ++i)
            if (GdiObject* o = MakeStock(i)) handles[i] = HGDIOBJ(Objects().Add(o));
        auto* bm = new GdiObject(ObjKind::Bitmap);
        bm->stock = true;
        bm->mono = true;
        bm->surface.Resize(1, 1, 0);  // one black pixel, as a new memory DC holds
        defaultBitmap = HBITMAP(Objects().Add(bm));
    }
};

StockTable& Stock() {
    static StockTable table;
    return table;
}

}  // namespace

uint16_t AddObject(GdiObject* o) {
    Stock();  // the stock objects and reserved values come first
    return Objects().Add(o);
}

HGDIOBJ StockObject(int index) {
    if (index < 0 || index > SYSTEM_FIXED_FONT) return HGDIOBJ();
    return Stock().handles[index];
}

HBITMAP DefaultBitmap() { return Stock().defaultBitmap; }

int LiveObjectCount() {
    Stock();
    int n = 0;
    Objects().ForEach([&](uint16_t, GdiObject* o) { n += !o->stock; });
    return n;
}

void Retain(const DCState& st, HDC owner) {
    for (HGDIOBJ h : {HGDIOBJ(st.pen), HGDIOBJ(st.brush), HGDIOBJ(st.font), HGDIOBJ(st.bitmap)}) {
        if (GdiObject* o = Objects().Get(uint16_t(h))) {
            ++o->selected;
            if (o->kind == ObjKind::Bitmap) o->selectedInto = owner;
        }
    }
}

void Release(const DCState& st) {
    for (HGDIOBJ h : {HGDIOBJ(st.pen), HGDIOBJ(st.brush), HGDIOBJ(st.font), HGDIOBJ(st.bitmap)}) {
        if (GdiObject* o = Objects().Get(uint16_t(h)); o && o->selected > 0) {
            if (--o->selected == 0) o->selectedInto = HDC();
        }
    }
}

PenInfo CurrentPen(const DC* dc) {
    PenInfo p;
    GdiObject* o = GetObj(HGDIOBJ(dc->st.pen), ObjKind::Pen);
    if (!o || o->pen.lopnStyle == PS_NULL) return p;
    p.null = false;
    p.style = o->pen.lopnStyle;
    p.width = o->pen.lopnWidth.x < 1 ? 1 : o->pen.lopnWidth.x;
    p.color = DrawColor(dc, o->pen.lopnColor);
    return p;
}

bool BrushColor(const DC* dc, HBRUSH brush, uint32_t* color) {
    GdiObject* o = GetObj(HGDIOBJ(brush), ObjKind::Brush);
    if (!o || o->brush.lbStyle == BS_NULL) return false;
    *color = DrawColor(dc, o->brush.lbColor);
    return true;
}

bool CurrentBrush(const DC* dc, uint32_t* color) { return BrushColor(dc, dc->st.brush, color); }

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

HGDIOBJ GetStockObject(int index) { return StockObject(index); }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DC* dc = GetDC_(hdc);
    GdiObject* o = Find(object);
    if (!dc || !o) return HGDIOBJ();
    auto swap = [&](auto& slot) -> HGDIOBJ {
        using H = std::remove_reference_t<decltype(slot)>;
        H previous = slot;
        if (GdiObject* p = Objects().Get(uint16_t(previous)); p && p->selected > 0) --p->selected;
        slot = H(uint16_t(object));
        ++o->selected;
        return HGDIOBJ(previous);
    };
    switch (o->kind) {
    case ObjKind::Pen: return swap(dc->st.pen);
    case ObjKind::Brush: return swap(dc->st.brush);
    case ObjKind::Font: return swap(dc->st.font);
    case ObjKind::Region:
        // Selecting a region sets the clip region (a copy) and answers its type.
        return HGDIOBJ(SelectClipRgn(hdc, HRGN(uint16_t(object))));
    case ObjKind::Palette: return StockObject(DEFAULT_PALETTE);
    case ObjKind::Bitmap: {
        if (dc->type != DC::Type::Memory) return HGDIOBJ();
        // A bitmap lives in one memory DC at a time.
        if (!o->stock && o->selected > 0 && o->selectedInto != hdc) return HGDIOBJ();
        GdiObject* prev = GetObj(HGDIOBJ(dc->st.bitmap), ObjKind::Bitmap);
        HGDIOBJ result = swap(dc->st.bitmap);
        if (prev && prev->selected == 0) prev->selectedInto = HDC();
        o->selectedInto = hdc;
        AttachBitmap(dc);
        InvalidateClip(dc);
        return result;
    }
    }
    return HGDIOBJ();
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = Find(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;        // stock objects stay
    if (o->selected > 0) return FALSE;  // still selected into a DC
    Objects().Remove(uint16_t(object));
    delete o;
    return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
    GdiObject* o = Find(object);
    if (!o) return 0;
    auto give = [&](const auto& value) -> int {
        int n = int(sizeof(value));
        if (!buffer) return n;
        if (size < n) n = size < 0 ? 0 : size;
        std::memcpy(buffer, &value, size_t(n));
        return n;
    };
    switch (o->kind) {
    case ObjKind::Pen: return give(o->pen);
    case ObjKind::Brush: return give(o->brush);
    case ObjKind::Font: return give(o->font);
    case ObjKind::Bitmap: {
        BITMAP bm{};
        bm.bmWidth = o->surface.width;
        bm.bmHeight = o->surface.height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = o->mono ? 1 : 24;
        // Rows are padded to whole 16-bit words, as the interface's bitmaps are.
        bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
        return give(bm);
    }
    case ObjKind::Palette: {
        WORD entries = 20;  // the default palette's static colours
        return give(entries);
    }
    case ObjKind::Region: return 0;
    }
    return 0;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    LOGPEN lp{UINT(style), POINT{width, 0}, color};
    return CreatePenIndirect(&lp);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return HPEN();
    auto* o = new GdiObject(ObjKind::Pen);
    o->pen = *pen;
    if (o->pen.lopnStyle > PS_INSIDEFRAME) o->pen.lopnStyle = PS_SOLID;
    // Styled lines exist only one pixel wide; wider ones are drawn solid.
    if (o->pen.lopnWidth.x > 1 && o->pen.lopnStyle >= PS_DASH && o->pen.lopnStyle <= PS_DASHDOTDOT)
        o->pen.lopnStyle = PS_SOLID;
    return HPEN(AddObject(o));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH lb{BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return HBRUSH();
    auto* o = new GdiObject(ObjKind::Brush);
    o->brush = *brush;
    // Hatched and pattern brushes are not part of this interface: anything
    // but a null brush is solid.
    if (o->brush.lbStyle != BS_NULL) o->brush.lbStyle = BS_SOLID;
    return HBRUSH(AddObject(o));
}
