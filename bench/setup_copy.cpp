// A real install of a 50 MB list (ten files of 5 MB): the installer's panel
// drawn on its window, then its copy with the bar and the percentage, as
// the entry point runs them; against `cp --preserve=timestamps` of the same
// files in the same run. Both read from the page cache and write into the
// same prefix, over the files of the round before (a reinstall).
//
// The host is the one TAMBORO_HOST names: `headless` (the default) or
// `sdl`, the native desktop at scale 1 on the display DISPLAY names (run
// it under Xvfb), or on SDL's offscreen display without one. Under the SDL
// host the frames shown per second of the copy are reported (`frames/s`).
//
// Goals: under the SDL host at least 0.7 of cp's throughput, with the
// panel shown at least 10 times a second.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/host.h"
#include "setup.h"

namespace {

constexpr int kFiles = 10;
constexpr size_t kFileBytes = 5u << 20;

struct Prefix {
    std::string root;
    Prefix() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tamboro-bench-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        setenv("TAMBORO_ROOT", root.c_str(), 1);
        std::filesystem::create_directories(root + "/drive_c/DISK");
        std::filesystem::create_directories(root + "/drive_c/DEST");
        std::string inf = "[Files]\ncount=" + std::to_string(kFiles) + "\n[applications]\n";
        std::string data(kFileBytes, 'x');
        for (int i = 1; i <= kFiles; ++i) {
            std::string name = "FILE" + std::to_string(i) + ".DAT";
            inf += "file" + std::to_string(i) + "=" + name + "\n";
            std::ofstream(root + "/drive_c/DISK/" + name, std::ios::binary) << data;
        }
        std::ofstream(root + "/drive_c/DISK/SETUP.INF") << inf;
    }
    ~Prefix() { std::filesystem::remove_all(root); }
};

Prefix& ThePrefix() {
    static Prefix p;
    return p;
}

bool Sdl() {
    const char* host = std::getenv("TAMBORO_HOST");
    return host && std::strcmp(host, "sdl") == 0;
}

void OpenInstaller() {
    static bool open = false;
    if (open) return;
    open = true;
    ThePrefix();
    unsetenv("TAMBORO_SCRIPT");
    if (Sdl()) {
        setenv("TAMBORO_DESKTOP", "native", 1);
        setenv("TAMBORO_SCALE", "1", 1);
        setenv("TAMBORO_SCREEN", "640x480", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plat::host::Init();
    } else {
        plat::host::StartHeadless(640, 480);
    }
    appInstance = HINSTANCE(1);
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    WNDCLASS wc{};
    wc.lpfnWndProc = SetupWndProc;
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 128));
    wc.lpszClassName = "TAMBOROSETUP";
    RegisterClass(&wc);
    setupWindow = CreateWindow("TAMBOROSETUP", "Setup", WS_CAPTION | WS_CLIPCHILDREN, 0, 0, screenWidth,
                               screenHeight, HWND(), HMENU(), appInstance, nullptr);
    plat::host::RunUntilIdle();
    plat::host::WaitForWork(0);  // the window on the desktop before the first round
    std::strcpy(descriptionPath, "C:\\DISK\\SETUP.INF");
    std::strcpy(sourceDir, "C:\\DISK\\");
    std::strcpy(destDir, "C:\\DEST\\");
}

void BM_Install(benchmark::State& state) {
    OpenInstaller();
    uint64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        uint64_t before = plat::host::FramesShown();
        auto start = std::chrono::steady_clock::now();
        copyPanelShown = 1;
        HDC dc = GetDC(setupWindow);
        DrawCopyPanel(dc);
        ReleaseDC(setupWindow, dc);
        if (!CopyFiles()) state.SkipWithError("the copy failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += plat::host::FramesShown() - before;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
    if (Sdl() && seconds > 0) state.counters["frames/s"] = double(frames) / seconds;
    state.SetLabel(Sdl() ? "sdl" : "headless");
}
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Cp(benchmark::State& state) {
    const std::string& root = ThePrefix().root;
    std::string command = "cp --preserve=timestamps " + root + "/drive_c/DISK/FILE*.DAT " + root + "/drive_c/DEST/";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
}
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
