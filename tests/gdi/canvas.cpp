#include "canvas.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace gditest {

int Canvas::Count(uint32_t c, RECT r) const {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(surface.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(surface.width, r.right); ++x)
            n += surface.At(x, y) == c;
    return n;
}

RECT Canvas::Box(uint32_t c) const { return BoxWhere(c, true); }
RECT Canvas::Drawn() const { return BoxWhere(kMarker, false); }

RECT Canvas::BoxWhere(uint32_t c, bool equal) const {
    RECT b{surface.width, surface.height, 0, 0};
    bool any = false;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            if ((surface.At(x, y) == c) == equal) {
                any = true;
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return any ? b : RECT{0, 0, 0, 0};
}

bool WritePng(const plat::gdi::Surface& s, const std::string& path, int scale) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    int w = s.width * scale, h = s.height * scale;
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = s.At(x / scale, y / scale);
            row[size_t(x) * 3] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

}  // namespace gditest
