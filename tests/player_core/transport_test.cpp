// The transport's states and transitions, driven by commands, the clock and
// the drive, with the device requests each transition makes.
#include "player_fixture.h"

#include <fnmatch.h>

#include "playback/cd_device.h"

namespace player_test {
namespace {

// Three tracks of 20 seconds.
const std::string kDisc = Disc({"0:20:00", "0:20:00", "0:20:00"});

// "*" matches any run of characters (the patterns use no other wildcard).
bool Matches(const std::string& pattern, const std::string& text) {
    // The pattern has to cover the whole text, since fnmatch does not search. With flags 0 "?" and
    // "[" would be wildcards too; a pattern without "*" is an exact comparison, result code
    // included.
    return fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

// One step of a situation's set-up: a command, or the clock moving on.
struct Step {
    UINT command;  // 0: wait
    // Read when command is 0; Cmd leaves it at 0.
    uint32_t ms;
};
Step Cmd(UINT c) { return {c, 0}; }
// Makes a table entry and moves no clock. Inside the fixtures the member PlayerTest::Wait hides
// this function, so the same spelling there does advance time.
Step Wait(uint32_t ms) { return {0, ms}; }

// The three DiscState fields that tell the transport's states apart: transportMode, isPlaying and
// isScanning.
struct Situation {
    int16_t mode;
    int16_t playing;
    int16_t scanning;
};
// Stopped and playing share the mode TRANSPORT_NORMAL and differ in isPlaying alone.
constexpr Situation kStopped{TRANSPORT_NORMAL, 0, 0};
constexpr Situation kPlaying{TRANSPORT_NORMAL, 1, 0};
constexpr Situation kScanning{TRANSPORT_NORMAL, 1, 1};
// Pausing clears isPlaying, so isPlaying 0 does not by itself mean stopped; the mode must be
// looked at as well. A paused scan keeps isScanning at 1 and is spelled out in the rows that need
// it.
constexpr Situation kPaused{TRANSPORT_PAUSED, 0, 0};
// Winding counts as playing: isPlaying stays 1 although the drive has been paused.
constexpr Situation kFastForward{TRANSPORT_FASTFORWARD, 1, 0};
constexpr Situation kRewind{TRANSPORT_REWIND, 1, 0};

// One row of the table: `setup` leads from a freshly loaded disc to `from`, then `event` must lead
// to `to`, with the given answer, track and device requests.
struct Transition {
    const char* name;
    std::vector<Step> setup;
    Situation from;
    Step event;
    // 1 where the command acts, 0 where it is refused. Rows whose event is a wait carry a 0 that
    // is not compared.
    LRESULT result;  // for a command
    Situation to;
    // -1 once the player is stopped.
    int16_t track;  // currentTrack afterwards
    // Device requests the event makes ("{counter}" is the counter before
    // the event as TT:MM:SS:00).
    std::vector<std::string> requests;
};

// Lets GoogleTest print a failing row by its name; without it the parameter would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& o, const Transition& t) { return o << t.name; }

// Waits are chosen to fall on either side of a boundary: PlayingEntryEnds stands at 19.5 s of a 20
// s track and moves on 1 s, PlayingOrderExhausted at 59.5 s of 60. Running off the end of the
// order makes no request, while a Stop command sends STOP. Scans end at second 4 here. Names
// become test names, so they must be unique and hold only letters, digits and underscores.
const std::vector<Transition> kTransitions = {
    {"StoppedPlay", {}, kStopped, Cmd(CMD_PLAY), 1, kPlaying, 1,
     {"PLAY FROM=01:00:00:00 TO=01:00:20:00 NOTIFY -> 0"}},
    {"StoppedScan", {}, kStopped, Cmd(CMD_SCAN), 1, kScanning, 1,
     {"PLAY FROM=01:00:00:00 TO=01:00:04:00 NOTIFY -> 0"}},
    {"PlayingEntryEnds", {Cmd(CMD_PLAY), Wait(19500)}, kPlaying, Wait(1000), 0, kPlaying, 2,
     {"PLAY FROM=02:00:00:00 TO=02:00:20:00 NOTIFY -> 0"}},
    {"ScanningEntryEnds", {Cmd(CMD_SCAN), Wait(3500)}, kScanning, Wait(1000), 0, kScanning, 2,
     {"PLAY FROM=02:00:00:00 TO=02:00:04:00 NOTIFY -> 0"}},
    {"PlayingOrderExhausted", {Cmd(CMD_PLAY), Wait(59500)}, kPlaying, Wait(1000), 0, kStopped, -1,
     {}},
    {"PlayingPause", {Cmd(CMD_PLAY), Wait(2000)}, kPlaying, Cmd(CMD_PAUSE), 1, kPaused, 1,
     {"PAUSE -> 0"}},
    {"ScanningPause", {Cmd(CMD_SCAN), Wait(1000)}, kScanning, Cmd(CMD_PAUSE), 1,
     {TRANSPORT_PAUSED, 0, 1}, 1, {"PAUSE -> 0"}},
    {"PausedPause", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_PAUSE)}, kPaused, Cmd(CMD_PAUSE), 1,
     kPlaying, 1, {"PLAY TO=01:00:20:00 NOTIFY -> 0"}},
    {"PausedPlay", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_PAUSE)}, kPaused, Cmd(CMD_PLAY), 1,
     kPlaying, 1, {"PLAY TO=01:00:20:00 NOTIFY -> 0"}},
    {"PausedScanningResumes", {Cmd(CMD_SCAN), Wait(1000), Cmd(CMD_PAUSE)},
     {TRANSPORT_PAUSED, 0, 1}, Cmd(CMD_PAUSE), 1, kScanning, 1,
     {"PLAY TO=01:00:04:00 NOTIFY -> 0"}},
    {"PlayingFastForward", {Cmd(CMD_PLAY), Wait(2000)}, kPlaying, Cmd(CMD_FASTFORWARD), 1,
     kFastForward, 1, {"PAUSE -> 0"}},
    {"PlayingRewind", {Cmd(CMD_PLAY), Wait(5000)}, kPlaying, Cmd(CMD_REWIND), 1, kRewind, 1,
     {"PAUSE -> 0"}},
    {"FastForwardEnds", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_FASTFORWARD), Wait(100)},
     kFastForward, Cmd(CMD_FASTFORWARD), 1, kPlaying, 1,
     {"PLAY FROM={counter} TO=01:00:20:00 NOTIFY -> 0"}},
    {"FastForwardPlay", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_FASTFORWARD), Wait(100)},
     kFastForward, Cmd(CMD_PLAY), 1, kPlaying, 1,
     {"PLAY FROM={counter} TO=01:00:20:00 NOTIFY -> 0"}},
    {"RewindEnds", {Cmd(CMD_PLAY), Wait(10000), Cmd(CMD_REWIND), Wait(100)}, kRewind,
     Cmd(CMD_REWIND), 1, kPlaying, 1, {"PLAY FROM={counter} TO=01:00:20:00 NOTIFY -> 0"}},
    {"RewindPlay", {Cmd(CMD_PLAY), Wait(10000), Cmd(CMD_REWIND), Wait(100)}, kRewind,
     Cmd(CMD_PLAY), 1, kPlaying, 1, {"PLAY FROM={counter} TO=01:00:20:00 NOTIFY -> 0"}},
    {"PlayingScan", {Cmd(CMD_PLAY), Wait(2000)}, kPlaying, Cmd(CMD_SCAN), 1, kScanning, 2,
     {"PLAY FROM=02:00:00:00 TO=02:00:04:00 NOTIFY -> 0"}},
    {"ScanningScan", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_SCAN), Wait(2000)}, kScanning,
     Cmd(CMD_SCAN), 1, kPlaying, 2, {"PLAY FROM=02:00:02:* TO=02:00:20:00 NOTIFY -> 0"}},
    {"PlayingStop", {Cmd(CMD_PLAY), Wait(2000)}, kPlaying, Cmd(CMD_STOP), 1, kStopped, -1,
     {"STOP -> 0"}},
    {"ScanningStop", {Cmd(CMD_SCAN), Wait(1000)}, kScanning, Cmd(CMD_STOP), 1, kStopped, -1,
     {"STOP -> 0"}},
    {"FastForwardStop", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_FASTFORWARD)}, kFastForward,
     Cmd(CMD_STOP), 1, kStopped, -1, {"STOP -> 0"}},
    {"RewindStop", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_REWIND)}, kRewind, Cmd(CMD_STOP), 1,
     kStopped, -1, {"STOP -> 0"}},
    // Stop while paused stops the disc in the drive too.
    {"PausedStop", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_PAUSE)}, kPaused, Cmd(CMD_STOP), 1,
     kStopped, -1, {"STOP -> 0"}},
    // Refused: nothing changes and nothing is asked of the device.
    {"StoppedPauseRefused", {}, kStopped, Cmd(CMD_PAUSE), 0, kStopped, -1, {}},
    {"StoppedStopRefused", {}, kStopped, Cmd(CMD_STOP), 0, kStopped, -1, {}},
    {"StoppedFastForwardRefused", {}, kStopped, Cmd(CMD_FASTFORWARD), 0, kStopped, -1, {}},
    {"StoppedRewindRefused", {}, kStopped, Cmd(CMD_REWIND), 0, kStopped, -1, {}},
    {"StoppedNextRefused", {}, kStopped, Cmd(CMD_NEXTTRACK), 0, kStopped, -1, {}},
    {"StoppedPreviousRefused", {}, kStopped, Cmd(CMD_PREVTRACK), 0, kStopped, -1, {}},
    {"PlayingPlayRefused", {Cmd(CMD_PLAY)}, kPlaying, Cmd(CMD_PLAY), 0, kPlaying, 1, {}},
    {"ScanningFastForwardRefused", {Cmd(CMD_SCAN)}, kScanning, Cmd(CMD_FASTFORWARD), 0,
     kScanning, 1, {}},
    {"ScanningRewindRefused", {Cmd(CMD_SCAN)}, kScanning, Cmd(CMD_REWIND), 0, kScanning, 1, {}},
    {"FastForwardRewindRefused", {Cmd(CMD_PLAY), Cmd(CMD_FASTFORWARD)}, kFastForward,
     Cmd(CMD_REWIND), 0, kFastForward, 1, {}},
    {"FastForwardPauseRefused", {Cmd(CMD_PLAY), Cmd(CMD_FASTFORWARD)}, kFastForward,
     Cmd(CMD_PAUSE), 0, kFastForward, 1, {}},
    {"FastForwardScanRefused", {Cmd(CMD_PLAY), Cmd(CMD_FASTFORWARD)}, kFastForward,
     Cmd(CMD_SCAN), 0, kFastForward, 1, {}},
    {"FastForwardNextRefused", {Cmd(CMD_PLAY), Cmd(CMD_FASTFORWARD)}, kFastForward,
     Cmd(CMD_NEXTTRACK), 0, kFastForward, 1, {}},
    {"PausedFastForwardRefused", {Cmd(CMD_PLAY), Cmd(CMD_PAUSE)}, kPaused,
     Cmd(CMD_FASTFORWARD), 0, kPaused, 1, {}},
    {"PausedNextRefused", {Cmd(CMD_PLAY), Cmd(CMD_PAUSE)}, kPaused, Cmd(CMD_NEXTTRACK), 0,
     kPaused, 1, {}},
    // Scanning while paused has nothing playing to go on with.
    {"PausedScanningScanRefused", {Cmd(CMD_SCAN), Cmd(CMD_PAUSE)}, {TRANSPORT_PAUSED, 0, 1},
     Cmd(CMD_SCAN), 0, {TRANSPORT_PAUSED, 0, 1}, 1, {}},
};

