// The face, DiscState and the drive agree: every command, in every state a
// user reaches (stopped, playing, scanning, paused, fast forward, rewind,
// the mini layout), leaves the status text, the transport's state and the
// drive's mode telling one story, and Stop then always stops the drive.
// Input comes through the letters, the grid and the position bar; track 3
// of the disc cannot be played, so starts fail on the way.
#include "face_fixture.h"

#include "drives/drive.h"
#include "playback/track_grid.h"

namespace face_test {
namespace {

using plat::drives::Mode;

// Four tracks of 20 seconds; a play starting in track 3 fails.
const std::string kDisc =
    player_test::Disc({"0:20:00", "0:20:00", "0:20:00", "0:20:00"}, {"fail play 3"});

// The centre of the grid cell of entry `i` (0-based) in the first row.
POINT CellCentre(int i) { return POINT{22 + 25 * i, 80}; }

struct State {
    const char* name;
    const char* script;  // from the player just started, stopped
    bool mini;
};

// Every state but Stopped sits on track 2, so that Next and Scan go on to
// the unplayable track 3 and Previous back to track 1.
const char* const kPlaying2 = "key P\nwait 1000\nkey N\nwait 2000\n";
const std::vector<State> kStates = {
    {"Stopped", "", false},
    {"Playing", kPlaying2, false},
    // Track 1's scan ends at 0:04; half a second into track 2's.
    {"Scanning", "key C\nwait 4500\n", false},
    {"Paused", "key P\nwait 1000\nkey N\nwait 2000\nkey U\n", false},
    {"PausedScanning", "key C\nwait 4500\nkey U\n", false},
    {"FastForward", "key P\nwait 1000\nkey N\nwait 2000\nkey F\nwait 100\n", false},
    {"Rewind", "key P\nwait 1000\nkey N\nwait 5000\nkey R\nwait 25\n", false},
    {"MiniPlaying", "key M\nkey P\nwait 1000\nkey N\nwait 2000\n", true},
    {"MiniPaused", "key M\nkey P\nwait 1000\nkey N\nwait 2000\nkey U\n", true},
    {"MiniFastForward", "key M\nkey P\nwait 1000\nkey N\nwait 2000\nkey F\nwait 100\n", true},
};

struct Command {
    const char* name;
    std::string script;   // client coordinates as {x y} are filled in by the test
    bool fullLayoutOnly;  // the grid and the position bar are not in the mini layout
    // States in which the command starts track 3 while playing on: its
    // warning comes up once.
    std::vector<std::string> warnsIn;
};

const std::vector<Command> kCommands = {
    {"Play", "key P\n", false, {}},
    {"Pause", "key U\n", false, {}},
    {"Stop", "key S\n", false, {}},
    {"FastForward", "key F\n", false, {}},
    {"Rewind", "key R\n", false, {}},
    {"Next", "key N\n", false, {"Playing", "Scanning", "MiniPlaying"}},
    {"Previous", "key E\n", false, {}},
    {"Scan", "key C\n", false, {"Playing", "MiniPlaying"}},
    // Into the mini layout (the way back is the layout switch's own).
    {"Mini", "key M\n", true, {}},
    {"GridPlayable", "cell 3", true, {}},
    {"GridUnplayable", "cell 2", true, {"Stopped", "Playing", "Scanning"}},
    {"PositionBarArrow", "bar", true, {}},
};

struct Case {
    State state;
    Command command;
};

std::ostream& operator<<(std::ostream& o, const Case& c) {
    return o << c.state.name << "_" << c.command.name;
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const State& s : kStates)
        for (const Command& c : kCommands)
            if (!(s.mini && c.fullLayoutOnly)) cases.push_back({s, c});
    return cases;
}

class DriveAgreementTest : public FaceTest, public ::testing::WithParamInterface<Case> {
protected:
    static Mode DriveMode() { return plat::drives::Current()->CurrentMode(); }

    // The status text the transport's state calls for.
    int ExpectedStatus() const {
        if (S().transportMode == TRANSPORT_PAUSED) return 13;
        if (S().transportMode == TRANSPORT_FASTFORWARD) return 14;
        if (S().transportMode == TRANSPORT_REWIND) return 15;
        if (!S().isPlaying) return 11;
        return S().isScanning ? 18 : 12;
    }

