// Disc detection and disc load: the identifier, the settings read at each
// load, the grid's range, the first load and the disc poll.
#include "player_fixture.h"

#include <cstdio>

namespace player_test {
namespace {

// The identifier a test expects is worked out from the device's own logged answer, so the tests
// hold whatever length the device reports for a disc.
class DiscLoadTest : public PlayerTest {
protected:
    // The identifier from what the device answered: the disc's MSF length
    // (the first whole-disc length query) plus its track count.
    std::string IdFromLog(int tracks) {
        const std::string log = DevLog();
        // Only the first such answer in the log is read, so the helper suits a test that has
        // loaded a single disc.
        const std::string answer = "STATUS LENGTH -> ";
        const size_t at = log.find(answer);
        long m = 0, sec = 0, f = 0;
        // An EXPECT is used because an ASSERT cannot stand in a function that returns a value. The
        // search result is tested first, so sscanf never starts from a position that was not
        // found; on failure the three numbers may stay 0.
        EXPECT_TRUE(at != std::string::npos &&
                    std::sscanf(log.c_str() + at + answer.size(), "%ld:%ld:%ld", &m, &sec, &f) == 3)
            << log;
        // Minutes go in the low byte, seconds in the next, frames in the third. An answer of
        // 10:26:41 gives 10 + 26 * 256 + 41 * 65536 = 2693642, and with 3 tracks the identifier is
        // 2693645.
        const long msf = m | (sec << 8) | (f << 16);
        return std::to_string(msf + tracks);
    }
};

TEST_F(DiscLoadTest, TheIdentifierIsThePackedLengthPlusTheTrackCount) {
    Start(Disc({"3:25:12", "4:01:30", "2:59:74"}));
    EXPECT_EQ(S().discLoaded, 1);
    EXPECT_EQ(S().trackCount, 3);
    EXPECT_EQ(std::string(S().discId), IdFromLog(3));
    // With 0 tracks the helper returns the packed length alone, so discLength is held in packed
    // form and is not a count of frames or seconds.
    EXPECT_EQ(S().discLength, std::stol(IdFromLog(0)));
}

TEST_F(DiscLoadTest, ADiscSeenForTheFirstTimeReadsTheDefaults) {
    Start(Disc({"1:00:00", "1:00:00"}));
    EXPECT_STREQ(S().discName, "Untitled");
    EXPECT_STREQ(S().discAuthor, "");
    EXPECT_STREQ(S().discCategory, "");
    EXPECT_STREQ(S().discLocation, "");
    EXPECT_EQ(S().programCount, 0);
    EXPECT_EQ(S().playProgram, 0);
    EXPECT_EQ(S().repeatAtEnd, 0);
    EXPECT_EQ(S().scanTime, 3);
    EXPECT_EQ(S().localVolStartup, 1);
    EXPECT_EQ(S().globalVolStartup, 0);
    EXPECT_EQ(S().audioSource, 1);
    EXPECT_EQ(S().currentTrack, -1);
    EXPECT_EQ(S().gridScrollLimit, 1);
    EXPECT_EQ(S().positionMin, 1);
    // The load sets the time format last.
    const auto sets = LogLines({"SET"});
    // This must stop the test when it fails, since back() on an empty vector is undefined.
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.back(), "SET TIME_FORMAT=TMSF -> 0");
    // Reading writes nothing.
    EXPECT_EQ(Ini(), "");
}

TEST_F(DiscLoadTest, GlobalAndDiscSettingsAreReadAtEveryLoad) {
    Start(Disc({"1:00:00", "1:00:00"}));
    // Nearly every value here differs from the default the test above expects (scantime 7 against
    // 3, audiosource 2 against 1), so a load that kept the old settings would fail. The key
    // volstartup stands in both texts with opposite values, which shows that the disc's and the
    // global one are kept apart.
    Configure(Disc({"1:00:00", "1:00:00"}),
              "repeat=1\r\nstopplay=1\r\nscantime=7\r\nvolstartup=0\r\nsetlocal=1\r\ncontrol=2\r\n",
              "audiosource=2\r\ndirection=1\r\nvolstartup=1\r\nstartplay=1\r\nnomini=1\r\n");
    EXPECT_EQ(S().repeatAtEnd, 1);
    EXPECT_EQ(S().stopOnExit, 1);
    EXPECT_EQ(S().scanTime, 7);
    EXPECT_EQ(S().localVolStartup, 0);
    EXPECT_EQ(S().setLocal, 1);
    EXPECT_EQ(S().localControl, 2);
    EXPECT_EQ(S().audioSource, 2);
    EXPECT_EQ(S().showRemainingTime, 1);
    EXPECT_EQ(S().globalVolStartup, 1);
    EXPECT_EQ(S().startPlayOnStartup, 1);
    EXPECT_EQ(S().excludeMiniTips, 1);
}

TEST_F(DiscLoadTest, AStoredAudioSourceOfZeroIsTakenAsOne) {
    Start(Disc({"1:00:00"}));
    // The key is present with the value 0, which is another case than a missing key: the default
    // alone would not turn it into 1.
    Configure(Disc({"1:00:00"}), "", "audiosource=0\r\n");
    EXPECT_EQ(S().audioSource, 1);
}

TEST_F(DiscLoadTest, DiscsWhoseMinutesPlusTracksAgreeShareOneIdentifierAndSection) {
    // Three minutes plus 3 tracks and two minutes plus 4 tracks both make 6 in the low byte, while
    // the seconds and frames of the two lengths are equal. The sums therefore agree although the
    // discs differ.
    const std::string a = Disc({"1:00:00", "1:00:00", "1:00:00"});
    const std::string b = Disc({"0:30:00", "0:30:00", "0:30:00", "0:30:00"});
    Start(a);
    const std::string id = S().discId;
    WriteIni("[" + id + "]\r\nname=Shared\r\n");
    Reinsert(b, "b.txt");
    ASSERT_EQ(S().discLoaded, 1);
    EXPECT_EQ(S().trackCount, 4);
    EXPECT_EQ(std::string(S().discId), id);
    EXPECT_STREQ(S().discName, "Shared");
}

TEST_F(DiscLoadTest, TheSameDiscReinsertedGetsItsRecordsAgain) {
    const std::string disc = Disc({"2:00:00", "3:00:00"});
    Start(disc);
    const std::string id = S().discId;
    WriteIni("[" + id + "]\r\nname=Kept\r\n 2=Second\r\n");
    Eject();
    // The poll must have time to see the empty drive; otherwise the disc put back would not be a
    // fresh load and the cleared state could not be checked.
    Wait(3000);
    EXPECT_EQ(S().discLoaded, 0);
    // A reset leaves the name empty, whereas a loaded disc without a stored name is called
    // "Untitled".
    EXPECT_STREQ(S().discName, "");
    Insert(disc, "again.txt");
    Wait(3000);
    EXPECT_EQ(std::string(S().discId), id);
    EXPECT_STREQ(S().discName, "Kept");
}

TEST_F(DiscLoadTest, AnEmptyDriveWarnsOnceAndADiscPutInLaterLoadsQuietly) {
    Start("", 1);
    EXPECT_TRUE(BoxSaid(0, "Unable to open CD Audio Device.  Please Make Sure CD is inserted "
                           "corrected or no other program is currently playing the CD."));
    EXPECT_EQ(S().discLoaded, 0);
    Wait(6000);  // polls find nothing and say nothing
    EXPECT_EQ(S().discLoaded, 0);
    Insert(Disc({"1:00:00", "1:00:00"}));
    Wait(3000);  // no box expected: one would stop this wait
    EXPECT_EQ(S().discLoaded, 1);
    EXPECT_EQ(S().trackCount, 2);
    EXPECT_EQ(Send(CMD_PLAY), COMMAND_DONE);
    EXPECT_EQ(S().isPlaying, 1);
}

TEST_F(DiscLoadTest, ADiscAlreadyPlayingIsStoppedAtStart) {
    Start(Disc({"1:00:00", "1:00:00"}, {"playing"}));
    const auto lines = LogLines({"STATUS MODE", "STOP"});
    // The exact count matters twice: it makes the two indexes below valid, and it shows that the
    // start asks for the mode once and stops the disc once.
    ASSERT_EQ(lines.size(), 2u) << DevLog();
    // 526 is MCI_MODE_PLAY, the answer that makes the player send the STOP that follows.
    EXPECT_EQ(lines[0], "STATUS MODE -> 526");
    EXPECT_EQ(lines[1], "STOP -> 0");
    EXPECT_EQ(S().discLoaded, 1);
}

TEST_F(DiscLoadTest, ADiscTakenOutWhilePlayingResetsThePlayer) {
    Start(Disc({"1:00:00", "1:00:00"}));
    Send(CMD_PLAY);
    Wait(2000);
    ASSERT_EQ(S().timeCounterRunning, 1);
    // The mark is taken after the play command, so that its own PLAY line does not count among the
    // requests looked for after the eject.
    const size_t mark = LogSize();
    Eject();
    Wait(3000);
    EXPECT_EQ(S().discLoaded, 0);
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().timeCounterRunning, 0);
    EXPECT_EQ(S().trackCount, 0);
    EXPECT_STREQ(S().discId, "");
    // The player asks nothing of the device, and the time counter is gone.
    EXPECT_TRUE(LogLines({"PLAY", "STOP", "PAUSE"}, mark).empty()) << DevLog();
    // A second mark leaves out the position queries made while the disc was still playing; only a
    // time counter that outlived the reset could add one now.
    const size_t later = LogSize();
    Wait(5000);
    EXPECT_TRUE(LogLines({"STATUS POSITION"}, later).empty()) << DevLog();
    // The reset must also free the disc's records, or each change of disc would leave blocks
    // behind.
    EXPECT_EQ(plat::LiveGlobalBlocks(), 0u);
    EXPECT_EQ(Send(CMD_PLAY), 0);
}