// Builds the position text the device log uses, with the frames fixed at 00 because the player's
// counter holds whole seconds: (1, 0, 6) gives "01:00:06:00".
std::string Tmsf(int track, int minutes, int seconds) {
    // Large enough for any three ints: 33 characters, two colons, ":00" and the terminator make
    // 39.
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:00", track, minutes, seconds);
    return text;
}

// PlayerTest brings the player and its simulated drive, WithParamInterface brings GetParam for the
// row under test.
class TransitionTest : public PlayerTest, public ::testing::WithParamInterface<Transition> {
protected:
    // Drops a command's answer: a set-up command that was refused shows up when the situation
    // before the event is checked.
    void Do(const Step& step) {
        if (step.command) Send(step.command);
        else PlayerTest::Wait(step.ms);
    }
    // Uses EXPECT so that a mismatch in one field still reports the other two; `when` tells the
    // check before the event from the one after it.
    void ExpectSituation(const Situation& s, const char* when) {
        EXPECT_EQ(S().transportMode, s.mode) << when;
        EXPECT_EQ(S().isPlaying, s.playing) << when;
        EXPECT_EQ(S().isScanning, s.scanning) << when;
    }
};

TEST_P(TransitionTest, MovesAndAsksTheDevice) {
    const Transition& t = GetParam();
    Start(kDisc);
    for (const Step& s : t.setup) Do(s);
    // Without this check a set-up that went astray could be mistaken for a wrong transition.
    ExpectSituation(t.from, "before");

    // Taken before the event, which may itself change the counter or the track. In FastForwardEnds
    // it is 2 s played plus four ticks of 25 ms at one second each, so "01:00:06:00".
    const std::string counter = Tmsf(S().currentTrack, S().elapsedMinutes, S().elapsedSeconds);
    // Set after the set-up, so that the requests made to reach the starting state are left out of
    // the comparison.
    const size_t mark = LogSize();
    if (t.event.command) {
        EXPECT_EQ(Send(t.event.command), t.result);
    } else {
        Do(t.event);
    }

    ExpectSituation(t.to, "after");
    EXPECT_EQ(S().currentTrack, t.track);
    // SEEK is collected although no row expects one, so that an unwanted seek fails the count.
    // STATUS and NOTIFY lines are left out.
    const auto requests = LogLines({"PLAY", "PAUSE", "STOP", "SEEK"}, mark);
    // Must be an ASSERT: the loop below indexes both lists with the same i.
    ASSERT_EQ(requests.size(), t.requests.size()) << DevLog();
    for (size_t i = 0; i < requests.size(); ++i) {
        std::string pattern = t.requests[i];
        const size_t at = pattern.find("{counter}");
        // 9 is the length of "{counter}". One placeholder per pattern is filled in.
        if (at != std::string::npos) pattern.replace(at, 9, counter);
        EXPECT_TRUE(Matches(pattern, requests[i])) << requests[i] << " vs " << pattern;
    }
}

