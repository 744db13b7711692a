// The discs of the drive tests: one small disc whose every stereo frame
// tells where it lies, written as images of each kind (BIN/CUE, MOTOROLA,
// one WAVE or FLAC per track, cdrdao TOC files), and what the tools of
// others say of an image: libcdio's `cd-info` of a cue sheet, cdrdao's
// own `show-toc`, `toc-info` and `show-data` of a TOC file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "mm_fixture.h"
#include "test_support.h"

namespace drives_test {

constexpr int kLeadIn = 150;
// The sample pair at disc sample k (counted from the first track's start):
// the low 16 bits of k on the left, the rest on the right with a mark, so
// silence, noise, a skip or a repeat never looks like the right frame.
inline void SampleAt(uint64_t k, int16_t* lr) {
    lr[0] = static_cast<int16_t>(static_cast<uint16_t>(k));
    lr[1] = static_cast<int16_t>(0x5000 | ((k >> 16) & 0x0FFF));
}
// Which disc sample a frame played is, or -1 where it is none (silence, noise).
inline int64_t PositionOf(int16_t left, int16_t right) {
    const uint16_t r = static_cast<uint16_t>(right);
    if ((r & 0xF000) != 0x5000) return -1;
    return int64_t(r & 0x0FFF) << 16 | static_cast<uint16_t>(left);
}
// Where a stretch of played audio (16-bit stereo bytes) first differs from
// disc samples [from, …): empty when it does not.
inline std::string FirstDifference(const std::string& played, uint64_t from, uint64_t frames) {
    if (played.size() != frames * 4)
        return "played " + std::to_string(played.size() / 4) + " frames, not " + std::to_string(frames);
    for (uint64_t i = 0; i < frames; ++i) {
        const auto* b = reinterpret_cast<const uint8_t*>(played.data() + 4 * i);
        const int16_t l = static_cast<int16_t>(b[0] | b[1] << 8), r = static_cast<int16_t>(b[2] | b[3] << 8);
        const int64_t at = PositionOf(l, r);
        if (at != int64_t(from + i))
            return "frame " + std::to_string(i) + " plays " +
                   (at < 0 ? (l == 0 && r == 0 ? std::string("silence") : std::string("noise"))
                           : "disc sample " + std::to_string(at)) +
                   " where disc sample " + std::to_string(from + i) + " lies";
    }
    return "";
}

// Samples [from, to) of the disc, interleaved.
inline std::vector<int16_t> Samples(uint64_t from, uint64_t to) {
    std::vector<int16_t> s(2 * (to - from));
    for (uint64_t k = from; k < to; ++k) SampleAt(k, &s[2 * (k - from)]);
    return s;
}

inline std::string Bytes(const std::vector<int16_t>& s, bool bigEndian = false) {
    std::string out(s.size() * 2, '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        uint16_t v = static_cast<uint16_t>(s[i]);
        out[2 * i + (bigEndian ? 1 : 0)] = static_cast<char>(v & 0xFF);
        out[2 * i + (bigEndian ? 0 : 1)] = static_cast<char>(v >> 8);
    }
    return out;
}

inline std::string Le(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A PCM WAV file (CD audio unless told otherwise).
inline std::string Wav(const std::string& pcm, uint32_t rate = 44100, int channels = 2, int bits = 16) {
    const uint32_t align = channels * bits / 8;
    return "RIFF" + Le(36 + static_cast<uint32_t>(pcm.size()), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) +
           Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2) + "data" +
           Le(static_cast<uint32_t>(pcm.size()), 4) + pcm;
}

// Runs a shell command; its standard output.
inline std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

struct ToolTrack {
    int number;
    uint32_t start;  // absolute frame
    bool audio;
};
// `cd-info` on an image (`-c` cue, `-t` TOC, `-N` Nero): its tracks and,
// last, the lead-out (number 170).
inline std::vector<ToolTrack> CdInfo(const std::string& option, const std::string& path) {
    // (cd-info finds the files a TOC file names from its working directory.)
    const size_t slash = path.rfind('/');
    std::string out = Run("cd '" + path.substr(0, slash) + "' && cd-info --no-header --no-device-info --no-cddb -A -q " +
                          option + " '" + path.substr(slash + 1) + "' 2>&1");
    std::vector<ToolTrack> tracks;
    std::regex line(R"(^\s*(\d+): (\d\d):(\d\d):(\d\d)\s+\d+ (audio|data|leadout))");
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!std::regex_search(l, m, line)) continue;
        uint32_t frame = (std::stoi(m[2]) * 60 + std::stoi(m[3])) * 75 + std::stoi(m[4]);
        tracks.push_back({std::stoi(m[1]), frame, m[5] == "audio"});
    }
    EXPECT_FALSE(tracks.empty()) << out;
    return tracks;
}

