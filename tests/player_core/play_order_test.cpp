// A disc played from Play to the end of its order: one play request per
// entry, from the track's start to its length, each ended by its
// notification; nothing after the last entry; with repeat the order starts
// again.
#include "player_fixture.h"

namespace player_test {
namespace {

const std::string kThreeTracks = Disc({"0:10:00", "0:05:40", "0:07:00"});

class PlayOrderTest : public PlayerTest {};

TEST_F(PlayOrderTest, PlaysEveryEntryToItsLengthAndStopsAtTheEnd) {
    Start(kThreeTracks);
    const size_t mark = LogSize();
    ASSERT_EQ(Send(CMD_PLAY), COMMAND_DONE);
    EXPECT_EQ(S().currentTrack, 1);
    EXPECT_EQ(S().isPlaying, 1);
    EXPECT_EQ(S().statusStringId, 12);

    Wait(30000);

    const std::vector<std::string> expected = {
        "PLAY FROM=01:00:00:00 TO=01:00:10:00 NOTIFY -> 0",
        "NOTIFY SUCCESSFUL",
        // The request ends at the track's true end, its frames included.
        "PLAY FROM=02:00:00:00 TO=02:00:05:40 NOTIFY -> 0",
        "NOTIFY SUCCESSFUL",
        "PLAY FROM=03:00:00:00 TO=03:00:07:00 NOTIFY -> 0",
        "NOTIFY SUCCESSFUL",
    };
    EXPECT_EQ(LogLines({"PLAY", "NOTIFY", "STOP", "PAUSE", "SEEK"}, mark), expected) << DevLog();

    // Each entry asked for its track's length before its request.
    const auto lengths = LogLines({"STATUS LENGTH TRACK="}, mark);
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_EQ(lengths[1], "STATUS LENGTH TRACK=2 -> 00:05:40");

    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().currentTrack, -1);
    EXPECT_EQ(S().timeCounterRunning, 0);
    EXPECT_EQ(S().statusStringId, 11);
    EXPECT_EQ(S().discLoaded, 1);
}

TEST_F(PlayOrderTest, WithRepeatTheOrderStartsAgain) {
    Start(kThreeTracks);
    Configure(kThreeTracks, "repeat=1\r\n");
    ASSERT_EQ(S().repeatAtEnd, 1);

    const size_t mark = LogSize();
    ASSERT_EQ(Send(CMD_PLAY), COMMAND_DONE);
    Wait(23000);  // the order (22.5 s) and a little into the next round

    const std::vector<std::string> expected = {
        "PLAY FROM=01:00:00:00 TO=01:00:10:00 NOTIFY -> 0",
        "PLAY FROM=02:00:00:00 TO=02:00:05:40 NOTIFY -> 0",
        "PLAY FROM=03:00:00:00 TO=03:00:07:00 NOTIFY -> 0",
        "PLAY FROM=01:00:00:00 TO=01:00:10:00 NOTIFY -> 0",
    };
    EXPECT_EQ(Plays(mark), expected) << DevLog();
    EXPECT_EQ(S().currentTrack, 1);
    EXPECT_EQ(S().playIndex, 0);
    EXPECT_EQ(S().isPlaying, 1);
}

TEST_F(PlayOrderTest, ProgramOrderPlaysTheProgramsEntries) {
    Start(kThreeTracks);
    Configure(kThreeTracks, "startup=1\r\nprogram=030103\r\n");
    ASSERT_EQ(S().programCount, 3);

    const size_t mark = LogSize();
    ASSERT_EQ(Send(CMD_PLAY), COMMAND_DONE);
    Wait(30000);
    const std::vector<std::string> expected = {
        "PLAY FROM=03:00:00:00 TO=03:00:07:00 NOTIFY -> 0",
        "PLAY FROM=01:00:00:00 TO=01:00:10:00 NOTIFY -> 0",
        "PLAY FROM=03:00:00:00 TO=03:00:07:00 NOTIFY -> 0",
    };
    EXPECT_EQ(Plays(mark), expected) << DevLog();
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().currentTrack, -1);
}

}  // namespace
}  // namespace player_test