    void ExpectAgreement(const std::string& when) {
        SCOPED_TRACE(when);
        const DiscState& s = S();
        ASSERT_EQ(s.discLoaded, 1);
        // The record's own rules.
        if (s.transportMode == TRANSPORT_FASTFORWARD || s.transportMode == TRANSPORT_REWIND) {
            EXPECT_EQ(s.isPlaying, 1);
            EXPECT_EQ(s.isScanning, 0);
        }
        if (s.transportMode == TRANSPORT_PAUSED) {
            EXPECT_EQ(s.isPlaying, 0);
        }
        if (s.transportMode == TRANSPORT_NORMAL && !s.isPlaying) {
            EXPECT_EQ(s.isScanning, 0);
        }

        // The drive: playing exactly while the player plays; paused while
        // it pauses, fast-forwards or rewinds; stopped otherwise.
        const Mode mode = DriveMode();
        if (s.transportMode == TRANSPORT_NORMAL) {
            EXPECT_EQ(mode, s.isPlaying ? Mode::Playing : Mode::Stopped)
                << "isPlaying " << s.isPlaying << ", track " << s.currentTrack;
        } else {
            EXPECT_EQ(mode, Mode::Paused) << "transportMode " << s.transportMode;
        }

        // The status panel (not drawn in the mini layout): the text of the
        // state, green while playing and red otherwise.
        if (s.miniLayout) return;
        EXPECT_EQ(s.statusStringId, ExpectedStatus());
        const int green = Count(statusTextRect, GREEN), red = Count(statusTextRect, RED);
        if (s.isPlaying)
            EXPECT_TRUE(green > 0 && red == 0) << green << " green, " << red << " red";
        else
            EXPECT_TRUE(red > 0 && green == 0) << green << " green, " << red << " red";
    }

    // The command's input, with the warnings it brings answered.
    std::string CommandScript(const Case& c) const {
        std::string script = c.command.script;
        if (script.rfind("cell ", 0) == 0) {
            const POINT p = CellCentre(std::stoi(script.substr(5)));
            script = "click " + At(p.x, p.y) + "\n";
        } else if (script == "bar") {
            const FaceControl& bar = faceControls[FACE_POSITIONBAR];
            script = "click " + At(bar.left + bar.right - 4, bar.top + 5) + "\n";
        }
        for (const auto& w : c.command.warnsIn)
            if (w == c.state.name) script += "key ENTER\n";
        return script;
    }
};

TEST_P(DriveAgreementTest, FaceRecordAndDriveAgreeAndStopStopsTheDrive) {
    const Case& c = GetParam();
    Start(kDisc);
    Do(c.state.script);
    ExpectAgreement("in the state");

    Do(CommandScript(c));
    ExpectAgreement("after the command");
    // The disc's next notifications and ticks keep the story.
    Do("wait 2500\n");
    ExpectAgreement("a moment later");

    // Stop always stops a drive that plays.
    Key("S");
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().transportMode, TRANSPORT_NORMAL);
    EXPECT_EQ(DriveMode(), Mode::Stopped);
    ExpectAgreement("after Stop");
    Do("wait 3000\n");
    EXPECT_EQ(DriveMode(), Mode::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Face, DriveAgreementTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) {
                             return std::string(info.param.state.name) + "_" +
                                    info.param.command.name;
                         });

// ---- A cell chosen while a mode runs ----------------------------------------
//
// The mode carries on into the chosen entry and nothing moves in the drive
// until it ends; then the drive plays the chosen entry.

struct ModeCase {
    const char* name;
    const char* setup;      // from stopped, on a clean disc of three 20-second tracks
    int16_t mode;           // the transport's mode before and after the choice
    int16_t isPlaying;      // ... and isPlaying
    int16_t status;         // ... and the status text
    const char* after;      // script run after the choice
    const char* ending;     // the key that ends the mode
    const char* play;       // the one request the end makes
};

std::ostream& operator<<(std::ostream& o, const ModeCase& c) { return o << c.name; }

