// A surface with a DC on it, for pixel checks, and a PNG writer so a test
// can leave a picture for people to look at.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gdi/gdi.h"

namespace gditest {

constexpr uint32_t kMarker = 0x123456;  // what untouched pixels hold

struct Canvas {
    plat::gdi::Surface surface;
    HDC dc;
    explicit Canvas(int w = 200, int h = 120) {
        surface.Resize(w, h, kMarker);
        dc = plat::gdi::CreateSurfaceDC(&surface, POINT{0, 0}, plat::Region(RECT{0, 0, w, h}),
                                        HWND());
    }
    ~Canvas() { plat::gdi::DestroySurfaceDC(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t At(int x, int y) const { return surface.At(x, y); }
    // Pixels of colour `c` inside `r` / outside it.
    int Count(uint32_t c, RECT r) const;
    int Count(uint32_t c) const { return Count(c, RECT{0, 0, surface.width, surface.height}); }
    // The bounding box of pixels equal to `c` (empty when there are none).
    RECT Box(uint32_t c) const;
    RECT Drawn() const;  // the bounding box of everything drawn
    void Clear(uint32_t c = kMarker) { surface.Resize(surface.width, surface.height, c); }

private:
    RECT BoxWhere(uint32_t c, bool equal) const;
};

// Writes the surface as an RGB PNG; scale > 1 enlarges each pixel.
bool WritePng(const plat::gdi::Surface& s, const std::string& path, int scale = 1);

inline uint32_t Px(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

}  // namespace gditest
