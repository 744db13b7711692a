// What the drive path alone costs (not the player: no window, face or
// timers; bench/sdl_cost.py measures the player): the drive named by TAMBORO_BENCH_DRIVE
// (`image:FILE` or `device:FILE`, as TAMBORO_CDROM takes them) plays its
// first track for TAMBORO_BENCH_SECONDS (default 60) of real time through
// the SDL audio path (SDL_AUDIODRIVER=dummy is a null sink that takes the
// audio in real time), the platform's event loop running as the player's
// would. Reported: the process's processor time (every thread: the
// program's, the drive thread, the audio callback). bench/drive_path_cost.sh runs
// it beside mpv playing the same samples.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "drives/audio.h"
#include "drives/drive.h"
#include "kernel/kernel.h"

namespace {

std::unique_ptr<plat::drives::Drive> MakeDrive(std::string* error) {
    const char* spec = std::getenv("TAMBORO_BENCH_DRIVE");
    std::string s = spec ? spec : "";
    if (s.rfind("image:", 0) == 0) return plat::drives::MakeImageDrive(s.substr(6), error);
    if (s.rfind("device:", 0) == 0) return plat::drives::MakeDeviceDrive(s.substr(7), error);
    *error = "TAMBORO_BENCH_DRIVE: image:FILE or device:FILE";
    return nullptr;
}

void PlayInRealTime(benchmark::State& state) {
    const char* secondsText = std::getenv("TAMBORO_BENCH_SECONDS");
    const uint32_t seconds = secondsText ? static_cast<uint32_t>(std::atoi(secondsText)) : 60;
    plat::SetVirtualTime(false);
    plat::drives::ForceSdlAudio(true);
    std::string error;
    auto drive = MakeDrive(&error);
    if (!drive || !drive->MediaPresent()) {
        state.SkipWithError((error.empty() ? std::string("no disc") : error).c_str());
        return;
    }
    bool ended = false;
    plat::drives::SetPlayEndHandler([&](bool) { ended = true; });
    for (auto _ : state) {
        const uint32_t from = drive->DiscToc().TrackStart(1);
        const uint32_t to = std::min(drive->DiscToc().TrackEnd(1), from + seconds * plat::drives::kFramesPerSecond);
        drive->Play(from, to);
        ended = false;
        while (!ended) {
            plat::RunDueEvents();
            const uint32_t due = plat::NextEventDue(), now = plat::Now();
            if (due > now) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(due - now, 100)));
        }
        state.counters["seconds_played"] = (to - from) / double(plat::drives::kFramesPerSecond);
    }
}
BENCHMARK(PlayInRealTime)->Iterations(1)->Unit(benchmark::kSecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
