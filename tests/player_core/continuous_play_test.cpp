// Continuous play: a disc played from its start is heard as the disc is,
// every sample in order, with no gap and nothing repeated where one track
// gives way to the next. The disc is an image of four short tracks that
// end mid-second, holding one continuous tone whose every sample is known.
// On the virtual clock the player's TAMBORO_AUDIO must be the disc's very
// samples; in real time (the SDL host under Xvfb, SDL's disk audio driver
// writing what the device plays) the device's output must be too, with no
// silence inside, in disc order, in a program whose entries follow each
// other on the disc and in one that jumps.
#include "player_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace player_test {
namespace {

// The tracks' lengths in frames (1/75 s): 1.53 s, 1.27 s, 1.8 s, 1.13 s.
const std::vector<int> kLengths = {115, 95, 135, 85};
constexpr int kSamplesPerFrame = 588;

struct Frame {
    int16_t left, right;
    bool operator==(const Frame& o) const { return left == o.left && right == o.right; }
};

// Disc sample k (from the first track's start): a 440 Hz tone on the left,
// a count that tells the place on the right; never silent.
Frame ToneAt(uint64_t k) {
    int left = static_cast<int>(8000 * std::sin(2 * M_PI * 440.0 * double(k) / 44100.0));
    if (std::abs(left) < 2) left = 2;
    return {static_cast<int16_t>(left), static_cast<int16_t>(100 + (k * 7919) % 30011)};
}

int TrackStart(int track) {
    int at = 0;
    for (int t = 1; t < track; ++t) at += kLengths[t - 1];
    return at;
}

// The tone disc as a BIN/CUE in `dir`, and the settings file of the prefix
// in `root`: play at start, and `program` (two digits an entry) as the
// disc's order when given.
void WriteToneDisc(const std::string& dir, const std::string& root, const std::string& program) {
    const int frames = TrackStart(static_cast<int>(kLengths.size()) + 1);
    std::string bin;
    bin.reserve(size_t(frames) * kSamplesPerFrame * 4);
    for (uint64_t k = 0; k < uint64_t(frames) * kSamplesPerFrame; ++k) {
        const Frame f = ToneAt(k);
        for (int16_t v : {f.left, f.right}) {
            bin += static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
            bin += static_cast<char>(static_cast<uint16_t>(v) >> 8);
        }
    }
    testing_support::WriteFile(dir + "/tone.bin", bin);
    std::string cue = "FILE \"tone.bin\" BINARY\n";
    for (size_t t = 1; t <= kLengths.size(); ++t) {
        const int at = TrackStart(static_cast<int>(t));
        char line[96];
        std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n", int(t),
                      at / 4500, at / 75 % 60, at % 75);
        cue += line;
    }
    testing_support::WriteFile(dir + "/tone.cue", cue);
    // The disc's identifier: its MSF length plus its track count.
    const long id = long(frames / 4500) + (long(frames / 75 % 60) << 8) + (long(frames % 75) << 16) +
                    long(kLengths.size());
    std::string ini = "[OPTIONS]\r\nstartplay=1\r\n";
    if (!program.empty()) ini += "[" + std::to_string(id) + "]\r\nstartup=1\r\nprogram=" + program + "\r\n";
    testing_support::WriteFile(root + "/drive_c/WINDOWS/tamboro.ini", ini);
}

// The CD-audio level the player set before its first play (the device log's
// last AUX SETVOLUME before it); full when it set none.
uint32_t LevelBeforeFirstPlay(const std::string& log) {
    uint32_t level = 0xFFFFFFFFu;
    for (const std::string& line : Lines(log)) {
        if (line.find(" PLAY ") != std::string::npos) break;
        unsigned v = 0;
        const size_t at = line.find("AUX SETVOLUME DEV=0 0x");
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "AUX SETVOLUME DEV=0 0x%x", &v) == 1)
            level = v;
    }
    return level;
}

// What the entries `tracks` sound like, whole, one after the other, at the
// CD-audio `level` (each channel scaled by its 16-bit level over 65535).
std::vector<Frame> Expected(const std::vector<int>& tracks, uint32_t level) {
    const int left = level & 0xFFFF, right = level >> 16;
    std::vector<Frame> out;
    for (int t : tracks)
        for (uint64_t k = uint64_t(TrackStart(t)) * kSamplesPerFrame; k < uint64_t(TrackStart(t + 1)) * kSamplesPerFrame;
             ++k) {
            const Frame f = ToneAt(k);
            out.push_back({static_cast<int16_t>(f.left * left / 65535), static_cast<int16_t>(f.right * right / 65535)});
        }
    return out;
}

std::vector<Frame> Frames(const std::string& bytes, size_t from) {
    std::vector<Frame> out(bytes.size() > from ? (bytes.size() - from) / 4 : 0);
    if (!out.empty()) std::memcpy(out.data(), bytes.data() + from, out.size() * 4);
    return out;
}

// The lines of `log` (with their clock) that hold `word`.
std::vector<std::string> LogLinesOf(const std::string& log, const std::string& word) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(log))
        if (line.find(word) != std::string::npos) out.push_back(line);
    return out;
}

struct Case {
    const char* name;
    const char* drive;    // the kind of drive: image, or the drive path (device)
    const char* program;  // the disc's program, "" for disc order
    std::vector<int> tracks;  // what is heard
};

std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.name; }

// ---- On the virtual clock ---------------------------------------------------

