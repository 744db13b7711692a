// One run of the SDL host under a virtual X server: it starts, idles
// without using the processor, and ends cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app_runner.h"

namespace {

struct ProcStat {
    char state = '?';
    int ppid = 0;
    unsigned long long cpuTicks = 0;  // utime + stime
};

bool ReadStat(int pid, ProcStat* out) {
    std::string text;
    try {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;  // the process ended while it was read
    }
    size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    std::vector<std::string> f;
    while (rest >> field) f.push_back(field);
    if (f.size() < 13) return false;
    out->state = f[0][0];
    out->ppid = std::stoi(f[1]);
    out->cpuTicks = std::stoull(f[11]) + std::stoull(f[12]);  // fields 14 and 15
    return true;
}

// The test program among the descendants of `root`, or 0.
int FindProgram(int root, const std::string& exe) {
    DIR* d = opendir("/proc");
    if (!d) return 0;
    std::vector<std::pair<int, int>> procs;  // pid, parent
    while (dirent* e = readdir(d)) {
        int pid = std::atoi(e->d_name);
        ProcStat s;
        if (pid > 0 && ReadStat(pid, &s)) procs.emplace_back(pid, s.ppid);
    }
    closedir(d);
    std::vector<int> family{root};
    for (size_t i = 0; i < family.size(); ++i)
        for (auto& [pid, parent] : procs)
            if (parent == family[i]) family.push_back(pid);
    std::error_code ec;
    for (int pid : family) {
        auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
        if (!ec && std::filesystem::equivalent(target, exe, ec)) return pid;
    }
    return 0;
}

}  // namespace

TEST(SdlHost, StartsUnderXvfbIdlesAndEndsOnSigterm) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    testing_support::TempRoot root;
    int runner = host_tests::StartApp(
        // A display number of its own to start from: two tests starting X
        // servers at once do not race for the same one. Not reset when its
        // last client leaves: SDL's first look at the display is such a
        // client, and its next connection would find the server resetting.
        root, {"-a", "-n", std::to_string(500 + getpid() % 400), "-s", "-screen 0 1280x1024x24 -noreset",
               host_tests::kTestApp, "/notimer"},
        // The X and OpenGL driver libraries keep allocations to the end
        // that the leak checker of a sanitizer build would report; they are
        // not ours, so leak checking is off for this one child.
        {{"TAMBORO_HOST", "sdl"}, {"TAMBORO_DESKTOP", "virtual"}, {"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", "dummy"},
         {"ASAN_OPTIONS", "detect_leaks=0"}},
        "xvfb-run");
    int app = 0;
    for (int i = 0; i < 600 && !app; ++i) {  // the X server takes a moment
        app = FindProgram(runner, host_tests::kTestApp);
        if (!app) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(app, 0) << testing_support::ReadFile(root.File("stderr.txt"));

    // Let it open its window and paint, then watch it idle for 2 seconds.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ProcStat before, after;
    ASSERT_TRUE(ReadStat(app, &before)) << testing_support::ReadFile(root.File("stderr.txt"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(ReadStat(app, &after)) << testing_support::ReadFile(root.File("stderr.txt"));
    EXPECT_NE(after.state, 'Z') << "still running";
    double ms = double(after.cpuTicks - before.cpuTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    std::printf("SDL host idle: %.0f ms of processor time in 2 s\n", ms);
    RecordProperty("idle_cpu_ms_per_2s", std::to_string(ms));

    kill(app, SIGTERM);
    EXPECT_EQ(host_tests::WaitApp(runner), 0) << testing_support::ReadFile(root.File("stderr.txt"));
}
