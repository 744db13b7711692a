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
    if (!Have("Xvfb")) GTEST_SKIP() << "no Xvfb";
    if (!Have("xdotool")) GTEST_SKIP() << "no xdotool";
    testing_support::TempRoot root;
    const std::string log = root.File("devlog.txt");
    const std::string shot = testing_support::ScreenshotPath("sdl-face.png");
    // One shell: a private X server, which picks a free display itself and
    // says which once it takes connections (tests starting servers at once
    // never race for one), and is not reset when its last client leaves
    // (the player's first look at the display is such a client, and its
    // next connection would find the server resetting); the player in the background; once it has read
    // the disc, the click at the Play button's centre (client (38, 219), the
    // window at (1, 1) with its border and caption, the host window at scale
    // 1); then a look at the device log, and the player ended with SIGTERM.
    const std::string player = std::string(TAMBORO_BUILD_DIR) + "/player/tamboro";
    const std::string display = root.File("display");
    const std::string script =
        "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>'" + display + "' 2>/dev/null & xs=$!;"
        "for i in $(seq 100); do [ -s '" + display + "' ] && break; sleep 0.1; done;"
        "[ -s '" + display + "' ] || { kill $xs; exit 4; };"
        "export DISPLAY=:$(head -n 1 '" + display + "');"
        "export TAMBORO_HOST=sdl TAMBORO_DESKTOP=virtual TAMBORO_SCALE=1 TAMBORO_CDROM=demo SDL_AUDIODRIVER=dummy "
        "SDL_VIDEODRIVER= ASAN_OPTIONS=detect_leaks=0 TAMBORO_DEVLOG='" + log + "';"
        "'" + player + "' & pid=$!;"
        "win=; for i in $(seq 100); do win=$(xdotool search --onlyvisible --name '[Tt]amboro' 2>/dev/null | head -1);"
        " [ -n \"$win\" ] && break; sleep 0.1; done;"
        "[ -n \"$win\" ] || { kill $pid $xs; exit 3; };"
        "for i in $(seq 100); do grep -q 'NUMBER_OF_TRACKS' '" + log + "' && break; sleep 0.1; done;"
        "xdotool mousemove --window $win 40 240 click 1;"
        "for i in $(seq 50); do grep -q 'PLAY FROM=01:00:00:00' '" + log + "' && break; sleep 0.1; done;"
        "kill -TERM $pid; wait $pid; kill $xs; grep -q 'PLAY FROM=01:00:00:00' '" + log + "'";
    const std::string command = "bash -c \"" +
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