// cdrdao's own reading of a TOC file (`show-toc`, `toc-info`): each
// track's INDEX 01 and, last, the lead-out (number 170), as cd-info gives
// them; empty when cdrdao is not installed.
// (cdrdao finds the files a TOC file names from its working directory.)
inline std::string InFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return "cd '" + path.substr(0, slash) + "' && cdrdao ";
}
inline std::vector<ToolTrack> CdrdaoToc(const std::string& path) {
    std::vector<ToolTrack> tracks;
    if (Run("command -v cdrdao").empty()) return tracks;
    const std::string show = Run(InFolderOf(path) + "show-toc --force '" + path + "' 2>&1");
    std::regex track(R"(^TRACK\s+(\d+)\s+Mode (\S+):)"), start(R"(^\s+START\s+\d\d:\d\d:\d\d\(\s*(\d+)\))");
    std::istringstream in(show);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_search(l, m, track)) tracks.push_back({std::stoi(m[1]), 0, m[2] == "AUDIO"});
        else if (std::regex_search(l, m, start) && !tracks.empty()) tracks.back().start = kLeadIn + std::stoul(m[1]);
    }
    std::smatch m;
    const std::string info = Run(InFolderOf(path) + "toc-info --force '" + path + "' 2>&1");
    if (std::regex_search(info, m, std::regex(R"((\d+) tracks, length \S+, (\d+) blocks)")))
        tracks.push_back({170, kLeadIn + static_cast<uint32_t>(std::stoul(m[2])), false});
    EXPECT_FALSE(tracks.empty() || tracks.back().number != 170) << show << info;
    return tracks;
}

// The samples cdrdao would write for a TOC file (`show-data`), from the
// disc's first sector, as 16-bit stereo bytes.
inline std::string CdrdaoSamples(const std::string& path) {
    const std::string out = Run(InFolderOf(path) + "show-data --force '" + path + "' 2>/dev/null");
    std::string bytes;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        long n = 0, left = 0, right = 0;
        if (std::sscanf(l.c_str(), " %ld: %ld %ld", &n, &left, &right) != 3) continue;
        for (long v : {left, right}) {
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>((v >> 8) & 0xFF);
        }
    }
    return bytes;
}

inline std::string Msf(int frames) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", frames / 4500, frames / 75 % 60, frames % 75);
    return buf;
}

// Disc sectors [from, to) as bytes.
inline std::string Sectors(int from, int to, bool bigEndian = false) {
    return Bytes(Samples(uint64_t(from) * 588, uint64_t(to) * 588), bigEndian);
}

// Track 2's INDEX 00 lies 30 frames before its INDEX 01.
constexpr int kGap = 30;
constexpr int kT2 = 150, kT3 = 385, kEnd = 497;  // sectors from the first track's start

inline std::string OneFileSheet(const std::string& file, const std::string& type, const std::string& firstMode = "AUDIO") {
    return "REM made by the drive tests\nFILE \"" + file + "\" " + type + "\n  TRACK 01 " + firstMode +
           "\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 " + Msf(kT2 - kGap) + "\n    INDEX 01 " +
           Msf(kT2) + "\n  TRACK 03 AUDIO\n    INDEX 01 " + Msf(kT3) + "\n";
}

// Plays sectors [from, to) (from the first track's start) and waits for the end.
inline DWORD PlayWhole(mm_test::MciTest& t, int from, int to) {
    return t.Play(MCI_FROM | MCI_TO | MCI_WAIT, MCI_MAKE_MSF((from + kLeadIn) / 4500, (from + kLeadIn) / 75 % 60,
                                                              (from + kLeadIn) % 75),
                  MCI_MAKE_MSF((to + kLeadIn) / 4500, (to + kLeadIn) / 75 % 60, (to + kLeadIn) % 75));
}

// The device's answers: the track count, every track's absolute start
// (MSF), length and type, and the disc's length, as the tool gave them.
inline void ExpectTocAs(mm_test::MciTest& t, const std::vector<ToolTrack>& tool) {
    ASSERT_GE(tool.size(), 2u);
    EXPECT_EQ(t.Status(MCI_STATUS_NUMBER_OF_TRACKS), static_cast<long long>(tool.size() - 1));
    auto msf = [](uint32_t f) { return static_cast<long long>(MCI_MAKE_MSF(f / 4500, f / 75 % 60, f % 75)); };
    for (size_t i = 0; i + 1 < tool.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        SCOPED_TRACE("track " + std::to_string(n));
        EXPECT_EQ(t.Status(MCI_STATUS_POSITION, n), msf(tool[i].start));
        EXPECT_EQ(t.Status(MCI_STATUS_LENGTH, n), msf(tool[i + 1].start - tool[i].start));
        EXPECT_EQ(t.Status(MCI_CDA_STATUS_TYPE_TRACK, n), tool[i].audio ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER);
    }
    EXPECT_EQ(t.Status(MCI_STATUS_LENGTH), msf(tool.back().start - tool.front().start));
}

// Tracks 2 and 3 (and track 1 from `first`) played whole at full level:
// the WAV of TAMBORO_AUDIO holds the disc's very samples.
inline void ExpectPlaysTheDisc(mm_test::MciTest& t, const std::string& wav, int first) {
    ASSERT_EQ(PlayWhole(t, first, kT3), 0u);
    ASSERT_EQ(PlayWhole(t, kT3, kEnd), 0u);
    const std::string played = testing_support::ReadFile(wav);
    ASSERT_GT(played.size(), 44u);
    EXPECT_EQ(FirstDifference(played.substr(44), uint64_t(first) * 588, uint64_t(kEnd - first) * 588), "");
}

}  // namespace drives_test
