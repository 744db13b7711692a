// The main window's life as the user sees it: its client sizes in the two
// layouts, the layout switch and the stored layout, moves stored only while
// usescreen is set, and the minimised window with the running time.
#include "face_fixture.h"

#include "playback/disc_state.h"

namespace face_test {
namespace {

class WindowTest : public FaceTest {};

RECT WindowRect() {
    RECT r;
    GetWindowRect(mainWindow, &r);
    return r;
}

bool BarVisible(int record) { return IsWindowVisible(FaceChildWindow(record)) != 0; }

TEST_F(WindowTest, TheLayoutSwitchChangesSizeFocusMenuAndSetting) {
    Start(Tracks(40));
    EXPECT_EQ(ClientRect().right, 493);
    EXPECT_EQ(ClientRect().bottom, 237);
    EXPECT_TRUE(BarVisible(FACE_POSITIONBAR));
    EXPECT_TRUE(BarVisible(FACE_GRIDBAR));

    Key("M");
    EXPECT_EQ(S().miniLayout, 1);
    EXPECT_EQ(ClientRect().right, 366);
    EXPECT_EQ(ClientRect().bottom, 51);
    EXPECT_EQ(WindowRect().left, 1);
    EXPECT_EQ(WindowRect().top, 1);
    EXPECT_EQ(focusedControl, 28);
    EXPECT_EQ(FocusPixel(28), BLACK);
    EXPECT_TRUE(GetMenuState(menuControl, 125, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_NE(Ini().find("miniwindow=1"), std::string::npos);
    for (int bar : {FACE_POSITIONBAR, FACE_GRIDBAR, FACE_VOLLEFTBAR, FACE_VOLRIGHTBAR})
        EXPECT_FALSE(BarVisible(bar)) << bar;

    // The mini button switches back; the focus is on the title button.
    ClickControl(36);
    EXPECT_EQ(S().miniLayout, 0);
    EXPECT_EQ(ClientRect().right, 493);
    EXPECT_EQ(ClientRect().bottom, 237);
    EXPECT_EQ(focusedControl, 0);
    EXPECT_FALSE(GetMenuState(menuControl, 125, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_NE(Ini().find("miniwindow=0"), std::string::npos);
    // The first full paint shows the bars again.
    for (int bar : {FACE_POSITIONBAR, FACE_GRIDBAR, FACE_VOLLEFTBAR, FACE_VOLRIGHTBAR})
        EXPECT_TRUE(BarVisible(bar)) << bar;
}

TEST_F(WindowTest, TheStoredLayoutOpensAndTheStatusPanelIsLaidOutFromIt) {
    WriteIni("[OPTIONS]\r\nminiwindow=1\r\n");
    Start(Tracks(12));
    EXPECT_EQ(ClientRect().right, 366);
    EXPECT_EQ(ClientRect().bottom, 51);
    EXPECT_EQ(focusedControl, 28);
    EXPECT_TRUE(GetMenuState(menuControl, 125, MF_BYCOMMAND) & MF_CHECKED);
    // The mini time box (305, 2)-(349, 22) shows 00:00 in red.
    EXPECT_GT(Count({306, 3, 348, 21}, RED), 10);
    // Laid out on the first (mini) paint, used by the full layout later.
    EXPECT_EQ(statusLayoutDone, 1);
    EXPECT_GT(statusTextRect.right, statusTextRect.left);
    Key("M");
    Key("P");
    EXPECT_GT(Count(statusTextRect, GREEN), 10);  // "Playing"
}

TEST_F(WindowTest, InTheMiniLayoutNoStatusTextIsDrawnButTheStatusIsKept) {
    Start(Tracks(12));
    Key("M");
    Key("P");
    Key("U");
    EXPECT_EQ(S().transportMode, TRANSPORT_PAUSED);
    // "Paused" would be red: the only red is the time's, in its panel.
    EXPECT_EQ(Count({0, 0, 305, 51}, RED), 0);
    EXPECT_EQ(Count({349, 0, 366, 51}, RED), 0);
    EXPECT_GT(Count({306, 3, 348, 21}, RED), 10);
    Key("M");
    // Back in the full layout the panel says what the transport does.
    EXPECT_EQ(S().statusStringId, 13);
}

// ---- Moves ---------------------------------------------------------------

struct MoveCase {
    const char* name;
    const char* options;
    POINT opensAt;
    bool stored;
};

std::ostream& operator<<(std::ostream& o, const MoveCase& c) { return o << c.name; }

const std::vector<MoveCase> kMoves = {
    {"NotStoredWithoutUsescreen", "x=30\r\ny=40\r\n", {1, 1}, false},
    {"StoredWithUsescreen", "usescreen=1\r\nx=30\r\ny=40\r\n", {30, 40}, true},
    {"UsescreenWithoutPlace", "usescreen=1\r\n", {1, 1}, true},
};

class MoveTest : public FaceTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, MovesAreWrittenOnlyWhileUsescreenIsSet) {
    const MoveCase& c = GetParam();
    WriteIni(std::string("[OPTIONS]\r\n") + c.options);
    Start(Tracks(12));
    EXPECT_EQ(WindowRect().left, c.opensAt.x);
    EXPECT_EQ(WindowRect().top, c.opensAt.y);

    // Drag the window by its caption 50 pixels right and 60 down.
    const int cx = c.opensAt.x + 200, cy = c.opensAt.y + 10;
    Do("down " + std::to_string(cx) + " " + std::to_string(cy) + "\nmove " +
       std::to_string(cx + 50) + " " + std::to_string(cy + 60) + "\nup " +
       std::to_string(cx + 50) + " " + std::to_string(cy + 60) + "\n");
    const int x = c.opensAt.x + 50, y = c.opensAt.y + 60;
    ASSERT_EQ(WindowRect().left, x);
    EXPECT_EQ(S().windowX, x);
    EXPECT_EQ(S().windowY, y);
    const std::string ini = Ini();
    EXPECT_EQ(ini.find("x=" + std::to_string(x)) != std::string::npos, c.stored);
    EXPECT_EQ(ini.find("y=" + std::to_string(y)) != std::string::npos, c.stored);

    // Minimised and restored: the icon's place is never stored.
    Do("key alt+SPACE\nkey N\n");
    ASSERT_TRUE(IsIconic(mainWindow));
    EXPECT_EQ(S().windowX, x);
    EXPECT_EQ(Ini(), ini);
    ShowWindow(mainWindow, SW_RESTORE);
    Do("wait 10\n");
    EXPECT_EQ(isMinimized, 0);
    EXPECT_EQ(WindowRect().left, x);
    // The layout switch keeps the place.
    Key("M");
    EXPECT_EQ(WindowRect().left, x);
    EXPECT_EQ(WindowRect().top, y);
}

INSTANTIATE_TEST_SUITE_P(Face, MoveTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// A saved place that leaves the caption out of reach of the screen (a
// hand-edited one, or a desktop that got smaller since) is brought onto it
// along the axis that is off; a place whose caption can be grabbed stays.
struct PlaceCase {
    const char* name;
    SIZE screen;
    bool mini;
    POINT saved;
    POINT opens;  // kFar: the screen's size less the window's, on that axis
};
std::ostream& operator<<(std::ostream& o, const PlaceCase& c) { return o << c.name; }

constexpr int kFar = 9999;
const PlaceCase kPlaces[] = {
    {"FarRightAndAbove", {640, 480}, false, {2000, -900}, {kFar, 0}},
    {"FarLeft", {640, 480}, false, {-2000, 100}, {0, 100}},
    {"BelowTheBottom", {640, 480}, false, {100, 475}, {100, kFar}},
    {"PartlyOffButReachable", {640, 480}, false, {-400, -5}, {-400, -5}},
    {"OnTheScreen", {640, 480}, false, {30, 40}, {30, 40}},
    {"ASmallerDesktop", {320, 240}, false, {400, 300}, {0, 0}},
    {"TheMiniLayoutOnASmallerDesktop", {400, 300}, true, {390, 295}, {kFar, kFar}},
};

class PlaceTest : public FaceTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, TheWindowOpensWithItsCaptionOnTheScreen) {
    const PlaceCase& c = GetParam();
    WriteIni("[OPTIONS]\r\nusescreen=1\r\nminiwindow=" + std::to_string(c.mini ? 1 : 0) + "\r\nx=" +
             std::to_string(c.saved.x) + "\r\ny=" + std::to_string(c.saved.y) + "\r\n");
    screenSize = c.screen;
    Start(Tracks(3));
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), c.screen.cx);
    const RECT r = WindowRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(r.left, c.opens.x == kFar ? c.screen.cx - w : c.opens.x);
    EXPECT_EQ(r.top, c.opens.y == kFar ? c.screen.cy - h : c.opens.y);
    // The caption is there to take: a drag by it moves the window.
    const int cx = std::max<int>(r.left, 0) + 20, cy = r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2;
    Do("down " + std::to_string(cx) + " " + std::to_string(cy) + "\nmove " + std::to_string(cx + 5) +
       " " + std::to_string(cy + 5) + "\nup " + std::to_string(cx + 5) + " " + std::to_string(cy + 5) + "\n");
    EXPECT_TRUE(WindowRect().left != r.left || WindowRect().top != r.top) << "the drag took";
}

INSTANTIATE_TEST_SUITE_P(Face, PlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Minimised -----------------------------------------------------------

TEST_F(WindowTest, TheMinimisedWindowShowsTheRunningTime) {
    Start(Tracks(3, "0:40:00"));
    const int objects = plat::gdi::LiveObjectCount();
    Key("P");
    Do("wait 3000\n");
    // The minimise box at the caption's right end.
    const RECT w = WindowRect();
    Do("click " + std::to_string(w.right - 10) + " " + std::to_string(w.top + 10) + "\n");
    ASSERT_TRUE(IsIconic(mainWindow));
    EXPECT_EQ(isMinimized, 1);
    EXPECT_TRUE(iconFont);
    const RECT icon = ClientRect();
    ASSERT_EQ(icon.right, 32);
    // The raised strips at top and bottom, the black middle with the time.
    EXPECT_EQ(Pixel(0, 0), BLACK);
    EXPECT_EQ(Pixel(16, 5), GREY);
    EXPECT_EQ(Pixel(16, 28), GREY);
    const RECT middle{1, 12, 31, 21};
    const std::vector<uint32_t> at3 = Block(middle);
    EXPECT_GT(Count(middle, GREEN), 5);
    Do("wait 1000\n");
    EXPECT_NE(Block(middle), at3);  // the counter moved on
    // Paused: the time stays, drawn again on a repaint in red.
    SendMessage(mainWindow, CMD_PAUSE, 0, 0);
    InvalidateRect(mainWindow, nullptr, TRUE);
    Do("wait 2000\n");
    EXPECT_GT(Count(middle, RED), 5);
    EXPECT_EQ(Count(middle, GREEN), 0);
    // No face control is drawn into the icon, whatever asks for one.
    const std::vector<uint32_t> icon1 = Block(icon);
    DrawFaceControl(HDC(), mainWindow, &faceControls[FACE_TITLE], FACE_TITLE);
    DrawGridCell(0, TRUE, mainWindow, 1, CELL_CURRENT);
    EXPECT_EQ(Block(icon), icon1);

    ShowWindow(mainWindow, SW_RESTORE);
    Do("wait 10\n");
    EXPECT_EQ(isMinimized, 0);
    EXPECT_FALSE(iconFont);
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects);
    EXPECT_EQ(ClientRect().right, 493);
}

TEST_F(WindowTest, ClosingWhileMinimisedFreesEverything) {
    const int objects = plat::gdi::LiveObjectCount();
    Start(Tracks(3));
    Do("key alt+SPACE\nkey N\n");
    ASSERT_TRUE(iconFont);
    PostMessage(mainWindow, WM_CLOSE, 0, 0);
    Do("wait 10\n");
    EXPECT_TRUE(plat::host::ProgramEnded());
    EXPECT_FALSE(iconFont);
    EXPECT_FALSE(faceFont);
    // Only the class's background brush outlives the window: it lives as
    // long as the class.
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects + 1);
}

}  // namespace
}  // namespace face_test
