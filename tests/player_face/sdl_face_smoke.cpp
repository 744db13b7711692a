// The built player in the SDL host under a virtual X server: it shows the
// face, and a click on Play (made with xdotool) starts the demo disc.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "test_support.h"

namespace {

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(SdlFace, AClickOnPlayStartsTheDemoDisc) {
    if (!Have("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    if (!Have("xdotool")) GTEST_SKIP() << "no xdotool";
    testing_support::TempRoot root;
    const std::string log = root.File("devlog.txt");
    const std::string shot = testing_support::ScreenshotPath("sdl-face.png");
    // One shell under xvfb-run: the player in the background, then the
    // click at the Play button's centre (client (38, 219), the window at
    // (1, 1) with its border and caption, the host window at scale 1),
    // then a look at the device log, and the player ended with SIGTERM.
    const std::string player = std::string(TAMBORO_BUILD_DIR) + "/player/tamboro";
    const std::string script =
        "export TAMBORO_HOST=sdl TAMBORO_DESKTOP=virtual TAMBORO_SCALE=1 TAMBORO_CDROM=demo SDL_AUDIODRIVER=dummy "
        "SDL_VIDEODRIVER= ASAN_OPTIONS=detect_leaks=0 TAMBORO_DEVLOG='" + log + "';"
        "'" + player + "' & pid=$!;"
        "win=; for i in $(seq 100); do win=$(xdotool search --onlyvisible --name '[Tt]amboro' 2>/dev/null | head -1);"
        " [ -n \"$win\" ] && break; sleep 0.1; done;"
        "[ -n \"$win\" ] || { kill $pid; exit 3; };"
        "sleep 1; xdotool mousemove --window $win 40 240 click 1;"
        "for i in $(seq 50); do grep -q 'PLAY FROM=01:00:00:00' '" + log + "' && break; sleep 0.1; done;"
        "kill -TERM $pid; wait $pid; grep -q 'PLAY FROM=01:00:00:00' '" + log + "'";
    // Each test process looks for a free X display from its own number, so
    // two tests starting X servers at once do not race for the same one.
    const std::string command = "xvfb-run -a -n " + std::to_string(100 + getpid() % 400) +
                                " -s '-screen 0 1024x768x24' bash -c \"" +
                                [&] {
                                    std::string escaped;
                                    for (char ch : script) {
                                        if (ch == '"' || ch == '$' || ch == '\\' || ch == '`')
                                            escaped += '\\';
                                        escaped += ch;
                                    }
                                    return escaped;
                                }() +
                                "\"";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << testing_support::ReadFile(log);
}

}  // namespace
