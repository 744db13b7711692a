// The volume model through the face: the set-up at every disc load over the
// TAMBORO_AUX variants (the device log's AUX lines), the readouts' pixels,
// the bar steps with the coupling modes and the lock, the mini layout's
// buttons, the levels in the settings file and in the audio written, and
// the device volume given back at close.
#include "face_fixture.h"

#include <cmath>
#include <cstring>

#include "user/user.h"
#include "volume/volume_model.h"

using namespace face_test;

namespace {

// The device word for two levels, low word left, high word right.
DWORD Word(int left, int right) { return MAKELONG(left * 2621, right * 2621); }

std::string Hex(DWORD v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", (unsigned)v);
    return text;
}

class VolumeTest : public FaceTest {
protected:
    std::vector<std::string> Aux(size_t from = 0) const { return LogLines({"AUX"}, from); }
    std::string LastSet() const {
        const auto lines = LogLines({"AUX SETVOLUME"});
        return lines.empty() ? "" : lines.back();
    }

    // Green and red lines of a readout (face control 6 or 9), counted along
    // the row through their middle.
    void Lines(int panel, int* green, int* red) const {
        const FaceControl& r = faceControls[panel];
        *green = *red = 0;
        uint32_t before = BLACK;
        for (int x = r.left + 2; x < r.right - 2; ++x) {
            const uint32_t p = Pixel(x, r.top + 7);
            if (p != before && p == GREEN) ++*green;
            if (p != before && p == RED) ++*red;
            before = p;
        }
    }
    int BarPos(int record) const { return GetScrollPos(FaceChildWindow(record), SB_CTL); }

    // Client points on the volume bars: the left arrow box, the right one,
    // the trough just inside each arrow.
    POINT BarPoint(int record, int where) const {
        const FaceControl& r = faceControls[record];
        const int y = r.top + r.bottom / 2;
        switch (where) {
            case 0: return {r.left + 3, y};
            case 1: return {r.left + r.right - 4, y};
            case 2: return {r.left + 13, y};
            default: return {r.left + r.right - 14, y};
        }
    }
    void ClickBar(int record, int where) {
        POINT p = BarPoint(record, where);
        Click(p.x, p.y);
    }
    int Setting(const char* section, const char* key, int missing = -1) const {
        return (int)GetPrivateProfileInt(section, key, missing, "tamboro.ini");
    }
};

// ---- The set-up at disc load over the devices ------------------------------

struct SetupCase {
    const char* name;
    const char* aux;
    const char* options;           // OPTIONS keys
    bool supported;
    int left, right;               // levels after the load
    std::vector<std::string> log;  // the AUX lines of the first load
};

const SetupCase setupCases[] = {
    {"LeftRight", "cdaudio:lr:0x80004000", "", true, 6, 12,
     {"AUX GETNUMDEVS -> 1", "AUX GETDEVCAPS DEV=0 -> 0", "AUX GETVOLUME DEV=0 0x80004000 -> 0",
      "AUX SETVOLUME DEV=0 " + Hex(Word(6, 12)) + " -> 0"}},
    // One level for both channels; the right shows the left's.
    {"Mono", "cdaudio:mono:0x8000", "", true, 12, 12,
     {"AUX GETNUMDEVS -> 1", "AUX GETDEVCAPS DEV=0 -> 0", "AUX GETVOLUME DEV=0 0x00008000 -> 0",
      "AUX SETVOLUME DEV=0 " + Hex(Word(12, 12)) + " -> 0"}},
    // No volume control: nothing is read or sent.
    {"NoControl", "cdaudio:none", "", false, 0, 0, {"AUX GETNUMDEVS -> 1", "AUX GETDEVCAPS DEV=0 -> 0"}},
    // The CD-audio device is the second; with the line-in source the first.
    {"TwoDevicesCd", "auxin:mono:0x1000,cdaudio:lr:0xffffffff", "", true, 25, 25,
     {"AUX GETNUMDEVS -> 2", "AUX GETDEVCAPS DEV=0 -> 0", "AUX GETDEVCAPS DEV=1 -> 0",
      "AUX GETVOLUME DEV=1 0xffffffff -> 0", "AUX SETVOLUME DEV=1 " + Hex(Word(25, 25)) + " -> 0"}},
    {"TwoDevicesLineIn", "auxin:mono:0x3000,cdaudio:lr:0xffffffff", "audiosource=2\r\n", true, 4, 4,
     {"AUX GETNUMDEVS -> 2", "AUX GETDEVCAPS DEV=0 -> 0", "AUX GETVOLUME DEV=0 0x00003000 -> 0",
      "AUX SETVOLUME DEV=0 " + Hex(Word(4, 4)) + " -> 0"}},
    // No device of the source: device 0 (auxDevice after the reset) is
    // used with its own capabilities.
    {"NoneOfTheSource", "cdaudio:lr:0x80008000", "audiosource=2\r\n", true, 12, 12,
     {"AUX GETNUMDEVS -> 1", "AUX GETDEVCAPS DEV=0 -> 0", "AUX GETVOLUME DEV=0 0x80008000 -> 0",
      "AUX SETVOLUME DEV=0 " + Hex(Word(12, 12)) + " -> 0"}},
    // No auxiliary device at all.
    {"NoDevice", "-", "", false, 0, 0, {"AUX GETNUMDEVS -> 0"}},
};

class VolumeSetupTest : public VolumeTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(VolumeSetupTest, TheSetUpChoosesTheDeviceOfTheSourceAndReadsItsVolume) {
    const SetupCase& c = GetParam();
    setenv("TAMBORO_AUX", c.aux, 1);
    WriteIni(std::string("[OPTIONS]\r\n") + c.options);
    Start(Tracks(3));
    EXPECT_EQ(S().volumeSupported, c.supported ? 1 : 0);
    EXPECT_EQ(S().volLeft, c.left);
    EXPECT_EQ(S().volRight, c.right);
    EXPECT_EQ(Aux(), c.log);
    EXPECT_EQ(BarPos(FACE_VOLLEFTBAR), c.supported ? c.left : 1);
    EXPECT_EQ(BarPos(FACE_VOLRIGHTBAR), c.supported ? c.right : 1);

