// The status panel and the time box always say what the transport does: in
// every state the user can reach, the text shown is the one for that state,
// both boxes are green exactly while a disc plays, and what the face shows
// is what a full repaint of it shows.
#include "face_fixture.h"

#include "playback/time_counter.h"

namespace face_test {
namespace {

// Inside the black boxes.
RECT Inside(RECT r) { return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }
RECT MiniTimeBox() { return Inside(FaceControlRect(faceControls[FACE_MINI_TIME])); }

struct AgreeCase {
    const char* name;
    const char* options;  // OPTIONS lines at start
    const char* keys;     // script lines after the start
    int16_t status;       // the status text the transport's state calls for
    bool playing;         // green (playing) or red
    bool zero;            // the time box reads 00:00
};

std::ostream& operator<<(std::ostream& o, const AgreeCase& c) { return o << c.name; }

constexpr const char* MINI = "miniwindow=1\r\n";
constexpr const char* REMAINING = "direction=1\r\n";

// Three tracks of 0:10; a scan plays 4 seconds of each.
const std::vector<AgreeCase> kAgree = {
    {"AtStart", "", "", 11, false, true},
    {"RightAfterPlay", "", "key P\n", 12, true, true},
    {"RightAfterPlayRemaining", REMAINING, "key P\n", 12, true, false},
    {"Playing", "", "key P\nwait 3000\n", 12, true, false},
    {"RightAfterNext", "", "key P\nwait 3000\nkey N\n", 12, true, true},
    {"Paused", "", "key P\nwait 3000\nkey U\n", 13, false, false},
    {"FastForward", "", "key P\nwait 3000\nkey F\nwait 100\n", 14, true, false},
    {"Rewinding", "", "key P\nwait 3000\nkey R\nwait 50\n", 15, true, false},
    {"Scanning", "", "key C\nwait 2000\n", 18, true, false},
    {"ScanRunOffTheEnd", "", "key C\nwait 13000\n", 11, false, true},
    {"ScanRunOffTheEndRemaining", REMAINING, "key C\nwait 13000\n", 11, false, true},
    {"Stopped", "", "key P\nwait 3000\nkey S\n", 11, false, true},
    {"StoppedRemaining", REMAINING, "key P\nwait 3000\nkey S\n", 11, false, true},
    {"PlayedToTheEnd", "", "key P\nwait 31000\n", 11, false, true},
    {"DiscTakenOutWhilePlaying", "", "key P\nwait 2000\neject\nwait 3000\n", 11, false, true},
    {"DiscTakenOutWhilePaused", "", "key P\nwait 2000\nkey U\neject\nwait 3000\n", 11, false,
     true},
    {"MiniPlaying", MINI, "key P\nwait 3000\n", 12, true, false},
    {"MiniPausedTimeKey", MINI, "key P\nwait 3000\nkey U\nkey T\n", 13, false, false},
    {"MiniStoppedThenFull", MINI, "key P\nwait 3000\nkey S\nkey M\n", 11, false, true},
    {"MiniPausedThenFull", MINI, "key P\nwait 3000\nkey U\nkey M\n", 13, false, false},
    {"PlayingStoppedInMiniThenFull", "", "key P\nwait 3000\nkey M\nkey S\nkey M\n", 11, false,
     true},
    {"MiniPlayingThenFull", MINI, "key P\nwait 3000\nkey M\n", 12, true, false},
    {"MiniScanningThenFull", MINI, "key C\nwait 1000\nkey M\n", 18, true, false},
    {"MiniDiscTakenOutThenFull", MINI, "key P\nwait 2000\neject\nwait 3000\nkey M\n", 11, false,
     true},
};

class AgreementTest : public FaceTest, public ::testing::WithParamInterface<AgreeCase> {
protected:
    RECT TimeBox() const { return S().miniLayout ? MiniTimeBox() : Inside(timeBoxRect); }
    // The lit pixels of a black box, whatever their colour: the text's shape.
    std::vector<bool> Shape(RECT r) const {
        std::vector<bool> out;
        for (uint32_t p : Block(r)) out.push_back(p != BLACK);
        return out;
    }
};

TEST_P(AgreementTest, StatusAndTimeSayWhatTheTransportDoes) {
    const AgreeCase& c = GetParam();
    WriteIni(std::string("[OPTIONS]\r\n") + c.options);
    Start(Tracks(3, "0:10:00"));
    Do(c.keys);

    EXPECT_EQ(S().statusStringId, c.status);
    EXPECT_EQ(S().isPlaying, c.playing ? 1 : 0);
    const uint32_t on = c.playing ? GREEN : RED, off = c.playing ? RED : GREEN;
    const RECT time = TimeBox();
    EXPECT_GT(Count(time, on), 10);
    EXPECT_EQ(Count(time, off), 0);
    const std::vector<bool> shape = Shape(time);
    if (!S().miniLayout) {
        const RECT status = Inside(statusTextRect);
        EXPECT_GT(Count(status, on), 10);
        EXPECT_EQ(Count(status, off), 0);
    }

    // A full repaint draws the same.
    const RECT status = Inside(statusTextRect);
    const std::vector<uint32_t> shownTime = Block(time), shownStatus = Block(status);
    // 00:00 as the face writes it, for comparison; the repaint below
    // draws over it.
    DrawTimeText(mainWindow, HDC(), 0, 0, TIME_STOPPED_COLOR);
    EXPECT_EQ(Shape(time) == shape, c.zero);
    InvalidateRect(mainWindow, nullptr, TRUE);
    Do("wait 0\n");
    EXPECT_EQ(Block(time), shownTime) << "the time box";
    if (!S().miniLayout) {
        EXPECT_EQ(Block(status), shownStatus) << "the status";
    }
}

INSTANTIATE_TEST_SUITE_P(Face, AgreementTest, ::testing::ValuesIn(kAgree),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace face_test
