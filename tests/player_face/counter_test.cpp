// The time counter on the face: fast forward and rewind across the ends of
// entries, the remaining time, and the position bar's steps and bounds.
#include "face_fixture.h"

#include "playback/time_counter.h"

namespace face_test {
namespace {

class CounterTest : public FaceTest {
protected:
    // The counter as "M:SS".
    std::string Counter() const {
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d", S().elapsedMinutes, S().elapsedSeconds);
        return text;
    }
    std::vector<uint32_t> TimeBox() const { return Block(timeBoxRect); }
};

TEST_F(CounterTest, FastForwardRunsOnIntoTheNextEntry) {
    Start(player_test::Disc({"4:00:00", "3:00:00"}));
    Key("P");
    Do("wait 238000\n");
    ASSERT_EQ(Counter(), "3:58");
    const size_t log = LogSize();
    Key("F");
    EXPECT_EQ(S().statusStringId, 14);
    Do("wait 25\n");
    EXPECT_EQ(Counter(), "3:59");
    EXPECT_EQ(S().currentTrack, 1);
    Do("wait 25\n");
    EXPECT_EQ(S().currentTrack, 2);
    EXPECT_EQ(Counter(), "0:00");
    EXPECT_EQ(S().transportMode, TRANSPORT_FASTFORWARD);
    // The drive is not asked to play while the counter winds.
    EXPECT_TRUE(Plays(log).empty());
    // The second entry's cell is the current one now.
    EXPECT_GT(Count({38, 72, 57, 87}, CELL_BLUE_PIXEL), 0);
    Do("wait 250\n");
    EXPECT_EQ(Counter(), "0:10");
    Key("F");
    EXPECT_EQ(Plays(log), std::vector<std::string>{"PLAY FROM=02:00:10:00 TO=02:03:00:00 NOTIFY -> 0"});
    EXPECT_EQ(S().statusStringId, 12);
}

TEST_F(CounterTest, RewindRunsBackIntoThePreviousEntryFromItsEnd) {
    Start(player_test::Disc({"4:00:00", "3:00:00"}));
    Key("P");
    Key("N");
    ASSERT_EQ(S().currentTrack, 2);
    Do("wait 2000\n");
    ASSERT_EQ(Counter(), "0:02");
    Key("R");
    Do("wait 25\n");
    EXPECT_EQ(Counter(), "0:01");
    Do("wait 25\n");
    EXPECT_EQ(S().currentTrack, 1);
    EXPECT_EQ(Counter(), "4:00");
    EXPECT_EQ(S().transportMode, TRANSPORT_REWIND);
    Do("wait 25\n");
    EXPECT_EQ(Counter(), "3:59");
    EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_POSITIONBAR), SB_CTL), 239);
}

TEST_F(CounterTest, RewindThroughTheFirstEntryStops) {
    Start(player_test::Disc({"4:00:00", "3:00:00"}));
    Key("P");
    Key("R");  // at 0:00: the first tick steps back, and there is no entry
    Do("wait 25\n");
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().currentTrack, -1);
    EXPECT_EQ(S().statusStringId, 11);
    EXPECT_GT(Count(timeBoxRect, RED), 10);  // 00:00 in red
}

TEST_F(CounterTest, TheRemainingViewCountsDownTheTrack) {
    Start(player_test::Disc({"3:30:00"}));
    Key("P");
    Do("wait 70000\n");
    ASSERT_EQ(Counter(), "1:10");
    Key("T");
    Do("wait 10\n");
    // 3:30 - 1:10: the box shows what the elapsed view shows at 2:20.
    const std::vector<uint32_t> remaining = TimeBox();
    EXPECT_GT(Count(timeBoxRect, GREEN), 10);
    Key("T");
    Do("wait 70000\n");
    ASSERT_EQ(Counter(), "2:20");
    EXPECT_EQ(TimeBox(), remaining);
}