INSTANTIATE_TEST_SUITE_P(Transport, TransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Edge cases

class TransportTest : public PlayerTest {
protected:
    // Plays three seconds, then exits: the device requests of the close.
    std::vector<std::string> ExitWhilePlaying() {
        Send(CMD_PLAY);
        Wait(3000);
        // Leaves out the request that started playback, so the list begins with what the exit
        // itself asks for.
        const size_t mark = LogSize();
        Send(CMD_EXIT);
        // The log is read after the host has gone idle, so requests made once Send has returned
        // are counted too.
        plat::host::RunUntilIdle();
        return LogLines({"PLAY", "STOP", "CLOSE"}, mark);
    }
};

// Winding across an entry's end moves playIndex and the counter while the drive stays paused; the
// play request waits until fast forward is ended.
TEST_F(TransportTest, FastForwardRunsOnIntoTheNextEntryWithoutAskingTheDevice) {
    Start(kDisc);
    Send(CMD_PLAY);
    Wait(18000);
    ASSERT_EQ(S().currentTrack, 1);
    ASSERT_EQ(Send(CMD_FASTFORWARD), COMMAND_DONE);
    // Set once fast forward is on, and used to the end of the test: the later comparison therefore
    // also proves that the request ending the wind is the first since it began.
    const size_t mark = LogSize();
    // One second a tick until the counter reaches the track's length.
    Wait(25 * (20 - S().elapsedSeconds));
    EXPECT_EQ(S().currentTrack, 2);
    EXPECT_EQ(S().playIndex, 1);
    EXPECT_EQ(S().elapsedSeconds, 0);
    EXPECT_EQ(S().transportMode, TRANSPORT_FASTFORWARD);
    EXPECT_EQ(S().isPlaying, 1);
    EXPECT_TRUE(Plays(mark).empty()) << DevLog();
    // The one thing asked of the device at the crossing is the new track's length, which is where
    // the next crossing will be.
    EXPECT_EQ(LogLines({"STATUS LENGTH TRACK=2"}, mark).size(), 1u);

    Wait(100);  // four ticks into track 2
    EXPECT_EQ(S().elapsedSeconds, 4);
    ASSERT_EQ(Send(CMD_FASTFORWARD), COMMAND_DONE);
    EXPECT_EQ(Plays(mark), std::vector<std::string>{"PLAY FROM=02:00:04:00 TO=02:00:20:00 NOTIFY -> 0"});
    EXPECT_EQ(S().transportMode, TRANSPORT_NORMAL);
}

// Unlike an order that plays out by itself, winding off its end sends a STOP.
TEST_F(TransportTest, FastForwardOffTheEndOfTheOrderStops) {
    Start(kDisc);
    Send(CMD_PLAY);
    Send(CMD_NEXTTRACK);
    Send(CMD_NEXTTRACK);
    ASSERT_EQ(S().currentTrack, 3);
    Send(CMD_FASTFORWARD);
    const size_t mark = LogSize();
    // The first 20 ticks reach the track's end; the 20 after it show that a stopped player stays
    // stopped and sends no second STOP.
    Wait(1000);  // 40 ticks: 20 seconds on
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().currentTrack, -1);
    EXPECT_EQ(S().transportMode, TRANSPORT_NORMAL);
    EXPECT_EQ(S().timeCounterRunning, 0);
    EXPECT_EQ(LogLines({"PLAY", "STOP"}, mark), std::vector<std::string>{"STOP -> 0"});
}

