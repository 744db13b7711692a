// The focus ring: Tab and Shift+Tab over the face in both layouts, with the
// grid bar shown or hidden and with the volume control excluded; the focus
// mark it draws; the keyboard focus of the scroll bars.
#include "face_fixture.h"

namespace face_test {
namespace {

struct RingCase {
    const char* name;
    int tracks;           // 40 shows the grid bar
    const char* options;  // OPTIONS lines of the settings file at start
    const char* key;      // "TAB" or "shift+TAB"
    std::vector<int> visits;  // focusedControl after each key, from Play
};

std::ostream& operator<<(std::ostream& o, const RingCase& c) { return o << c.name; }

const std::vector<RingCase> kRings = {
    {"FullForwardWrapsFrom25To0", 12, "", "TAB",
     {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0, 2, 3, 7, 8, 10, 11}},
    {"FullBackwardWrapsFrom0To25", 12, "", "shift+TAB",
     {10, 8, 7, 3, 2, 0, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11}},
    {"GridBarVisitedWhileShown", 40, "", "shift+TAB", {10, 8, 7, 4, 3, 2, 0, 25}},
    {"ExcludedForwardLandsOnPlay", 12, "exclude=1\r\n", "TAB",
     {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0, 2, 3, 11}},
    {"ExcludedBackwardToPositionBar", 12, "exclude=1\r\n", "shift+TAB", {3, 2, 0, 25}},
    {"ExcludedBackwardToGridBar", 40, "exclude=1\r\n", "shift+TAB", {4, 3, 2, 0}},
    {"ExcludedForwardOverGridBar", 40, "exclude=1\r\n", "TAB",
     {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0, 2, 3, 4, 11}},
    {"MiniForwardWrapsFrom40To28", 12, "miniwindow=1\r\n", "TAB",
     {29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 28}},
    {"MiniBackwardWrapsFrom28To40", 12, "miniwindow=1\r\n", "shift+TAB", {40, 39, 38}},
};

class FocusRingTest : public FaceTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(FocusRingTest, VisitsTheFocusableControlsInOrder) {
    const RingCase& c = GetParam();
    WriteIni(std::string("[OPTIONS]\r\n") + c.options);
    Start(Tracks(c.tracks));
    ASSERT_EQ(focusedControl, S().miniLayout ? 28 : 11);
    std::vector<int> visits;
    for (size_t i = 0; i < c.visits.size(); ++i) {
        Key(c.key);
        visits.push_back(focusedControl);
        // A scroll bar under the ring has the keyboard focus, so the next
        // key reaches it; any other control leaves it with the window.
        const int f = focusedControl;
        const bool bar = f == 3 || f == 4 || f == 7 || f == 10;
        EXPECT_EQ(GetFocus(), bar ? FaceChildWindow(f) : mainWindow) << "at " << f;
    }
    EXPECT_EQ(visits, c.visits);
}

INSTANTIATE_TEST_SUITE_P(Face, FocusRingTest, ::testing::ValuesIn(kRings),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The ring and the keyboard focus agree ----------------------------------

struct AgreeCase {
    const char* name;
    int tracks;        // 0: no disc at start
    const char* keys;  // script lines; "DISC" stands for inserting a 12-track disc
    int ring;          // focusedControl afterwards
    bool enterPlays;   // Enter then starts the disc
};

std::ostream& operator<<(std::ostream& o, const AgreeCase& c) { return o << c.name; }

const std::vector<AgreeCase> kAgree = {
    {"DiscLoadFromThePositionBar", 12,
     "key shift+TAB\nkey shift+TAB\nkey shift+TAB\nkey shift+TAB\neject\nwait 3000\n"
     "DISC\nwait 3000\n",
     11, true},
    {"DiscLoadFromAVolumeBar", 12, "key shift+TAB\neject\nwait 3000\nDISC\nwait 3000\n", 11,
     true},
    {"FirstDiscFromThePositionBar", 0,
     "key shift+TAB\nkey shift+TAB\nkey shift+TAB\nkey shift+TAB\nDISC\nwait 3000\n", 11, true},
    {"GridBarHiddenByTheDiscGoingOut", 40,
     "key shift+TAB\nkey shift+TAB\nkey shift+TAB\nkey shift+TAB\neject\nwait 3000\n", 11,
     false},
    {"RefusedLetterFromThePositionBar", 12,
     "key shift+TAB\nkey shift+TAB\nkey shift+TAB\nkey shift+TAB\nkey U\n", 3, false},
    {"RefusedClickFromAVolumeBar", 12, "key shift+TAB\nCLICKSTOP\n", 10, false},
    {"MiniLayoutFromThePositionBar", 12,
     "key shift+TAB\nkey shift+TAB\nkey shift+TAB\nkey shift+TAB\nkey M\n", 28, true},
};

class FocusAgreeTest : public FaceTest, public ::testing::WithParamInterface<AgreeCase> {};

TEST_P(FocusAgreeTest, TheKeyboardFocusGoesWithTheRing) {
    const AgreeCase& c = GetParam();
    Start(c.tracks ? Tracks(c.tracks) : "", c.tracks ? 0 : 1);
    std::string keys = c.keys;
    testing_support::WriteFile(DiscPath("twelve.txt"), Tracks(12));
    for (const auto& [word, line] :
         {std::pair<std::string, std::string>{"DISC", "insert " + DiscPath("twelve.txt")},
          {"CLICKSTOP", "click " + At(Centre(13).x, Centre(13).y)}})
        if (const size_t at = keys.find(word); at != std::string::npos)
            keys.replace(at, word.size(), line);
    Do(keys);
    EXPECT_EQ(focusedControl, c.ring);
    const int f = focusedControl;
    const bool bar = f == 3 || f == 4 || f == 7 || f == 10;
    EXPECT_EQ(GetFocus(), bar ? FaceChildWindow(f) : mainWindow);
    if (!bar) {
        EXPECT_EQ(FocusPixel(f), BLACK);
    }
    const size_t log = LogSize();
    Key("ENTER");
    EXPECT_EQ(Plays(log).size(), c.enterPlays ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Face, FocusAgreeTest, ::testing::ValuesIn(kAgree),
                         [](const auto& info) { return std::string(info.param.name); });

class FocusMarkTest : public FaceTest {};

TEST_F(FocusMarkTest, TheMarkFollowsTheRingAndTheLabelIsDrawnOnTop) {
    Start(Tracks(12));
    // Play has the mark at start: a black box 4 pixels in from the left
    // edge and 3 from the top, the grey inside it.
    EXPECT_EQ(FocusPixel(11), BLACK);
    EXPECT_EQ(Pixel(9, 209), BLACK);
    EXPECT_EQ(Pixel(66, 228), BLACK);
    EXPECT_EQ(Pixel(8, 215), GREY);
    EXPECT_EQ(Pixel(10, 210), GREY);
    EXPECT_EQ(FocusPixel(12), GREY);
    Key("TAB");
    EXPECT_EQ(FocusPixel(11), GREY);
    EXPECT_EQ(FocusPixel(12), BLACK);
    // The label is still there on top of the mark.
    const FaceControl& pause = faceControls[12];
    EXPECT_GT(Count({pause.left + 6, pause.top + 5, pause.right - 6, pause.bottom - 5}, BLACK), 40);
}

TEST_F(FocusMarkTest, TheGridTakesTheRingWithItsCursorOnTheTopRowsFirstCell) {
    Start(Tracks(12));
    // Inside the frames of cells 1 and 2.
    const RECT cell1{13, 72, 32, 87}, cell2{38, 72, 57, 87};
    Keys("shift+TAB", 5);  // 10, 8, 7, 3, 2
    ASSERT_EQ(focusedControl, FACE_GRID);
    EXPECT_EQ(gridCursorIndex, 0);
    EXPECT_EQ(gridCursorTrack, 1);
    // The cursor's number is white; the others stay red.
    EXPECT_GT(Count(cell1, WHITE), 0);
    EXPECT_EQ(Count(cell1, RED), 0);
    EXPECT_GT(Count(cell2, RED), 0);
    Key("RIGHT");
    EXPECT_EQ(gridCursorIndex, 1);
    EXPECT_EQ(gridCursorTrack, 2);
    EXPECT_GT(Count(cell1, RED), 0);
    EXPECT_EQ(Count(cell1, WHITE), 0);
    EXPECT_GT(Count(cell2, WHITE), 0);
    // Leaving the grid takes the cursor's mark away.
    Key("TAB");
    EXPECT_EQ(focusedControl, 3);
    EXPECT_EQ(Count(cell2, WHITE), 0);
}

}  // namespace
}  // namespace face_test
