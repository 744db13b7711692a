// The built installer in the SDL host's native desktop under a virtual X
// server without a compositor: what the display shows while the copy
// runs. The copy is held in the middle: the second file's destination is a
// pipe that the test leaves unread, so the installer waits in its write
// with the panel on the screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gdi/gdi.h"
#include "host/host.h"
#include "test_support.h"
#include "x_server.h"

namespace fs = std::filesystem;

namespace {

using testing_support::Have;

pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env) {
    return testing_support::Spawn(std::move(argv), std::move(env), true);
}

class DesktopCopy : public testing::Test {
protected:
    void SetUp() override {
        if (!Have("Xvfb") || !Have("xdotool") || !Have("import") || !Have("xprop"))
            GTEST_SKIP() << "no Xvfb, xdotool, xprop or import (imagemagick)";
        if (!testing_support::StartXvfb("640x480x24", &xserver_, &display_)) FAIL() << "the X server did not start";
    }

    void TearDown() override {
        for (pid_t p : {setup_, xserver_})
            if (p) {
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
            }
    }

    int X(const std::string& command) {
        std::string full = "DISPLAY=" + display_ + " timeout 10 " + command;
        int status = std::system(full.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    plat::gdi::Surface Screen() {
        std::string png = root_.File("screen.png");
        fs::remove(png);
        plat::gdi::Surface s;
        if (X("import -window root " + png + " 2>/dev/null") == 0) plat::host::ReadPng(png, &s);
        return s;
    }

    testing_support::TempRoot root_;
    std::string display_;
    pid_t xserver_ = 0, setup_ = 0;
};

// The dialog closed leaves no picture behind, and every frame shown has the
// bar with its percentage.
TEST_F(DesktopCopy, TheScreenShowsTheWholePanelWhileTheCopyWaits) {
    const std::string disk = root_.File("disk");
    fs::create_directories(disk);
    fs::copy_file(std::string(TAMBORO_DISK) + "/SETUP.EXE", disk + "/SETUP.EXE");
    testing_support::WriteFile(disk + "/SETUP.INF",
                               "[default.install]\ndir=C:\\DEST\n[Files]\ncount=2\n[applications]\n"
                               "file1=BIG.DAT\nfile2=HELD.DAT\n");
    testing_support::WriteFile(disk + "/BIG.DAT", std::string(32 << 20, 'b'));
    testing_support::WriteFile(disk + "/HELD.DAT", std::string(1 << 20, 'h'));
    fs::create_directories(root_.File("drive_c/DEST"));
    const std::string pipe = root_.File("drive_c/DEST/HELD.DAT");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    setup_ = Spawn({disk + "/SETUP.EXE"},
                   {"DISPLAY=" + display_, "TAMBORO_ROOT=" + root_.path(), "TAMBORO_HOST=sdl",
                    "TAMBORO_DESKTOP=native", "TAMBORO_SCALE=1", "XDG_DATA_HOME=" + root_.File("xdg-data"),
                    "XDG_CONFIG_HOME=" + root_.File("xdg-config"), "SDL_AUDIODRIVER=dummy"});
    // The dialog up, then Continue.
    bool dialog = false;
    for (int i = 0; i < 100 && !dialog; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dialog = X("xdotool search --name 'Tamboro Directory' >/dev/null 2>&1") == 0;
    }
    ASSERT_TRUE(dialog) << "the dialog came up";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    plat::gdi::Surface before = Screen();
    ASSERT_GT(before.width, 0);
    fs::copy_file(root_.File("screen.png"), testing_support::ScreenshotPath("setup_copy_dialog.png"), fs::copy_options::overwrite_existing);
    // Above the panel (which starts 168 pixels down the client area) the
    // dialog covers the middle of the screen.
    const int x = 115, y = 175;
    ASSERT_NE(before.At(x, y), 0x000080u) << "the dialog is there";
    X("xdotool search --name 'Tamboro Directory' windowfocus --sync key Return");

    // The pipe opened without reading: the installer writes into it until
    // it is full, then waits there.
    int fd = -1;
    int queued = 0;
    for (int i = 0; i < 300; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (fd < 0) fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0 && ioctl(fd, FIONREAD, &queued) == 0 && queued >= 65536) break;
    }
    ASSERT_GE(queued, 65536) << "the copy reached the second file";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    plat::gdi::Surface held = Screen();
    ASSERT_GT(held.width, 0);
    EXPECT_EQ(held.At(x, y), 0x000080u) << "the window's blue where the dialog was";
    // The bar's percentage.
    int green = 0;
    for (int yy = 250; yy < 360; ++yy)
        for (int xx = 100; xx < 540; ++xx) green += held.At(xx, yy) == 0x00FF00u;
    EXPECT_GT(green, 20) << "the percentage is shown";
    std::string shot = testing_support::ScreenshotPath("setup_copy_held.png");
    fs::copy_file(root_.File("screen.png"), shot, fs::copy_options::overwrite_existing);

    // Let it finish: the rest of the pipe read away.
    fcntl(fd, F_SETFL, 0);
    char buffer[65536];
    long total = 0;
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) total += n;
    close(fd);
    EXPECT_EQ(total, 1 << 20);
}

}  // namespace
