// The Library dialog with a settings file of 50, 5,000 and 50,000 disc
// sections: the scan of the file's raw text, every name read, the list
// filled and the dialog's first paint, as L opens it (the dialog is
// created modeless here so that the figure stops at its first paint).
//
//   BM_LibraryOpen/N      the file unchanged since the last open (its parse
//                         kept)
//   BM_LibraryOpenCold/N  the first open after another program changed the
//                         file (its time moved, its parse dropped)
#include <benchmark/benchmark.h>

#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "headless_player.h"
#include "host/host.h"
#include "library/library_dialog.h"

namespace {

std::string root;

HWND Player() {
    static HWND window = [] {
        HWND w = OpenHeadlessPlayer(&root);
        plat::host::RunScript("wait 3000\n");
        return w;
    }();
    return window;
}

std::string SettingsPath() { return root + "/drive_c/WINDOWS/tamboro.ini"; }

void WriteSections(int n) {
    FILE* f = std::fopen(SettingsPath().c_str(), "wb");
    if (!f) std::abort();
    std::fputs("[OPTIONS]\r\nexclude=0\r\n", f);
    for (int i = 0; i < n; ++i)
        std::fprintf(f, "[%d]\r\nname=Disc %d\r\nauthor=Someone\r\n 1=First\r\n 2=Second\r\n",
                     100000 + i, i);
    std::fclose(f);
}

// One open: the scan, the list filled, the first paint; the close is not
// part of the figure.
int OpenOnce(benchmark::State& state) {
    ScanLibrary();
    const int entries = LibraryCount();
    HWND dialog = CreateDialog(HINSTANCE(1), LIBRARY_TEMPLATE, HWND(), LibraryDialog);
    UpdateWindow(dialog);
    state.PauseTiming();
    DestroyWindow(dialog);
    FreeLibraryList();
    plat::host::RunUntilIdle();
    state.ResumeTiming();
    return entries;
}

void BM_LibraryOpen(benchmark::State& state) {
    Player();
    WriteSections((int)state.range(0));
    int entries = 0;
    for (auto _ : state) {
        entries = OpenOnce(state);
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_LibraryOpen)->Arg(50)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_LibraryOpenCold(benchmark::State& state) {
    Player();
    WriteSections((int)state.range(0));
    const std::string path = SettingsPath();
    time_t stamp = 1500000000;
    int entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        struct timespec t[2] = {{++stamp, 0}, {stamp, 0}};
        utimensat(AT_FDCWD, path.c_str(), t, 0);
        WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini");
        state.ResumeTiming();
        entries = OpenOnce(state);
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_LibraryOpenCold)->Arg(50)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
