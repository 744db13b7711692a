// GDI drawing speed: the face's big fills, a line of panel text, a full
// Rectangle with pen and brush.
#include <benchmark/benchmark.h>

#include "gdi/gdi.h"

namespace {

struct Screen {
    plat::gdi::Surface surface;
    HDC dc;
    Screen() {
        surface.Resize(640, 480, 0);
        dc = plat::gdi::CreateSurfaceDC(&surface, POINT{0, 0}, plat::Region(RECT{0, 0, 640, 480}),
                                        HWND());
    }
    ~Screen() { plat::gdi::DestroySurfaceDC(dc); }
};

// The panel's bold 12-pixel font, selected into a DC for the object's life.
struct PanelFont {
    HDC dc;
    HFONT font;
    HGDIOBJ old;
    explicit PanelFont(HDC d)
        : dc(d),
          font(CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, nullptr)),
          old(SelectObject(d, font)) {}
    ~PanelFont() {
        SelectObject(dc, old);
        DeleteObject(font);
    }
};

void BM_FillRectFace(benchmark::State& state) {
    Screen s;
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    RECT r{0, 0, 493, 237};
    for (auto _ : state) {
        FillRect(s.dc, &r, grey);
        benchmark::DoNotOptimize(s.surface.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 493 * 237);
    DeleteObject(grey);
}
BENCHMARK(BM_FillRectFace);

void BM_FillRectFaceClipped(benchmark::State& state) {
    // The same fill through a visible region of a window partly covered by two others.
    Screen s;
    plat::Region visible(RECT{0, 0, 493, 237});
    visible.Subtract(RECT{100, 50, 200, 120});
    visible.Subtract(RECT{300, 150, 600, 400});
    plat::gdi::UpdateSurfaceDC(s.dc, &s.surface, POINT{0, 0}, visible);
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    RECT r{0, 0, 493, 237};
    for (auto _ : state) {
        FillRect(s.dc, &r, grey);
        benchmark::DoNotOptimize(s.surface.pixels.data());
    }
    DeleteObject(grey);
}
BENCHMARK(BM_FillRectFaceClipped);

void BM_TextPanelLine(benchmark::State& state) {
    Screen s;
    PanelFont font(s.dc);
    SetBkColor(s.dc, RGB(0, 0, 0));
    SetTextColor(s.dc, RGB(255, 0, 0));
    RECT box{5, 132, 391, 157};
    DrawText(s.dc, "Fast Foward 00:00", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);  // warm the glyph cache
    for (auto _ : state) {
        DrawText(s.dc, "Fast Foward 00:00", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        benchmark::DoNotOptimize(s.surface.pixels.data());
    }
}
BENCHMARK(BM_TextPanelLine);

void BM_TextOutPanelLine(benchmark::State& state) {
    Screen s;
    PanelFont font(s.dc);
    TextOut(s.dc, 10, 10, "Fast Foward 00:00", 17);
    for (auto _ : state) {
        TextOut(s.dc, 10, 10, "Fast Foward 00:00", 17);
        benchmark::DoNotOptimize(s.surface.pixels.data());
    }
}
BENCHMARK(BM_TextOutPanelLine);

void BM_FontCreateAndFirstText(benchmark::State& state) {
    // Creating a font and drawing with it: after the first time the realised
    // face and its glyphs are shared, so this is the cost programs pay per paint.
    Screen s;
    for (auto _ : state) {
        HFONT font = CreateFont(17, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, nullptr);
        HGDIOBJ old = SelectObject(s.dc, font);
        TextOut(s.dc, 10, 10, "Play", 4);
        SelectObject(s.dc, old);
        DeleteObject(font);
    }
}
BENCHMARK(BM_FontCreateAndFirstText);

void BM_RectangleFull(benchmark::State& state) {
    Screen s;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(128, 128, 128));
    HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
    HGDIOBJ oldPen = SelectObject(s.dc, pen), oldBrush = SelectObject(s.dc, brush);
    for (auto _ : state) {
        Rectangle(s.dc, 0, 0, 493, 237);
        benchmark::DoNotOptimize(s.surface.pixels.data());
    }
    SelectObject(s.dc, oldPen);
    SelectObject(s.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}
BENCHMARK(BM_RectangleFull);

void BM_FaceButtonFrame(benchmark::State& state) {
    // One raised button as the face draws it: two rectangles and a highlight,
    // with its pens and brush made and deleted each time.
    Screen s;
    for (auto _ : state) {
        HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
        HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HPEN grey = CreatePen(PS_SOLID, 2, RGB(128, 128, 128));
        HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ ob = SelectObject(s.dc, face), op = SelectObject(s.dc, black);
        Rectangle(s.dc, 5, 206, 71, 232);
        SelectObject(s.dc, grey);
        Rectangle(s.dc, 6, 207, 70, 231);
        SelectObject(s.dc, white);
        MoveTo(s.dc, 7, 229);
        LineTo(s.dc, 7, 207);
        LineTo(s.dc, 70, 207);
        SelectObject(s.dc, op);
        SelectObject(s.dc, ob);
        for (HGDIOBJ o : {HGDIOBJ(face), HGDIOBJ(black), HGDIOBJ(grey), HGDIOBJ(white)})
            DeleteObject(o);
    }
}
BENCHMARK(BM_FaceButtonFrame);

}  // namespace

BENCHMARK_MAIN();
