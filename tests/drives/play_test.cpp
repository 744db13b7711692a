// The play path's exact samples and real time: a pause and its resume
// join sample for sample, on the clock and through SDL audio; a device
// that takes audio faster than real time does not make the disc race; and
// without a sound card the user reads our one line, not libasound's.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "disc_fixture.h"
#include "drives/audio.h"
#include "drives/drive.h"
#include "host/host.h"

namespace drives_test {
namespace {

using mm_test::MciTest;
using testing_support::WriteFile;

std::string WriteDisc(testing_support::TempRoot& root) {
    WriteFile(root.File("disc.bin"), Sectors(0, kEnd));
    WriteFile(root.File("disc.cue"), OneFileSheet("disc.bin", "BINARY"));
    return root.File("disc.cue");
}

// Pauses in the middle of frames (1003 ms, then 517 ms of play) and plays
// on: the audio written is the disc's samples once each, no repeat, no gap.
TEST_F(MciTest, PauseAndResumeJoinAtTheVerySample) {
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    UseDrive("image:" + WriteDisc(root));
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    ASSERT_EQ(Play(MCI_FROM, MCI_MAKE_TMSF(2, 0, 0, 0), 0), 0u);
    for (uint32_t ms : {1003u, 517u}) {
        AdvanceTo(plat::Now() + ms);
        ASSERT_EQ(Simple(MCI_PAUSE), 0u);
        AdvanceTo(plat::Now() + 700);
        ASSERT_EQ(Play(0, 0, 0), 0u);
    }
    AdvanceTo(plat::Now() + 10000);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(FirstDifference(testing_support::ReadFile(wav).substr(44), uint64_t(kT2) * 588,
                              uint64_t(kEnd - kT2) * 588), "");
}

// Plays `frames` from `from` in real time, pausing once after `pauseMs`
// and going on; checks on the way that the position never runs ahead of
// the time that passed by more than a device's buffer.
void PlayWithAPause(plat::drives::Drive* drive, uint32_t from, uint32_t frames, int pauseMs) {
    bool ended = false;
    plat::drives::SetPlayEndHandler([&](bool) { ended = true; });
    const auto start = std::chrono::steady_clock::now();
    std::chrono::milliseconds paused{0};
    ASSERT_TRUE(drive->Play(from, from + frames));
    bool pausedOnce = false;
    for (int i = 0; i < 4000 && !ended; ++i) {
        plat::RunDueEvents();
        using std::chrono::duration_cast, std::chrono::milliseconds;
        const auto elapsed = duration_cast<milliseconds>(std::chrono::steady_clock::now() - start) - paused;
        const uint32_t at = drive->Position();
        EXPECT_LE(at - from, (elapsed.count() + 250) * 75 / 1000 + 1) << "the position runs ahead of the clock";
        if (!pausedOnce && elapsed.count() >= pauseMs) {
            pausedOnce = true;
            drive->Pause();
            const auto before = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            plat::RunDueEvents();
            ASSERT_TRUE(drive->Play(drive->Position(), from + frames));
            paused += std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended) << "the play never ended";
    // It took its length in real time at least.
    EXPECT_GE(std::chrono::steady_clock::now() - start - paused, std::chrono::milliseconds(frames * 1000 / 75 - 20));
}

// Through SDL audio (the dummy driver of the tests, or a null output that
// never blocks): the pause joins sample for sample there too, and the play
// keeps real time.
class RealTime : public ::testing::TestWithParam<const char*> {};

TEST_P(RealTime, APauseJoinsAndThePlayKeepsTheClock) {
    testing_support::TempRoot root;
    const std::string sink = GetParam();
    if (sink == "alsa-null") {
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        setenv("AUDIODEV", "null", 1);
    }
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    plat::SetVirtualTime(false);
    plat::drives::ForceSdlAudio(true);
    std::string error;
    auto drive = plat::drives::MakeImageDrive(WriteDisc(root), &error);
    ASSERT_NE(drive, nullptr) << error;
    const uint32_t from = kLeadIn + kT2;
    PlayWithAPause(drive.get(), from, 90, 437);
    EXPECT_EQ(FirstDifference(testing_support::ReadFile(wav).substr(44), uint64_t(kT2) * 588, 90 * 588), "");
}

// A play that reaches its end: its last samples, still in the device's
// buffer when the end is told, are in the WAV once the device has taken
// them, also when the drive is let go soon after (the program closed).
TEST_P(RealTime, ThePlaysLastSamplesAreWrittenOnceTaken) {
    testing_support::TempRoot root;
    if (GetParam() == std::string("alsa-null")) {
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        setenv("AUDIODEV", "null", 1);
    }
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    plat::host::StartHeadless();  // a host, as the programs have
    plat::SetVirtualTime(false);
    plat::drives::ForceSdlAudio(true);
    std::string error;
    auto drive = plat::drives::MakeImageDrive(WriteDisc(root), &error);
    ASSERT_NE(drive, nullptr) << error;
    // One shorter than what a null output swallows at once (first, while
    // the device is not yet found out; longer than the lead a device's
    // first buffer is allowed), one ending between two feeds.
    const uint32_t from = kLeadIn + kT2, frames[] = {50, 100};
    for (uint32_t n : frames) {
        EXPECT_TRUE(mm_test::PlayInRealTime(drive.get(), from, n));
        // Well past one device buffer (46 ms) for the last samples to be taken.
        for (int i = 0; i < 40; ++i) {
            plat::RunDueEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    drive.reset();
    const std::string played = testing_support::ReadFile(wav).substr(44);
    EXPECT_EQ(FirstDifference(played.substr(0, std::min<size_t>(played.size(), frames[0] * 588 * 4)), uint64_t(kT2) * 588,
                              frames[0] * 588), "");
    EXPECT_EQ(FirstDifference(played.size() > frames[0] * 588 * 4 ? played.substr(frames[0] * 588 * 4) : "",
                              uint64_t(kT2) * 588, frames[1] * 588), "");
}

INSTANTIATE_TEST_SUITE_P(Sinks, RealTime, ::testing::Values("dummy", "alsa-null"),
                         [](const auto& info) {
                             return std::string(info.param == std::string("dummy") ? "Dummy" : "AlsaNull");
                         });

// No sound card: the first play says so in our one line; libasound's own
// messages do not reach the terminal.
TEST(NoSoundCard, OneLineSaysSo) {
    if (std::system("test -e /dev/snd/controlC0") == 0) GTEST_SKIP() << "this machine has a sound card";
    testing_support::TempRoot root;
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    unsetenv("AUDIODEV");
    plat::SetVirtualTime(false);
    plat::drives::ForceSdlAudio(true);
    std::string error;
    auto drive = plat::drives::MakeImageDrive(WriteDisc(root), &error);
    ASSERT_NE(drive, nullptr) << error;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(drive->Play(kLeadIn, kLeadIn + 10));
    drive->Stop();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no sound, no audio device could be opened"), std::string::npos) << said;
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

}  // namespace
}  // namespace drives_test
