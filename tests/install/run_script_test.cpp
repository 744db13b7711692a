// scripts/run hands the player its command line, a DISC named relatively
// taken from where the user stands, not from the source tree it goes to.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

using testing_support::ReadFile;
using testing_support::TempRoot;
using testing_support::WriteFile;

TEST(RunScript, PassesTheDiscOnFromWhereTheUserStands) {
    // scripts/run builds and starts build/ of the source tree: only that
    // build may be used (a sanitizer build's tests would build another).
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::equivalent(fs::path(TAMBORO_SOURCE_DIR) / "build", TAMBORO_BUILD_DIR, ec))
        GTEST_SKIP() << "scripts/run starts the source tree's build/, and this is another build";
    TempRoot root;
    fs::create_directories(root.File("Musique"));
    WriteFile(root.File("Musique/disc.bin"), std::string(2352 * 75 * 6, '\0'));
    WriteFile(root.File("Musique/Très bien.cue"),
              "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n");
    WriteFile(root.File("play.script"), "wait 3500\nkey P\nwait 1000\n");
    const std::string command = "cd '" + root.path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY TAMBORO_CDROM=demo " +
                                "TAMBORO_SCRIPT='" + root.File("play.script") + "' TAMBORO_DEVLOG='" +
                                root.File("dev.log") + "' '" TAMBORO_SOURCE_DIR "/scripts/run' 'Musique/Très bien.cue' " +
                                ">'" + root.File("out.txt") + "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(root.File("out.txt"));
    const std::string log = ReadFile(root.File("dev.log"));
    EXPECT_NE(log.find("STATUS NUMBER_OF_TRACKS -> 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PLAY FROM=01:00:00:00 TO=01:00:04:00 NOTIFY -> 0"), std::string::npos) << log;

    // A wrong DISC is the player's own message, naming it as given.
    status = std::system(("cd '" + root.path() + "' && '" TAMBORO_SOURCE_DIR "/scripts/run' missing.cue >'" +
                          root.File("out.txt") + "' 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_NE(ReadFile(root.File("out.txt")).find("missing.cue': no such file"), std::string::npos)
        << ReadFile(root.File("out.txt"));
}
