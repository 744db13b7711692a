// The popups inside the window menu: where they sit, the focus their
// commands move, item 315's text, the two Control items enabled by state.
#include "face_fixture.h"


namespace face_test {
namespace {

// Looks the item up by command id, so its place in the popup doesn't matter. The buffer starts
// empty, so an id that isn't there reads as "".
std::string ItemText(HMENU menu, UINT id) {
    char text[64] = "";
    GetMenuString(menu, id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

class MenusTest : public FaceTest {};

TEST_F(MenusTest, ThePopupsSitInTheWindowMenuAtSixSevenAndEight) {
    Start(Tracks(12));
    // FALSE returns the window's own copy of the menu; TRUE would reset it to the default one and
    // drop the added popups.
    const HMENU system = GetSystemMenu(mainWindow, FALSE);
    char text[32];
    const char* captions[] = {"CD Pla&y", "&Control", "&HELP"};
    const HMENU popups[] = {menuPlay, menuControl, menuHelp};
    for (int i = 0; i < 3; ++i) {
        // A missing popup has to stop the test here: GetSubMenu also returns null where there is
        // none, so the comparison below would pass.
        ASSERT_TRUE(popups[i]) << captions[i];
        GetMenuString(system, 6 + i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, captions[i]);
        EXPECT_EQ(GetSubMenu(system, 6 + i), popups[i]);
    }
    EXPECT_TRUE(GetMenuState(system, 9, MF_BYPOSITION) & MF_SEPARATOR);
    // These counts include separators as well as commands.
    EXPECT_EQ(GetMenuItemCount(menuPlay), 15);
    EXPECT_EQ(GetMenuItemCount(menuControl), 8);
    EXPECT_EQ(GetMenuItemCount(menuHelp), 3);
}

// ---- Menu commands move the focus to their buttons -----------------------

struct MenuCase {
    // Also becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool mini;
    UINT item;
    // The control id expected at the end; 10 or 29, the starting controls, means that the focus
    // stayed or came back.
    int focusAfter;
};

std::ostream& operator<<(std::ostream& o, const MenuCase& c) { return o << c.name; }

// One item can lead to different controls in the two windows: 101 goes to 11 in the full one and
// to 28 in the mini one.
const std::vector<MenuCase> kMenuCommands = {
    {"ScanToScan", false, 110, 24},
    {"OptionsToOptions", false, 122, 21},
    {"LibraryToLibrary", false, 126, 22},
    {"HelpToHelp", false, 117, 18},
    {"AboutToAbout", false, 119, 19},
    {"PlayToPlay", false, 101, 11},
    {"PauseRefusedGivesItBack", false, 102, 10},
    {"ProgramMovesNothing", false, 127, 10},
    {"MiniPlayToMiniPlay", true, 101, 28},
    {"MiniScanToMiniScan", true, 110, 35},
    {"MiniTimeToTheSmallButton", true, 315, 40},
    {"MiniOptionsMovesNothing", true, 122, 29},
};

class MenuCommandTest : public FaceTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuCommandTest, MovesTheFocusToItsButton) {
    const MenuCase& c = GetParam();
    // A settings file, so that the library opens without a warning first.
    WriteIni(c.mini ? "[OPTIONS]\r\nminiwindow=1\r\n" : "[OPTIONS]\r\n");
    Start(Tracks(12));
    // Start from a control that none of the commands uses: the right
    // volume bar, or the mini Pause button.
    Key(c.mini ? "TAB" : "shift+TAB");
    // Without this known start, a case that expects no movement would prove nothing.
    ASSERT_EQ(focusedControl, c.mini ? 29 : 10);
    // Posted, not sent: a command that opens a modal dialog would hold SendMessage until the
    // dialog closed, and the ESCAPE below would never be reached.
    PostMessage(mainWindow, WM_SYSCOMMAND, c.item, 0);
    Key("ESCAPE");  // closes whatever dialog the command may have opened
    WinHelp(mainWindow, "TAMBORO.HLP", HELP_QUIT, 0);  // and the help viewer
    plat::host::RunUntilIdle();
    EXPECT_EQ(focusedControl, c.focusAfter);
    // Checks that the focus is drawn as well as recorded. Control 10 is left out, but 29 is still
    // checked when the focus stays there.
    if (c.focusAfter != 10) {
        EXPECT_EQ(FocusPixel(c.focusAfter), BLACK);
    }
}

INSTANTIATE_TEST_SUITE_P(Face, MenuCommandTest, ::testing::ValuesIn(kMenuCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenusTest, TheKeyboardOpensTheMenuAndChoosesScan) {
    Start(Tracks(12));
    // Marks the end of the log, so that Plays returns only what the keys below cause.
    const size_t log = LogSize();
    // Y is the mnemonic of "CD Pla&y", and C then picks Scan inside that popup.
    Do("key alt+SPACE\nkey Y\nkey C\n");
    EXPECT_EQ(focusedControl, 24);
    EXPECT_EQ(S().isScanning, 1);
    // Positions are track:minute:second:frame, so this is the first four seconds of track 1.
    // Comparing the whole vector also rules out a second play command.
    EXPECT_EQ(Plays(log), std::vector<std::string>{"PLAY FROM=01:00:00:00 TO=01:00:04:00 NOTIFY -> 0"});
}

TEST_F(MenusTest, MiniExitSendsWithoutMovingTheFocus) {
    WriteIni("[OPTIONS]\r\nminiwindow=1\r\n");
    Start(Tracks(12));
    PostMessage(mainWindow, WM_SYSCOMMAND, 113, 0);
    Do("wait 10\n");
    EXPECT_EQ(focusedControl, 28);
    EXPECT_TRUE(plat::host::ProgramEnded());
}

// ---- Item 315 --------------------------------------------------------------

TEST_F(MenusTest, TheTimeItemAlwaysOffersTheOtherView) {
    Start(Tracks(12));
    // Elapsed view at start: four spaces after the tab.
    EXPECT_EQ(ItemText(menuPlay, 315), "Remaining Time\t    T");
    // Each pair is the view after a press and the item's text, which names the view that the next
    // press brings. Once switched, the text has five spaces after the tab, so going back to view 0
    // doesn't restore the starting text.
    const std::vector<std::pair<int16_t, std::string>> switches = {
        {1, "Elapsed Time\t     T"},
        {0, "Remaining Time\t     T"},
        {1, "Elapsed Time\t     T"},
    };
    for (const auto& [view, text] : switches) {
        Key("T");
        EXPECT_EQ(S().showRemainingTime, view);
        EXPECT_EQ(ItemText(menuPlay, 315), text);
        // The setting is in the file after each press, not just when the player closes.
        EXPECT_NE(Ini().find("direction=" + std::to_string(view)), std::string::npos);
        EXPECT_EQ(focusedControl, 25);
    }
}

TEST_F(MenusTest, TheRemainingViewKeepsTheResourceTextAtStart) {
    WriteIni("[OPTIONS]\r\ndirection=1\r\n");
    Start(Tracks(12));
    // Four spaces, where a switch to this same view writes five: starting with direction=1 leaves
    // the item's text alone.
    EXPECT_EQ(ItemText(menuPlay, 315), "Elaspsed Time\t    T");
}

// ---- The two Control items -------------------------------------------------

struct EnablingCase {
    const char* name;
    // Lines placed under [OPTIONS], each with its own line end; empty leaves the defaults.
    const char* options;
    bool volumeGrayed;
    bool miniGrayed;
    bool miniChecked;
};

std::ostream& operator<<(std::ostream& o, const EnablingCase& c) { return o << c.name; }

const std::vector<EnablingCase> kEnabling = {
    {"Full", "", false, false, false},
    {"VolumeExcluded", "exclude=1\r\n", true, false, false},
    {"Mini", "miniwindow=1\r\n", false, true, true},
};

class EnablingTest : public FaceTest, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(EnablingTest, TheControlPopupIsSetWhenItOpens) {
    const EnablingCase& c = GetParam();
    WriteIni(std::string("[OPTIONS]\r\n") + c.options);
    Start(Tracks(12));
    // Open the window menu, then the Control popup, and close both again.
    Do("key alt+SPACE\nkey C\nkey ESCAPE\nkey ESCAPE\n");
    // The popup is closed by now, but its items keep the state they were given on opening.
    EXPECT_EQ((GetMenuState(menuControl, 1, MF_BYPOSITION) & MF_GRAYED) != 0, c.volumeGrayed);
    EXPECT_EQ((GetMenuState(menuControl, 7, MF_BYPOSITION) & MF_GRAYED) != 0, c.miniGrayed);
    EXPECT_EQ((GetMenuState(menuControl, 125, MF_BYCOMMAND) & MF_CHECKED) != 0, c.miniChecked);
    // The excluded volume also refuses its key: V leaves the focus on 11 and adds nothing to the
    // device log.
    if (c.volumeGrayed) {
        const size_t log = LogSize();
        Key("V");
        EXPECT_EQ(focusedControl, 11);
        EXPECT_EQ(LogSize(), log);
    }
}

INSTANTIATE_TEST_SUITE_P(Face, EnablingTest, ::testing::ValuesIn(kEnabling),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace face_test
