// The built player in the SDL host's native desktop under a private
// virtual X server (and, where a test asks, a real window manager), driven
// with xdotool as a user's desktop would drive it.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gdi/gdi.h"
#include "host/host.h"
#include "test_support.h"
#include "x_server.h"

namespace xdesktop {

using testing_support::Have;

// The full layout's window: the 493 × 237 client area in the platform's
// frame (border lines and caption).
inline constexpr int kFrameWidth = 495, kFrameHeight = 258;
inline constexpr int kScale = 2;

// A private X server for one test, and the player on it.
class XDesktop : public testing::Test {
protected:
    void SetUp() override {
        if (!Have("Xvfb") || !Have("xdotool") || !Have("xprop")) GTEST_SKIP() << "no Xvfb, xdotool or xprop";
        if (!StartXServer()) FAIL() << "the X server did not start";
        log_ = root_.File("devlog.txt");
        sim_ = root_.File("disc.txt");
        std::string disc;
        for (int t = 1; t <= 8; ++t) disc += "track 03:00:00\n";
        testing_support::WriteFile(sim_, disc);
    }

    void TearDown() override {
        if (player_) {
            kill(player_, SIGKILL);
            waitpid(player_, nullptr, 0);
        }
        for (pid_t helper : helpers_) {
            kill(helper, SIGCONT);
            kill(helper, SIGKILL);
            waitpid(helper, nullptr, 0);
        }
        if (xserver_) {
            kill(xserver_, SIGTERM);
            waitpid(xserver_, nullptr, 0);
        }
    }

    bool StartXServer() { return testing_support::StartXvfb("1280x1024x24", &xserver_, &display_); }

    static pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env) {
        return testing_support::Spawn(std::move(argv), std::move(env));
    }

