// The player's face: one full paint of the main window (the full layout,
// a 12-track disc playing), one tick of the time counter (the counter's
// step, the device's position, the thumb and the time drawn), and one step
// of a volume bar with its readout redrawn (the level sent to the device).
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "headless_player.h"
#include "host/host.h"
#include "playback/time_counter.h"
#include "shell/face_control_table.h"
#include "shell/main_window.h"
#include "shell/player_messages.h"

namespace {

HWND Player() {
    static HWND window = [] {
        HWND w = OpenHeadlessPlayer();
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

// A line step of the left volume bar, down and up in turn, as a click on
// its arrows sends it: the level, the readout drawn afresh, the bar's
// thumb, the device's volume.
void BM_VolumeBarStep(benchmark::State& state) {
    HWND window = Player();
    const LPARAM bar = MAKELONG(0, (WORD)(uint16_t)FaceChildWindow(FACE_VOLLEFTBAR));
    WPARAM code = SB_LINEUP;
    for (auto _ : state) {
        SendMessage(window, WM_HSCROLL, code, bar);
        code = code == SB_LINEUP ? SB_LINEDOWN : SB_LINEUP;
    }
}
BENCHMARK(BM_VolumeBarStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