// Going back over a start puts the counter at the end of the entry before, so rewinding carries on
// without a jump.
TEST_F(TransportTest, RewindRunsBackIntoThePreviousEntryFromItsEnd) {
    Start(kDisc);
    Send(CMD_PLAY);
    Send(CMD_NEXTTRACK);
    Wait(2000);
    ASSERT_EQ(S().currentTrack, 2);
    ASSERT_EQ(S().elapsedSeconds, 2);
    Send(CMD_REWIND);
    const size_t mark = LogSize();
    Wait(50);  // 0:01, 0:00: the previous entry
    EXPECT_EQ(S().currentTrack, 1);
    EXPECT_EQ(S().playIndex, 0);
    EXPECT_EQ(S().transportMode, TRANSPORT_REWIND);
    EXPECT_EQ(S().elapsedSeconds, 20);
    // Three ticks take the counter from 20 to 17, which is where Play then starts.
    Wait(75);  // three seconds back
    EXPECT_EQ(S().elapsedSeconds, 17);
    EXPECT_TRUE(Plays(mark).empty());
    Send(CMD_PLAY);
    EXPECT_EQ(Plays(mark), std::vector<std::string>{"PLAY FROM=01:00:17:00 TO=01:00:20:00 NOTIFY -> 0"});
}

// Rewind that has just run back into an entry sits at the entry's end; Play
// then plays its last second rather than an empty request that would end at
// once and skip the entry.
TEST_F(TransportTest, RewindEndedAtAnEntrysEndPlaysItsLastSecond) {
    Start(kDisc);
    Send(CMD_PLAY);
    Send(CMD_NEXTTRACK);
    Wait(1000);
    Send(CMD_REWIND);
    Wait(25);  // 0:00 of track 2: track 1 from its end
    ASSERT_EQ(S().currentTrack, 1);
    ASSERT_EQ(S().elapsedSeconds, 20);
    // Set after the rewind has crossed into track 1, so the log from here holds just what Play
    // asks for.
    const size_t mark = LogSize();
    Send(CMD_PLAY);
    // The counter stands at 20, equal to the track's length, so the start is moved back by one
    // second to 19.
    EXPECT_EQ(Plays(mark), std::vector<std::string>{"PLAY FROM=01:00:19:00 TO=01:00:20:00 NOTIFY -> 0"});
    // Half of the one-second request: an empty one would have ended by now and taken the player on
    // to track 2.
    Wait(500);
    EXPECT_EQ(S().currentTrack, 1);
    EXPECT_EQ(S().isPlaying, 1);
}

// The first tick takes the counter from 1 to 0, and with no entry before this one the player
// stops. The second tick shows that nothing follows.
TEST_F(TransportTest, RewindThroughTheStartOfTheFirstEntryStops) {
    Start(kDisc);
    Send(CMD_PLAY);
    Wait(1000);
    Send(CMD_REWIND);
    const size_t mark = LogSize();
    Wait(50);
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().currentTrack, -1);
    EXPECT_EQ(S().transportMode, TRANSPORT_NORMAL);
    EXPECT_EQ(LogLines({"PLAY", "STOP"}, mark), std::vector<std::string>{"STOP -> 0"});
}