const std::vector<ModeCase> kModeCases = {
    // Four ticks into track 3 from its start.
    {"FastForward", "key P\nwait 5000\nkey F\n", TRANSPORT_FASTFORWARD, 1, 14, "wait 100\n",
     "F", "PLAY FROM=03:00:04:00 TO=03:00:20:00 NOTIFY -> 0"},
    // Three ticks back from track 3's end.
    {"Rewind", "key P\nwait 5000\nkey R\n", TRANSPORT_REWIND, 1, 15, "wait 75\n", "R",
     "PLAY FROM=03:00:17:00 TO=03:00:20:00 NOTIFY -> 0"},
    // Resume plays the chosen entry from its start, not the paused one.
    {"Paused", "key P\nwait 5000\nkey U\n", TRANSPORT_PAUSED, 0, 13, "wait 2000\n", "U",
     "PLAY FROM=03:00:00:00 TO=03:00:20:00 NOTIFY -> 0"},
    {"PausedPlay", "key P\nwait 5000\nkey U\n", TRANSPORT_PAUSED, 0, 13, "", "P",
     "PLAY FROM=03:00:00:00 TO=03:00:20:00 NOTIFY -> 0"},
    // Paused while scanning: the chosen entry is scanned.
    {"PausedScanning", "key C\nwait 1000\nkey U\n", TRANSPORT_PAUSED, 0, 13, "", "U",
     "PLAY FROM=03:00:00:00 TO=03:00:04:00 NOTIFY -> 0"},
};

class ChosenCellInModeTest : public FaceTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ChosenCellInModeTest, TheModeCarriesOnIntoTheChosenEntry) {
    const ModeCase& c = GetParam();
    Start(Tracks(3));
    Do(c.setup);
    const size_t mark = LogSize();
    const POINT cell = CellCentre(2);
    Click(cell.x, cell.y);
    Do(c.after);
    EXPECT_EQ(S().transportMode, c.mode);
    EXPECT_EQ(S().isPlaying, c.isPlaying);
    EXPECT_EQ(S().currentTrack, 3);
    EXPECT_EQ(S().playIndex, 2);
    EXPECT_EQ(S().statusStringId, c.status);
    EXPECT_EQ(plat::drives::Current()->CurrentMode(), Mode::Paused);
    EXPECT_TRUE(LogLines({"PLAY", "STOP", "PAUSE"}, mark).empty()) << DevLog();

    Key(c.ending);
    EXPECT_EQ(LogLines({"PLAY", "STOP", "PAUSE"}, mark), std::vector<std::string>{c.play});
    EXPECT_EQ(S().transportMode, TRANSPORT_NORMAL);
    EXPECT_EQ(S().isPlaying, 1);
    EXPECT_EQ(S().currentTrack, 3);
    EXPECT_EQ(plat::drives::Current()->CurrentMode(), Mode::Playing);
    // The counter runs on in the chosen entry and Stop stops it.
    Do("wait 1000\n");
    EXPECT_EQ(S().currentTrack, 3);
    Key("S");
    EXPECT_EQ(plat::drives::Current()->CurrentMode(), Mode::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Face, ChosenCellInModeTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Leaving the player ----------------------------------------------------

class LeavingTest : public FaceTest {
protected:
    Mode LeaveAndAskTheDrive() {
        Key("X");
        plat::host::RunUntilIdle();
        EXPECT_FALSE(IsWindow(mainWindow));
        return plat::drives::Current()->CurrentMode();
    }
};

// After a Next onto an entry that cannot be played, nothing plays on, with
// or without stop-on-exit (the disc's section as given).
class FailedNextLeavingTest : public LeavingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedNextLeavingTest, LeavesNothingPlayingBehindThePlayer) {
    Start(kDisc);
    Configure(kDisc, GetParam());
    Do("key P\nwait 1000\nkey N\nwait 1000\nkey N\nkey ENTER\n");
    ASSERT_EQ(S().isPlaying, 0);
    EXPECT_EQ(LeaveAndAskTheDrive(), Mode::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Face, FailedNextLeavingTest, ::testing::Values("", "stopplay=1\r\n"),
                         [](const auto& info) {
                             return std::string(*info.param ? "StopOnExit" : "PlayOn");
                         });

// Stop-on-exit leaves a paused disc at rest too.
TEST_F(LeavingTest, StopOnExitStopsAPausedDisc) {
    Start(kDisc);
    Configure(kDisc, "stopplay=1\r\n");
    Do("key P\nwait 2000\nkey U\n");
    const size_t mark = LogSize();
    EXPECT_EQ(LeaveAndAskTheDrive(), Mode::Stopped);
    EXPECT_EQ(LogLines({"STOP"}, mark), std::vector<std::string>{"STOP -> 0"});
}

}  // namespace
}  // namespace face_test
