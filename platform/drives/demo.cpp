// The demo disc: a built-in disc of twelve tracks whose music is made by
// the synthesiser (synth.cpp), played through the shared audio path.
#include <algorithm>
#include <memory>

#include "drives/audio.h"
#include "drives/drive.h"
#include "drives/synth.h"

namespace plat::drives {

namespace {

// Track lengths as minutes, seconds, frames: one to four minutes each.
constexpr uint32_t kLengths[][3] = {{2, 47, 12}, {3, 12, 40}, {1, 58, 5},  {3, 41, 60},
                                    {2, 25, 33}, {4, 2, 18},  {1, 36, 70}, {3, 5, 0},
                                    {2, 52, 47}, {3, 33, 21}, {2, 14, 9},  {3, 58, 52}};
constexpr int kTracks = sizeof(kLengths) / sizeof(kLengths[0]);

// Lays the tracks end to end from kFirstTrackStart, with no gaps, so each start is the sum of the
// lengths before it. Track 1, at 2:47:12, is 167 × 75 + 12 = 12537 frames, and track 2 starts that
// many frames after it.
Toc DemoToc() {
    Toc toc;
    uint32_t at = kFirstTrackStart;
    for (const auto& l : kLengths) {
        toc.starts.push_back(at);
        toc.audio.push_back(true);
        at += (l[0] * 60 + l[1]) * kFramesPerSecond + l[2];
    }
    toc.leadOut = at;
    return toc;
}

class DemoMusic {
public:
    DemoMusic() : toc_(DemoToc()) {}

    // Each pass fills up to the end of the request or of the current track, whichever comes first,
    // so a request crossing a track boundary is joined without a gap from two pieces.
    void Render(uint64_t first, int16_t* out, size_t frames) {
        while (frames > 0) {
            const uint32_t frame = static_cast<uint32_t>(first / kSamplesPerFrame);
            if (frame < toc_.starts[0] || frame >= toc_.leadOut) {
                // Lead-in and lead-out: silence up to the next track (or all of it).
                uint64_t until = frame < toc_.starts[0] ? uint64_t(toc_.starts[0]) * kSamplesPerFrame
                                                        : first + frames;
                size_t n = static_cast<size_t>(std::min<uint64_t>(until - first, frames));
                std::fill(out, out + 2 * n, int16_t(0));
                out += 2 * n, first += n, frames -= n;
                continue;
            }
            const int track = toc_.TrackAt(frame);
            const uint64_t start = uint64_t(toc_.TrackStart(track)) * kSamplesPerFrame;
            const uint64_t end = uint64_t(toc_.TrackEnd(track)) * kSamplesPerFrame;
            size_t n = static_cast<size_t>(std::min<uint64_t>(end - first, frames));
            // A piece is made when its track is first asked for, then kept, so later plays and
            // seeks reuse it. Its length is in samples: 12537 × 588 = 7371756 for track 1.
            auto& piece = pieces_[track - 1];
            if (!piece) piece = std::make_unique<Piece>(track, end - start);
            // The piece counts samples from its own track's start, not from the disc's.
            piece->Render(first - start, out, n);
            out += 2 * n, first += n, frames -= n;
        }
    }

private:
    Toc toc_;
    std::unique_ptr<Piece> pieces_[kTracks];
};

class DemoDrive : public AudioDrive {
public:
    // The music is shared because std::function needs a copyable callable, and DemoMusic, holding
    // unique_ptrs, cannot be copied.
    explicit DemoDrive(std::shared_ptr<DemoMusic> music)
        : AudioDrive([music](uint64_t first, int16_t* out, size_t frames) { music->Render(first, out, frames); }) {
        // The same table DemoMusic builds for itself, so the drive's track bounds and the music's
        // agree.
        Load(DemoToc());
    }
    std::string Name() const override { return "demo"; }
};

}  // namespace

std::unique_ptr<Drive> MakeDemoDrive() { return std::make_unique<DemoDrive>(std::make_shared<DemoMusic>()); }

}  // namespace plat::drives