// With repeat, going back from the first entry does not wrap to the last one: it lands on entry 0
// again, at its end, and rewinding goes on from second 20.
TEST_F(TransportTest, RewindThroughTheStartWithRepeatLandsOnTheFirstEntryAgain) {
    Start(kDisc);
    Configure(kDisc, "repeat=1\r\n");
    Send(CMD_PLAY);
    Wait(1000);
    ASSERT_EQ(S().elapsedSeconds, 1);
    Send(CMD_REWIND);
    Wait(25);  // 0:00: back to the start of the order
    EXPECT_EQ(S().isPlaying, 1);
    EXPECT_EQ(S().currentTrack, 1);
    EXPECT_EQ(S().playIndex, 0);
    EXPECT_EQ(S().transportMode, TRANSPORT_REWIND);
    EXPECT_EQ(S().elapsedSeconds, 20);
}

TEST_F(TransportTest, PreviousOnTheFirstEntryStopsWithoutRepeat) {
    Start(kDisc);
    Send(CMD_PLAY);
    const size_t mark = LogSize();
    // Refused here does not mean that nothing happened, as it does for the refused rows of the
    // table: playback has stopped and the drive was told.
    EXPECT_EQ(Send(CMD_PREVTRACK), COMMAND_REFUSED);
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().currentTrack, -1);
    EXPECT_EQ(S().timeCounterRunning, 0);
    EXPECT_EQ(LogLines({"PLAY", "STOP"}, mark), std::vector<std::string>{"STOP -> 0"}) << DevLog();
}

// The wrap is not symmetrical: on from the last entry goes to the first, but back from the first
// stays on the first and starts it over.
TEST_F(TransportTest, RepeatWrapsAtBothEnds) {
    Start(kDisc);
    Configure(kDisc, "repeat=1\r\n");
    Send(CMD_PLAY);
    size_t mark = LogSize();
    // Back from entry 0 lands on entry 0 again.
    EXPECT_EQ(Send(CMD_PREVTRACK), COMMAND_DONE);
    EXPECT_EQ(S().currentTrack, 1);
    EXPECT_EQ(Plays(mark), std::vector<std::string>{"PLAY FROM=01:00:00:00 TO=01:00:20:00 NOTIFY -> 0"});
    Send(CMD_NEXTTRACK);
    Send(CMD_NEXTTRACK);
    // Set anew, since the two steps to track 3 have made play requests of their own.
    mark = LogSize();
    // On from the last entry starts the first.
    EXPECT_EQ(Send(CMD_NEXTTRACK), COMMAND_DONE);
    EXPECT_EQ(S().currentTrack, 1);
    EXPECT_EQ(S().playIndex, 0);
    EXPECT_EQ(Plays(mark), std::vector<std::string>{"PLAY FROM=01:00:00:00 TO=01:00:20:00 NOTIFY -> 0"});
    // The status strings seen in these tests are 12 while playing, 11 when stopped and 18 while
    // scanning.
    EXPECT_EQ(S().statusStringId, 12);
}

TEST_F(TransportTest, NextOnTheLastEntryStopsWithoutRepeat) {
    Start(kDisc);
    Send(CMD_PLAY);
    Send(CMD_NEXTTRACK);
    EXPECT_EQ(Send(CMD_NEXTTRACK), COMMAND_DONE);
    // The third step from track 1 has no entry to go to; it answers as refused and stops the
    // player.
    EXPECT_EQ(Send(CMD_NEXTTRACK), COMMAND_REFUSED);
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().statusStringId, 11);
}

// A request ends one second after the scan time: scantime=2 gives an end at 0:03:00.
TEST_F(TransportTest, ScanPlaysTheFirstSecondsOfEachEntry) {
    Start(kDisc);
    Configure(kDisc, "scantime=2\r\n");
    const size_t mark = LogSize();
    Send(CMD_SCAN);
    EXPECT_EQ(S().statusStringId, 18);
    // Three requests of 3 s take 9 s, so the order has run out by then and the scan must have
    // switched itself off.
    Wait(10000);
    const std::vector<std::string> expected = {
        "PLAY FROM=01:00:00:00 TO=01:00:03:00 NOTIFY -> 0",
        "PLAY FROM=02:00:00:00 TO=02:00:03:00 NOTIFY -> 0",
        "PLAY FROM=03:00:00:00 TO=03:00:03:00 NOTIFY -> 0",
    };
    EXPECT_EQ(Plays(mark), expected) << DevLog();
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().isScanning, 0);
}

// Turning scan on leaves the current entry for the next one; turning it off stays on the entry
// being scanned and goes on from where it had got to.
TEST_F(TransportTest, ScanTurnedOnSkipsToTheNextEntryAndOffPlaysItOn) {
    Start(kDisc);
    Send(CMD_PLAY);
    Wait(5000);
    const size_t mark = LogSize();
    Send(CMD_SCAN);
    EXPECT_EQ(S().currentTrack, 2);
    Wait(1000);
    Send(CMD_SCAN);
    EXPECT_EQ(S().isScanning, 0);
    EXPECT_EQ(S().isPlaying, 1);
    EXPECT_EQ(S().statusStringId, 12);
    // Track 2 has about 19 s left, so track 3 starts and is still playing when the wait ends. That
    // makes three requests since the mark: the scan, its continuation and track 3.
    Wait(30000);
    // Track 2 plays on to its end, then track 3.
    const auto plays = Plays(mark);
    ASSERT_EQ(plays.size(), 3u) << DevLog();
    EXPECT_EQ(plays[0], "PLAY FROM=02:00:00:00 TO=02:00:04:00 NOTIFY -> 0");
    // The continuation starts at the second reached; its frames are left open.
    EXPECT_TRUE(Matches("PLAY FROM=02:00:01:* TO=02:00:20:00 NOTIFY -> 0", plays[1])) << plays[1];
    EXPECT_EQ(plays[2], "PLAY FROM=03:00:00:00 TO=03:00:20:00 NOTIFY -> 0");
}

