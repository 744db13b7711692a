// The player's face: one full paint of the main window (the full layout,
// a 12-track disc playing) and one tick of the time counter (the counter's
// step, the device's position, the thumb and the time drawn).
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "host/host.h"
#include "playback/time_counter.h"
#include "shell/main_window.h"
#include "shell/player_messages.h"

namespace {

HWND Player() {
    static HWND window = [] {
        char root[] = "/tmp/tamboro-bench-XXXXXX";
        if (!mkdtemp(root)) std::abort();
        setenv("TAMBORO_ROOT", root, 1);
        setenv("TAMBORO_CDROM", "demo", 1);
        plat::host::StartHeadless();
        int exitCode = 0;
        HWND w = OpenPlayer(HINSTANCE(1), &exitCode);
        if (!w) std::abort();
        SendMessage(w, CMD_PLAY, 0, 0);
        plat::host::RunScript("wait 3000\n");  // the first paints are not part of the figure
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

void BM_CounterTick(benchmark::State& state) {
    HWND window = Player();
    for (auto _ : state) TimeCounterTick(window);
}
BENCHMARK(BM_CounterTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
