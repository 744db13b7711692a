// The settings file at a disc load: the ~120 private-profile reads the
// player makes when a disc comes in, against a library of 50 discs and one
// of 5,000 discs (each a name and 12 track names).
//
//   BM_DiscLoad/50, /5000        every read answered from the parsed cache
//                                (the file unchanged since it was read)
//   BM_DiscLoadAfterChange/...   the first disc load after another program
//                                changed the file: one parse, then the cache
//   BM_DiscLoadJustChanged/...  the same when the file changed a moment
//                                (20 ms) before: still one read and parse
//   BM_WriteOneKey/...           one WritePrivateProfileString that changes
//                                a value (whole file written, fsync, rename)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <windows.h>

#include "kernel/kernel.h"

namespace {

// A prefix of its own for each library size, made once.
std::string MakeLibrary(int discs) {
    struct TempDir {
        std::string path;
        TempDir() {
            path = (std::filesystem::temp_directory_path() / "tamboro-bench-XXXXXX").string();
            if (!mkdtemp(path.data())) std::abort();
        }
        ~TempDir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static TempDir dir;
    const std::string& base = dir.path;
    std::string root = base + "/" + std::to_string(discs);
    setenv("TAMBORO_ROOT", root.c_str(), 1);
    std::string path = plat::WindowsDirHost() + "/tamboro.ini";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[OPTIONS]\r\nusescreen=1\r\nx=120\r\ny=80\r\nminiwindow=0\r\nexclude=0\r\nnotracks=0\r\n"
           "setglobal=1\r\ncontrol=1\r\nvolleft=20\r\nvolright=20\r\n";
    for (int d = 0; d < discs; ++d) {
        out << "\r\n[" << 10000000 + d * 7919 << "]\r\nname=Disc number " << d << "\r\n";
        for (int t = 1; t <= 12; ++t) {
            char key[8];
            wsprintf(key, "%2d", t);
            out << key << "=Track " << t << " of disc " << d << "\r\n";
        }
    }
    out.close();
    // A settings file at rest, as it is when a disc comes in.
    struct timespec old[2] = {{1500000000, 0}, {1500000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), old, 0);
    return std::to_string(10000000 + (discs / 2) * 7919);  // a disc in the middle
}

// What the player reads at a disc load: the global options, the disc's
// texts, 99 track keys (" 1" .. "99", most of them missing), the program
// and the disc's options.
int DiscLoad(const std::string& disc) {
    const char* f = "tamboro.ini";
    const char* s = disc.c_str();
    char buf[200];
    int sum = 0;
    for (const char* k : {"usescreen", "exclude", "notracks", "nomini", "startplay", "direction", "setglobal",
                          "control", "volstartup", "vollocked", "audiosource", "volleft", "volright"})
        sum += GetPrivateProfileInt("OPTIONS", k, 0, f);
    sum += GetPrivateProfileString(s, "name", "Untitled", buf, 36, f);
    sum += GetPrivateProfileString(s, "author", "", buf, 36, f);
    sum += GetPrivateProfileString(s, "catogory", "", buf, 13, f);
    sum += GetPrivateProfileString(s, "location", "", buf, 13, f);
    for (int t = 1; t <= 99; ++t) {
        char key[8];
        wsprintf(key, "%2d", t);
        sum += GetPrivateProfileString(s, key, "", buf, 36, f);
    }
    sum += GetPrivateProfileString(s, "program", "", buf, 199, f);
    for (const char* k : {"startup", "repeat", "stopplay", "scantime", "setlocal", "control", "vollocked",
                          "volstartup", "volleft", "volright"})
        sum += GetPrivateProfileInt(s, k, 0, f);
    return sum;  // 13 + 4 + 99 + 1 + 10 = 127 reads
}

void BM_DiscLoad(benchmark::State& state) {
    std::string disc = MakeLibrary(static_cast<int>(state.range(0)));
    DiscLoad(disc);  // the first read parses
    for (auto _ : state) benchmark::DoNotOptimize(DiscLoad(disc));
    state.counters["reads"] = 127;
}

void BM_DiscLoadAfterChange(benchmark::State& state) {
    std::string disc = MakeLibrary(static_cast<int>(state.range(0)));
    std::string path = plat::WindowsDirHost() + "/tamboro.ini";
    time_t stamp = 1500000000;
    for (auto _ : state) {
        state.PauseTiming();
        // Another program touched the file: its time moves, so the next
        // read must look at the file again.
        struct timespec t[2] = {{++stamp, 0}, {stamp, 0}};
        utimensat(AT_FDCWD, path.c_str(), t, 0);
        WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini");  // drop the parse as well
        state.ResumeTiming();
        benchmark::DoNotOptimize(DiscLoad(disc));
    }
}

void BM_DiscLoadJustChanged(benchmark::State& state) {
    std::string disc = MakeLibrary(static_cast<int>(state.range(0)));
    std::string path = plat::WindowsDirHost() + "/tamboro.ini";
    for (auto _ : state) {
        state.PauseTiming();
        utimensat(AT_FDCWD, path.c_str(), nullptr, 0);  // changed now
        WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini");
        struct timespec pause = {0, 20'000'000};
        nanosleep(&pause, nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(DiscLoad(disc));
    }
}

void BM_WriteOneKey(benchmark::State& state) {
    std::string disc = MakeLibrary(static_cast<int>(state.range(0)));
    DiscLoad(disc);
    unsigned i = 0;
    for (auto _ : state) {
        char value[16];
        wsprintf(value, "%u", ++i);
        WritePrivateProfileString(disc.c_str(), "scantime", value, "tamboro.ini");
    }
}

BENCHMARK(BM_DiscLoad)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiscLoadAfterChange)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiscLoadJustChanged)->Arg(50)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteOneKey)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