    const size_t before = LogSize();
    if (!c.supported) {
        // V warns; the bars do nothing; the close writes nothing back.
        const std::string box = root.File("box.json");
        Do("key V\ndump " + box + "\nkey ENTER\n");
        EXPECT_NE(testing_support::ReadFile(box).find("Hardware does not have audio adjust ability."),
                  std::string::npos);
        EXPECT_EQ(plat::user::DumpWindows().find("Volume Control"), std::string::npos);
        ClickBar(FACE_VOLLEFTBAR, 1);
        EXPECT_EQ(S().volLeft, 0);
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
        EXPECT_EQ(Aux(before), std::vector<std::string>{});
    } else {
        // The close gives the device back the volume read at the load.
        ClickBar(FACE_VOLLEFTBAR, 0);
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
        const auto aux = Aux(before);
        ASSERT_EQ(aux.size(), 2u);
        const std::string read = c.log[c.log.size() - 2];
        const std::string saved = read.substr(read.find(" 0x") + 1, 10);
        EXPECT_EQ(aux.back(), "AUX SETVOLUME DEV=" + std::to_string(S().auxDevice) + " " + saved + " -> 0");
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, VolumeSetupTest, ::testing::ValuesIn(setupCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---- The readouts ----------------------------------------------------------

TEST_F(VolumeTest, AReadoutDrawsOneLinePerLevelAboveOneEighteenOfThemGreen) {
    Start(Tracks(3));
    Configure(Tracks(3), "setlocal=1\r\nvolstartup=1\r\ncontrol=1\r\nvolleft=25\r\nvolright=1\r\n");
    Do("wait 100\n");
    int green, red;
    Lines(6, &green, &red);
    EXPECT_EQ(green, 18);
    EXPECT_EQ(red, 6);
    Lines(9, &green, &red);
    EXPECT_EQ(green + red, 0);
    EXPECT_EQ(BarPos(FACE_VOLLEFTBAR), 25);
    EXPECT_EQ(BarPos(FACE_VOLRIGHTBAR), 1);
    Shot("volume_readouts.png");
    // Stepping redraws the readout from scratch.
    ClickBar(FACE_VOLLEFTBAR, 2);  // a page down
    Lines(6, &green, &red);
    EXPECT_EQ(green, 18);
    EXPECT_EQ(red, 1);
    ClickBar(FACE_VOLRIGHTBAR, 1);  // a line up
    Lines(9, &green, &red);
    EXPECT_EQ(green, 1);
    EXPECT_EQ(red, 0);
}

TEST_F(VolumeTest, ADeviceVolumeBelowOneLevelStartsAtZero) {
    setenv("TAMBORO_AUX", "cdaudio:lr:0x0a3c0a3c", 1);  // 2620 in each channel
    Start(Tracks(3));
    EXPECT_EQ(S().volLeft, 0);
    EXPECT_EQ(BarPos(FACE_VOLLEFTBAR), 1);
    int green, red;
    Lines(6, &green, &red);
    EXPECT_EQ(green + red, 0);
    const size_t before = LogSize();
    ClickBar(FACE_VOLLEFTBAR, 0);  // a line down does nothing
    EXPECT_EQ(S().volLeft, 0);
    EXPECT_EQ(Aux(before), std::vector<std::string>{});
    ClickBar(FACE_VOLLEFTBAR, 1);  // a line up gives 1
    EXPECT_EQ(S().volLeft, 1);
    EXPECT_EQ(S().volRight, 1);  // Single: the right follows
    EXPECT_EQ(LastSet(), "AUX SETVOLUME DEV=0 " + Hex(Word(1, 1)) + " -> 0");
}

// ---- Steps, coupling modes and the lock ------------------------------------

struct StepCase {
    int mode, lock;
    int bar;    // FACE_VOLLEFTBAR or FACE_VOLRIGHTBAR
    int where;  // 0 line down (left arrow), 1 line up, 2 page down, 3 page up
    int left, right, wantLeft, wantRight;
};

constexpr int L = FACE_VOLLEFTBAR, R = FACE_VOLRIGHTBAR;

const StepCase stepCases[] = {
    // Single: both levels move, and neither leaves 1..25.
    {0, 0, L, 1, 10, 10, 11, 11},
    {0, 0, R, 0, 10, 5, 9, 4},
    {0, 0, L, 1, 10, 25, 11, 25},
    {0, 0, R, 2, 3, 20, 1, 15},
    {0, 0, R, 3, 3, 20, 8, 25},
    {0, 0, L, 0, 1, 5, 1, 5},
    // Left-Right and Right-Left without the lock: each bar alone.
    {1, 0, L, 1, 10, 5, 11, 5},
    {1, 0, R, 1, 10, 5, 10, 6},
    {2, 0, L, 1, 10, 5, 11, 5},
    {2, 0, R, 0, 10, 5, 10, 4},
    // Page steps stop at the ends: from 5 down nothing, from 6 down 1.
    {1, 0, L, 2, 5, 5, 5, 5},
    {1, 0, L, 2, 6, 5, 1, 5},
    {1, 0, L, 3, 20, 5, 25, 5},
    {1, 0, L, 3, 21, 5, 21, 5},
    // The lock moves both, within the partner's limits.
    {1, 1, L, 1, 10, 5, 11, 6},
    {1, 1, R, 0, 10, 5, 9, 4},
    {1, 1, L, 1, 10, 25, 10, 25},
    {2, 1, R, 1, 25, 10, 25, 10},
    {1, 1, L, 0, 10, 1, 10, 1},
    {2, 1, L, 3, 4, 21, 4, 21},
    {2, 1, L, 3, 4, 20, 9, 25},
};

TEST_F(VolumeTest, EveryModeAndTheLockStepTheLevelsAsTheTableSays) {
    Start(Tracks(3));
    for (const StepCase& c : stepCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " lock " + std::to_string(c.lock) + " bar " +
                     std::to_string(c.bar) + " at " + std::to_string(c.where) + " from " +
                     std::to_string(c.left) + "/" + std::to_string(c.right));
        char section[200];
        std::snprintf(section, sizeof section,
                      "setlocal=1\r\nvolstartup=1\r\ncontrol=%d\r\nvollocked=%d\r\nvolleft=%d\r\nvolright=%d\r\n",
                      c.mode, c.lock, c.left, c.right);
        Configure(Tracks(3), section);
        const size_t before = LogSize();
        ClickBar(c.bar, c.where);
        EXPECT_EQ(focusedControl, c.bar);
        EXPECT_EQ(S().volLeft, c.wantLeft);
        EXPECT_EQ(S().volRight, c.wantRight);
        const bool moved = c.wantLeft != c.left || c.wantRight != c.right;
        const DWORD word = c.mode >= 2 ? Word(c.wantRight, c.wantLeft) : Word(c.wantLeft, c.wantRight);
        EXPECT_EQ(Aux(before), moved ? std::vector<std::string>{"AUX SETVOLUME DEV=0 " + Hex(word) + " -> 0"}
                                     : std::vector<std::string>{});
        EXPECT_EQ(Setting(S().discId, "volleft"), c.wantLeft);
        EXPECT_EQ(Setting(S().discId, "volright"), c.wantRight);
        EXPECT_EQ(BarPos(L), c.wantLeft);
        EXPECT_EQ(BarPos(R), c.wantRight);
        int green, red;
        Lines(6, &green, &red);
        EXPECT_EQ(green + red, c.wantLeft - 1);
    }
}

TEST_F(VolumeTest, LevelsFromTheFileAreBroughtIntoRange) {
    Start(Tracks(3));
    Configure(Tracks(3), "", "setglobal=1\r\nvolstartup=1\r\ncontrol=1\r\nvolleft=40\r\nvolright=-3\r\n");
    EXPECT_EQ(S().volLeft, 25);
    EXPECT_EQ(S().volRight, 1);
    EXPECT_EQ(LastSet(), "AUX SETVOLUME DEV=0 " + Hex(Word(25, 1)) + " -> 0");
    // The global scope stores the levels in OPTIONS.
    ClickBar(R, 1);
    EXPECT_EQ(Setting("OPTIONS", "volright"), 2);
    EXPECT_EQ(Setting(S().discId, "volright", 99), 99);
}

TEST_F(VolumeTest, WithoutAScopeTheLevelsReachTheDeviceButNotTheFile) {
    Start(Tracks(3));
    ClickBar(L, 0);
    EXPECT_EQ(S().volLeft, 24);
    EXPECT_EQ(LastSet(), "AUX SETVOLUME DEV=0 " + Hex(Word(24, 24)) + " -> 0");
    EXPECT_EQ(Ini().find("vol"), std::string::npos);
}

TEST_F(VolumeTest, TheThumbActsOnlyWhenReleased) {
    Start(Tracks(3));
    Configure(Tracks(3), "setlocal=1\r\nvolstartup=1\r\ncontrol=1\r\nvolleft=5\r\nvolright=5\r\n");
    RECT thumb;
    const FaceControl& r = faceControls[L];
    // Find the thumb: the trough left of it is grey, the thumb raised.
    const int y = r.top + r.bottom / 2;
    int x = r.left + 12;
    while (x < r.left + r.right && Pixel(x, y - 4) != WHITE) ++x;
    thumb.left = x;
    const size_t before = LogSize();
    Do("down " + At(x + 3, y) + "\nmove " + At(x + 40, y) + "\nmove " + At(x + 60, y) + "\n");
    EXPECT_EQ(S().volLeft, 5);
    EXPECT_EQ(Aux(before), std::vector<std::string>{});
    Up(x + 60, y);
    EXPECT_GT(S().volLeft, 10);
    EXPECT_EQ(S().volRight, 5);
    EXPECT_EQ(Aux(before).size(), 1u);
    EXPECT_EQ(BarPos(L), S().volLeft);
}

TEST_F(VolumeTest, TheMiniButtonsMoveBothLevelsWithinTheRange) {
    Start(Tracks(3));
    Configure(Tracks(3), "setlocal=1\r\nvolstartup=1\r\ncontrol=1\r\nvolleft=23\r\nvolright=24\r\n");
    Key("M");
    ASSERT_EQ(S().miniLayout, 1);
    const int focus = focusedControl;
    ClickControl(37);  // up
    EXPECT_EQ(S().volLeft, 24);
    EXPECT_EQ(S().volRight, 25);
    ClickControl(37);  // the right level is at the top: nothing
    EXPECT_EQ(S().volLeft, 24);
    EXPECT_EQ(S().volRight, 25);
    for (int i = 0; i < 30; ++i) ClickControl(38);  // down until one reaches 1
    EXPECT_EQ(S().volLeft, 1);
    EXPECT_EQ(S().volRight, 2);
    EXPECT_EQ(LastSet(), "AUX SETVOLUME DEV=0 " + Hex(Word(1, 2)) + " -> 0");
    EXPECT_EQ(Setting(S().discId, "volleft"), 1);
    EXPECT_EQ(focusedControl, focus);
    // The mini face is not drawn over by a readout.
    Shot("volume_mini.png");
    Key("M");
    int green, red;
    Lines(6, &green, &red);
    EXPECT_EQ(green + red, 0);
    Lines(9, &green, &red);
    EXPECT_EQ(green + red, 1);
}

// The levels are heard: the WAV written while the disc plays gets quieter
// in the channel that is turned down, and only there.
TEST_F(VolumeTest, TheLevelsAreHeardPerChannel) {
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    WriteIni("[OPTIONS]\r\nsetglobal=1\r\nvolstartup=1\r\ncontrol=1\r\nvolleft=25\r\nvolright=25\r\n");
    // The demo disc makes music (the simulated one plays in silence).
    setenv("TAMBORO_CDROM", "demo", 1);
    setenv("TAMBORO_DEVLOG", LogPath().c_str(), 1);
    plat::host::StartHeadless();
    int exitCode = 0;
    ASSERT_TRUE(OpenPlayer(HINSTANCE(1), &exitCode));
    ASSERT_EQ(S().volLeft, 25);
    Send(CMD_PLAY);
    Wait(2000);
    for (int i = 0; i < 4; ++i) ClickBar(L, 2);  // 25 -> 5
    ASSERT_EQ(S().volLeft, 5);
    const size_t mark = testing_support::ReadFile(wav).size();
    Wait(2000);
    const std::string data = testing_support::ReadFile(wav);
    ASSERT_GT(mark, 44u + 4 * 44100);
    auto rms = [&](size_t from, size_t to, int channel) {
        double sum = 0;
        size_t n = 0;
        for (size_t at = from; at + 4 <= to; at += 4) {
            int16_t v;
            std::memcpy(&v, data.data() + at + 2 * channel, 2);
            sum += double(v) * v;
            ++n;
        }
        return n ? std::sqrt(sum / n) : 0.0;
    };
    const size_t start = 44 + 4 * 22050, split = mark - (mark - 44) % 4;
    const double leftBefore = rms(start, split, 0), rightBefore = rms(start, split, 1);
    const double leftAfter = rms(split, data.size(), 0), rightAfter = rms(split, data.size(), 1);
    EXPECT_GT(leftBefore, 500.0);
    EXPECT_NEAR(leftAfter / leftBefore, 0.2, 0.08);
    EXPECT_NEAR(rightAfter / rightBefore, 1.0, 0.3);
}

// ---- The device volume given back -----------------------------------------

TEST_F(VolumeTest, AClosingWithoutADiscLeavesTheDeviceAlone) {
    Start(Tracks(3));
    ClickBar(L, 0);
    Eject();
    Wait(3000);
    ASSERT_EQ(S().discLoaded, 0);
    const size_t before = LogSize();
    SendMessage(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(Aux(before), std::vector<std::string>{});
}

}  // namespace
