// The discs of the drive tests: one small disc whose every sample tells
// where it lies, written as images of each kind (BIN/CUE, MOTOROLA, one
// WAVE or FLAC per track, cdrdao TOC), and what libcdio's own `cd-info`
// says of an image.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

namespace drives_test {

constexpr int kLeadIn = 150;
// Track lengths in frames (sectors): 2 s, 3 s 10 frames, 1 s 37 frames.
inline const std::vector<int> kLengths = {150, 235, 112};

// The sample pair at disc sample k (counted from the first track's start).
inline void SampleAt(uint64_t k, int16_t* lr) {
    lr[0] = static_cast<int16_t>((k * 2654435761u) >> 13);
    lr[1] = static_cast<int16_t>(~(k * 40503u + 12345u));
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

inline uint64_t TrackFirstSample(int track) {  // 1-based, from the first track's start
    uint64_t at = 0;
    for (int t = 1; t < track; ++t) at += kLengths[t - 1];
    return at * 588;
}
inline uint64_t DiscSamples() { return TrackFirstSample(static_cast<int>(kLengths.size()) + 1); }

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

}  // namespace drives_test