// A disc whose length or track count cannot be read is not loaded (not
// shown with -1 tracks, nor filed under an identifier made from -1); the
// disc poll keeps trying, and a readable disc then loads.
class UnreadableDiscTest : public DiscLoadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableDiscTest, IsNotLoadedAndThePollTriesAgain) {
    // Starting with an empty drive makes the disc poll, and not the load at start, meet the
    // unreadable disc.
    Start("", 1);
    const size_t mark = LogSize();
    Insert(Disc({"1:00:00", "1:00:00"}, {GetParam()}));
    Wait(3000);  // silently: a box would stop this wait
    EXPECT_EQ(S().discLoaded, 0);
    EXPECT_EQ(S().trackCount, 0);
    EXPECT_STREQ(S().discId, "");
    EXPECT_EQ(Send(CMD_PLAY), 0);
    Wait(6000);
    EXPECT_EQ(S().discLoaded, 0);
    // Nine seconds have passed since the disc went in, and three queries mean one try every three
    // seconds. The track count is asked for in both cases, also when it is the length that fails.
    EXPECT_EQ(LogLines({"STATUS NUMBER_OF_TRACKS"}, mark).size(), 3u) << DevLog();
    EXPECT_TRUE(LogLines({"PLAY"}, mark).empty());
    EXPECT_EQ(Ini(), "");

