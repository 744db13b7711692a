// The Volume dialog through the V key: its tree by control id, what each
// control enables and checks, what OK writes and applies (the settings
// file, DiscState, the device log), that Esc and Cancel store nothing and
// the audio source changed to another device.
#include "dialog_driver.h"

#include "volume/volume_dialog.h"

using namespace face_test;

namespace {

class VolumeDialogTest : public FaceTest {
protected:
    DialogDriver dialog{[this](const std::string& lines) { Do(lines); }, root.File("volume.json"),
                        "Volume Control", "key V", "key ENTER"};

    std::vector<std::string> Aux(size_t from = 0) const { return LogLines({"AUX"}, from); }
    int Setting(const char* section, const char* key, int missing = 99) const {
        return (int)GetPrivateProfileInt(section, key, missing, "tamboro.ini");
    }
    std::string Ok() const { return "@" + std::to_string(IDC_VOL_OK); }
    std::string Press(int id) const { return "@" + std::to_string(id) + "\n"; }
};

std::string Hex(DWORD v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", (unsigned)v);
    return text;
}
DWORD Word(int left, int right) { return MAKELONG(left * 2621, right * 2621); }

TEST_F(VolumeDialogTest, TheTreeHoldsEveryControlAndShowsTheSettingsInForce) {
    Start(Tracks(3));
    Configure(Tracks(3), "setlocal=1\r\ncontrol=2\r\nvollocked=1\r\nvolstartup=0\r\n", "audiosource=1\r\n");
    const auto c = dialog.Visit("shot " + testing_support::ScreenshotPath("volume_dialog.png"));
    const std::pair<int, const char*> texts[] = {
        {1149, ""}, {1108, "Volume"}, {1150, ""}, {301, "&OK"}, {314, "&Cancel"},
        {1116, "Set Global"}, {1117, "Set Local"}, {1110, "Single Volume"},
        {1112, "Left-Right Volume"}, {1114, "Right-Left Volume"}, {1115, "Level Volume"},
        {1105, "Volume Lock"}, {1106, "Use Current Volume at Startup"}, {1165, "Audo Source"},
        {1168, "CD Audio"}, {1167, "AUX/Line In"}};
    ASSERT_EQ(c.size(), std::size(texts));
    for (const auto& [id, text] : texts) {
        ASSERT_EQ(c.count(id), 1u) << id;
        EXPECT_EQ(c.at(id)["text"].s, text) << id;
    }
    // The local settings are shown: Right-Left, locked, so no levelling.
    EXPECT_TRUE(Checked(c, IDC_VOL_SETLOCAL));
    EXPECT_FALSE(Checked(c, IDC_VOL_SETGLOBAL));
    EXPECT_TRUE(Checked(c, IDC_VOL_RIGHTLEFT));
    EXPECT_FALSE(Checked(c, IDC_VOL_SINGLE));
    EXPECT_TRUE(Checked(c, IDC_VOL_LOCK));
    EXPECT_TRUE(Enabled(c, IDC_VOL_LOCK));
    EXPECT_FALSE(Enabled(c, IDC_VOL_LEVEL));
    EXPECT_FALSE(Checked(c, IDC_VOL_STARTUP));
    EXPECT_TRUE(Checked(c, IDC_VOL_CDAUDIO));
    EXPECT_TRUE(Enabled(c, IDC_VOL_LEFTRIGHT));
}

TEST_F(VolumeDialogTest, OnADeviceWithOneLevelTheSeparateModesStayDisabled) {
    setenv("TAMBORO_AUX", "cdaudio:mono:0xffff", 1);
    Start(Tracks(3));
    const auto c = dialog.Visit();
    EXPECT_FALSE(Enabled(c, IDC_VOL_LEFTRIGHT));
    EXPECT_FALSE(Enabled(c, IDC_VOL_RIGHTLEFT));
    EXPECT_TRUE(Checked(c, IDC_VOL_SINGLE));
    // Single: no lock and no levelling to offer.
    EXPECT_FALSE(Enabled(c, IDC_VOL_LOCK));
    EXPECT_FALSE(Enabled(c, IDC_VOL_LEVEL));
}

TEST_F(VolumeDialogTest, EscDoesNotCloseItAndCancelOrAnUnchangedOkStoreNothing) {
    Start(Tracks(3));
    const std::string before = Ini();
    const size_t log = LogSize();
    // Esc leaves it open.
    auto c = dialog.Visit("key ESCAPE");
    EXPECT_FALSE(c.empty());
    // Changes, then Cancel.
    c = dialog.Visit(Press(IDC_VOL_SETLOCAL) + Press(IDC_VOL_LEFTRIGHT) + Press(IDC_VOL_LOCK),
                     Press(IDC_VOL_CANCEL));
    EXPECT_TRUE(Checked(c, IDC_VOL_LOCK));
    // OK without a change.
    dialog.Visit("", Ok());
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(Aux(log), std::vector<std::string>{});
    EXPECT_EQ(S().volControl, 0);
    EXPECT_EQ(S().setLocal, 0);
}

TEST_F(VolumeDialogTest, OkStoresTheLocalSettingsAndAppliesThem) {
    Start(Tracks(3));
    Configure(Tracks(3), "setlocal=0\r\nvolstartup=1\r\n", "setglobal=1\r\ncontrol=0\r\nvolleft=6\r\nvolright=9\r\nvolstartup=1\r\n");
    ASSERT_EQ(S().volLeft, 6);
    const size_t log = LogSize();
    // Set Local shows the disc's own triple (Single, start-up 1); then
    // Left-Right and the lock.
    auto c = dialog.Visit(Press(IDC_VOL_SETLOCAL) + Press(IDC_VOL_LEFTRIGHT) + Press(IDC_VOL_LOCK), Ok());
    EXPECT_TRUE(Checked(c, IDC_VOL_LEFTRIGHT));
    EXPECT_TRUE(Checked(c, IDC_VOL_LOCK));
    EXPECT_TRUE(Checked(c, IDC_VOL_STARTUP));
    EXPECT_FALSE(Enabled(c, IDC_VOL_LEVEL));
    const char* id = S().discId;
    EXPECT_EQ(Setting(id, "setlocal"), 1);
    EXPECT_EQ(Setting(id, "control"), 1);
    EXPECT_EQ(Setting(id, "vollocked"), 1);
    EXPECT_EQ(Setting(id, "volstartup"), 1);
    EXPECT_EQ(Setting(id, "volleft"), 6);
    EXPECT_EQ(Setting(id, "volright"), 9);
    // The global keys were not touched.
    EXPECT_EQ(Setting("OPTIONS", "control"), 0);
    EXPECT_EQ(S().volControl, 1);
    EXPECT_EQ(S().volLocked, 1);
    EXPECT_EQ(Aux(log), std::vector<std::string>{"AUX SETVOLUME DEV=0 " + Hex(Word(6, 9)) + " -> 0"});
    // In force: the lock moves both bars.
    POINT arrow{faceControls[FACE_VOLLEFTBAR].left + faceControls[FACE_VOLLEFTBAR].right - 4, 196};
    Click(arrow.x, arrow.y);
    EXPECT_EQ(S().volLeft, 7);
    EXPECT_EQ(S().volRight, 10);
    // And at the next load of the disc.
    Reinsert(Tracks(3));
    EXPECT_EQ(S().volControl, 1);
    EXPECT_EQ(S().volLeft, 7);
}

TEST_F(VolumeDialogTest, SingleVolumeLevelsToTheHigherLevelOnOk) {
    Start(Tracks(3));
    Configure(Tracks(3), "setlocal=1\r\ncontrol=1\r\nvollocked=1\r\nvolstartup=1\r\nvolleft=4\r\nvolright=17\r\n");
    const size_t log = LogSize();
    auto c = dialog.Visit(Press(IDC_VOL_SINGLE), Ok());
    // Single switches the lock off and takes it away.
    EXPECT_FALSE(Checked(c, IDC_VOL_LOCK));
    EXPECT_FALSE(Enabled(c, IDC_VOL_LOCK));
    EXPECT_EQ(S().volLeft, 17);
    EXPECT_EQ(S().volRight, 17);
    EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_VOLLEFTBAR), SB_CTL), 17);
    EXPECT_EQ(Aux(log), std::vector<std::string>{"AUX SETVOLUME DEV=0 " + Hex(Word(17, 17)) + " -> 0"});
    EXPECT_EQ(Setting(S().discId, "volleft"), 17);
    EXPECT_EQ(Setting(S().discId, "vollocked"), 0);
    // Single already chosen: pressing it again still levels.
    Click(faceControls[FACE_VOLRIGHTBAR].left + 3, 196);
    ASSERT_EQ(S().volRight, 16);
    ASSERT_EQ(S().volLeft, 16);  // Single moves both
    Configure(Tracks(3), "setlocal=1\r\ncontrol=0\r\nvolstartup=1\r\nvolleft=3\r\nvolright=8\r\n");
    dialog.Visit(Press(IDC_VOL_SINGLE), Ok());
    EXPECT_EQ(S().volLeft, 8);
}

