// What showing a painted face on the user's desktop costs: a full paint of
// the player's main window, and the same paint followed by its way to the
// desktop window (the native desktop at scale 2, SDL's offscreen display).
// The difference is the present; a counter tick changes far less.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdlib>

#include "host/host.h"
#include "shell/main_window.h"
#include "shell/player_messages.h"

namespace {

HWND Player() {
    static HWND window = [] {
        char root[] = "/tmp/tamboro-bench-XXXXXX";
        if (!mkdtemp(root)) std::abort();
        setenv("TAMBORO_ROOT", root, 1);
        setenv("TAMBORO_CDROM", "demo", 1);
        setenv("TAMBORO_HOST", "sdl", 1);
        setenv("TAMBORO_DESKTOP", "native", 1);
        setenv("TAMBORO_SCALE", "2", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("TAMBORO_SCRIPT");
        plat::host::Init();
        int exitCode = 0;
        HWND w = OpenPlayer(HINSTANCE(1), &exitCode);
        if (!w) std::abort();
        plat::host::RunUntilIdle();
        plat::host::WaitForWork(0);  // the first picture is not part of the figure
        return w;
    }();
    return window;
}

void BM_FullPaint(benchmark::State& state) {
    HWND window = Player();
    for (auto _ : state) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMicrosecond);

// The paint, then the host's turn: what changed goes to the desktop window.
// A full repaint draws the same pixels, so this is mostly the comparison
// that finds nothing to send; the next one sends everything.
void BM_FullPaintPresented(benchmark::State& state) {
    HWND window = Player();
    for (auto _ : state) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        plat::host::WaitForWork(0);
    }
}
BENCHMARK(BM_FullPaintPresented)->Unit(benchmark::kMicrosecond);

// Every pixel changes between two pictures (the layout switched back and
// forth would do it too): the whole window is scaled and sent.
void BM_FullPaintPresentedAllChanged(benchmark::State& state) {
    HWND window = Player();
    bool dark = false;
    for (auto _ : state) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        HDC dc = GetWindowDC(window);
        RECT r;
        GetWindowRect(window, &r);
        OffsetRect(&r, -r.left, -r.top);
        if ((dark = !dark)) InvertRect(dc, &r);
        ReleaseDC(window, dc);
        plat::host::WaitForWork(0);
    }
}
BENCHMARK(BM_FullPaintPresentedAllChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