    Reinsert(Disc({"1:00:00", "1:00:00"}), "readable.txt");
    EXPECT_EQ(S().discLoaded, 1);
    EXPECT_EQ(S().trackCount, 2);
}

INSTANTIATE_TEST_SUITE_P(DiscLoad, UnreadableDiscTest,
                         ::testing::Values("fail status tracks", "fail status length"),
                         [](const auto& info) {
                             // GoogleTest allows no spaces in a test's name, so the parameter text
                             // cannot serve as the name itself.
                             return std::string(info.param).find("tracks") != std::string::npos
                                        ? "TrackCount" : "Length";
                         });

// One position is enough for up to 30 entries, and every further 15 or part of 15 adds one. 99
// tracks are 69 over, which takes five more, so the limit is 6. The cases sit on both sides of the
// steps at 30 and 45.
struct GridCase {
    int tracks;
    uint16_t limit;
};
std::ostream& operator<<(std::ostream& o, const GridCase& c) {
    return o << c.tracks << " tracks, " << c.limit << " positions";
}

class GridRangeTest : public PlayerTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridRangeTest, FollowsTheNumberOfEntries) {
    const GridCase c = GetParam();
    Start(Disc(std::vector<std::string>(c.tracks, "0:05:00")));
    EXPECT_EQ(S().gridScrollLimit, c.limit);
    EXPECT_EQ(S().gridScrollMin, 0);
    EXPECT_EQ(S().gridTopRow, 0);
}

INSTANTIATE_TEST_SUITE_P(DiscOrder, GridRangeTest,
                         ::testing::Values(GridCase{30, 1}, GridCase{31, 2}, GridCase{45, 2},
                                           GridCase{46, 3}, GridCase{99, 6}),
                         [](const auto& info) { return std::to_string(info.param.tracks) + "Tracks"; });

TEST_F(DiscLoadTest, InProgramOrderTheGridFollowsTheProgram) {
    const std::string five = Disc(std::vector<std::string>(5, "0:05:00"));
    Start(five);
    std::string program;
    // Each entry takes two digits, hence the leading 0. The 31 entries run 01 to 05 over and over,
    // one more than fits a single position, while the disc's five tracks alone would give a limit
    // of 1.
    for (int i = 0; i < 31; ++i) program += "0" + std::to_string(i % 5 + 1);
    Configure(five, "startup=1\r\nprogram=" + program + "\r\n");
    EXPECT_EQ(S().programCount, 31);
    EXPECT_EQ(S().gridScrollLimit, 2);

    // The same program in disc order: the five tracks.
    Configure(five, "program=" + program + "\r\n");
    // Without startup=1 the program is stored but not the order in use, so its 31 entries must not
    // widen the range.
    EXPECT_EQ(S().gridScrollLimit, 1);
}

TEST_F(DiscLoadTest, AShortProgramOnALongDiscDoesNotScroll) {
    const std::string forty = Disc(std::vector<std::string>(40, "0:05:00"));
    Start(forty);
    EXPECT_EQ(S().gridScrollLimit, 2);
    // The entries are 40, 39 and 1. The range has to shrink from the 2 positions of the forty
    // tracks to 1, so a limit left over from the previous load would show here.
    Configure(forty, "startup=1\r\nprogram=403901\r\n");
    EXPECT_EQ(S().programCount, 3);
    EXPECT_EQ(S().gridScrollLimit, 1);
}

}  // namespace
}  // namespace player_test