TEST_F(VolumeDialogTest, LocalOnAndOffAgainStillWritesTheLocalKeys) {
    Start(Tracks(3));
    dialog.Visit(Press(IDC_VOL_SETLOCAL) + Press(IDC_VOL_SETLOCAL), Ok());
    const char* id = S().discId;
    EXPECT_EQ(Setting(id, "setlocal"), 0);
    EXPECT_EQ(Setting(id, "control"), 0);
    EXPECT_EQ(Setting(id, "volstartup"), 1);
    EXPECT_EQ(Setting(id, "vollocked"), 0);
    // No scope in force: the levels are not stored.
    EXPECT_EQ(Setting(id, "volleft"), 99);
    EXPECT_EQ(Setting("OPTIONS", "setglobal"), 99);
}

TEST_F(VolumeDialogTest, WithNeitherScopeTheEditsHoldUntilTheNextLoad) {
    Start(Tracks(3));
    dialog.Visit(Press(IDC_VOL_LEFTRIGHT) + Press(IDC_VOL_LOCK), Ok());
    EXPECT_EQ(S().volControl, 1);
    EXPECT_EQ(S().volLocked, 1);
    EXPECT_EQ(Ini().find("control"), std::string::npos);
    Reinsert(Tracks(3));
    EXPECT_EQ(S().volControl, 0);
    EXPECT_EQ(S().volLocked, 0);
}