// No play request is empty: a scan longer than its track stops at the
// track's end, a track shorter than a second plays whole, to its true end,
// and a hand-edited scan time outside 1..30 scans as the nearer bound.
// With repeat on, the order then takes time to go round instead of
// looping at one instant.
struct ScanEndCase {
    const char* name;
    // Kept as text because it goes into the settings file as it stands, out-of-range values
    // included.
    const char* scantime;
    std::vector<std::string> lengths;
    const char* firstPlay;
    // Requests started within 3 s. Tracks of 40 frames last 534 ms, so starts fall at 0, 534,
    // 1068, 1602, 2136 and 2670 ms, which makes 6.
    size_t playsInThreeSeconds;  // with repeat on
};

std::ostream& operator<<(std::ostream& o, const ScanEndCase& c) { return o << c.name; }

class ScanEndTest : public TransportTest, public ::testing::WithParamInterface<ScanEndCase> {};

// Repeat is on so that an empty request would show as a flood of play requests within the three
// seconds, not as an early stop.
TEST_P(ScanEndTest, EveryScanTakesTime) {
    const ScanEndCase& c = GetParam();
    const std::string disc = Disc(c.lengths);
    Start(disc);
    Configure(disc, std::string("repeat=1\r\nscantime=") + c.scantime + "\r\n");
    const size_t mark = LogSize();
    ASSERT_EQ(Send(CMD_SCAN), COMMAND_DONE);
    Wait(3000);
    const auto plays = Plays(mark);
    ASSERT_EQ(plays.size(), c.playsInThreeSeconds) << DevLog();
    EXPECT_EQ(plays[0], c.firstPlay);
    // Each position is 11 characters long (TT:MM:SS:FF) and is cut out just behind "FROM=" and
    // "TO="; equal start and end would be an empty request.
    for (const auto& p : plays)
        EXPECT_NE(p.substr(p.find("FROM=") + 5, 11), p.substr(p.find("TO=") + 3, 11)) << p;
    // With repeat the scan goes round and does not switch itself off.
    EXPECT_EQ(S().isScanning, 1);
    EXPECT_EQ(S().isPlaying, 1);
}

