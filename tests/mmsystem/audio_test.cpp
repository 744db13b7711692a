// The drives that make sound: the demo disc's music, the disc image read
// from a cue sheet, the WAV of TAMBORO_AUDIO with the CD-audio level
// applied, and the real-time path through SDL audio.
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "drives/audio.h"
#include "drives/drive.h"
#include "drives/synth.h"
#include "mm_fixture.h"
#include "mmsystem/mm.h"

namespace mm_test {
namespace {

constexpr DWORD TMSF(int t, int m, int s, int f = 0) { return MCI_MAKE_TMSF(t, m, s, f); }

// The samples of a 44.1 kHz 16-bit stereo WAV (left, right interleaved).
std::vector<int16_t> WavSamples(const std::string& path) {
    std::string data = testing_support::ReadFile(path);
    if (data.size() < 44 || data.compare(0, 4, "RIFF") != 0 || data.compare(36, 4, "data") != 0) return {};
    uint32_t bytes = uint8_t(data[40]) | uint8_t(data[41]) << 8 | uint8_t(data[42]) << 16 | uint32_t(uint8_t(data[43])) << 24;
    EXPECT_EQ(bytes, data.size() - 44);
    std::vector<int16_t> samples((data.size() - 44) / 2);
    std::memcpy(samples.data(), data.data() + 44, samples.size() * 2);
    return samples;
}

double Rms(const int16_t* s, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / n) : 0;
}

TEST_F(MciTest, TheDemoDiscHasADozenTracksOfOneToFourMinutes) {
    UseDrive("demo");
    device = Open();
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), TRUE);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 12);
    long long total = 0;
    for (int t = 1; t <= 12; ++t) {
        DWORD msf = static_cast<DWORD>(Status(MCI_STATUS_LENGTH, t));
        int seconds = MCI_MSF_MINUTE(msf) * 60 + MCI_MSF_SECOND(msf);
        EXPECT_GE(seconds, 60) << "track " << t;
        EXPECT_LE(seconds, 250) << "track " << t;
        total += seconds * 75 + MCI_MSF_FRAME(msf);
    }
    DWORD disc = static_cast<DWORD>(Status(MCI_STATUS_LENGTH));
    EXPECT_EQ((MCI_MSF_MINUTE(disc) * 60 + MCI_MSF_SECOND(disc)) * 75 + MCI_MSF_FRAME(disc), total);
}

TEST_F(MciTest, PlayingTheDemoDiscWritesItsMusicAtTheCdAudioLevel) {
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    UseDrive("demo");
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    ASSERT_EQ(Play(MCI_FROM | MCI_TO | MCI_NOTIFY, TMSF(2, 0, 0), TMSF(2, 0, 2)), 0u);
    AdvanceTo(1000);
    EXPECT_EQ(WavSamples(wav).size(), 44100u * 2);  // written as the clock moves
    AdvanceTo(2000);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].time, 2000u);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), TMSF(2, 0, 2));

    ASSERT_EQ(auxSetVolume(0, 0x80008000), 0u);
    ASSERT_EQ(Play(MCI_FROM | MCI_TO | MCI_NOTIFY, TMSF(2, 0, 0), TMSF(2, 0, 2)), 0u);
    AdvanceTo(4000);
    ASSERT_EQ(Received().size(), 2u);

    std::vector<int16_t> s = WavSamples(wav);
    ASSERT_EQ(s.size(), 2u * 88200 * 2);
    const size_t half = 88200 * 2;
    double full = Rms(s.data(), half), halved = Rms(s.data() + half, half);
    EXPECT_GT(full, 1000.0);  // music, not silence
    EXPECT_NEAR(halved / full, 0.5, 0.01);
    int worst = 0;
    for (size_t i = 0; i < half; ++i)
        worst = std::max(worst, std::abs(s[half + i] - s[i] * 0x8000 / 0xFFFF));
    EXPECT_LE(worst, 1);  // the same music, at half level
}

TEST_F(MciTest, AVolumeChangeDuringAPlayTakesEffectFromThatMoment) {
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    setenv("TAMBORO_AUX", "cdaudio:lr:0x0000ffff", 1);  // right channel silent
    UseDrive("demo");
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    Play(MCI_FROM | MCI_TO, TMSF(1, 0, 10), TMSF(1, 0, 12));
    AdvanceTo(1010);
    auxSetVolume(0, 0x00000000);
    AdvanceTo(3000);
    std::vector<int16_t> s = WavSamples(wav);
    ASSERT_EQ(s.size(), 88200u * 2);
    const size_t change = 44541;  // 1010 ms
    double left = 0, right = 0, after = 0;
    for (size_t i = 0; i < change; ++i) left += std::abs(s[2 * i]), right += std::abs(s[2 * i + 1]);
    for (size_t i = change; i < 88200; ++i) after += std::abs(s[2 * i]) + std::abs(s[2 * i + 1]);
    EXPECT_GT(left, 0.0);
    EXPECT_EQ(right, 0.0);
    EXPECT_EQ(after, 0.0);
}

