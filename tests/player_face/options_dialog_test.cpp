// The Options dialog through the O key: its tree by control id, the four
// results and what each makes the player redo (a reload, the volume bars
// hidden or shown), the values stored and in force, the scan-time box and
// its bar, Escape storing like OK, the sticky change mark and a hand-edited
// scan time.
#include "dialog_driver.h"

#include "library/options_dialog.h"

using namespace face_test;

namespace {

class OptionsDialogTest : public FaceTest {
protected:
    DialogDriver dialog{[this](const std::string& lines) { Do(lines); }, root.File("options.json"),
                        "Options", "key O", "key ESCAPE"};

    int Setting(const char* section, const char* key, int missing = 99) const {
        return (int)GetPrivateProfileInt(section, key, missing, "tamboro.ini");
    }
    static std::string Press(int id) { return "@" + std::to_string(id) + "\n"; }
    static std::string Ok() { return Press(IDC_OPT_OK); }
    static std::string Cancel() { return Press(IDC_OPT_CANCEL); }
    size_t Loads() const { return LogLines({"STATUS NUMBER_OF_TRACKS"}).size(); }
    std::string ScanBox(const DialogDriver::Controls& c) const { return c.at(IDC_OPT_SCANTIME)["text"].s; }
};

TEST_F(OptionsDialogTest, TheTreeHoldsEveryControlAndShowsTheOptions) {
    Start(Tracks(3));
    // A disc set to play its program, but without one.
    Configure(Tracks(3), "startup=1\r\nrepeat=1\r\nstopplay=1\r\n", "notracks=1\r\nexclude=2\r\n");
    const auto c = dialog.Visit("shot " + testing_support::ScreenshotPath("options_dialog.png"));
    const std::pair<int, const char*> texts[] = {
        {1086, "Startup"}, {1141, ""}, {1078, "Repeat"}, {1098, "Scanning Time"}, {317, ""},
        {1140, ""}, {1084, "&OK"}, {1085, "&Cancel"}, {1073, "Play CD Normal"},
        {1074, "Play CD Program"}, {1102, "Start  Play at Startup"}, {1119, "Save Screen Position"},
        {1093, "Stop Play On Exit"}, {1134, "Exclude Volume Control"}, {1135, "Exclude Track Preview"},
        {1136, "Exclude Mini Tips"}, {1076, "Stop At End"}, {1077, "Restart At End"}, {313, "3"},
        {311, ""}};
    for (const auto& [id, text] : texts) {
        ASSERT_EQ(c.count(id), 1u) << id;
        EXPECT_EQ(c.at(id)["text"].s, text) << id;
    }
    EXPECT_EQ(c.count(-1) + c.count(65535), 1u);  // the two unnamed frames share the id
    EXPECT_TRUE(Checked(c, IDC_OPT_PLAYPROGRAM));
    EXPECT_FALSE(Enabled(c, IDC_OPT_PLAYPROGRAM));
    EXPECT_FALSE(Checked(c, IDC_OPT_PLAYNORMAL));
    EXPECT_TRUE(Checked(c, IDC_OPT_RESTARTATEND));
    EXPECT_TRUE(Checked(c, IDC_OPT_STOPONEXIT));
    EXPECT_TRUE(Checked(c, IDC_OPT_EXCLUDEPREVIEW));
    EXPECT_FALSE(Checked(c, IDC_OPT_EXCLUDEVOLUME));  // only a field of exactly 1 is checked
    EXPECT_FALSE(Checked(c, IDC_OPT_STARTPLAY));
    EXPECT_FALSE(Enabled(c, IDC_OPT_SCANFRAME));
    EXPECT_TRUE(c.at(IDC_OPT_OK)["focus"].b);
    EXPECT_EQ(c.at(IDC_OPT_SCANBAR)["range"][0].Int(), 1);
    EXPECT_EQ(c.at(IDC_OPT_SCANBAR)["range"][1].Int(), 30);
    EXPECT_EQ(c.at(IDC_OPT_SCANBAR)["pos"].Int(), 3);
}

TEST_F(OptionsDialogTest, EachRadioButtonUnchecksOnlyItsPartner) {
    Start(Tracks(3));
    Configure(Tracks(3), "program=0201\r\n");
    auto c = dialog.Visit(Press(IDC_OPT_RESTARTATEND) + Press(IDC_OPT_PLAYPROGRAM), Cancel());
    EXPECT_TRUE(Checked(c, IDC_OPT_RESTARTATEND));
    EXPECT_FALSE(Checked(c, IDC_OPT_STOPATEND));
    EXPECT_TRUE(Checked(c, IDC_OPT_PLAYPROGRAM));
    EXPECT_FALSE(Checked(c, IDC_OPT_PLAYNORMAL));
    // Cancel: nothing stored, nothing changed.
    EXPECT_EQ(Ini().find("repeat"), std::string::npos);
    EXPECT_EQ(S().repeatAtEnd, 0);
}

// What each kind of change makes the player redo.
struct ResultCase {
    const char* name;
    std::vector<int> clicks;
    bool reload;      // result 1 or 3
    bool barsHidden;  // result 2 or 3 (from shown)
};

const ResultCase resultCases[] = {
    {"PlayModeReloads", {IDC_OPT_PLAYPROGRAM}, true, false},
    {"ExclusionHidesTheBars", {IDC_OPT_EXCLUDEVOLUME}, false, true},
    {"BothDoBoth", {IDC_OPT_PLAYPROGRAM, IDC_OPT_EXCLUDEVOLUME}, true, true},
    {"OtherOptionsAreStoredOnly", {IDC_OPT_STOPONEXIT, IDC_OPT_RESTARTATEND, IDC_OPT_EXCLUDEMINITIPS}, false, false},
    {"TheCheckedNormalAgainCountsAsAChange", {IDC_OPT_PLAYNORMAL}, false, false},
};

class OptionsResultTest : public OptionsDialogTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(OptionsResultTest, OkStoresTheOptionsAndRedoesWhatTheyNeed) {
    const ResultCase& c = GetParam();
    Start(Tracks(3));
    Configure(Tracks(3), "program=0302\r\n");
    Send(CMD_PLAY);
    Wait(2000);
    const size_t loads = Loads();
    const size_t plays = Plays().size();
    std::string clicks;
    for (int id : c.clicks) clicks += Press(id);
    dialog.Visit(clicks, Ok());