// Shorter than the 31 s that the upper bound of 30 leads to, so the cases 255 and 511 end at the
// track's end, 20 s. HandEdited99 uses a two-minute track to show the bound itself, and -1 becomes
// 1 and ends at second 2.
const std::vector<std::string> kTwenties = {"0:20:00", "0:20:00", "0:20:00"};
INSTANTIATE_TEST_SUITE_P(
    Transport, ScanEndTest,
    ::testing::Values(
        // A hand-edited time outside 1..30 scans as the nearer bound.
        ScanEndCase{"HandEdited255", "255", kTwenties, "PLAY FROM=01:00:00:00 TO=01:00:20:00 NOTIFY -> 0", 1},
        ScanEndCase{"HandEditedMinusOne", "-1", kTwenties, "PLAY FROM=01:00:00:00 TO=01:00:02:00 NOTIFY -> 0", 2},
        ScanEndCase{"HandEdited511", "511", kTwenties, "PLAY FROM=01:00:00:00 TO=01:00:20:00 NOTIFY -> 0", 1},
        ScanEndCase{"LongerThanTheTrack", "30", {"0:02:30", "0:02:30"},
                    "PLAY FROM=01:00:00:00 TO=01:00:02:30 NOTIFY -> 0", 2},
        ScanEndCase{"HandEdited99", "99", {"2:00:00"}, "PLAY FROM=01:00:00:00 TO=01:00:31:00 NOTIFY -> 0", 1},
        ScanEndCase{"TrackUnderASecond", "3", {"0:00:40", "0:00:40"},
                    "PLAY FROM=01:00:00:00 TO=01:00:00:40 NOTIFY -> 0", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportTest, TracksUnderASecondPlayWhole) {
    const std::string disc = Disc({"0:00:40", "0:00:40"});
    Start(disc);
    Configure(disc, "repeat=1\r\n");
    const size_t mark = LogSize();
    Send(CMD_PLAY);
    // Requests start at 0, 534 and 1068 ms; a fourth would start at 1602 ms, after the wait.
    Wait(1500);  // 40 frames (534 ms) each
    const std::vector<std::string> expected = {
        "PLAY FROM=01:00:00:00 TO=01:00:00:40 NOTIFY -> 0",
        "PLAY FROM=02:00:00:00 TO=02:00:00:40 NOTIFY -> 0",
        "PLAY FROM=01:00:00:00 TO=01:00:00:40 NOTIFY -> 0",
    };
    EXPECT_EQ(Plays(mark), expected) << DevLog();
}

// Every request that plays to a track's end ends at its true end, the
// frames of its length included: the entry's start, a resume, the end of
// fast forward, of rewind and of scanning. Rewind run back into an entry
// plays its last fraction of a second.
struct TrueEndCase {
    const char* name;
    std::vector<Step> steps;
    // Matched against the last play request alone, since the steps leading up to it make requests
    // too.
    const char* play;  // the last play request (a pattern)
};

std::ostream& operator<<(std::ostream& o, const TrueEndCase& c) { return o << c.name; }

class TrueEndTest : public TransportTest, public ::testing::WithParamInterface<TrueEndCase> {};

TEST_P(TrueEndTest, PlaysEndAtTheTracksTrueEnd) {
    // The 40 frames are what matters: a request worked out from whole seconds would end at 0:10:00
    // and fail every case.
    Start(Disc({"0:10:40", "0:10:40"}));
    const size_t mark = LogSize();
    for (const Step& step : GetParam().steps) {
        if (step.command)
            Send(step.command);
        else
            Wait(step.ms);
    }
    const auto plays = Plays(mark);
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(plays.empty());
    EXPECT_TRUE(Matches(GetParam().play, plays.back())) << plays.back();
}

// Some positions worked out: FastForwardEnds has 2 s played plus four ticks, so 6.
// RewindIntoAnEntry lands with the counter on 10 whole seconds, which still leaves 40 frames to
// play, so the start need not move back a second. EntryEnds waits 10600 ms, just past the track's
// 10534.
INSTANTIATE_TEST_SUITE_P(
    Transport, TrueEndTest,
    ::testing::Values(
        TrueEndCase{"Play", {Cmd(CMD_PLAY)}, "PLAY FROM=01:00:00:00 TO=01:00:10:40 NOTIFY -> 0"},
        TrueEndCase{"Resume", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_PAUSE), Cmd(CMD_PAUSE)},
                    "PLAY TO=01:00:10:40 NOTIFY -> 0"},
        TrueEndCase{"FastForwardEnds",
                    {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_FASTFORWARD), Wait(100), Cmd(CMD_FASTFORWARD)},
                    "PLAY FROM=01:00:06:00 TO=01:00:10:40 NOTIFY -> 0"},
        TrueEndCase{"RewindIntoAnEntry",
                    {Cmd(CMD_PLAY), Cmd(CMD_NEXTTRACK), Wait(1000), Cmd(CMD_REWIND), Wait(25), Cmd(CMD_PLAY)},
                    "PLAY FROM=01:00:10:00 TO=01:00:10:40 NOTIFY -> 0"},
        TrueEndCase{"ScanEnds", {Cmd(CMD_PLAY), Wait(2000), Cmd(CMD_SCAN), Wait(1000), Cmd(CMD_SCAN)},
                    "PLAY FROM=02:00:01:* TO=02:00:10:40 NOTIFY -> 0"},
        TrueEndCase{"EntryEnds", {Cmd(CMD_PLAY), Wait(10600)},
                    "PLAY FROM=02:00:00:00 TO=02:00:10:40 NOTIFY -> 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fast forward and rewind move nothing in the drive until they end: a drive
// that cannot pause leaves the player playing on with it.
TEST_F(TransportTest, WindingNeedsADriveThatPauses) {
    Start(Disc({"0:20:00", "0:20:00"}, {"fail pause"}));
    Send(CMD_PLAY);
    Wait(2000);
    for (UINT command : {CMD_FASTFORWARD, CMD_REWIND}) {
        // The command answers as done although the winding did not take hold; mode and status are
        // those of normal playing.
        EXPECT_EQ(Send(command), COMMAND_DONE);
        EXPECT_EQ(S().transportMode, TRANSPORT_NORMAL);
        EXPECT_EQ(S().isPlaying, 1);
        EXPECT_EQ(S().statusStringId, 12);
        Wait(1000);
        // Time counts on as in normal playing: 2 s before the loop and one more in each round, so
        // 3 after the fast forward attempt and 4 after the rewind.
        EXPECT_EQ(S().elapsedSeconds, command == CMD_FASTFORWARD ? 3 : 4);
    }
}

TEST_F(TransportTest, UnplayableTrackOneIsSkippedSilently) {
    Start(Disc({"0:20:00", "0:20:00", "0:20:00"}, {"fail play 1"}));
    const size_t mark = LogSize();
    EXPECT_EQ(Send(CMD_PLAY), COMMAND_DONE);
    EXPECT_EQ(S().currentTrack, 2);
    EXPECT_EQ(S().playIndex, 1);
    EXPECT_EQ(S().isPlaying, 1);
    const auto plays = Plays(mark);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_TRUE(Matches("PLAY FROM=01:00:00:00 TO=01:00:20:00 NOTIFY -> *", plays[0])) << plays[0];
    // The pattern above leaves the result open; this line demands that it is an error.
    EXPECT_NE(plays[0], "PLAY FROM=01:00:00:00 TO=01:00:20:00 NOTIFY -> 0");
    EXPECT_EQ(plays[1], "PLAY FROM=02:00:00:00 TO=02:00:20:00 NOTIFY -> 0");
}

TEST_F(TransportTest, UnplayableFirstEntryWarnsTwiceAndTheDiscIsLoadedAgain) {
    const std::string disc = Disc({"0:20:00", "0:20:00", "0:20:00"}, {"fail play 2"});
    Start(disc);
    // The program is a run of two-digit track numbers: "0201" is track 2, then track 1. The first
    // entry is thus the track that cannot be played.
    Configure(disc, "startup=1\r\nprogram=0201\r\n");
    // Two boxes come up and the command still answers as done, although the player ends up with no
    // disc loaded.
    EXPECT_EQ(Send(CMD_PLAY, 2), COMMAND_DONE);
    EXPECT_TRUE(BoxSaid(0, "Unable To Continue or  Begin Playing CD"));
    EXPECT_TRUE(BoxSaid(1, "Unable To Continue or  Begin Playing CD"));
    EXPECT_EQ(S().discLoaded, 0);
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().currentTrack, -1);
    // Enough time for a disc poll, which finds the disc still in the drive and loads it again, its
    // program included.
    Wait(3000);
    EXPECT_EQ(S().discLoaded, 1);
    EXPECT_EQ(S().programCount, 2);
}

// The player stops there, the drive with it (it is told so even though the
// entry before has ended), and timer 2 with them.
TEST_F(TransportTest, UnplayableLaterEntryStopsThePlayerThere) {
    Start(Disc({"0:20:00", "0:20:00", "0:20:00"}, {"fail play 2"}));
    Send(CMD_PLAY);
    Wait(19500);
    const size_t mark = LogSize();
    Wait(1000, 1);  // track 1 ends; track 2 cannot be played
    EXPECT_TRUE(BoxSaid(0, "Unable To Continue or  Begin Playing CD"));
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().currentTrack, -1);
    EXPECT_EQ(S().timeCounterRunning, 0);
    EXPECT_EQ(S().statusStringId, 11);
    // One STOP in all, the failed request for track 2 having made no sound to stop.
    EXPECT_EQ(LogLines({"STOP"}, mark), std::vector<std::string>{"STOP -> 0"});
    // Unlike a failure on a program's first entry, this leaves the disc loaded.
    EXPECT_EQ(S().discLoaded, 1);
    EXPECT_EQ(Plays(mark).size(), 1u);

    EXPECT_EQ(Send(CMD_STOP), COMMAND_REFUSED);
    // Shows that no timer goes on counting and no further entry is tried.
    Wait(5000);
    EXPECT_EQ(S().elapsedSeconds, 0);
    EXPECT_EQ(Plays(mark).size(), 1u);

    // Play begins the order afresh at track 1, not at the entry that failed.
    EXPECT_EQ(Send(CMD_PLAY), COMMAND_DONE);
    EXPECT_EQ(S().currentTrack, 1);
    EXPECT_EQ(S().isPlaying, 1);
}