TEST(Synth, EachTrackIsItsOwnPieceAndAnyStretchRendersAlike) {
    const uint64_t length = 44100 * 20;
    plat::drives::Piece one(1, length), two(2, length);
    const size_t n = 44100 * 6;
    std::vector<int16_t> a(n * 2), b(n * 2), pieces(n * 2);
    const uint64_t from = 44100 * 4;
    one.Render(from, a.data(), n);
    two.Render(from, b.data(), n);
    EXPECT_NE(a, b);
    EXPECT_GT(Rms(a.data(), a.size()), 1000.0);
    // Rendered in uneven stretches, the piece gives the very same samples.
    for (size_t at = 0, step = 1; at < n; at += step, step = step * 3 % 9973 + 1)
        one.Render(from + at, pieces.data() + 2 * at, std::min(step, n - at));
    EXPECT_EQ(a, pieces);
    // The piece fades out to silence at its end.
    std::vector<int16_t> tail(200 * 2);
    one.Render(length - 200, tail.data(), 200);
    EXPECT_LT(Rms(tail.data(), tail.size()), 200.0);
}

// A disc image of two audio tracks, 2 and 3 seconds, whose samples tell
// where they come from.
void WriteImage(const std::string& dir) {
    std::ofstream bin(dir + "/disc.bin", std::ios::binary);
    for (int sector = 0; sector < 375; ++sector)
        for (int j = 0; j < 588; ++j) {
            int16_t lr[2] = {int16_t(sector * 7 + j), int16_t(-sector * 3 - j)};
            bin.write(reinterpret_cast<const char*>(lr), sizeof lr);
        }
    testing_support::WriteFile(dir + "/disc.cue",
                               "FILE \"disc.bin\" BINARY\n"
                               "  TRACK 01 AUDIO\n"
                               "    INDEX 01 00:00:00\n"
                               "  TRACK 02 AUDIO\n"
                               "    INDEX 01 00:02:00\n");
}

TEST_F(MciTest, TheImageDriveReadsTheCueSheetAndPlaysTheSectors) {
    WriteImage(root.path());
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    UseDrive("image:" + root.File("disc.cue"));
    device = Open();
    ASSERT_EQ(device, 1);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 2);
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 1), MCI_MAKE_MSF(0, 2, 0));
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 2), MCI_MAKE_MSF(0, 3, 0));
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), MCI_MAKE_MSF(0, 5, 0));
    EXPECT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, 2), MCI_CDA_TRACK_AUDIO);
    SetFormat(MCI_FORMAT_TMSF);
    ASSERT_EQ(Play(MCI_FROM | MCI_TO | MCI_NOTIFY, TMSF(2, 0, 1), TMSF(2, 0, 1, 10)), 0u);
    AdvanceTo(1000);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].code, MCI_NOTIFY_SUCCESSFUL);
    std::vector<int16_t> s = WavSamples(wav);
    ASSERT_EQ(s.size(), 10u * 588 * 2);
    // Track 2 starts 150 sectors into the file; one second more is 75.
    for (int k = 0; k < 10; ++k)
        for (int j = 0; j < 588; j += 97) {
            int sector = 225 + k;
            EXPECT_EQ(s[2 * (k * 588 + j)], int16_t(sector * 7 + j));
            EXPECT_EQ(s[2 * (k * 588 + j) + 1], int16_t(-sector * 3 - j));
        }
}

TEST_F(MciTest, AnUnreadableCueSheetStopsTheProgram) {
    UseDrive("image:" + root.File("none.cue"));
    EXPECT_EXIT(Open(), ::testing::ExitedWithCode(2), "none.cue");
}

// On real time the play goes through SDL audio (the dummy driver under
// test, or the clock when no device opens at all), and its end is reached
// once the device has consumed the audio.
TEST(RealTimeAudio, APlayEndsWhenItsAudioHasBeenConsumed) {
    testing_support::TempRoot root;
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    plat::SetVirtualTime(false);
    plat::drives::ForceSdlAudio(true);
    auto drive = plat::drives::MakeDemoDrive();
    const uint32_t from = drive->DiscToc().TrackStart(3);
    EXPECT_TRUE(PlayInRealTime(drive.get(), from, 30));
    EXPECT_EQ(drive->Position(), from + 30);
    EXPECT_EQ(drive->CurrentMode(), plat::drives::Mode::Stopped);
    EXPECT_EQ(WavSamples(wav).size(), 30u * 588 * 2);
}

