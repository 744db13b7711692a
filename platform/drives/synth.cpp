// The demo disc's music: one deterministic piece per track.
#include "drives/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plat::drives {

namespace {

// Composes a piece once, at construction, as a list of notes, and then turns any window of it into
// 16-bit stereo on demand. Compose draws its musical choices from a Dice seeded by the track
// number, so the order of the draws is part of the piece: an added or moved draw changes the music
// after it. It leaves the notes sorted by start and the longest one measured, and Render relies on
// both to find what can sound in its window. RenderNote works from sample positions alone and
// keeps nothing between calls.
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// The order carries meaning: the voices before kKick index the table in Shape, the first four are
// the ones a melody can get, and everything from kKick on is percussion with its own formulas and
// no release.
enum Voice : uint8_t { kBell, kFlute, kPluck, kOrgan, kPad, kBass, kKick, kSnare, kHat };

// An additive voice: up to six partials, each with its own decay, under an
// attack and release envelope.
struct VoiceShape {
    // Only the first `partials` entries of the three arrays are read; the rest are zero. More than
    // six would overrun the arrays here and in RenderNote.
    int partials;
    std::array<float, 6> ratio;
    std::array<float, 6> amp;
    std::array<float, 6> decay;  // per second; 0 holds
    float attack;                // seconds
    float release;               // seconds
    float detune;                // a second, slightly detuned oscillator (0: none)
};

const VoiceShape& Shape(uint8_t voice) {
    static const VoiceShape shapes[] = {
        // bell: slightly stretched partials, the high ones dying first
        {5, {1, 2.0f, 3.01f, 4.2f, 5.43f}, {1, 0.45f, 0.22f, 0.12f, 0.07f}, {1.6f, 2.6f, 3.8f, 5.5f, 7.0f},
         0.003f, 0.35f, 0},
        // flute: a few soft harmonics, slow attack
        {3, {1, 2, 3}, {1, 0.22f, 0.07f}, {0.15f, 0.3f, 0.5f}, 0.06f, 0.14f, 0},
        // pluck: bright, every harmonic decaying faster than the one below
        {6, {1, 2, 3, 4, 5, 6}, {1, 0.5f, 0.33f, 0.25f, 0.18f, 0.12f}, {2.5f, 4, 6, 8, 10, 12},
         0.002f, 0.12f, 0},
        // organ: drawbar-like octaves
        {4, {1, 2, 3, 4}, {1, 0.55f, 0.18f, 0.22f}, {0, 0, 0, 0}, 0.012f, 0.08f, 0},
        // pad: soft, detuned, slow
        {3, {1, 2, 3}, {1, 0.28f, 0.08f}, {0, 0, 0}, 0.35f, 0.6f, 1.004f},
        // bass: round with a little bite
        {3, {1, 2, 3}, {1, 0.4f, 0.12f}, {1.2f, 2.2f, 3.5f}, 0.006f, 0.09f, 0},
    };
    return shapes[voice];
}

// One cycle in 4096 steps. A phase is a 32-bit fraction of a cycle, so its top 12 bits pick the
// entry (the shift by 20), and overflow of the phase is simply the start of the next cycle.
struct SineTable {
    std::array<float, 4096> v;
    SineTable() {
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(std::sin(2 * kPi * i / 4096.0));
    }
    float operator()(uint32_t phase) const { return v[phase >> 20]; }
};

const SineTable& Sine() {
    static const SineTable table;
    return table;
}

// The phase added per sample, as a fraction of 2^32: 11025 Hz is a quarter of the sample rate and
// gives 1073741824, a cycle in four samples. A step too large for 32 bits becomes 0, which avoids
// an out-of-range conversion.
uint32_t PhaseStep(double freq) {
    double step = freq / kRate * 4294967296.0;
    return step >= 4294967295.0 ? 0 : static_cast<uint32_t>(step);
}

uint64_t Mix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

float Noise(uint64_t seed, uint64_t i) {
    return static_cast<float>(Mix64(seed * 0x100000001B3ull + i) >> 40) / 8388608.0f - 1.0f;
}

// A small deterministic random source for composing.
class Dice {
public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    // The state is a plain counter and the hash does the scattering, so the n-th draw depends only
    // on the seed and n.
    uint32_t Next() { return static_cast<uint32_t>(Mix64(state_++) >> 32); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    uint64_t state_;
};

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kMajorPenta[5] = {0, 2, 4, 7, 9};
constexpr int kMinorPenta[5] = {0, 3, 5, 7, 10};

// Chord progressions as scale degrees (0-based), one chord a bar.
constexpr int kMajorProgressions[][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 4, 3}, {5, 3, 0, 4},
                                         {0, 5, 1, 4}, {3, 4, 0, 0}};
constexpr int kMinorProgressions[][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 6}, {0, 5, 3, 4}};

