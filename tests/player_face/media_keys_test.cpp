// The media keys (the keyboard's, and the desktop's media controls, which
// send the same keys) act exactly as the command letters do: the built
// player is run twice with the same automation script, once with the
// letters and once with the media keys in their place, and the device log,
// the window dump and the screen come out the same.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// One script line: `line` with "%K" standing for the media key in one run
// and for the letter it stands for, in the state the player is in then, in
// the other.
struct Step {
    const char* line;
    const char* media = "";
    const char* letter = "";
};
Step Media(const char* media, const char* letter) { return Step{"key %K\nwait 300", media, letter}; }
Step Both(const char* line) { return Step{line}; }

struct Case {
    const char* name;
    const char* disc;  // the simulated disc's lines
    std::vector<Step> steps;
};

std::string RunPlayer(const testing_support::TempRoot& root, const std::string& tag, const Case& c,
                bool media, std::string* dump, std::string* shot) {
    const std::string dir = root.File(tag);
    std::string script;
    for (const Step& s : c.steps) {
        std::string line = s.line;
        if (size_t at = line.find("%K"); at != std::string::npos)
            line.replace(at, 2, media ? s.media : s.letter);
        script += line + "\n";
    }
    script += "dump " + dir + "/dump.json\nshot " + dir + "/face.png\n";
    testing_support::WriteFile(root.File(tag + ".script"), script);
    testing_support::WriteFile(root.File("disc.txt"), c.disc);
    const std::string player = std::string(TAMBORO_BUILD_DIR) + "/player/tamboro";
    const std::string command = "mkdir -p '" + dir + "' && cd '" + dir +
                                "' && env -u DISPLAY TAMBORO_ROOT='" + dir + "' TAMBORO_SCRIPT='" +
                                root.File(tag + ".script") + "' TAMBORO_CDROM='sim:" + root.File("disc.txt") +
                                "' TAMBORO_DEVLOG='" + dir + "/devlog.txt' '" + player + "' 2>'" + dir +
                                "/stderr.txt'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << testing_support::ReadFile(dir + "/stderr.txt");
    *dump = testing_support::ReadFile(dir + "/dump.json");
    *shot = testing_support::ReadFile(dir + "/face.png") + testing_support::ReadFile(dir + "/held.png");
    return testing_support::ReadFile(dir + "/devlog.txt");
}

class MediaKeys : public testing::TestWithParam<Case> {};

TEST_P(MediaKeys, ActAsTheLettersInEveryState) {
    testing_support::TempRoot root;
    std::string lettersDump, lettersShot, mediaDump, mediaShot;
    const std::string letters = RunPlayer(root, "letters", GetParam(), false, &lettersDump, &lettersShot);
    const std::string media = RunPlayer(root, "media", GetParam(), true, &mediaDump, &mediaShot);
    ASSERT_FALSE(letters.empty());
    EXPECT_NE(letters.find("PLAY FROM"), std::string::npos) << letters;  // the case does something
    EXPECT_EQ(media, letters);
    EXPECT_EQ(mediaDump, lettersDump);
    EXPECT_TRUE(mediaShot == lettersShot && !mediaShot.empty()) << "the screens differ";
}

const char* const kDisc = "track 02:00:00\ntrack 02:00:00\ntrack 02:00:00\n";

INSTANTIATE_TEST_SUITE_P(
    Player, MediaKeys,
    testing::Values(
        // Play/pause is Play while stopped and Pause while playing or paused.
        Case{"PlayPauseResumeNextPreviousStop", kDisc,
             {Both("wait 500"), Media("MEDIA_PLAY_PAUSE", "P"), Both("wait 2000"),
              Media("MEDIA_PLAY_PAUSE", "U"), Media("MEDIA_PLAY_PAUSE", "U"), Both("wait 1000"),
              Media("MEDIA_NEXT", "N"), Media("MEDIA_PREV", "E"), Media("MEDIA_STOP", "S"),
              Media("MEDIA_PLAY_PAUSE", "P")}},
        Case{"FastForwardAndScanTakePause", kDisc,
             {Both("wait 500"), Both("key P"), Both("wait 1000"), Both("key F"),
              Media("MEDIA_PLAY_PAUSE", "U"), Media("MEDIA_PLAY_PAUSE", "U"), Both("key C"),
              Both("wait 1000"), Media("MEDIA_PLAY_PAUSE", "U"), Media("MEDIA_STOP", "S")}},
        Case{"MiniLayout", kDisc,
             {Both("wait 500"), Both("key M"), Media("MEDIA_PLAY_PAUSE", "P"), Both("wait 1500"),
              Media("MEDIA_PLAY_PAUSE", "U"), Media("MEDIA_NEXT", "N"), Media("MEDIA_STOP", "S")}},
        // A key held down shows its button pressed, and the release sends
        // the command, for the media key as for its letter.
        Case{"HeldDownThenReleased", kDisc,
             {Both("wait 500"), Step{"keydown %K", "MEDIA_PLAY_PAUSE", "P"}, Both("wait 500"),
              Both("shot held.png"), Step{"keyup %K", "MEDIA_PLAY_PAUSE", "P"}, Both("wait 1000")}},
        Case{"StillHeldAtTheEnd", kDisc,
             {Both("wait 500"), Both("key P"), Both("wait 500"),
              Step{"keydown %K", "MEDIA_STOP", "S"}, Both("wait 500")}}),
    [](const auto& info) { return std::string(info.param.name); });

// With a dialog of the player open (and focused), the media keys still act
// on the player as they do on its main window; the dialog stays.
TEST(MediaKeysOverADialog, ActOnTheMainWindow) {
    testing_support::TempRoot root;
    const Case c{"OverADialog", kDisc,
                 {Both("wait 500"), Both("key A"), Both("wait 300"), Both("key MEDIA_PLAY_PAUSE"), Both("wait 1000"),
                  Both("key MEDIA_NEXT"), Both("wait 500")}};
    std::string dump, shot;
    const std::string log = RunPlayer(root, "dialog", c, true, &dump, &shot);
    EXPECT_NE(log.find("PLAY FROM=01:00:00:00"), std::string::npos) << log;
    EXPECT_NE(log.find("PLAY FROM=02:00:00:00"), std::string::npos) << log;
    EXPECT_NE(dump.find("CD PLAYER"), std::string::npos) << "the About box is gone";
}

}  // namespace