// A track that ends mid-second (0:10 and 40 frames) is 0:11 to the face
// wherever its end counts: the position bar spans it, the remaining view
// counts down to it, and fast forward leaves the entry only there.
TEST_F(CounterTest, ATrackEndingMidSecondEndsInItsLastFraction) {
    Start(player_test::Disc({"0:10:40", "0:05:00"}));
    Key("P");
    int low = -1, high = -1;
    GetScrollRange(FaceChildWindow(FACE_POSITIONBAR), SB_CTL, &low, &high);
    EXPECT_EQ(high, 11);
    Key("T");
    int16_t minutes = -1, seconds = -1;
    CounterDisplay(&minutes, &seconds);
    EXPECT_EQ(minutes * 60 + seconds, 11);
    Do("wait 10000\n");
    ASSERT_EQ(Counter(), "0:10");
    CounterDisplay(&minutes, &seconds);
    EXPECT_EQ(seconds, 1) << "0.53 s are still to play";
    Do("wait 200\n");
    EXPECT_EQ(S().currentTrack, 1) << "the track's last fraction plays";
    Do("wait 400\n");
    EXPECT_EQ(S().currentTrack, 2);

    // Fast forward from 0:08 of the first track: 0:09, 0:10, then its end.
    Key("S");
    Key("P");
    Do("wait 8000\n");
    ASSERT_EQ(Counter(), "0:08");
    Key("F");
    Do("wait 50\n");
    EXPECT_EQ(Counter(), "0:10");
    EXPECT_EQ(S().currentTrack, 1);
    Do("wait 25\n");
    EXPECT_EQ(S().currentTrack, 2);
    EXPECT_EQ(Counter(), "0:00");
}

// ---- The position bar ------------------------------------------------------

struct StepCase {
    const char* name;
    int at;            // seconds into the 0:21:40 track when the key comes
    const char* key;   // a key in the focused position bar
    int to;            // the counter's seconds afterwards (-1: unchanged)
};

std::ostream& operator<<(std::ostream& o, const StepCase& c) { return o << c.name; }

const std::vector<StepCase> kSteps = {
    {"LineRight", 5, "RIGHT", 6},
    {"LineLeft", 5, "LEFT", 4},
    {"PageRight", 5, "NEXT", 15},
    {"PageLeft", 15, "PRIOR", 5},
    // The bar ends at the track's true end rounded up (21.53 s: 22):
    // reached, not passed.
    {"LineRightToTheLastWholeSecond", 20, "RIGHT", 21},
    {"LineRightToTheEnd", 21, "RIGHT", 22},
    {"PageRightPastTheEnd", 13, "NEXT", -1},
    {"PageLeftInTheFirstTenSeconds", 9, "PRIOR", -1},
    {"LineLeftToTheFirstSecond", 2, "LEFT", 1},
    {"LineLeftBelowTheFirstSecond", 1, "LEFT", -1},
};

class PositionStepTest : public CounterTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PositionStepTest, StepsWithinTheTrack) {
    const StepCase& c = GetParam();
    // 21 seconds and 40 frames: the track's true end lies inside its 22nd
    // second.
    Start(player_test::Disc({"0:21:40"}));
    Key("P");
    Do("wait " + std::to_string(c.at * 1000) + "\n");
    ASSERT_EQ(S().positionSeconds, c.at);
    Keys("shift+TAB", 4);  // 10, 8, 7, 3: the position bar
    ASSERT_EQ(focusedControl, FACE_POSITIONBAR);
    const size_t log = LogSize();
    Key(c.key);
    if (c.to < 0) {
        EXPECT_EQ(S().positionSeconds, c.at);
        EXPECT_TRUE(Plays(log).empty());
        return;
    }
    // Every play ends at the true end, frames included; at the bar's end
    // the drive plays from the last whole second: a request from the end
    // to the end would be empty.
    char from[64];
    std::snprintf(from, sizeof from, "PLAY FROM=01:00:%02d:00 TO=01:00:21:40 NOTIFY -> 0",
                  std::min(c.to, 21));
    const auto plays = Plays(log);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays.front(), from);
    EXPECT_EQ(plays.size(), 1u);
    EXPECT_EQ(S().positionSeconds, c.to);
    EXPECT_EQ(S().elapsedSeconds, c.to);
    EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_POSITIONBAR), SB_CTL), c.to);
}

INSTANTIATE_TEST_SUITE_P(Face, PositionStepTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CounterTest, ThePositionBarTakesTheFocusRingWhenUsed) {
    Start(player_test::Disc({"0:40:00"}));
    Key("P");
    Do("wait 5000\n");
    ASSERT_EQ(focusedControl, 11);
    // The bar's right arrow, at its right end.
    const FaceControl& bar = faceControls[FACE_POSITIONBAR];
    Click(bar.left + bar.right - 4, bar.top + 5);
    EXPECT_EQ(focusedControl, FACE_POSITIONBAR);
    EXPECT_EQ(GetFocus(), FaceChildWindow(FACE_POSITIONBAR));
    EXPECT_EQ(FocusPixel(11), GREY);
    EXPECT_EQ(S().positionSeconds, 6);
    EXPECT_EQ(positionBarPressed, 0);
}

