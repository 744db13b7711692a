// The face, DiscState and the drive agree after every disc load: a disc
// that comes into the drive already playing (another program's play) is
// stopped by the load, as at start-up, so the face that shows it stopped
// tells the truth and Stop and Play act on the drive.
#include "face_fixture.h"

#include "drives/drive.h"

namespace face_test {
namespace {

using plat::drives::Mode;

const std::string kPlaying =
    player_test::Disc({"0:20:00", "0:20:00", "0:20:00"}, {"playing"});

struct LoadCase {
    const char* name;
    const char* atStart;  // the disc at start ("" an empty drive)
    const char* before;   // keys before the disc is taken out (when there is one) and the playing one put in
};
std::ostream& operator<<(std::ostream& o, const LoadCase& c) { return o << c.name; }

class LoadAgreementTest : public FaceTest, public ::testing::WithParamInterface<LoadCase> {
protected:
    static Mode DriveMode() { return plat::drives::Current()->CurrentMode(); }
};

TEST_P(LoadAgreementTest, ADiscThatComesInPlayingIsStoppedByTheLoad) {
    const LoadCase& c = GetParam();
    const bool empty = std::string(c.atStart).empty();
    Start(empty ? "" : Tracks(2), empty ? 1 : 0);
    Do(c.before);
    if (!empty) Do("eject\nwait 3000\n");
    const size_t log = LogSize();
    Insert(kPlaying, "playing.txt");
    ASSERT_EQ(DriveMode(), Mode::Playing) << "the drive plays the disc it was given";
    Wait(3000);
    ASSERT_EQ(S().discLoaded, 1);
    EXPECT_EQ(S().trackCount, 3);
    // The load asked the drive's mode and stopped it before reading the disc.
    const auto lines = LogLines({"STATUS MODE", "STOP", "STATUS LENGTH"}, log);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "STATUS MODE -> 526");
    EXPECT_EQ(lines[1], "STOP -> 0");
    EXPECT_EQ(lines[2], "STATUS LENGTH -> 01:00:00");
    EXPECT_EQ(DriveMode(), Mode::Stopped);
    EXPECT_EQ(S().isPlaying, 0);
    if (!S().miniLayout) {
        EXPECT_EQ(S().statusStringId, 11);
        EXPECT_GT(Count(statusTextRect, RED), 0) << "\"Stopped\" in red";
    }
    // Play plays the first track; Stop stops the drive.
    Key("P");
    Wait(1000);
    EXPECT_EQ(DriveMode(), Mode::Playing);
    EXPECT_EQ(Plays(log).back(), "PLAY FROM=01:00:00:00 TO=01:00:20:00 NOTIFY -> 0");
    Key("S");
    EXPECT_EQ(DriveMode(), Mode::Stopped);
    EXPECT_EQ(S().isPlaying, 0);
}

const LoadCase kLoads[] = {
    {"IntoAnEmptyDrive", "", ""},
    {"AfterTheDiscThatPlayedWasTakenOut", "disc", "key P\nwait 1000\n"},
    {"AfterTheDiscThatWasPausedWasTakenOut", "disc", "key P\nwait 1000\nkey U\n"},
    {"InTheMiniLayout", "disc", "key M\nkey P\nwait 1000\n"},
};
INSTANTIATE_TEST_SUITE_P(Face, LoadAgreementTest, ::testing::ValuesIn(kLoads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace face_test