// Rhythms of one bar in eighths.
constexpr int kRhythms[][6] = {{2, 2, 2, 2, 0, 0}, {3, 1, 2, 2, 0, 0}, {2, 1, 1, 4, 0, 0},
                               {1, 1, 2, 2, 2, 0}, {4, 2, 2, 0, 0, 0}, {2, 2, 4, 0, 0, 0},
                               {3, 3, 2, 0, 0, 0}, {1, 1, 1, 1, 4, 0}, {6, 2, 0, 0, 0, 0}};

}  // namespace

Piece::Piece(int track, uint64_t samples) : samples_(samples) { Compose(track); }

void Piece::Compose(int track) {
    Dice dice(0x7A3B0000ull + static_cast<uint64_t>(track) * 7919);
    const bool minor = dice.Chance(35);
    const int* scale = minor ? kMinor : kMajor;
    const int* penta = minor ? kMinorPenta : kMajorPenta;
    const int root = 45 + dice.Below(12);  // A2 .. G#3: the bass's tonic
    const double bpm = 76 + dice.Below(52);
    const int drums = track % 4 == 3 ? 0 : (dice.Chance(40) ? 1 : 2);  // none, light, full
    const uint8_t lead = static_cast<uint8_t>(std::array<Voice, 4>{kBell, kFlute, kPluck, kOrgan}[dice.Below(4)]);
    const uint8_t lead2 = static_cast<uint8_t>((lead + 1 + dice.Below(3)) % 4);
    const int* progression = minor ? kMinorProgressions[dice.Below(4)] : kMajorProgressions[dice.Below(6)];
    const int bassStyle = dice.Below(3);

    const double beat = 60.0 / bpm * kRate;  // samples
    const double bar = beat * 4;
    const double eighth = beat / 2;
    // At least four bars, so that two of intro and two of outro fit and the melody's bar count
    // cannot go negative. In a piece too short for them, `add` drops the notes that start past its
    // end.
    const int bars = std::max(4, static_cast<int>(samples_ / bar));

    auto add = [&](double start, double length, double freq, float amp, float pan, uint8_t voice) {
        if (start < 0 || start >= static_cast<double>(samples_)) return;
        notes_.push_back(Note{static_cast<uint64_t>(start), static_cast<uint32_t>(std::max(1.0, length)),
                              static_cast<float>(freq), amp, pan, voice});
    };
    // The pitch of a diatonic degree (may run past the octave) above `base`.
    auto degreePitch = [&](int degree, int base) {
        // Integer division truncates toward zero, so negative degrees are floored by hand: degree
        // -1 gives octave -1 and step 6, the top step of the octave below. Degree 8 in major gives
        // octave 1 and step 1, 14 semitones up.
        int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        int step = degree - octave * 7;
        return base + octave * 12 + scale[step];
    };
    auto chordTones = [&](int chordDegree) {
        return std::array<int, 3>{degreePitch(chordDegree, root), degreePitch(chordDegree + 2, root),
                                  degreePitch(chordDegree + 4, root)};
    };
    auto pentaPitch = [&](int index) {  // index 0 = the tonic an octave above the bass's
        int octave = index >= 0 ? index / 5 : -((4 - index) / 5);
        return root + 12 + octave * 12 + penta[index - octave * 5];
    };

    // Two motifs of two bars: rhythm and melodic steps.
    struct Motif {
        int rhythm[2];
        std::vector<int> steps;
        std::vector<bool> rests;
    };
    auto makeMotif = [&]() {
        Motif m;
        for (int b = 0; b < 2; ++b) {
            m.rhythm[b] = dice.Below(9);
            // A rhythm ends at its first zero or after six notes. Steps and rests grow together,
            // one entry for each note of both bars, which lets the melody loop use one index for
            // the two lists.
            for (int i = 0; i < 6 && kRhythms[m.rhythm[b]][i]; ++i) {
                static constexpr int steps[] = {-2, -1, -1, 0, 1, 1, 2, 1, -1};
                m.steps.push_back(steps[dice.Below(9)]);
                m.rests.push_back(dice.Chance(8));
            }
        }
        return m;
    };
    Motif motifs[2] = {makeMotif(), makeMotif()};

    const int introBars = 2, outroBars = 2;
    const int melodyBars = bars - introBars - outroBars;
    int pitchIndex = 5 + dice.Below(3);

    for (int b = 0; b < bars; ++b) {
        const double t0 = b * bar;
        const bool outro = b >= bars - outroBars;
        const int chord = outro ? 0 : progression[b % 4];
        const auto tones = chordTones(chord);

        // Pad: the chord held over the bar (the last one rings out).
        double padLength = outro ? static_cast<double>(samples_) - t0 : bar;
        if (!outro || b == bars - outroBars)
            for (int i = 0; i < 3; ++i)
                add(t0, padLength, MidiHz(tones[i] + 12), 0.055f, 0.3f + 0.2f * i, kPad);

        // Bass.
        const double bassRoot = MidiHz(tones[0] - 12);
        const double bassFifth = MidiHz(tones[0] - 12 + 7);
        if (outro) {
            if (b == bars - outroBars) add(t0, bar * 1.5, bassRoot, 0.32f, 0.5f, kBass);
        } else if (bassStyle == 0) {
            add(t0, beat * 1.5, bassRoot, 0.34f, 0.5f, kBass);
            add(t0 + 2 * beat, beat * 1.5, bassFifth, 0.28f, 0.5f, kBass);
        } else if (bassStyle == 1) {
            for (int e = 0; e < 8; ++e)
                add(t0 + e * eighth, eighth * 0.8, e == 6 ? bassFifth : bassRoot, e % 2 ? 0.2f : 0.28f, 0.5f,
                    kBass);
        } else {
            add(t0, beat * 2.5, bassRoot, 0.34f, 0.5f, kBass);
            add(t0 + 3 * beat, beat * 0.9, bassFifth, 0.25f, 0.5f, kBass);
        }

        // Percussion after the intro, until the outro.
        if (drums && b >= introBars && !outro) {
            for (int e = 0; e < 8; ++e) {
                double t = t0 + e * eighth;
                // The kick falls on the first beat; full drums add the third beat and, in every
                // fourth bar, the eighth right after it as a small fill. Snares fall on beats two
                // and four, and light drums have hats on the off-beats only.
                if (e == 0 || (drums == 2 && e == 4) || (drums == 2 && e == 5 && b % 4 == 3))
                    add(t, 0.35 * kRate, 0, drums == 2 ? 0.42f : 0.34f, 0.5f, kKick);
                if (drums == 2 && (e == 2 || e == 6)) add(t, 0.22 * kRate, 0, 0.16f, 0.45f, kSnare);
                if (drums == 2 || e % 2 == 1) add(t, 0.07 * kRate, 0, e % 2 ? 0.07f : 0.045f, 0.68f, kHat);
            }
        }

        // Melody: phrases of eight bars, A A' B A'' on motif 0 and 1; every
        // other phrase a little higher and on the second instrument.
        if (b < introBars || b >= introBars + melodyBars) continue;
        const int inMelody = b - introBars;
        const int phrase = inMelody / 8;
        const int phraseBar = inMelody % 8;
        const Motif& m = motifs[phraseBar >= 4 && phraseBar < 6 ? 1 : 0];
        const int half = phraseBar % 2;
        const uint8_t voice = phrase % 2 ? lead2 : lead;
        const int lift = phrase % 2 ? 2 : 0;
        // The steps accumulate from note to note, so each phrase starts the walk anew instead of
        // letting it drift toward a limit of the clamp; the starting index goes round 5, 6 and 7.
        if (phraseBar == 0) pitchIndex = 5 + (phrase % 3);
        if (phraseBar == 2) pitchIndex += 1;
        // Skips the notes of the motif's first bar when its second is playing, since the steps of
        // both lie in one list.
        size_t stepAt = 0;
        for (int hb = 0; hb < half; ++hb)
            for (int i = 0; i < 6 && kRhythms[m.rhythm[hb]][i]; ++i) ++stepAt;
        const int* rhythm = kRhythms[m.rhythm[half]];
        double at = t0;
        for (int i = 0; i < 6 && rhythm[i]; ++i, ++stepAt) {
            pitchIndex = std::clamp(pitchIndex + m.steps[stepAt % m.steps.size()], 3, 11);
            int pitch = pentaPitch(pitchIndex + lift);
            if (i == 0) {
                // Strong beat: lean to the nearest chord tone.
                int best = pitch, bestDistance = 99;
                for (int tone : tones)
                    for (int o = -2; o <= 3; ++o) {
                        int p = tone + 12 * o;
                        if (std::abs(p - pitch) < bestDistance) {
                            bestDistance = std::abs(p - pitch);
                            best = p;
                        }
                    }
                if (bestDistance <= 2) pitch = best;
            }
            double length = rhythm[i] * eighth;
            bool lastOfPhrase = phraseBar == 7 && (i == 5 || !rhythm[i + 1]);
            if (lastOfPhrase) {
                // Rounds the index down to a multiple of five: 6 + 2 = 8 becomes 5, two octaves
                // above `root`. This note sounds even where the motif has a rest.
                pitch = pentaPitch((pitchIndex + lift) / 5 * 5);  // home to the tonic
                length *= 1.5;
            }
            if (!m.rests[stepAt % m.rests.size()] || lastOfPhrase) {
                float amp = i == 0 ? 0.24f : 0.2f;
                add(at, length * 0.92, MidiHz(pitch), amp, 0.42f, voice);
                add(at + beat * 0.75, length * 0.92, MidiHz(pitch), amp * 0.33f, 0.78f, voice);  // echo
            }
            at += length;
        }
    }

    std::sort(notes_.begin(), notes_.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    for (const Note& n : notes_) {
        float release = n.voice < kKick ? Shape(n.voice).release : 0;
        // The extra sample keeps longest_ above every note's sounding span, so a note that starts
        // before Render's search point has surely ended.
        longest_ = std::max<uint32_t>(longest_, n.length + static_cast<uint32_t>(release * kRate) + 1);
    }
}

void Piece::RenderNote(const Note& n, uint64_t first, size_t frames, float* left, float* right) const {
    const float release = n.voice < kKick ? Shape(n.voice).release : 0;
    const uint64_t end = n.start + n.length + static_cast<uint64_t>(release * kRate);
    const uint64_t from = std::max(first, n.start);
    const uint64_t to = std::min<uint64_t>(first + frames, end);
    if (from >= to) return;
    const float gl = n.amp * static_cast<float>(std::cos(n.pan * kPi / 2));
    const float gr = n.amp * static_cast<float>(std::sin(n.pan * kPi / 2));
    const SineTable& sine = Sine();

    if (n.voice >= kKick) {
        for (uint64_t s = from; s < to; ++s) {
            const double t = (s - n.start) / kRate;
            float v = 0;
            if (n.voice == kKick) {
                // The phase is the integral of a falling pitch, 45 + 70 * exp(-t / 0.035) Hz, so
                // the kick glides from 115 Hz toward 45 Hz without a jump in the wave.
                double phase = 2 * kPi * (45 * t + 70 * 0.035 * (1 - std::exp(-t / 0.035)));
                v = static_cast<float>(std::sin(phase) * std::exp(-t / 0.16));
            } else if (n.voice == kSnare) {
                v = static_cast<float>(Noise(n.start, s) * std::exp(-t / 0.06) * 0.8 +
                                       std::sin(2 * kPi * 185 * t) * std::exp(-t / 0.045) * 0.5);
            } else {
                // Subtracting the preceding noise sample weakens the low frequencies and leaves a
                // thin hiss. Each value is hashed from its index, so the predecessor is at hand
                // even at a window's first sample.
                v = static_cast<float>((Noise(n.start, s) - Noise(n.start, s - 1)) * 0.5 * std::exp(-t / 0.022));
            }
            if (t < 0.002) v *= static_cast<float>(t / 0.002);
            left[s - first] += v * gl;
            right[s - first] += v * gr;
        }
        return;
    }

    const VoiceShape& shape = Shape(n.voice);
    const double attack = std::max(1.0, shape.attack * kRate);
    const double releaseSamples = std::max(1.0, release * kRate);
    const int oscillators = shape.detune > 0 ? 2 : 1;
    std::array<uint32_t, 12> step{}, phase{};
    std::array<float, 12> level{}, fall{}, start{}, decay{};
    int count = 0;
    for (int o = 0; o < oscillators; ++o)
        for (int p = 0; p < shape.partials; ++p) {
            double f = n.freq * shape.ratio[p] * (o ? shape.detune : 1.0);
            // At or above half the sample rate a partial would fold back as a false lower tone.
            if (f >= kRate / 2) continue;
            step[count] = PhaseStep(f);
            phase[count] = static_cast<uint32_t>(step[count] * (from - n.start));  // wraps as a phase should
            start[count] = static_cast<float>(shape.amp[p] / oscillators);
            decay[count] = shape.decay[p];
            fall[count] = static_cast<float>(std::exp(-shape.decay[p] / kRate));
            ++count;
        }
    // The partials' decays are computed afresh every 64 samples of the note
    // and stepped in between, so every stretch of a piece gives the same
    // samples however it is cut up.
    auto anchor = [&](int i, uint64_t k) {
        return static_cast<float>(start[i] * std::exp(-decay[i] * static_cast<double>(k) / kRate));
    };
    {
        // Starts from the 64-sample anchor at or below the entry point and repeats the
        // multiplications an earlier window would have made: entering at 100 anchors at 64 and
        // steps 36 times. Computing the level at 100 directly would round differently, and two
        // windows would no longer agree to the last bit.
        const uint64_t k0 = from - n.start, kb = k0 & ~uint64_t(63);
        for (int i = 0; i < count; ++i) {
            level[i] = anchor(i, kb);
            for (uint64_t k = kb; k < k0; ++k) level[i] *= fall[i];
        }
    }
    for (uint64_t s = from; s < to; ++s) {
        const uint64_t ks = s - n.start;
        if ((ks & 63) == 0)
            for (int i = 0; i < count; ++i) level[i] = anchor(i, ks);
        const double k = static_cast<double>(ks);
        double env = k < attack ? k / attack : 1.0;
        if (k >= n.length) env *= std::max(0.0, 1.0 - (k - n.length) / releaseSamples);
        float v = 0;
        for (int i = 0; i < count; ++i) {
            v += level[i] * sine(phase[i]);
            phase[i] += step[i];
            level[i] *= fall[i];
        }
        v *= static_cast<float>(env);
        left[s - first] += v * gl;
        right[s - first] += v * gr;
    }
}

void Piece::Render(uint64_t first, int16_t* out, size_t frames) const {
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    // No note starting before this can reach `first`, so the search skips them all. The clamp to 0
    // keeps the unsigned subtraction from wrapping near the piece's start.
    const uint64_t earliest = first > longest_ ? first - longest_ : 0;
    auto it = std::lower_bound(notes_.begin(), notes_.end(), earliest,
                               [](const Note& n, uint64_t at) { return n.start < at; });
    for (; it != notes_.end() && it->start < first + frames; ++it) RenderNote(*it, first, frames, left.data(), right.data());

    // A short fade in, a fade out over the last three seconds, and a soft
    // limit above 0.8 of full scale.
    const double fadeIn = 0.05 * kRate, fadeOut = 3.0 * kRate;
    for (size_t i = 0; i < frames; ++i) {
        const uint64_t s = first + i;
        double gain = 1.0;
        // The end test has to come first, so that samples_ - s cannot wrap in the fade-out test.
        // In a very short piece, where both fades apply, the fade in wins.
        if (s >= samples_) gain = 0;
        else if (s < fadeIn) gain = s / fadeIn;
        else if (samples_ - s < fadeOut) gain = (samples_ - s) / fadeOut;
        for (int c = 0; c < 2; ++c) {
            double x = (c ? right[i] : left[i]) * gain;
            double a = std::fabs(x);
            // Carries on from 0.8 with the same slope and approaches 1.0 without passing it: 1.2
            // becomes about 0.993, or 31770 after scaling. The output therefore stays within 32000
            // either way and fits 16 bits however many notes add up.
            if (a > 0.8) a = 0.8 + 0.2 * std::tanh((a - 0.8) / 0.2);
            x = std::copysign(a, x);
            out[2 * i + c] = static_cast<int16_t>(std::lround(x * 32000.0));
        }
    }
}

}  // namespace plat::drives
