// The real drive heard digitally. The machines here have no drive, so the
// drive's path is proven on an image that libcdio opens as a drive
// (`device:FILE`): the same drive thread, the same paranoia reader, the
// same audio path. And the player cannot tell the drives apart: the same
// script gives the same device log on the simulated drive, the image
// drive and the real-drive path.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "disc_fixture.h"
#include "drives/audio.h"
#include "drives/drive.h"

namespace drives_test {
namespace {

using mm_test::MciTest;
using mm_test::PlayInRealTime;
using testing_support::WriteFile;

TEST_F(MciTest, TheDrivePathReadsTheDiscThroughParanoiaSampleForSample) {
    WriteFile(root.File("disc.bin"), Sectors(0, kEnd));
    WriteFile(root.File("disc.cue"), OneFileSheet("disc.bin", "BINARY"));
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    UseDrive("device:" + root.File("disc.cue"));
    device = Open();
    ASSERT_NE(device, 0u);
    ExpectTocAs(*this, CdInfo("-c", root.File("disc.cue")));
    ExpectPlaysTheDisc(*this, wav, 0);
    // A play from the middle of a track, after others: paranoia seeks.
    SetFormat(MCI_FORMAT_TMSF);
    ASSERT_EQ(Play(MCI_FROM | MCI_TO | MCI_WAIT, MCI_MAKE_TMSF(2, 0, 1, 5), MCI_MAKE_TMSF(2, 0, 1, 20)), 0u);
    const std::string played = testing_support::ReadFile(wav);
    const std::string tail = Sectors(kT2 + 80, kT2 + 95);
    ASSERT_GE(played.size(), tail.size());
    EXPECT_TRUE(played.compare(played.size() - tail.size(), tail.size(), tail) == 0);
}

// In real time the drive's audio goes through SDL audio (the dummy driver
// here): fed as the drive thread reads it, the play ends once the device
// has consumed it, and the samples are the disc's.
TEST(RealDrive, PlaysInRealTimeThroughTheAudioPath) {
    testing_support::TempRoot root;
    WriteFile(root.File("disc.bin"), Sectors(0, kEnd));
    WriteFile(root.File("disc.cue"), OneFileSheet("disc.bin", "BINARY"));
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    plat::SetVirtualTime(false);
    plat::drives::ForceSdlAudio(true);
    std::string error;
    auto drive = plat::drives::MakeDeviceDrive(root.File("disc.cue"), &error);
    ASSERT_NE(drive, nullptr) << error;
    EXPECT_EQ(drive->Name(), "device:" + root.File("disc.cue"));
    ASSERT_TRUE(drive->MediaPresent());
    const uint32_t from = drive->DiscToc().TrackStart(2) + 40;
    EXPECT_TRUE(PlayInRealTime(drive.get(), from, 30));
    EXPECT_EQ(drive->Position(), from + 30);
    const std::string played = testing_support::ReadFile(wav);
    EXPECT_TRUE(played.size() > 44 && played.substr(44) == Sectors(kT2 + 40, kT2 + 70));
}

TEST_F(MciTest, ADriveThatCannotEjectSaysSoAndKeepsItsDisc) {
    WriteFile(root.File("disc.bin"), Sectors(0, kEnd));
    WriteFile(root.File("disc.cue"), OneFileSheet("disc.bin", "BINARY"));
    UseDrive("device:" + root.File("disc.cue"));
    device = Open();
    MCI_SET_PARMS p{};
    EXPECT_EQ(mciSendCommand(device, MCI_SET, MCI_SET_DOOR_OPEN, &p), static_cast<DWORD>(MCIERR_HARDWARE));
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), TRUE);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 3);
}

// The player itself, run by a script on each kind of drive holding the
// same disc: the device logs are the same line for line, and the image
// and the real-drive path play the same samples.
TEST(EveryDrive, ThePlayerCannotTellTheDrivesApart) {
    testing_support::TempRoot root;
    WriteFile(root.File("disc.bin"), Sectors(0, kEnd));
    WriteFile(root.File("disc.cue"), OneFileSheet("disc.bin", "BINARY"));
    WriteFile(root.File("disc.txt"), "track " + Msf(kT2) + "\ntrack " + Msf(kT3 - kT2) + "\ntrack " +
                                         Msf(kEnd - kT3) + "\n");
    // Play, pause and go on, the next track, stop; the length of each
    // track is asked as the player walks the disc.
    WriteFile(root.File("run.script"), "wait 500\nkey P\nwait 1500\nkey U\nwait 700\nkey P\nwait 800\nkey N\n"
                                       "wait 2500\nkey S\nwait 500\nkey X\nwait 100\n");
    const std::string player = std::string(TAMBORO_BUILD_DIR) + "/player/tamboro";
    auto run = [&](const std::string& name, const std::string& drive) {
        const std::string prefix = root.File(name);
        std::filesystem::create_directory(prefix);
        pid_t pid = fork();
        if (pid == 0) {
            setenv("TAMBORO_ROOT", prefix.c_str(), 1);
            setenv("TAMBORO_HOST", "headless", 1);
            setenv("TAMBORO_SCRIPT", root.File("run.script").c_str(), 1);
            setenv("TAMBORO_CDROM", drive.c_str(), 1);
            setenv("TAMBORO_DEVLOG", (prefix + "/devices.log").c_str(), 1);
            setenv("TAMBORO_AUDIO", (prefix + "/played.wav").c_str(), 1);
            execl(player.c_str(), player.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        return std::make_pair(testing_support::ReadFile(prefix + "/devices.log"),
                              testing_support::ReadFile(prefix + "/played.wav"));
    };
    const auto sim = run("sim", "sim:" + root.File("disc.txt"));
    const auto image = run("image", "image:" + root.File("disc.cue"));
    const auto device = run("device", "device:" + root.File("disc.cue"));
    EXPECT_NE(sim.first.find("PLAY FROM=02:00:00:00 TO=02:00:03:10 NOTIFY -> 0"), std::string::npos) << sim.first;
    EXPECT_EQ(image.first, sim.first);
    EXPECT_EQ(device.first, sim.first);
    EXPECT_GT(image.second.size(), 44u + 4 * 44100);
    EXPECT_TRUE(device.second == image.second) << "the drive path plays other samples than the image";
}

}  // namespace
}  // namespace drives_test
