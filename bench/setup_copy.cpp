// The installer's copy of a 50 MB file list (ten files of 5 MB) with its
// panel and bar drawn, against `cp` copying the same files; both read
// from the page cache and write into the same prefix. The goal: at least
// half of cp's throughput.
#include <benchmark/benchmark.h>

#include <windows.h>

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

void OpenInstaller() {
    static bool open = false;
    if (open) return;
    open = true;
    ThePrefix();
    plat::host::StartHeadless(640, 480);
    appInstance = HINSTANCE(1);
    screenWidth = 640;
    screenHeight = 480;
    WNDCLASS wc{};
    wc.lpfnWndProc = SetupWndProc;
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 128));
    wc.lpszClassName = "TAMBOROSETUP";
    RegisterClass(&wc);
    setupWindow = CreateWindow("TAMBOROSETUP", "Setup", WS_CAPTION | WS_CLIPCHILDREN, 0, 0, 640, 480, HWND(),
                               HMENU(), appInstance, nullptr);
    plat::host::RunUntilIdle();
    std::strcpy(descriptionPath, "C:\\DISK\\SETUP.INF");
    std::strcpy(sourceDir, "C:\\DISK\\");
    std::strcpy(destDir, "C:\\DEST\\");
}

void BM_InstallerCopy(benchmark::State& state) {
    OpenInstaller();
    for (auto _ : state) {
        HDC dc = GetDC(setupWindow);
        DrawCopyPanel(dc);
        ReleaseDC(setupWindow, dc);
        if (!CopyFiles()) state.SkipWithError("the copy failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
}
BENCHMARK(BM_InstallerCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cp(benchmark::State& state) {
    const std::string& root = ThePrefix().root;
    std::string command = "cp --preserve=timestamps " + root + "/drive_c/DISK/FILE*.DAT " + root + "/drive_c/DEST/";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
}
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