TEST_F(TransportTest, WithoutADiscOnlyExitAboutAndHelpAct) {
    Start("", 1);
    ASSERT_TRUE(BoxSaid(0, "Unable to open CD Audio Device."));
    const size_t mark = LogSize();
    for (UINT command : {CMD_PLAY, CMD_PAUSE, CMD_STOP, CMD_FASTFORWARD, CMD_REWIND, CMD_SCAN,
                         CMD_NEXTTRACK, CMD_PREVTRACK, CMD_TIMEDIRECTION})
        EXPECT_EQ(Send(command), 0) << command - WM_USER;
    EXPECT_TRUE(LogLines({"PLAY", "PAUSE", "STOP"}, mark).empty());
    // The time direction command is among those refused, so the setting must not have flipped.
    EXPECT_EQ(S().showRemainingTime, 0);

    // With the focus on Exit, Exit closes the player.
    SendMessage(mainWindow, MSG_SETFOCUSCONTROL, 9, 20);
    ASSERT_EQ(Send(CMD_EXIT), COMMAND_DONE);
    plat::host::RunUntilIdle();
    EXPECT_FALSE(IsWindow(mainWindow));
    // The device gets its close request on exit even though no disc was ever loaded.
    EXPECT_FALSE(LogLines({"CLOSE"}, mark).empty());
}

TEST_F(TransportTest, TimeDirectionIsStoredInTheOptions) {
    Start(kDisc);
    EXPECT_EQ(Send(CMD_TIMEDIRECTION), COMMAND_DONE);
    EXPECT_EQ(S().showRemainingTime, 1);
    // The file is read straight after the command: the option is written when it changes, not when
    // the player exits.
    EXPECT_NE(Ini().find("direction=1"), std::string::npos) << Ini();
    Send(CMD_TIMEDIRECTION);
    EXPECT_EQ(S().showRemainingTime, 0);
    EXPECT_NE(Ini().find("direction=0"), std::string::npos) << Ini();
}

TEST_F(TransportTest, ClosingWhilePlayingLetsTheDiscPlayOn) {
    Start(kDisc);
    const auto requests = ExitWhilePlaying();
    // Exactly two requests, so no STOP is sent between the new play request and the close.
    ASSERT_EQ(requests.size(), 2u) << DevLog();
    // Playing is asked for again from the position reached after three seconds; the star takes in
    // the frames and whatever else stands before the result.
    EXPECT_TRUE(Matches("PLAY FROM=01:00:03:* -> 0", requests[0])) << requests[0];
    EXPECT_EQ(requests[1].rfind("CLOSE", 0), 0u);
}

TEST_F(TransportTest, ClosingWhilePlayingStopsTheDiscWhenAskedTo) {
    Start(kDisc);
    // The setting belongs to the disc's own section, so the disc is reloaded with it before
    // playing.
    Configure(kDisc, "stopplay=1\r\n");
    const auto requests = ExitWhilePlaying();
    ASSERT_EQ(requests.size(), 2u) << DevLog();
    // The STOP takes the place of the new play request seen in the test above.
    EXPECT_EQ(requests[0], "STOP -> 0");
}

}  // namespace
}  // namespace player_test