class ContinuousPlayTest : public PlayerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ContinuousPlayTest, TheAudioWrittenIsEveryOneOfTheDiscsSamples) {
    const Case& c = GetParam();
    WriteToneDisc(root.path(), root.path(), c.program);
    setenv("TAMBORO_AUDIO", root.File("played.wav").c_str(), 1);
    StartOn(std::string(c.drive) + ":" + root.File("tone.cue"));
    Wait(8000);
    ASSERT_EQ(Plays().size(), c.tracks.size()) << DevLog();
    EXPECT_EQ(S().isPlaying, 0);
    const std::vector<Frame> played = Frames(testing_support::ReadFile(root.File("played.wav")), 44);
    const std::vector<Frame> expected = Expected(c.tracks, LevelBeforeFirstPlay(DevLog()));
    ASSERT_EQ(played.size(), expected.size()) << "frames lost or added";
    EXPECT_TRUE(played == expected) << "the samples played differ from the disc's";
}

INSTANTIATE_TEST_SUITE_P(Player, ContinuousPlayTest,
                         ::testing::Values(Case{"DiscOrder", "image", "", {1, 2, 3, 4}},
                                           Case{"ProgramThatJumps", "image", "010204", {1, 2, 4}},
                                           Case{"DrivePath", "device", "", {1, 2, 3, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- In real time -----------------------------------------------------------

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `script` with bash under a virtual X server; its exit status.
int UnderXvfb(const std::string& script) {
    std::string escaped;
    for (char ch : script) {
        if (ch == '"' || ch == '$' || ch == '\\' || ch == '`') escaped += '\\';
        escaped += ch;
    }
    // Each test process looks for a free display from its own number.
    const std::string command = "xvfb-run -a -n " + std::to_string(100 + getpid() % 400) +
                                " -s '-screen 0 1024x768x24 -noreset' bash -c \"" + escaped + "\"";
    return std::system(command.c_str());
}

class RealTimeContinuousPlayTest : public ::testing::TestWithParam<Case> {
protected:
    testing_support::TempRoot root;
};

TEST_P(RealTimeContinuousPlayTest, TheDeviceHearsTheDiscWithoutAGap) {
    if (!Have("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const Case& c = GetParam();
    WriteToneDisc(root.path(), root.path(), c.program);
    const std::string log = root.File("devlog.txt"), heard = root.File("heard.raw");
    const std::string player = std::string(TAMBORO_BUILD_DIR) + "/player/tamboro";
    // The player plays at start; once every entry has ended it is asked
    // to close. SDL's disk driver writes what the device plays, at the
    // pace of a real device.
    const std::string ends = std::to_string(c.tracks.size());
    const int status = UnderXvfb(
        "export TAMBORO_HOST=sdl TAMBORO_DESKTOP=virtual TAMBORO_SCALE=1 SDL_VIDEODRIVER= "
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + heard + "' ASAN_OPTIONS=detect_leaks=0 "
        "TAMBORO_CDROM='" + c.drive + ":" + root.File("tone.cue") + "' TAMBORO_DEVLOG='" + log + "';"
        "'" + player + "' 2>/dev/null & pid=$!;"
        "for i in $(seq 300); do [ \"$(grep -c 'NOTIFY SUCCESSFUL' '" + log + "' 2>/dev/null)\" -ge " + ends +
        " ] && break; sleep 0.05; done;"
        "sleep 0.3; kill -TERM $pid; wait $pid");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing_support::ReadFile(log);
    const std::string devlog = testing_support::ReadFile(log);
    ASSERT_EQ(LogLinesOf(devlog, " PLAY ").size(), c.tracks.size()) << devlog;

    // What the device played, without the silence before the first sample
    // and after the last: the disc's samples, every one, in order, nothing
    // repeated; no silence longer than 5 ms anywhere in between.
    const std::vector<Frame> out = Frames(testing_support::ReadFile(heard), 0);
    const Frame silence{0, 0};
    size_t first = 0, last = out.size();
    while (first < out.size() && out[first] == silence) ++first;
    while (last > first && out[last - 1] == silence) --last;
    std::vector<Frame> sound;
    size_t longest = 0, run = 0, changeAt = 0;
    const size_t firstTrack = size_t(kLengths[c.tracks[0] - 1]) * kSamplesPerFrame;
    for (size_t i = first; i < last; ++i) {
        if (out[i] == silence) {
            longest = std::max(longest, ++run);
            continue;
        }
        run = 0;
        if (sound.size() == firstTrack) changeAt = i;
        sound.push_back(out[i]);
    }
    const std::vector<Frame> expected = Expected(c.tracks, LevelBeforeFirstPlay(devlog));
    ASSERT_EQ(sound.size(), expected.size()) << "frames lost or repeated";
    EXPECT_TRUE(sound == expected) << "the device played other samples than the disc's";
    EXPECT_LE(longest, 44100u * 5 / 1000) << "a gap of " << longest * 1000.0 / 44100 << " ms";

    // The face takes the second entry (its play request) within 100 ms of
    // the moment it is heard, counted from the first play: the device
    // starts with it.
    const auto plays = LogLinesOf(devlog, " PLAY ");
    const double firstPlay = std::atof(plays[0].c_str()), secondPlay = std::atof(plays[1].c_str());
    const double heardAt = firstPlay + changeAt * 1000.0 / 44100;
    EXPECT_NEAR(secondPlay, heardAt, 100.0);
}

INSTANTIATE_TEST_SUITE_P(Player, RealTimeContinuousPlayTest,
                         ::testing::Values(Case{"DiscOrder", "image", "", {1, 2, 3, 4}},
                                           Case{"ProgramThatJumps", "image", "010204", {1, 2, 4}},
                                           Case{"DrivePath", "device", "010204", {1, 2, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace player_test