TEST_F(VolumeDialogTest, TheAudioSourceAlreadyChosenCountsAsAChange) {
    Start(Tracks(3));
    const size_t log = LogSize();
    dialog.Visit(Press(IDC_VOL_CDAUDIO), Ok());
    EXPECT_EQ(Aux(log), std::vector<std::string>{"AUX SETVOLUME DEV=0 " + Hex(Word(25, 25)) + " -> 0"});
    EXPECT_EQ(Setting("OPTIONS", "audiosource"), 99);
}

TEST_F(VolumeDialogTest, ANewSourceIsReadBeforeItIsSetAndEachDeviceGetsItsOwnVolumeBack) {
    setenv("TAMBORO_AUX", "cdaudio:lr:0xffffffff,auxin:lr:0x40008000", 1);
    Start(Tracks(3));
    Click(faceControls[FACE_VOLLEFTBAR].left + 3, 196);  // the CD level down one (Single: both)
    const size_t log = LogSize();
    dialog.Visit(Press(IDC_VOL_AUXIN), Ok());
    EXPECT_EQ(Setting("OPTIONS", "audiosource"), 2);
    EXPECT_EQ(S().auxDevice, 1);
    EXPECT_EQ(Aux(log), (std::vector<std::string>{
                            "AUX GETNUMDEVS -> 2", "AUX GETDEVCAPS DEV=0 -> 0", "AUX GETDEVCAPS DEV=1 -> 0",
                            "AUX SETVOLUME DEV=0 0xffffffff -> 0", "AUX GETVOLUME DEV=1 0x40008000 -> 0",
                            // its own levels, as a disc load reads them
                            "AUX SETVOLUME DEV=1 " + Hex(Word(12, 6)) + " -> 0"}));
    const size_t close = LogSize();
    SendMessage(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(Aux(close), std::vector<std::string>{"AUX SETVOLUME DEV=1 0x40008000 -> 0"});
}

// A new source's levels are set up as a disc load sets them: the bars show
// them, and the next steps send what the bars show, both channels alike on
// a device without a separate right level.
struct SourceCase {
    const char* name;
    const char* aux;
    int left, right;  // the new device's levels
    const char* keys;  // before the Volume dialog
};
std::ostream& operator<<(std::ostream& o, const SourceCase& c) { return o << c.name; }

class VolumeSourceTest : public VolumeDialogTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(VolumeSourceTest, ANewSourcesLevelsAreSetUpAsAtADiscLoad) {
    const SourceCase& c = GetParam();
    setenv("TAMBORO_AUX", c.aux, 1);
    Start(Tracks(3));
    ASSERT_NE(S().volLeft, S().volRight) << "the CD device's levels differ";
    Do(c.keys);
    dialog.Visit(Press(IDC_VOL_AUXIN), Ok());
    EXPECT_EQ(S().auxDevice, 1);
    EXPECT_EQ(S().volLeft, c.left);
    EXPECT_EQ(S().volRight, c.right);
    const bool mini = S().miniLayout != 0;
    if (!mini) {
        EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_VOLLEFTBAR), SB_CTL), c.left);
        EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_VOLRIGHTBAR), SB_CTL), c.right);
    }
    // One step down (the left bar, or the mini layout's button).
    const size_t log = LogSize();
    if (mini) {
        ClickControl(38);  // the mini layout's volume down button
    } else {
        Click(faceControls[FACE_VOLLEFTBAR].left + 3, 196);
    }
    EXPECT_EQ(Aux(log), std::vector<std::string>{"AUX SETVOLUME DEV=1 " + Hex(Word(c.left - 1, c.right - 1)) + " -> 0"});
}

