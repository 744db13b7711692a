// The track grid and the status panel: the hit test on the grid's border
// lines, scrolling a long program, empty cells, the track name, the status
// texts and their colours.
#include "face_fixture.h"

#include "playback/time_counter.h"

namespace face_test {
namespace {

// Inside the frame of the cell in visible row `row` (0, 1), column `col`.
RECT CellInside(int row, int col) {
    return RECT{13 + 25 * col, 72 + 20 * row, 32 + 25 * col, 87 + 20 * row};
}

class GridTest : public FaceTest {};

// ---- Hit test --------------------------------------------------------------

struct HitCase {
    const char* name;
    POINT at;
    int track;  // the track a click there plays, 0 none
};

std::ostream& operator<<(std::ostream& o, const HitCase& c) { return o << c.name; }

const std::vector<HitCase> kHits = {
    {"TopBorderLine", {50, 70}, 0},
    {"LeftBorderLineSecondRow", {10, 95}, 15},
    {"LeftBorderLineFirstRow", {10, 80}, 0},
    {"SharedEdgeGoesLeft", {35, 80}, 1},
    {"PastTheSharedEdge", {36, 80}, 2},
    {"RowEdgeGoesUp", {40, 90}, 2},
    {"BelowTheRowEdge", {40, 91}, 17},
    {"BottomRightCorner", {385, 110}, 30},
    {"RightOfTheGrid", {386, 100}, 0},
    {"BelowTheGrid", {100, 111}, 0},
};

class GridHitTest : public GridTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(GridHitTest, AClickPlaysTheEntryUnderThePoint) {
    const HitCase& c = GetParam();
    Start(Tracks(30, "0:05:00"));
    const size_t log = LogSize();
    Click(c.at.x, c.at.y);
    if (!c.track) {
        EXPECT_TRUE(Plays(log).empty());
        return;
    }
    char play[64];
    std::snprintf(play, sizeof play, "PLAY FROM=%02d:00:00:00 TO=%02d:00:05:00 NOTIFY -> 0", c.track,
                  c.track);
    EXPECT_EQ(Plays(log), std::vector<std::string>{play});
}

INSTANTIATE_TEST_SUITE_P(Face, GridHitTest, ::testing::ValuesIn(kHits),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Cells -----------------------------------------------------------------

TEST_F(GridTest, TwelveTracksFillTwelveCellsAndShowNoGridBar) {
    Start(Tracks(12));
    for (int i = 0; i < 30; ++i) {
        const RECT cell = CellInside(i / 15, i % 15);
        if (i < 12)
            EXPECT_GT(Count(cell, RED), 0) << "cell " << i + 1;
        else
            EXPECT_EQ(Count(cell, RED), 0) << "cell " << i + 1;
        EXPECT_EQ(Pixel(cell.left - 3, cell.top - 2), BLACK) << "cell " << i + 1;  // its frame
    }
    EXPECT_FALSE(IsWindowVisible(FaceChildWindow(FACE_GRIDBAR)));
}

TEST_F(GridTest, WithoutADiscEveryCellIsAnEmptyFrame) {
    Start("", 1);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(Count(CellInside(i / 15, i % 15), RED), 0);
    EXPECT_EQ(Pixel(10, 70), BLACK);
}

TEST_F(GridTest, AFortyEntryProgramScrollsOneRow) {
    std::string program;
    for (int i = 0; i < 40; ++i) program += "0" + std::to_string(i % 9 + 1);
    Start(Tracks(12));
    Configure(Tracks(12), "startup=1\r\nprogram=" + program + "\r\n");
    ASSERT_EQ(S().programCount, 40);
    EXPECT_EQ(S().gridScrollLimit, 2);
    EXPECT_TRUE(IsWindowVisible(FaceChildWindow(FACE_GRIDBAR)));
    EXPECT_EQ(S().gridTopRow, 0);

    // The grid bar's down arrow, at its bottom end.
    const FaceControl& bar = faceControls[FACE_GRIDBAR];
    const POINT down{bar.left + 5, bar.top + bar.bottom - 4};
    Click(down.x, down.y);
    EXPECT_EQ(S().gridTopRow, 1);
    // Rows 1 and 2 of the program: entries 16 to 45, numbered up to 40.
    for (int i = 0; i < 30; ++i) {
        const int entry = 16 + i;
        const RECT cell = CellInside(i / 15, i % 15);
        EXPECT_EQ(Count(cell, RED) > 0, entry <= 40) << "entry " << entry;
    }
    Click(down.x, down.y);
    EXPECT_EQ(S().gridTopRow, 1);
    // A click on the first visible cell now plays entry 16.
    const size_t log = LogSize();
    Click(22, 80);
    EXPECT_EQ(S().playIndex, 15);
    EXPECT_EQ(S().currentTrack, 7);  // entry 16 of 01 02 .. 09 01 ..
    EXPECT_EQ(Plays(log).size(), 1u);
}

TEST_F(GridTest, TheCursorScrollsTheGridToItsRow) {
    Start(Tracks(40, "0:05:00"));
    Keys("shift+TAB", 6);  // 10, 8, 7, 4 (the grid bar is shown), 3, 2
    ASSERT_EQ(focusedControl, FACE_GRID);
    Keys("DOWN", 2);
    EXPECT_EQ(gridCursorIndex, 30);
    EXPECT_EQ(S().gridTopRow, 1);
    EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_GRIDBAR), SB_CTL), 1);
    Key("HOME");
    EXPECT_EQ(S().gridTopRow, 0);
}

