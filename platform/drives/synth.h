// Inside the drives: the demo disc's music. Each track is its own short
// piece, made deterministically from the track number: a chord progression
// with a pad, a bass line, a pentatonic melody with an echo, and (on most
// tracks) a light percussion, every voice made by additive synthesis with
// envelopes. Any stretch of a piece can be rendered on its own, in any
// order, and always gives the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::drives {

class Piece {
public:
    // A piece for `track` (1-based) lasting `samples` samples at 44100 Hz.
    Piece(int track, uint64_t samples);

    // Renders `frames` stereo frames from sample `first` of the piece
    // (left, right interleaved). Past the piece's end: silence.
    void Render(uint64_t first, int16_t* out, size_t frames) const;

    struct Note {
        uint64_t start;    // sample
        uint32_t length;   // samples until the release begins
        float freq;        // Hz (percussion: unused)
        float amp;
        float pan;         // 0 left .. 1 right
        uint8_t voice;     // Voice
    };

private:
    void Compose(int track);
    void RenderNote(const Note& n, uint64_t first, size_t frames, float* left, float* right) const;

    uint64_t samples_;
    std::vector<Note> notes_;  // by start
    uint32_t longest_ = 0;     // the longest note with its release, in samples
};

}  // namespace plat::drives