const SourceCase kSources[] = {
    {"OneLevel", "cdaudio:lr:0x80004000,auxin:mono:0xffff", 25, 25, ""},
    {"OneLevelInTheMiniLayout", "cdaudio:lr:0x80004000,auxin:mono:0xc000c000", 18, 18, "key M\n"},
    {"TwoLevelsWhilePlaying", "cdaudio:lr:0x80004000,auxin:lr:0x40008000", 12, 6, "key P\nwait 2000\n"},
};
INSTANTIATE_TEST_SUITE_P(Volume, VolumeSourceTest, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// The arrows stay among the controls that can take the focus: from "Use
// Current Volume at Startup" down over the group box and the black frame
// to OK, then Cancel; and back up.
TEST_F(VolumeDialogTest, TheArrowsPassOverTheGroupBoxAndTheFrame) {
    Start(Tracks(3));
    const std::string toStartup = "key TAB\nkey TAB\nkey TAB\nkey TAB\nkey TAB\n";
    const std::pair<std::string, int> moves[] = {
        {toStartup, IDC_VOL_STARTUP},
        {toStartup + "key DOWN", IDC_VOL_OK},
        {toStartup + "key DOWN\nkey DOWN", IDC_VOL_CANCEL},
        {toStartup + "key DOWN\nkey UP", IDC_VOL_STARTUP},
    };
    for (const auto& [keys, focus] : moves) {
        const auto c = dialog.Visit(keys, "@" + std::to_string(IDC_VOL_CANCEL));
        int focused = 0;
        for (const auto& [id, w] : c)
            if (w.Has("focus") && w["focus"].b) focused = id;
        EXPECT_EQ(focused, focus) << keys;
    }
}

TEST_F(VolumeDialogTest, ANewSourceWithoutVolumeControlTakesNothing) {
    setenv("TAMBORO_AUX", "cdaudio:lr:0xffffffff,auxin:none", 1);
    Start(Tracks(3));
    const size_t log = LogSize();
    dialog.Visit(Press(IDC_VOL_AUXIN), Ok());
    EXPECT_EQ(S().volumeSupported, 0);
    for (const std::string& l : Aux(log)) EXPECT_EQ(l.find("SETVOLUME DEV=1"), std::string::npos) << l;
    Send(CMD_VOLUME, 1);
    EXPECT_TRUE(BoxSaid(0, "Hardware does not have audio adjust ability."));
}

}  // namespace