TEST_F(GridTest, ATrackWithoutANameIsCalledByItsNumber) {
    Start(Tracks(12));
    Configure(Tracks(12), " 7=\r\n 8=Track 7\r\n");
    const FaceControl& p = faceControls[FACE_TRACKNAME];
    const RECT panel{p.left + 1, p.top + 1, p.right - 1, p.bottom - 1};
    Click(172, 80);  // cell 7
    ASSERT_EQ(S().currentTrack, 7);
    const std::vector<uint32_t> seven = Block(panel);
    EXPECT_GT(Count(panel, GREEN), 20);
    Click(197, 80);  // cell 8, named "Track 7"
    ASSERT_EQ(S().currentTrack, 8);
    EXPECT_EQ(Block(panel), seven);
}

// ---- Cells without an entry ------------------------------------------------

struct EmptyCellCase {
    const char* name;
    int tracks;        // 0: no disc
    const char* keys;  // script lines after the start
};

std::ostream& operator<<(std::ostream& o, const EmptyCellCase& c) { return o << c.name; }

const std::vector<EmptyCellCase> kEmptyCells = {
    // Scan turned on while the last track plays: the order ends.
    {"ScanFromTheLastTrack", 12, "click 0 0\nkey C\n"},
    {"ScanRunOffTheEnd", 12, "key C\nwait 50000\n"},
    {"NextFromTheLastTrack", 12, "click 0 0\nkey N\n"},
    {"TabbedOntoWithoutADisc", 0, "key shift+TAB\nkey shift+TAB\nkey shift+TAB\n"
                                  "key shift+TAB\nkey shift+TAB\n"},
    {"TabbedOntoAndAwayWithoutADisc", 0, "key shift+TAB\nkey shift+TAB\nkey shift+TAB\n"
                                         "key shift+TAB\nkey shift+TAB\nkey TAB\n"},
    {"EnterOnTheGridWithoutADisc", 0, "key shift+TAB\nkey shift+TAB\nkey shift+TAB\n"
                                      "key shift+TAB\nkey shift+TAB\nkey ENTER\nkey END\n"},
    {"DiscTakenOutWhilePlaying", 12, "click 0 0\nwait 1000\neject\nwait 3000\n"},
};

class EmptyCellTest : public GridTest, public ::testing::WithParamInterface<EmptyCellCase> {};

