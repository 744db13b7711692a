// An SDL window showing a surface at a whole-number scale: the changed
// pixels are found by comparing with what the display already has, scaled
// into the window's own surface and sent as a few rectangles. A second of a
// playing disc then sends the time box and the bar's thumb, not the window.
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/sdl_desktop.h"

namespace plat::host::sdl {

namespace {

// More rectangles than this are sent as their bounding box: each costs a
// request of its own.
constexpr size_t kMaxRects = 16;

// The rectangles (screen pixels) where `now` differs from `before`, found
// in bands of changed rows.
std::vector<SDL_Rect> Changes(const gdi::Surface& now, const gdi::Surface& before) {
    std::vector<SDL_Rect> out;
    const int w = now.width;
    int bandTop = -1, left = w, right = -1;
    auto close = [&](int bottom) {
        if (bandTop >= 0) out.push_back(SDL_Rect{left, bandTop, right - left + 1, bottom - bandTop});
        bandTop = -1;
        left = w;
        right = -1;
    };
    for (int y = 0; y < now.height; ++y) {
        const uint32_t* a = now.pixels.data() + size_t(y) * w;
        const uint32_t* b = before.pixels.data() + size_t(y) * w;
        if (std::memcmp(a, b, size_t(w) * 4) == 0) {
            close(y);
            continue;
        }
        int l = 0, r = w - 1;
        while (a[l] == b[l]) ++l;
        while (a[r] == b[r]) --r;
        if (bandTop < 0) bandTop = y;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    close(now.height);
    if (out.size() > kMaxRects) {
        SDL_Rect all = out.front();
        for (const SDL_Rect& r : out) SDL_UnionRect(&all, &r, &all);
        out.assign(1, all);
    }
    return out;
}

// Writes `r` of `src` (screen pixels) into `dst` scaled by `scale`.
void ScaleInto(SDL_Surface* dst, const gdi::Surface& src, const SDL_Rect& r, int scale) {
    const SDL_PixelFormat* f = dst->format;
    const bool direct = f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 &&
                        f->Bmask == 0x000000FF;
    const uint32_t alpha = f->Amask;  // opaque where the format has alpha
    std::vector<uint32_t> row(size_t(r.w) * scale);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint32_t* s = src.pixels.data() + size_t(y) * src.width + r.x;
        for (int x = 0; x < r.w; ++x) {
            uint32_t p = s[x];
            if (!direct) p = SDL_MapRGB(f, Uint8(p >> 16), Uint8(p >> 8), Uint8(p));
            else p |= alpha;
            std::fill_n(row.begin() + size_t(x) * scale, scale, p);
        }
        for (int k = 0; k < scale; ++k) {
            int dy = y * scale + k;
            if (dy >= dst->h) break;
            uint8_t* line = static_cast<uint8_t*>(dst->pixels) + size_t(dy) * dst->pitch;
            int dx = r.x * scale;
            int n = std::min<int>(int(row.size()), dst->w - dx);
            if (n <= 0) continue;
            if (f->BytesPerPixel == 4) std::memcpy(line + size_t(dx) * 4, row.data(), size_t(n) * 4);
            else
                for (int i = 0; i < n; ++i)
                    std::memcpy(line + size_t(dx + i) * f->BytesPerPixel, &row[i], f->BytesPerPixel);
        }
    }
}

}  // namespace

ScaledWindow::~ScaledWindow() {
    if (window_) SDL_DestroyWindow(window_);
}

bool ScaledWindow::Create(const std::string& title, int x, int y, int w, int h, int scale,
                          Uint32 flags, std::string* error) {
    scale_ = std::max(1, scale);
    window_ = SDL_CreateWindow(title.c_str(), x, y, std::max(1, w) * scale_,
                               std::max(1, h) * scale_, flags);
    if (!window_) {
        if (error) *error = SDL_GetError();
        return false;
    }
    x11_ = WatchX11Window(window_);
    Resize(w, h);
    return true;
}

void ScaledWindow::Resize(int w, int h) {
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    shown_ = gdi::Surface();
    if (window_) SDL_SetWindowSize(window_, std::max(1, w) * scale_, std::max(1, h) * scale_);
}

void ScaledWindow::Show(const gdi::Surface& pixels, bool all) {
    if (!window_ || pixels.width != width_ || pixels.height != height_ || !width_ || !height_) return;
    SDL_Surface* dst = SDL_GetWindowSurface(window_);
    if (!dst) return;
    bool whole = all || shown_.width != width_ || shown_.height != height_ ||
                 dst->w != width_ * scale_ || dst->h != height_ * scale_;
    std::vector<SDL_Rect> rects =
        whole ? std::vector<SDL_Rect>{SDL_Rect{0, 0, width_, height_}} : Changes(pixels, shown_);
    if (rects.empty()) return;
    if (SDL_MUSTLOCK(dst)) SDL_LockSurface(dst);
    for (SDL_Rect& r : rects) {
        ScaleInto(dst, pixels, r, scale_);
        r = SDL_Rect{r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_};
    }
    if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    shown_ = pixels;
}

}  // namespace plat::host::sdl
