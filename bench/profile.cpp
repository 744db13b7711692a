// The settings file at a disc load: the player's own disc load (LoadDisc:
// the global options, the disc's options, its texts, its track names and
// its program, each read through the private-profile functions) with the
// demo disc in the drive, against settings files of 0, 50, 5,000 and
// 50,000 other disc sections (each a name, an author and 12 track names),
// the disc's own section in the middle.
//
//   BM_DiscLoadWarm/N     the file unchanged since it was read: every read
//                         answered from the parsed cache (one stat each)
//   BM_DiscLoadCold/N     the first disc load after another program changed
//                         the file: one read and parse, then the cache
//   BM_DiscLoadJustChanged/N  the same when the file changed a moment
//                         (20 ms) before the load
//   BM_WriteOneKey/N      one WritePrivateProfileString that changes a
//                         value (whole file written, fsync, rename)
//
// The goal: a warm disc load over 50,000 sections costs at most twice the
// load over none.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "headless_player.h"
#include "host/host.h"
#include "kernel/kernel.h"
#include "library/disc_records.h"
#include "playback/cd_device.h"
#include "playback/disc_load.h"
#include "playback/disc_state.h"
#include "shell/main_window.h"

namespace {

HWND Player() {
    static HWND window = [] {
        HWND w = OpenHeadlessPlayer();
        plat::host::RunScript("wait 1000\n");
        return w;
    }();
    return window;
}

std::string SettingsPath() { return plat::WindowsDirHost() + "/tamboro.ini"; }

// The settings file with `others` disc sections around the loaded disc's.
void WriteLibrary(int others) {
    const std::string disc = discState.discId;
    FILE* f = std::fopen(SettingsPath().c_str(), "wb");
    if (!f) std::abort();
    std::fputs("[OPTIONS]\r\nusescreen=1\r\nx=120\r\ny=80\r\nsetglobal=1\r\ncontrol=1\r\n", f);
    auto section = [&](const std::string& id, const std::string& name) {
        std::fprintf(f, "\r\n[%s]\r\nname=%s\r\nauthor=Someone\r\n", id.c_str(), name.c_str());
        for (int t = 1; t <= 12; ++t) std::fprintf(f, "%2d=Track %d of %s\r\n", t, t, name.c_str());
        std::fputs("program=0102030405\r\nscantime=3\r\n", f);
    };
    for (int d = 0; d < others; ++d) {
        if (d == others / 2) section(disc, "The disc in the drive");
        section(std::to_string(1000000 + d * 7919), "Disc number " + std::to_string(d));
    }
    if (others == 0) section(disc, "The disc in the drive");
    std::fclose(f);
    // A settings file at rest, as it is when a disc comes in.
    struct timespec old[2] = {{1500000000, 0}, {1500000000, 0}};
    utimensat(AT_FDCWD, SettingsPath().c_str(), old, 0);
    WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini");
}

void Load(HWND player) {
    FreeDiscRecords();
    benchmark::DoNotOptimize(LoadDisc(player, deviceId));
}

void BM_DiscLoadWarm(benchmark::State& state) {
    HWND player = Player();
    WriteLibrary(static_cast<int>(state.range(0)));
    Load(player);  // the first load parses
    for (auto _ : state) Load(player);
    if (std::string(discState.discName) != "The disc in the drive") state.SkipWithError("the disc was not found");
}

void BM_DiscLoadCold(benchmark::State& state) {
    HWND player = Player();
    WriteLibrary(static_cast<int>(state.range(0)));
    time_t stamp = 1500000000;
    for (auto _ : state) {
        state.PauseTiming();
        // Another program touched the file: its time moves, so the next
        // read must look at the file again.
        struct timespec t[2] = {{++stamp, 0}, {stamp, 0}};
        utimensat(AT_FDCWD, SettingsPath().c_str(), t, 0);
        WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini");  // drop the parse as well
        state.ResumeTiming();
        Load(player);
    }
}

void BM_DiscLoadJustChanged(benchmark::State& state) {
    HWND player = Player();
    WriteLibrary(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        utimensat(AT_FDCWD, SettingsPath().c_str(), nullptr, 0);  // changed now
        WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini");
        struct timespec pause = {0, 20'000'000};
        nanosleep(&pause, nullptr);
        state.ResumeTiming();
        Load(player);
    }
}

void BM_WriteOneKey(benchmark::State& state) {
    HWND player = Player();
    WriteLibrary(static_cast<int>(state.range(0)));
    Load(player);
    unsigned i = 0;
    for (auto _ : state) {
        char value[16];
        wsprintf(value, "%u", ++i);
        WritePrivateProfileString(discState.discId, "scantime", value, "tamboro.ini");
    }
}

BENCHMARK(BM_DiscLoadWarm)->Arg(0)->Arg(50)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiscLoadCold)->Arg(0)->Arg(50)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiscLoadJustChanged)->Arg(50)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteOneKey)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