    // Runs a shell command against the X server; its exit code.
    int X(const std::string& command, std::string* out = nullptr) {
        // Bounded: a tool asked about a window that is gone may wait for ever.
        std::string full = "DISPLAY=" + display_ + " timeout 10 " + command;
        FILE* p = popen(full.c_str(), "r");
        if (!p) return -1;
        std::array<char, 512> buf;
        std::string text;
        while (fgets(buf.data(), buf.size(), p)) text += buf.data();
        int status = pclose(p);
        if (out) *out = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A real window manager on the display (openbox), once it says it runs.
    bool StartWindowManager() {
        if (!Have("openbox")) return false;
        helpers_.push_back(Spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display_}));
        return Eventually([&] {
            std::string out;
            return X("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", &out) == 0 &&
                   out.find("window id") != std::string::npos;
        });
    }

    // The player with `env` ("NAME=value", or "NAME=" to remove one) over
    // the usual settings; "" when its main window did not come.
    void LaunchPlayer(const std::string& ini, const std::vector<std::string>& env) {
        if (!ini.empty()) {
            std::filesystem::create_directories(root_.File("drive_c/WINDOWS"));
            testing_support::WriteFile(root_.File("drive_c/WINDOWS/tamboro.ini"), ini);
        }
        const std::string player = std::string(TAMBORO_BUILD_DIR) + "/player/tamboro";
        std::string errors = root_.File("stderr.txt");
        player_ = fork();
        if (player_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("TAMBORO_ROOT", root_.path().c_str(), 1);
            setenv("TAMBORO_HOST", "sdl", 1);
            setenv("TAMBORO_DESKTOP", "native", 1);
            setenv("TAMBORO_SCALE", std::to_string(kScale).c_str(), 1);
            setenv("TAMBORO_CDROM", ("sim:" + sim_).c_str(), 1);
            setenv("TAMBORO_DEVLOG", log_.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("TAMBORO_SCRIPT");
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the X libraries keep theirs
            for (const std::string& e : env) {
                size_t eq = e.find('=');
                if (eq + 1 == e.size()) unsetenv(e.substr(0, eq).c_str());
                else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            execl(player.c_str(), player.c_str(), (char*)nullptr);
            _exit(127);
        }
    }

    // The player's exit status once it ended, within `ms`; -1 while it runs.
    int WaitExit(int ms) {
        for (int i = 0; i <= ms / 20; ++i) {
            int status = 0;
            if (waitpid(player_, &status, WNOHANG) == player_) {
                player_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Whether another process could take the player's instance lock now.
    bool LockFree() {
        int fd = open(root_.File("locks/TAMBORO.EXE.lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return true;
        bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        return free;
    }

    std::string Errors() { return testing_support::ReadFile(root_.File("stderr.txt")); }

    void StartPlayer(const std::string& ini = "", const std::vector<std::string>& env = {}) {
        LaunchPlayer(ini, env);
        std::string errors = root_.File("stderr.txt");
        main_ = WaitWindow("^Tamboro$");
        ASSERT_FALSE(main_.empty()) << testing_support::ReadFile(errors);
        // The first disc poll finds the disc at start; let the face settle.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }

    // The X window whose title matches, once it is shown; "" after 10 s.
    std::string WaitWindow(const std::string& title) {
        for (int i = 0; i < 200; ++i) {
            std::string out;
            if (X("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null", &out) == 0 && !out.empty())
                return out.substr(0, out.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }

    int CountWindows(const std::string& title) {
        std::string out;
        X("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null", &out);
        int n = 0;
        for (char c : out) n += c == '\n';
        return n;
    }

    // x, y, width, height of an X window on the display.
    std::array<int, 4> Geometry(const std::string& window) {
        std::string out;
        X("xdotool getwindowgeometry --shell " + window, &out);
        std::array<int, 4> g{-1, -1, -1, -1};
        const char* keys[] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
        for (int i = 0; i < 4; ++i) {
            size_t at = out.find(std::string("\n") + keys[i]);
            if (at == std::string::npos && out.rfind(keys[i], 0) == 0) at = 0;
            else if (at != std::string::npos) ++at;
            if (at != std::string::npos) g[i] = std::atoi(out.c_str() + at + std::strlen(keys[i]));
        }
        return g;
    }

    // A click at client point (x, y) of the main window, in screen pixels.
    void ClickClient(const std::string& window, int x, int y) {
        // The client area starts below the caption, inside the border.
        X("xdotool mousemove --window " + window + " " + std::to_string((x + 1) * kScale + 1) + " " +
          std::to_string((y + 20) * kScale + 1) + " click 1");
    }

    bool LogHas(const std::string& text, int ms = 3000) {
        for (int i = 0; i < ms / 50; ++i) {
            if (testing_support::ReadFile(log_).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // A pixel of an X window as the display shows it (0x00RRGGBB), -1
    // when it cannot be read.
    long WindowPixel(const std::string& window, int x, int y) {
        std::string png = root_.File("window.png");
        if (X("import -window " + window + " " + png + " 2>/dev/null") != 0) return -1;
        plat::gdi::Surface s;
        if (!plat::host::ReadPng(png, &s) || x >= s.width || y >= s.height) return -1;
        return long(s.At(x, y));
    }

    // What an X window shows, as the display has it.
    bool Picture(const std::string& window, plat::gdi::Surface* out, const std::string& name = "window.png") {
        std::string png = root_.File(name);
        return X("import -window " + window + " " + png + " 2>/dev/null") == 0 && plat::host::ReadPng(png, out);
    }

    // Waits until `check` holds (10 s at most).
    template <class Check>
    bool Eventually(Check check) {
        for (int i = 0; i < 200; ++i) {
            if (check()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    int CountPlayerWindows() {
        std::string out;
        X("xdotool search --class tamboro 2>/dev/null", &out);  // menus are override-redirect: not "visible" to xdotool
        int n = 0;
        for (char c : out) n += c == '\n';
        return n;
    }

    testing_support::TempRoot root_;
    std::string display_, log_, sim_, main_;
    pid_t xserver_ = 0, player_ = 0;
    std::vector<pid_t> helpers_;  // the window manager, a bus: ended at the end
};

}  // namespace xdesktop