    // Every key is written, from the copy.
    const char* D = S().discId;
    const bool program = c.reload;
    EXPECT_EQ(Setting(D, "startup"), program ? 1 : 0);
    EXPECT_EQ(Setting(D, "scantime"), 3);
    EXPECT_EQ(Setting(D, "control"), 0);
    EXPECT_EQ(Setting("OPTIONS", "exclude"), c.barsHidden ? 1 : 0);
    EXPECT_EQ(Setting("OPTIONS", "usescreen"), 0);
    EXPECT_EQ(S().playProgram, program ? 1 : 0);
    EXPECT_EQ(S().excludeVolumeControl, c.barsHidden ? 1 : 0);
    EXPECT_EQ(Loads() > loads, c.reload);
    EXPECT_EQ(IsWindowVisible(FaceChildWindow(FACE_VOLLEFTBAR)), !c.barsHidden);
    EXPECT_EQ(IsWindowVisible(FaceChildWindow(FACE_VOLRIGHTBAR)), !c.barsHidden);
    if (c.reload) {
        // Playing before, so playing again: the program's first track.
        ASSERT_GT(Plays().size(), plays);
        EXPECT_EQ(Plays().back().find("PLAY FROM=03:00:00:00"), 0u) << Plays().back();
        EXPECT_EQ(S().isPlaying, 1);
    } else {
        EXPECT_EQ(Plays().size(), plays);
    }
    // The readouts are gone with the bars (the banner stands there), or kept.
    const uint32_t readout = Pixel(faceControls[6].left + 10, faceControls[6].top + 7);
    EXPECT_EQ(readout == GREEN, !c.barsHidden);
    if (c.name == std::string("OtherOptionsAreStoredOnly")) {
        EXPECT_EQ(S().stopOnExit, 1);
        EXPECT_EQ(S().repeatAtEnd, 1);
        EXPECT_EQ(S().excludeMiniTips, 1);
        EXPECT_EQ(Setting(D, "stopplay"), 1);
        EXPECT_EQ(Setting(D, "repeat"), 1);
        EXPECT_EQ(Setting("OPTIONS", "nomini"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Results, OptionsResultTest, ::testing::ValuesIn(resultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsDialogTest, TheExclusionUndoneShowsTheBarsAndReadoutsAgain) {
    Start(Tracks(3));
    dialog.Visit(Press(IDC_OPT_EXCLUDEVOLUME), Ok());
    ASSERT_FALSE(IsWindowVisible(FaceChildWindow(FACE_VOLLEFTBAR)));
    dialog.Visit(Press(IDC_OPT_EXCLUDEVOLUME), Ok());
    EXPECT_TRUE(IsWindowVisible(FaceChildWindow(FACE_VOLLEFTBAR)));
    EXPECT_EQ(Pixel(faceControls[6].left + 10, faceControls[6].top + 7), GREEN);
    EXPECT_EQ(Setting("OPTIONS", "exclude"), 0);
}

TEST_F(OptionsDialogTest, TheScanTimeStepsWithinItsRangeAndTheBoxUndoesWhatIsOutside) {
    Start(Tracks(3));
    const std::string up = "@" + std::to_string(IDC_OPT_SCANBAR) + ":top\n";
    const std::string down = "@" + std::to_string(IDC_OPT_SCANBAR) + ":bottom\n";
    std::string ups;
    for (int i = 0; i < 30; ++i) ups += up;
    auto c = dialog.Visit(ups, Cancel());
    EXPECT_EQ(ScanBox(c), "30");
    EXPECT_EQ(c.at(IDC_OPT_SCANBAR)["pos"].Int(), 30);
    std::string downs;
    for (int i = 0; i < 5; ++i) downs += down;
    c = dialog.Visit(downs, Cancel());
    EXPECT_EQ(ScanBox(c), "1");  // from 3, stopped at 1
    // Typing: 31, 43 and a letter put the previous value back; 30 and 13
    // stay.
    const std::string box = Press(IDC_OPT_SCANTIME);
    c = dialog.Visit(box + "key END\ntype 1\n", Cancel());
    EXPECT_EQ(ScanBox(c), "3");
    c = dialog.Visit(box + "key END\ntype 0\n", Cancel());
    EXPECT_EQ(ScanBox(c), "30");
    c = dialog.Visit(box + "key HOME\ntype 4\n", Cancel());
    EXPECT_EQ(ScanBox(c), "3");
    c = dialog.Visit(box + "key END\ntype x\n", Cancel());
    EXPECT_EQ(ScanBox(c), "3");
    EXPECT_EQ(Ini().find("scantime"), std::string::npos);
    c = dialog.Visit(box + "key HOME\ntype 1\n", Ok());
    EXPECT_EQ(ScanBox(c), "13");
    EXPECT_EQ(c.at(IDC_OPT_SCANBAR)["pos"].Int(), 13);
    EXPECT_EQ(Setting(S().discId, "scantime"), 13);
    EXPECT_EQ(S().scanTime, 13);
}

// The exclusion changed in the mini layout leaves the mini face as it is
// (no full-layout bar in the small window); the switch back shows the bars
// as the exclusion says, with or without a reload of the disc.
struct MiniExclusionCase {
    const char* name;
    bool excludedBefore;
    bool alsoPlayMode;  // a reload with it
    const char* state;  // keys before the mini layout
};
std::ostream& operator<<(std::ostream& o, const MiniExclusionCase& c) { return o << c.name; }

class MiniExclusionTest : public OptionsDialogTest,
                          public ::testing::WithParamInterface<MiniExclusionCase> {};

TEST_P(MiniExclusionTest, TheMiniLayoutKeepsItsControlsAndTheFullOneFollows) {
    const MiniExclusionCase& c = GetParam();
    Start(Tracks(3));
    Configure(Tracks(3), "program=0302\r\n", c.excludedBefore ? "exclude=1\r\n" : "");
    Do(c.state);
    Key("M");
    ASSERT_EQ(S().miniLayout, 1);
    const RECT client = ClientRect();
    const std::vector<uint32_t> face = Block(client);
    std::string clicks = Press(IDC_OPT_EXCLUDEVOLUME);
    if (c.alsoPlayMode) clicks += Press(IDC_OPT_PLAYPROGRAM);
    dialog.Visit(clicks, Ok());
    EXPECT_EQ(S().excludeVolumeControl, c.excludedBefore ? 0 : 1);
    for (int bar : {FACE_POSITIONBAR, FACE_VOLLEFTBAR, FACE_VOLRIGHTBAR, FACE_GRIDBAR})
        EXPECT_FALSE(IsWindowVisible(FaceChildWindow(bar))) << bar;
    if (!c.alsoPlayMode) {
        EXPECT_EQ(Block(client), face) << "the mini face unchanged";
    }
    Key("M");
    ASSERT_EQ(S().miniLayout, 0);
    const bool shown = c.excludedBefore;
    EXPECT_EQ(IsWindowVisible(FaceChildWindow(FACE_VOLLEFTBAR)), shown);
    EXPECT_EQ(IsWindowVisible(FaceChildWindow(FACE_VOLRIGHTBAR)), shown);
    EXPECT_TRUE(IsWindowVisible(FaceChildWindow(FACE_POSITIONBAR)));
    EXPECT_EQ(Pixel(faceControls[6].left + 10, faceControls[6].top + 7) == GREEN, shown);
}

const MiniExclusionCase kMiniExclusions[] = {
    {"UntickedStopped", true, false, ""},
    {"UntickedWhilePlaying", true, false, "key P\nwait 1000\n"},
    {"TickedStopped", false, false, ""},
    {"UntickedWithAReload", true, true, "key P\nwait 1000\n"},
};
INSTANTIATE_TEST_SUITE_P(Options, MiniExclusionTest, ::testing::ValuesIn(kMiniExclusions),
                         [](const auto& info) { return std::string(info.param.name); });

// Brought into the range where the disc's record is read: the dialog, the
// scan and what OK stores agree.
TEST_F(OptionsDialogTest, AHandEditedScanTimeIsBroughtIntoRangeWhereTheDiscIsRead) {
    Start(Tracks(3, "1:00:00"));
    for (const auto& [stored, shown] : {std::pair{"99", 30}, std::pair{"45", 30}, std::pair{"0", 1},
                                        std::pair{"-7", 1}}) {
        Configure(Tracks(3, "1:00:00"), std::string("scantime=") + stored + "\r\n");
        EXPECT_EQ(S().scanTime, shown) << stored;
        auto c = dialog.Visit("", Cancel());
        EXPECT_EQ(ScanBox(c), std::to_string(shown)) << stored;
        EXPECT_EQ(c.at(IDC_OPT_SCANBAR)["pos"].Int(), shown) << stored;
        // The scan plays what the dialog shows (one second more: its end).
        const size_t log = LogSize();
        Do("key C\n");
        char to[32];
        std::snprintf(to, sizeof to, "TO=01:00:%02d:00", shown + 1);
        ASSERT_FALSE(Plays(log).empty());
        EXPECT_NE(Plays(log)[0].find(to), std::string::npos) << Plays(log)[0];
        Do("key S\n");
        dialog.Visit(Press(IDC_OPT_STOPATEND), Ok());
        EXPECT_EQ(Setting(S().discId, "scantime"), shown) << stored;
    }
}

// The arrows stay among the controls that can take the focus: from OK up
// over the label, the raised frame and the black frame to Cancel.
TEST_F(OptionsDialogTest, TheArrowsPassOverTheLabelAndTheFrames) {
    Start(Tracks(3));
    const std::pair<const char*, int> moves[] = {
        {"", IDC_OPT_OK}, {"key UP", IDC_OPT_CANCEL}, {"key UP\nkey UP", IDC_OPT_OK},
        {"key DOWN", IDC_OPT_CANCEL}, {"key LEFT", IDC_OPT_CANCEL}};
    for (const auto& [keys, focus] : moves) {
        const auto c = dialog.Visit(keys, Cancel());
        int focused = 0;
        for (const auto& [id, w] : c)
            if (w.Has("focus") && w["focus"].b) focused = id;
        EXPECT_EQ(focused, focus) << keys;
    }
}

TEST_F(OptionsDialogTest, EscapeStoresLikeOk) {
    Start(Tracks(3));
    dialog.Visit(Press(IDC_OPT_SAVEPOSITION), "key ESCAPE");
    EXPECT_EQ(Setting("OPTIONS", "usescreen"), 1);
    EXPECT_EQ(S().saveWindowPosition, 1);
}

TEST_F(OptionsDialogTest, AfterOneChangeEveryOkWritesTheKeysOfTheDiscLoadedThen) {
    Start(Tracks(3));
    dialog.Visit(Press(IDC_OPT_STOPONEXIT), Ok());
    Reinsert(Tracks(5));
    const std::string other = S().discId;
    ASSERT_EQ(Ini().find("[" + other + "]"), std::string::npos);
    dialog.Visit("", Ok());
    for (const char* key : {"startup", "repeat", "stopplay", "control", "scantime"})
        EXPECT_NE(Setting(other.c_str(), key), 99) << key;
}

// The desktop's loop control used while the Options dialog is open on
// the same disc: the dialog shows the new value at once, and however it is
// closed the dialog, DiscState and the settings file agree on the repeat
// option (a later click in the dialog is the one that holds).
UINT desktopLoop;
void PostDesktopLoop(HWND window, UINT, UINT id, DWORD) {
    KillTimer(window, id);
    PostMessage(window, WM_MEDIALOOP, desktopLoop, 0);
}

TEST_F(OptionsDialogTest, TheDesktopsLoopWhileTheDialogIsOpenIsWhatItShowsAndKeeps) {
    Start(Tracks(3));
    const std::string disc = S().discId;
    const std::string setLoop = "wait 300\n";
    struct Case {
        const char* name;
        std::string lines, end;
        bool repeatAfter;  // false: as the desktop set it; true: the opposite
    };
    const Case cases[] = {
        {"OkWithNothingElse", setLoop, Ok(), false},
        {"OkAfterAnotherChange", setLoop + Press(IDC_OPT_STOPONEXIT), Ok(), false},
        {"Cancel", setLoop + Press(IDC_OPT_STOPONEXIT), Cancel(), false},
        {"Escape", setLoop, "key ESCAPE", false},
        {"TheUsersLaterClick", setLoop, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktopLoop = S().repeatAtEnd ? 0 : 1;
        const int wanted = c.repeatAfter ? !desktopLoop : (int)desktopLoop;
        SetTimer(mainWindow, 0x51, 200, PostDesktopLoop);
        std::string lines = c.lines, end = c.end;
        if (c.repeatAfter) end = Press(wanted ? IDC_OPT_RESTARTATEND : IDC_OPT_STOPATEND) + Ok();
        const auto shown = dialog.Visit(lines, end);
        EXPECT_EQ(Checked(shown, IDC_OPT_RESTARTATEND), desktopLoop == 1);
        EXPECT_EQ(Checked(shown, IDC_OPT_STOPATEND), desktopLoop == 0);
        EXPECT_EQ(S().repeatAtEnd, wanted);
        EXPECT_EQ(Setting(disc.c_str(), "repeat"), wanted);
    }
}

}  // namespace
