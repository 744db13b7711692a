// Inside the platform: what the GDI part offers the other parts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A set of pixels as non-overlapping rectangles (left/top inclusive,
// right/bottom exclusive).
class Region {
public:
    Region() = default;
    explicit Region(const RECT& r) { Add(r); }
    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    void Clear() { rects_.clear(); }
    void Add(const RECT& r);        // union
    void Subtract(const RECT& r);
    void Intersect(const RECT& r);
    void Intersect(const Region& other);
    void Subtract(const Region& other);
    void Add(const Region& other);
    void Xor(const Region& other);  // the pixels in exactly one of the two
    void Offset(int dx, int dy);
    bool operator==(const Region& o) const;

private:
    std::vector<RECT> rects_;
};

namespace gdi {

// Pixels are 0x00RRGGBB.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    void Resize(int w, int h, uint32_t fill = 0);
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

inline uint32_t ToPixel(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF ToColorRef(uint32_t p) { return RGB((p >> 16) & 255, (p >> 8) & 255, p & 255); }

// A device context that draws into `surface`: logical (0,0) lies at `origin`
// in surface pixels, and nothing is drawn outside `visible` (surface
// coordinates). USER makes one per GetDC/BeginPaint and updates it when the
// window moves. `owner` is the window it belongs to (for GetDC's bookkeeping).
HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& visible, HWND owner);
void UpdateSurfaceDC(HDC dc, Surface* surface, POINT origin, const Region& visible);
void DestroySurfaceDC(HDC dc);  // restores nothing; frees the DC
HWND OwnerOfDC(HDC dc);

// An icon's picture as 0xAARRGGBB pixels (alpha 0 where it is transparent),
// and an icon made from such pixels (its own, freed by DestroyIcon).
bool IconPixels(HICON icon, int* width, int* height, std::vector<uint32_t>* argb);
HICON IconFromPixels(int width, int height, const std::vector<uint32_t>& argb);

// Live GDI objects: pens, brushes, fonts, bitmaps and regions created and
// not yet deleted (stock objects are not counted), and device contexts not
// yet released or deleted.
int LiveObjectCount();
int LiveDCCount();

// Any drawing marks the screen changed (the hosts present it then).
bool TakeScreenChanged();
void MarkScreenChanged();
// Counts every change of the screen: equal values, the same screen.
uint64_t ScreenGeneration();

// The default face when a font names none: a bold sans serif found through
// fontconfig. Fails with a clear message naming the package when there is
// no font at all.
std::string DefaultFontPath(bool bold);

// Surfaces of bitmaps and icons, for USER's own drawing and for tests.
const Surface* BitmapSurface(HBITMAP bitmap);

}  // namespace gdi
}  // namespace plat
