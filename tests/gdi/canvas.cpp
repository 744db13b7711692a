/*
 * Counts and bounds the pixels of a test's surface and writes enlarged pictures of surfaces; both
 * bounding boxes come from one scan, which looks either for a colour or for anything but that
 * colour.
 */
#include "canvas.h"

#include <algorithm>

#include "host/host.h"

namespace gditest {

int Canvas::Count(uint32_t c, RECT r) const {
    int n = 0;
    // Clamped to the surface, so `r` may reach past its edges.
    for (int y = std::max(0, r.top); y < std::min(surface.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(surface.width, r.right); ++x)
            n += surface.At(x, y) == c;
    return n;
}

RECT Canvas::Box(uint32_t c) const { return BoxWhere(c, true); }
// A pixel drawn in kMarker's own colour counts as untouched.
RECT Canvas::Drawn() const { return BoxWhere(kMarker, false); }

RECT Canvas::BoxWhere(uint32_t c, bool equal) const {
    // Starts inside out, so that the first match sets all four edges.
    RECT b{surface.width, surface.height, 0, 0};
    bool any = false;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            if ((surface.At(x, y) == c) == equal) {
                any = true;
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                // Right and bottom are exclusive, hence the 1.
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return any ? b : RECT{0, 0, 0, 0};
}

bool WritePng(const plat::gdi::Surface& s, const std::string& path, int scale) {
    // Enlarged by `scale` so that a person can see the pixels.
    plat::gdi::Surface big;
    big.Resize(s.width * scale, s.height * scale);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            big.pixels[size_t(y) * big.width + x] = s.At(x / scale, y / scale);
    return plat::host::WritePng(path, big);
}

}  // namespace gditest
