// The hover tips: over the grid the track's name and length, placed over
// the other visible row and flipped left near the right end; over the mini
// buttons their functions; the notracks and nomini options; the tip gone
// when the pointer leaves (the window, or the host's window), when a button
// goes down, and before a command opens a window; a tip over a disc that
// changes goes with the disc, and the same place shows one again.
#include "dialog_driver.h"

#include <cstring>

#include "library/options_dialog.h"

#include "shell/hover_tips.h"
#include "user/user.h"

using namespace face_test;

namespace {

constexpr uint32_t YELLOW = 0xFFFF00;

class TipsTest : public FaceTest {
protected:
    // The centre of grid cell `column` (1..15) in visible row `row` (1, 2).
    POINT Cell(int column, int row) const { return {25 * column - 2, 70 + 20 * row - 10}; }
    void Hover(POINT p) { Move(p.x, p.y); }
    int Yellow() const { return Count(ClientRect(), YELLOW); }
    // The tip's rectangle is yellow inside a black frame.
    void ExpectTipAt(int left, int top) const {
        EXPECT_EQ(tipRect.left, left);
        EXPECT_EQ(tipRect.top, top);
        EXPECT_EQ(Pixel(tipRect.left, tipRect.top + 1), BLACK);
        EXPECT_EQ(Pixel(tipRect.left + 2, tipRect.top + 2), YELLOW);
        EXPECT_EQ(GetCapture(), mainWindow);
    }
    int TextWidth(const char* text) const {
        HDC dc = GetDC(mainWindow);
        HGDIOBJ old = SelectObject(dc, panelFont);
        const int w = LOWORD(GetTextExtent(dc, text, (int)std::strlen(text)));
        SelectObject(dc, old);
        ReleaseDC(mainWindow, dc);
        return w;
    }
};

TEST_F(TipsTest, AGridCellShowsItsTrackOverTheOtherRow) {
    const std::string disc = player_test::Disc({"1:00:00", "2:00:00", "4:05:00", "0:30:00", "0:40:00",
                                                "0:50:00", "1:10:00", "1:20:00", "1:30:00", "1:40:00",
                                                "1:50:00", "2:10:00", "2:20:00", "2:30:00", "2:40:00",
                                                "2:50:00", "3:10:00"});
    Start(disc);
    Configure(disc, " 3=Intro\r\n");
    const std::vector<uint32_t> face = Block(ClientRect());
    const size_t log = LogSize();
    Hover(Cell(3, 1));
    EXPECT_STREQ(tipText, "Intro  [04:05]");
    ExpectTipAt(85, 90);  // right of the cell, over row 2
    EXPECT_EQ(LogLines({"STATUS LENGTH"}, log), std::vector<std::string>{"STATUS LENGTH TRACK=3 -> 04:05:00"});
    Shot("tip_grid.png");
    // Along the same cell nothing changes; another cell moves the tip.
    Move(Cell(3, 1).x + 3, Cell(3, 1).y);
    EXPECT_EQ(LogLines({"STATUS LENGTH"}, log).size(), 1u);
    Hover(Cell(2, 2));  // track 17, row 2: over row 1
    EXPECT_STREQ(tipText, "Track 17  [03:10]");
    ExpectTipAt(60, 70);
    // An empty cell: the tip goes and the face is whole again.
    Hover(Cell(5, 2));
    EXPECT_EQ(tipTarget, 0);
    EXPECT_EQ(GetCapture(), HWND());
    EXPECT_EQ(Block(ClientRect()), face);
}

TEST_F(TipsTest, NearTheRightEndTheTipFlipsLeftAndATooWideOneStartsAtTwelve) {
    const std::string disc = Tracks(20);
    Start(disc);
    Configure(disc, "14=Short\r\n15=MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\r\n");
    Hover(Cell(14, 1));
    const int w = TextWidth(tipText);
    EXPECT_STREQ(tipText, "Short  [00:20]");
    ExpectTipAt(25 * 14 - 15 - w - 14, 90);
    EXPECT_EQ(tipRect.right, 25 * 14 - 15);
    Hover(Cell(15, 1));
    const int wide = TextWidth(tipText);
    ASSERT_GT(wide + 14, 25 * 15 - 15 - 10);  // too wide for the left side
    ExpectTipAt(12, 90);
    EXPECT_EQ(tipRect.right, wide + 18);
}

TEST_F(TipsTest, InProgramOrderTheTipShowsTheEntrysTrack) {
    const std::string disc = player_test::Disc({"1:00:00", "2:00:00", "3:00:00", "4:00:00"});
    Start(disc);
    Configure(disc, "startup=1\r\nprogram=0402\r\n 4=Last\r\n");
    Hover(Cell(1, 1));
    EXPECT_STREQ(tipText, "Last  [04:00]");
    Hover(Cell(2, 1));
    EXPECT_STREQ(tipText, "Track 2  [02:00]");
    Hover(Cell(3, 1));  // past the program's end
    EXPECT_EQ(tipTarget, 0);
}

TEST_F(TipsTest, TheMiniButtonsNameTheirFunctions) {
    Start(Tracks(3));
    Key("M");
    const std::pair<int, const char*> tips[] = {
        {28, "Play CD"},         {29, "Pause CD"},        {30, "Stop CD"},        {31, "Fast Foward"},
        {32, "Rewind"},          {33, "Next Track"},      {34, "Previous Track"}, {35, "Scan CD"},
        {36, "Mini/Max Screen"}, {37, "Volume Increase"}, {38, "Volume Decrease"}, {39, "Track Names"},
        {40, "Time Display"}};
    for (const auto& [record, text] : tips) {
        POINT c = Centre(record);
        Hover(c);
        EXPECT_STREQ(tipText, text) << record;
        const int w = TextWidth(text);
        const int left = 30 * record - 808 + w + 10 > 362 ? 30 * record - 838 - w - 10 : 30 * record - 808;
        ExpectTipAt(left, 27);
    }
    Shot("tip_mini.png");
    // The title and time panels show nothing.
    for (int record : {26, 27}) {
        POINT c = Centre(record);
        Hover(c);
        EXPECT_EQ(tipTarget, 0) << record;
    }
}

TEST_F(TipsTest, EachKindCanBeSwitchedOffAlone) {
    Start(Tracks(5));
    Configure(Tracks(5), "", "notracks=1\r\n");
    Hover(Cell(2, 1));
    EXPECT_EQ(tipTarget, 0);
    EXPECT_EQ(Yellow(), 0);
    Key("M");
    POINT c = Centre(30);
    Hover(c);
    EXPECT_STREQ(tipText, "Stop CD");

    Configure(Tracks(5), "", "nomini=1\r\n");
    Hover(Centre(29));
    EXPECT_EQ(tipTarget, 0);
    Key("M");
    Hover(Cell(2, 1));
    EXPECT_STREQ(tipText, "Track 2  [00:20]");
}

TEST_F(TipsTest, TheTipGoesWhenThePointerLeavesTheWindowOrTheHostsWindow) {
    Start(Tracks(5));
    Hover(Cell(1, 1));
    ASSERT_NE(tipTarget, 0);
    Do("move 600 400\n");  // off the main window: the capture still sees it
    EXPECT_EQ(tipTarget, 0);
    EXPECT_EQ(Yellow(), 0);
    EXPECT_EQ(GetCapture(), HWND());

    Hover(Cell(2, 1));
    ASSERT_NE(tipTarget, 0);
    plat::user::MouseLeave();
    Do("wait 10\n");
    EXPECT_EQ(tipTarget, 0);
    EXPECT_EQ(Yellow(), 0);
}

TEST_F(TipsTest, APointerLeavingTheHostsWindowLetsAPressedButtonUp) {
    Start(Tracks(5));
    POINT play = Centre(FACE_PLAY);
    Down(play.x, play.y);
    ASSERT_EQ(PressPixel(FACE_PLAY), BLACK);
    plat::user::MouseLeave();
    Do("wait 10\n");
    EXPECT_EQ(PressPixel(FACE_PLAY), SHADOW);
    Do("up 600 400\n");
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_TRUE(Plays().empty());
}

TEST_F(TipsTest, AButtonGoingDownRemovesTheTipAndTheClickStillWorks) {
    Start(Tracks(5));
    Hover(Cell(3, 1));
    ASSERT_NE(tipTarget, 0);
    Down(Cell(3, 1).x, Cell(3, 1).y);
    EXPECT_EQ(tipTarget, 0);
    EXPECT_EQ(Yellow(), 0);
    Up(Cell(3, 1).x, Cell(3, 1).y);
    EXPECT_EQ(S().currentTrack, 3);
    EXPECT_EQ(S().isPlaying, 1);
}

TEST_F(TipsTest, ADialogOpenedUnderATipGetsItsFirstClick) {
    Start(Tracks(5));
    const POINT cell = Cell(3, 1);
    // The dialog opens where it always does; it is opened here from a tip.
    DialogDriver options([this](const std::string& lines) { Do(lines); }, root.File("options.json"), "Options",
                         "move " + At(cell.x, cell.y) + "\nkey O", "key ESCAPE");
    options.ClickLine(IDC_OPT_CANCEL);  // learns the places
    Hover(cell);
    ASSERT_NE(tipTarget, 0);
    // The first click, on Cancel, closes it.
    const auto c = options.Visit("", "@" + std::to_string(IDC_OPT_CANCEL));
    EXPECT_FALSE(c.empty());
    EXPECT_EQ(plat::user::DumpWindows().find("\"text\":\"Options\""), std::string::npos);
    EXPECT_EQ(tipTarget, 0);
    EXPECT_EQ(GetCapture(), HWND());
}

// A disc change under a shown tip: the tip goes with the old face, and the
// pointer over the same place shows the new disc's tip.
struct DiscChangeTipCase {
    const char* name;
    const char* keys;  // before the pointer comes
    bool mini;
};
std::ostream& operator<<(std::ostream& o, const DiscChangeTipCase& c) { return o << c.name; }

class TipDiscChangeTest : public TipsTest, public ::testing::WithParamInterface<DiscChangeTipCase> {};

TEST_P(TipDiscChangeTest, TheTipIsShownAgainOverTheSamePlace) {
    const DiscChangeTipCase& c = GetParam();
    Start(Tracks(3));
    testing_support::WriteFile(DiscPath("other.txt"), Tracks(3, "0:30:00"));
    Do(c.keys);
    const POINT at = c.mini ? Centre(29) : Cell(1, 1);
    const char* before = c.mini ? "Pause CD" : "Track 1  [00:20]";
    const char* after = c.mini ? "Pause CD" : "Track 1  [00:30]";
    Hover(at);
    ASSERT_STREQ(tipText, before);
    Do("eject\nwait 3000\n");
    EXPECT_EQ(tipTarget, 0) << "gone with the disc";
    EXPECT_EQ(GetCapture(), HWND());
    EXPECT_EQ(Yellow(), 0);
    Do("insert " + DiscPath("other.txt") + "\nwait 3000\n");
    ASSERT_EQ(S().discLoaded, 1);
    Hover(POINT{at.x + 1, at.y});
    EXPECT_STREQ(tipText, after);
    EXPECT_GT(Yellow(), 0);
    EXPECT_EQ(GetCapture(), mainWindow);
}

const DiscChangeTipCase kTipDiscChanges[] = {
    {"Stopped", "", false},
    {"Playing", "key P\nwait 1000\n", false},
    {"Paused", "key P\nwait 1000\nkey U\n", false},
    {"MiniLayout", "key M\n", true},
};
INSTANTIATE_TEST_SUITE_P(Tips, TipDiscChangeTest, ::testing::ValuesIn(kTipDiscChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
