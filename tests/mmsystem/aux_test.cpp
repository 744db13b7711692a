// The auxiliary audio devices of TAMBORO_AUX: capabilities, levels and the
// device log.
#include "mm_fixture.h"

#include <cstring>

namespace mm_test {
namespace {

// Drives the auxiliary device calls through the fixture and checks their results, the values they
// hand back and, in the first test, the log they leave. The device set comes from the TAMBORO_AUX
// environment variable, so a test that needs other devices sets it before its first aux call.
// Devices are then addressed by their index in that list, and an index past its end is refused.
static_assert(sizeof(AUXCAPS) == 44, "the 16-bit capability record is 44 bytes");

TEST_F(MciTest, TheDefaultDeviceIsCdAudioWithLeftAndRightLevels) {
    ASSERT_EQ(auxGetNumDevs(), 1);
    AUXCAPS caps;
    // The 0xAB fill makes a field that the call does not write show up as 0xABAB instead of a
    // plausible zero.
    std::memset(&caps, 0xAB, sizeof caps);
    ASSERT_EQ(auxGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wTechnology, AUXCAPS_CDAUDIO);
    EXPECT_EQ(caps.dwSupport, static_cast<DWORD>(AUXCAPS_VOLUME | AUXCAPS_LRVOLUME));
    EXPECT_NE(std::strlen(caps.szPname), 0u);
    DWORD volume = 0;
    ASSERT_EQ(auxGetVolume(0, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0xFFFFFFFFu);
    AdvanceTo(300000);
    // The value differs from the initial 0xFFFFFFFF, so reading it back proves that the level was
    // stored.
    EXPECT_EQ(auxSetVolume(0, 0xfff5fff5), MMSYSERR_NOERROR);
    ASSERT_EQ(auxGetVolume(0, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0xfff5fff5u);
    EXPECT_EQ(auxGetVolume(1, &volume), MMSYSERR_BADDEVICEID);
    // The whole log is compared, so an extra line or another order fails too. The refused query
    // logs its error, 2, and no level.
    EXPECT_EQ(Log(),
              "0 AUX GETNUMDEVS -> 1\n"
              "0 AUX GETDEVCAPS DEV=0 -> 0\n"
              "0 AUX GETVOLUME DEV=0 0xffffffff -> 0\n"
              "300000 AUX SETVOLUME DEV=0 0xfff5fff5 -> 0\n"
              "300000 AUX GETVOLUME DEV=0 0xfff5fff5 -> 0\n"
              "300000 AUX GETVOLUME DEV=1 -> 2\n");
}

TEST_F(MciTest, DevicesFollowTheAuxSetting) {
    // Entries are separated by commas and numbered from 0 in the order given.
    setenv("TAMBORO_AUX", "cdaudio:none,auxin:mono:0x12348000", 1);
    ASSERT_EQ(auxGetNumDevs(), 2);
    AUXCAPS caps{};
    ASSERT_EQ(auxGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wTechnology, AUXCAPS_CDAUDIO);
    EXPECT_EQ(caps.dwSupport, 0u);  // no volume control
    DWORD volume = 7;
    EXPECT_EQ(auxGetVolume(0, &volume), MMSYSERR_NOTSUPPORTED);
    EXPECT_EQ(auxSetVolume(0, 0x80008000), MMSYSERR_NOTSUPPORTED);

    ASSERT_EQ(auxGetDevCaps(1, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wTechnology, AUXCAPS_AUXIN);
    EXPECT_EQ(caps.dwSupport, static_cast<DWORD>(AUXCAPS_VOLUME));
    ASSERT_EQ(auxGetVolume(1, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x8000u);  // a mono device holds the low word
    // Setting drops the high word as the initial level did: 0xAAAA5555 is kept as 0x5555.
    EXPECT_EQ(auxSetVolume(1, 0xAAAA5555), MMSYSERR_NOERROR);
    ASSERT_EQ(auxGetVolume(1, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x5555u);

    // A short buffer gets the start of the record only.
    AUXCAPS part;
    std::memset(&part, 0xAB, sizeof part);
    // Four bytes cover the two 16-bit identifiers at the start, so vDriverVersion at offset 4 is
    // the first field that must keep its fill.
    ASSERT_EQ(auxGetDevCaps(1, &part, 4), MMSYSERR_NOERROR);
    EXPECT_EQ(part.vDriverVersion, 0xABAB);
    EXPECT_EQ(auxGetDevCaps(2, &part, sizeof part), MMSYSERR_BADDEVICEID);
}

TEST_F(MciTest, ADashMeansNoAuxiliaryDeviceAtAll) {
    setenv("TAMBORO_AUX", "-", 1);
    EXPECT_EQ(auxGetNumDevs(), 0u);
    AUXCAPS caps{};
    DWORD volume = 0;
    EXPECT_EQ(auxGetDevCaps(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(auxGetVolume(0, &volume), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(auxSetVolume(0, 0), MMSYSERR_BADDEVICEID);
}

TEST_F(MciTest, ABadAuxSettingStopsTheProgram) {
    setenv("TAMBORO_AUX", "cdaudio:stereo:0xffff", 1);
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run, and
    // matches the message against what the child writes to stderr.
    EXPECT_EXIT(auxGetNumDevs(), ::testing::ExitedWithCode(2), "TAMBORO_AUX: 'cdaudio:stereo:0xffff'");
}

}  // namespace
}  // namespace mm_test