// In real time, what SDL's disk driver writes (what the device plays) as
// a second play follows a first on the demo disc: asked for once the first
// has ended, from where it ended, the two are one run of the disc's
// samples; asked for elsewhere while the first still plays (a seek), the
// first breaks off and the second is heard whole after at most one device
// buffer of silence, nothing of the first repeated or heard after it. The
// plays are made in a child process, whose end closes the driver's file.
struct FollowCase {
    const char* name;
    bool seek;  // the second play cuts in 300 ms into the first
};

std::ostream& operator<<(std::ostream& o, const FollowCase& c) { return o << c.name; }

class RealTimeFollowTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(RealTimeFollowTest, TheSecondPlayIsHeardRightAfterTheFirst) {
    const bool seek = GetParam().seek;
    testing_support::TempRoot root;
    const std::string heard = root.File("heard.raw");
    const uint32_t second = plat::drives::kFramesPerSecond;
    auto demo = plat::drives::MakeDemoDrive();
    const plat::drives::Toc toc = demo->DiscToc();
    // Mid-track music, never silent: track 3 from 0:40, then on from
    // there, or track 5 from 0:30.
    const uint32_t from = toc.TrackStart(3) + 40 * second, at = from + second / 2;
    const uint32_t next = seek ? toc.TrackStart(5) + 30 * second : at, to = next + second / 2;
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
            plat::SetVirtualTime(false);
            plat::drives::ForceSdlAudio(true);
            int ends = 0;
            // As the program does: the next play is asked for after the end
            // is told, from the platform's queue.
            plat::drives::SetPlayEndHandler([&](bool) {
                if (++ends == 1 && !seek) plat::ScheduleAt(0, [&] { demo->Play(next, to); });
            });
            demo->Play(from, seek ? from + 2 * second : at);
            if (seek) plat::ScheduleAt(plat::Now() + 300, [&] { demo->Play(next, to); });
            for (int i = 0; i < 3000 && ends < (seek ? 1 : 2); ++i) {
                plat::RunDueEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last samples play out
            std::exit(ends >= 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string bytes = testing_support::ReadFile(heard);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    auto music = [&](uint32_t first, uint32_t end) {
        const int track = toc.TrackAt(first);
        const size_t n = size_t(end - first) * 588;
        std::vector<int16_t> s(2 * n);
        plat::drives::Piece(track, uint64_t(toc.TrackEnd(track) - toc.TrackStart(track)) * 588)
            .Render(uint64_t(first - toc.TrackStart(track)) * 588, s.data(), n);
        return s;
    };
    const std::vector<int16_t> one = music(from, seek ? from + 2 * second : at), two = music(next, to);
    ASSERT_GT(Rms(two.data(), two.size()), 1000.0);
    // Where the first play's samples begin, and how many of them follow.
    size_t begin = 0;
    while (begin + 2 * 588 <= out.size() && !std::equal(one.begin(), one.begin() + 2 * 588, out.begin() + begin))
        begin += 2;
    ASSERT_LT(begin + 2 * 588, out.size()) << "the first play is not heard";
    size_t heardOfOne = 0;
    while (heardOfOne < one.size() && begin + heardOfOne < out.size() && out[begin + heardOfOne] == one[heardOfOne])
        heardOfOne += 2;
    size_t gap = begin + heardOfOne;
    while (gap + 1 < out.size() && out[gap] == 0 && out[gap + 1] == 0) gap += 2;
    const size_t silence = (gap - begin - heardOfOne) / 2;
    ASSERT_LE(gap + two.size(), out.size()) << "the second play is not heard whole";
    EXPECT_TRUE(std::equal(two.begin(), two.end(), out.begin() + gap))
        << "the second play is not heard right after the first";
    if (seek) {
        EXPECT_LT(heardOfOne, one.size());
        EXPECT_LE(silence, 2048u) << "more than a device buffer of silence";
    } else {
        EXPECT_EQ(heardOfOne, one.size());
        EXPECT_EQ(silence, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Audio, RealTimeFollowTest,
                         ::testing::Values(FollowCase{"FromWhereTheLastEnded", false},
                                           FollowCase{"ASeekElsewhere", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a working audio device the plays keep time on the clock, and
// the user is told once why there is no sound.
TEST(RealTimeAudio, WithoutAnAudioDeviceItSaysOnceThatThereIsNoSound) {
    testing_support::TempRoot root;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    plat::SetVirtualTime(false);
    plat::drives::ForceSdlAudio(true);
    auto drive = plat::drives::MakeDemoDrive();
    bool ended = false;
    plat::drives::SetPlayEndHandler([&](bool) { ended = true; });
    const uint32_t from = drive->DiscToc().TrackStart(2);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(drive->Play(from, from + 15));
    for (int i = 0; i < 2000 && !ended; ++i) {
        plat::RunDueEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ended = false;
    ASSERT_TRUE(drive->Play(from, from + 15));
    for (int i = 0; i < 2000 && !ended; ++i) {
        plat::RunDueEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended) << "the play keeps time on the clock";
    EXPECT_EQ(drive->Position(), from + 15);
    size_t at = said.find("no sound");
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_NE(said.find("no-such-driver"), std::string::npos) << "it says why: " << said;
    EXPECT_EQ(said.find("no sound", at + 1), std::string::npos) << "once: " << said;
}

// In real time, through a sink that takes the audio faster than it could
// play it (SDL's disk driver without its delay): the drive, the cdaudio
// device's copy and what MCI answers agree on the mode after every
// request, and on the position wherever it holds still. In a child
// process, which says what disagreed.
TEST_F(MciTest, InRealTimeTheDriveItsCopyAndTheAnswersAgree) {
    const std::string heard = root.File("heard.raw");
    auto inChild = [&] {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        plat::SetVirtualTime(false);
        plat::drives::ForceSdlAudio(true);
        UseDrive("demo");
        device = Open();
        plat::mm::WatchCdAudio();
        SetFormat(MCI_FORMAT_TMSF);
        plat::drives::Drive* drive = plat::drives::Current();
        using Snap = plat::mm::CdAudioSnapshot;
        std::string wrong;
        auto check = [&](const char* what, plat::drives::Mode mode, bool still) {
            const Snap copy = plat::mm::CdAudioState();
            const uint32_t now = plat::Now();
            const int i = static_cast<int>(mode);
            const Snap::Mode copyModes[] = {Snap::Mode::NoDisc, Snap::Mode::Stopped, Snap::Mode::Playing,
                                            Snap::Mode::Paused};
            const long long mciModes[] = {MCI_MODE_OPEN, MCI_MODE_STOP, MCI_MODE_PLAY, MCI_MODE_PAUSE};
            if (drive->CurrentMode() != mode) wrong += std::string(what) + ": the drive's mode; ";
            if (copy.mode != copyModes[i]) wrong += std::string(what) + ": the copy's mode; ";
            if (Status(MCI_STATUS_MODE) != mciModes[i]) wrong += std::string(what) + ": MCI's mode; ";
            if (!still) return;
            const uint32_t at = drive->Position();
            SetFormat(MCI_FORMAT_MSF);
            const long long msf = Status(MCI_STATUS_POSITION);
            SetFormat(MCI_FORMAT_TMSF);
            if (copy.PositionNow(now) != at)
                wrong += std::string(what) + ": the copy at " + std::to_string(copy.PositionNow(now)) +
                         ", the drive at " + std::to_string(at) + "; ";
            if (msf != MCI_MAKE_MSF(at / 4500, at / 75 % 60, at % 75))
                wrong += std::string(what) + ": MCI's position; ";
        };
        auto runFor = [](int ms) {
            for (int i = 0; i < ms; ++i) {
                plat::RunDueEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        check("opened", plat::drives::Mode::Stopped, true);
        Play(MCI_FROM | MCI_TO, TMSF(3, 0, 10), TMSF(3, 0, 10, 30));
        check("a play", plat::drives::Mode::Playing, false);
        for (int i = 0; i < 5000 && Status(MCI_STATUS_MODE) == MCI_MODE_PLAY; ++i) runFor(1);
        check("the play ended", plat::drives::Mode::Stopped, true);
        if (Status(MCI_STATUS_POSITION) != TMSF(3, 0, 10, 30)) wrong += "the play ended elsewhere; ";
        Play(MCI_FROM, TMSF(4, 0, 0), 0);
        runFor(200);
        check("playing on", plat::drives::Mode::Playing, false);
        Simple(MCI_PAUSE);
        check("paused", plat::drives::Mode::Paused, true);
        runFor(100);
        check("still paused", plat::drives::Mode::Paused, true);
        Play(0, 0, 0);
        check("resumed", plat::drives::Mode::Playing, false);
        runFor(100);
        Simple(MCI_STOP);
        check("stopped", plat::drives::Mode::Stopped, true);
        MCI_SET_PARMS door{};
        mciSendCommand(device, MCI_SET, MCI_SET_DOOR_OPEN, &door);
        check("taken out", plat::drives::Mode::NoDisc, false);
        std::fprintf(stderr, "%s", wrong.c_str());
        std::exit(wrong.empty() ? 0 : 1);
    };
    EXPECT_EXIT(inChild(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace mm_test