TEST_P(EmptyCellTest, ACellWithoutAnEntryShowsNoNumber) {
    const EmptyCellCase& c = GetParam();
    Start(c.tracks ? Tracks(c.tracks, "0:04:00") : "", c.tracks ? 0 : 1);
    // "click 0 0" stands for a click on the last track's cell.
    std::string keys = c.keys;
    if (const size_t at = keys.find("click 0 0"); at != std::string::npos)
        keys.replace(at, 9, "click " + At(10 + 25 * (c.tracks - 1) + 12, 80));
    Do(keys);
    // The last cell is never asked for in these cases: an empty frame.
    const std::vector<uint32_t> empty = Block(CellInside(1, 14));
    for (int i = 0; i < 30; ++i) {
        const RECT cell = CellInside(i / 15, i % 15);
        if (i < (S().discLoaded ? c.tracks : 0)) {
            EXPECT_GT(Count(cell, RED) + Count(cell, CELL_BLUE_PIXEL) + Count(cell, WHITE), 0)
                << "cell " << i + 1;
        } else {
            EXPECT_EQ(Block(cell), empty) << "cell " << i + 1;
        }
    }
    // The track-name panel names no track past the end either.
    if (S().currentTrack <= 0) {
        const FaceControl& p = faceControls[FACE_TRACKNAME];
        EXPECT_EQ(Count({p.left + 2, p.top + 2, p.right - 2, p.bottom - 2}, GREEN), 0);
        EXPECT_EQ(Count({p.left + 2, p.top + 2, p.right - 2, p.bottom - 2}, WHITE), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Face, EmptyCellTest, ::testing::ValuesIn(kEmptyCells),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The grid bar ------------------------------------------------------------

struct GridBarCase {
    const char* name;
    int tracks;
    const char* keys;  // from the grid, cursor on its first cell
    int topRow;        // gridTopRow afterwards: 0 first, the last row shown
};

std::ostream& operator<<(std::ostream& o, const GridBarCase& c) { return o << c.name; }

const std::vector<GridBarCase> kGridBars = {
    {"FortyAtTheTop", 40, "", 0},
    {"FortyAtTheBottom", 40, "key END\n", 1},
    {"FortyDownTwiceStaysAtTheBottom", 40, "key DOWN\nkey DOWN\nkey DOWN\n", 1},
    {"FortySixAtTheBottom", 46, "key END\n", 2},
    {"NinetyNineAtTheBottom", 99, "key END\n", 5},
    {"NinetyNineBackAtTheTop", 99, "key END\nkey HOME\n", 0},
};

class GridBarTest : public GridTest, public ::testing::WithParamInterface<GridBarCase> {};

TEST_P(GridBarTest, TheThumbsEndsAreTheGridsEnds) {
    const GridBarCase& c = GetParam();
    Start(Tracks(c.tracks, "0:05:00"));
    Keys("shift+TAB", 6);  // 10, 8, 7, 4 (the grid bar is shown), 3, 2
    ASSERT_EQ(focusedControl, FACE_GRID);
    Do(c.keys);
    ASSERT_EQ(S().gridTopRow, c.topRow);
    const HWND bar = FaceChildWindow(FACE_GRIDBAR);
    int low = -1, high = -1;
    GetScrollRange(bar, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, S().gridScrollLimit - 1);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.topRow);
    // The 10 x 50 bar: 10-pixel arrows at its ends, a 10-pixel thumb with a
    // white highlight, the bare track grey. At the first row the thumb
    // touches the up arrow, at the last row the down arrow.
    const FaceControl& r = faceControls[FACE_GRIDBAR];
    const RECT top{r.left + 1, r.top + 10, r.left + r.right - 1, r.top + 20};
    const RECT bottom{r.left + 1, r.top + r.bottom - 20, r.left + r.right - 1, r.top + r.bottom - 10};
    const RECT middle{r.left + 1, r.top + 20, r.left + r.right - 1, r.top + r.bottom - 20};
    const bool last = c.topRow == S().gridScrollLimit - 1;
    EXPECT_EQ(Count(top, WHITE) > 0, c.topRow == 0);
    EXPECT_EQ(Count(bottom, WHITE) > 0, last);
    if (c.topRow == 0 || last) {
        EXPECT_EQ(Count(middle, WHITE), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Face, GridBarTest, ::testing::ValuesIn(kGridBars),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The status panel --------------------------------------------------------

struct StatusCase {
    const char* name;
    const char* keys;
    int16_t id;
    uint32_t color;
};

std::ostream& operator<<(std::ostream& o, const StatusCase& c) { return o << c.name; }

const std::vector<StatusCase> kStatus = {
    {"AtStart", "", 11, RED},
    {"Playing", "key P\n", 12, GREEN},
    {"Paused", "key P\nkey U\n", 13, RED},
    {"FastForward", "key P\nkey F\n", 14, GREEN},
    {"Rewinding", "key P\nwait 3000\nkey R\n", 15, GREEN},
    {"Scanning", "key C\n", 18, GREEN},
    {"Stopped", "key P\nkey S\n", 11, RED},
    {"NextThenPlaying", "key P\nkey N\n", 12, GREEN},
};

class StatusTest : public GridTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, ShowsTheTransportsText) {
    const StatusCase& c = GetParam();
    Start(Tracks(12));
    Do(c.keys);
    EXPECT_EQ(S().statusStringId, c.id);
    const RECT inside{statusTextRect.left + 1, statusTextRect.top + 1, statusTextRect.right - 1,
                      statusTextRect.bottom - 1};
    EXPECT_GT(Count(inside, c.color), 10);
    EXPECT_EQ(Count(inside, c.color == RED ? GREEN : RED), 0);
    // A repaint shows the same.
    const std::vector<uint32_t> shown = Block(inside);
    InvalidateRect(mainWindow, nullptr, TRUE);
    Do("wait 0\n");
    EXPECT_EQ(Block(inside), shown);
}

INSTANTIATE_TEST_SUITE_P(Face, StatusTest, ::testing::ValuesIn(kStatus),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridTest, ACellThatCannotBePlayedLeavesTheStatusStopped) {
    Start(Tracks(3) + "fail play 2\n");
    // Cell 2; the warning that its track cannot be played is answered.
    Do("click " + At(47, 80) + "\nkey ENTER\n");
    EXPECT_EQ(S().currentTrack, -1);
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().statusStringId, 11);
    // A cell that can be played still says "Playing".
    Click(72, 80);
    EXPECT_EQ(S().isPlaying, 1);
    EXPECT_EQ(S().statusStringId, 12);
}

}  // namespace
}  // namespace face_test