TEST_F(CounterTest, WhileTheThumbIsHeldTheTimerLeavesItAlone) {
    Start(player_test::Disc({"0:40:00"}));
    Key("P");
    Do("wait 5000\n");
    const HWND bar = FaceChildWindow(FACE_POSITIONBAR);
    ASSERT_EQ(GetScrollPos(bar, SB_CTL), 5);
    // The thumb of the 380 x 10 bar: 10-pixel arrows, a 10-pixel thumb
    // whose start travels 352 pixels over the range 0..40.
    const FaceControl& r = faceControls[FACE_POSITIONBAR];
    const int thumb = r.left + 9 + (5 * 352 + 20) / 40 + 5;
    const size_t log = LogSize();
    Down(thumb, r.top + 5);
    EXPECT_EQ(positionBarPressed, 1);
    Do("wait 3000\n");
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
    EXPECT_GE(S().positionSeconds, 8);  // the time keeps counting
    EXPECT_TRUE(Plays(log).empty());
    // Dropped about ten seconds further on: the disc plays from there.
    Move(thumb + 88, r.top + 5);
    Up(thumb + 88, r.top + 5);
    EXPECT_EQ(positionBarPressed, 0);
    const int at = GetScrollPos(bar, SB_CTL);
    EXPECT_NEAR(at, 15, 1);
    char from[64];
    std::snprintf(from, sizeof from, "PLAY FROM=01:00:%02d:00 TO=01:00:40:00 NOTIFY -> 0", at);
    EXPECT_EQ(Plays(log), std::vector<std::string>{from});
    Do("wait 1000\n");
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), S().positionSeconds);
}

// A click on an arrow or the trough that takes no step (at the track's
// start or end) ends the press all the same: the timer moves the thumb on.
struct RefusedCase {
    const char* name;
    int at;      // seconds into the 0:40 track
    int offset;  // the click, pixels from the bar's left end
};

std::ostream& operator<<(std::ostream& o, const RefusedCase& c) { return o << c.name; }

class RefusedClickTest : public CounterTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedClickTest, LeavesTheThumbFollowingTheTime) {
    const RefusedCase& c = GetParam();
    Start(player_test::Disc({"0:40:00"}));
    Key("P");
    Do("wait " + std::to_string(c.at * 1000) + "\n");
    const size_t log = LogSize();
    const FaceControl& bar = faceControls[FACE_POSITIONBAR];
    Click(bar.left + c.offset, bar.top + 5);
    EXPECT_TRUE(Plays(log).empty());
    EXPECT_EQ(positionBarPressed, 0);
    Do("wait 3000\n");
    EXPECT_EQ(S().positionSeconds, c.at + 3);
    EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_POSITIONBAR), SB_CTL), c.at + 3);
}

INSTANTIATE_TEST_SUITE_P(Face, RefusedClickTest,
                         ::testing::Values(RefusedCase{"LineLeftAtTheFirstSecond", 1, 4},
                                           RefusedCase{"PageLeftInTheFirstTenSeconds", 5, 25},
                                           RefusedCase{"PageRightInTheLastTenSeconds", 35, 350}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RestCase {
    const char* name;
    const char* keys;  // after play
};

std::ostream& operator<<(std::ostream& o, const RestCase& c) { return o << c.name; }

class PositionAtRestTest : public CounterTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(PositionAtRestTest, ScrollingChangesNothing) {
    const RestCase& c = GetParam();
    Start(player_test::Disc({"0:40:00", "0:40:00"}));
    Key("P");
    Do("wait 5000\n");
    Do(c.keys);
    const int16_t seconds = S().elapsedSeconds;
    const size_t log = LogSize();
    const FaceControl& bar = faceControls[FACE_POSITIONBAR];
    Click(bar.left + bar.right - 4, bar.top + 5);
    Click(bar.left + 4, bar.top + 5);
    EXPECT_EQ(S().elapsedSeconds, seconds);
    EXPECT_TRUE(Plays(log).empty());
    EXPECT_EQ(positionBarPressed, 0);
}

INSTANTIATE_TEST_SUITE_P(Face, PositionAtRestTest,
                         ::testing::Values(RestCase{"Paused", "key U\n"},
                                           RestCase{"Stopped", "key S\n"},
                                           RestCase{"Scanning", "key C\n"},
                                           // Nothing moves in the drive until
                                           // they end.
                                           RestCase{"FastForward", "key F\n"},
                                           RestCase{"Rewind", "key R\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace face_test
