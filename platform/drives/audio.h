// Inside the drives: the play path shared by the drives that make their own
// sound (demo disc, disc image) and by the simulated drive, which plays in
// silence. A play runs either
//   - through SDL2 audio in real time (the SDL host): the position is the
//     audio the device has actually consumed, or
//   - on the one platform clock (virtual time, no sound device, the
//     headless host): the position follows plat::Now() at 44100 samples,
//     75 frames, a second, and the play ends by a plat::ScheduleAt event at
//     exactly the time its end is reached.
// Either way the audio played goes to TAMBORO_AUDIO (a WAV file) with the
// CD-audio level applied, as the play advances.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "drives/drive.h"
#include "kernel/kernel.h"

namespace plat::drives {

// Fills `frames` stereo frames (left, right interleaved, 16-bit) starting
// at disc sample `first` (absolute frame × 588), before any level is applied.
using SampleSource = std::function<void(uint64_t first, int16_t* out, size_t frames)>;
// For a source that reads ahead on another thread (the real drive): how
// many samples from `first` it can give at once. The real-time path feeds
// only those (the device plays silence meanwhile, and the position, the
// audio consumed, waits); without one, every sample is ready.
using SampleReadiness = std::function<uint64_t(uint64_t first)>;

class AudioPlayer {
public:
    // A null source plays silence on the clock and writes no audio.
    explicit AudioPlayer(SampleSource source, SampleReadiness ready = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Plays samples [from, to); `onEnd` runs on the program's thread once
    // `to` is reached (not after Halt). In real time that is when the
    // device is about to take the play's last samples; a play started
    // meanwhile follows them without a gap.
    void Start(uint64_t from, uint64_t to, std::function<void()> onEnd);
    void Halt();  // stops; the position holds where the play was
    void Hold(uint64_t sample);  // not playing, at `sample`
    bool Active();
    uint64_t Position();  // the disc sample now
    // Writes the audio played so far and ends a play whose end is reached.
    void Update();

    // Runs on the program's thread when the SDL callback sees the end (internal).
    void SdlEnded(uint32_t generation);
    // Runs on the program's thread when the device takes the audio faster
    // than real time (internal).
    static void DeviceRaces(AudioPlayer* owner);

private:
    // Real time: a play in the ring, from ring frame `base` on.
    struct Segment {
        uint64_t from, to, base;
    };

    void Finish();
    void Feed();
    void WriteSamples(uint64_t first, uint64_t count);
    void WriteWavTo(uint64_t sample);
    void WriteWavToRing(uint64_t counter);
    uint64_t ReadCount();
    // What the device has taken, held to what the clock allows (SDL).
    uint64_t HeardCount();
    void ScheduleTick();
    void TickAt(uint32_t when);
    void ScheduleEnd();
    void CancelEvents();

    SampleSource source_;
    SampleReadiness ready_;
    std::function<void()> onEnd_;
    bool active_ = false;
    bool realTime_ = false;  // through SDL audio
    uint64_t from_ = 0, to_ = 0, held_ = 0;
    uint64_t produced_ = 0;  // SDL: next sample to hand to the device
    bool fedShort_ = false;  // SDL: the last feed left the buffer short (the source was not ready)
    uint64_t wavPos_ = 0;    // next sample to write to the WAV
    uint32_t startTime_ = 0; // Now() at the start (from_)
    uint32_t generation_ = 0;
    // Real time: an ended play's last samples still play (a next play goes
    // on after them); the plays in the ring not yet all written to the WAV.
    bool draining_ = false;
    bool starved_ = false;  // the source had not what the device will soon want
    std::vector<Segment> segments_;
    uint64_t wavRing_ = 0;  // the ring frame up to which the WAV is written
    EventId endEvent_ = 0;
    EventId tickEvent_ = 0;
};

// A drive whose plays run through an AudioPlayer, over a table of contents.
class AudioDrive : public Drive {
public:
    explicit AudioDrive(SampleSource source, SampleReadiness ready = nullptr)
        : player_(std::move(source), std::move(ready)) {}

    void Update() override { player_.Update(); }
    void LevelChanged() override;  // heard at once, not from the next feed
    bool MediaPresent() override { return present_; }
    const Toc& DiscToc() override { return toc_; }
    Mode CurrentMode() override;
    uint32_t Position() override;
    bool Play(uint32_t from, uint32_t to) override;
    void Pause() override;
    void Stop() override;
    void Seek(uint32_t frame) override;
    bool Eject(std::string* error) override;

protected:
    // Puts a disc with this table of contents in (the position at its start).
    void Load(const Toc& toc);
    void Unload();

    AudioPlayer player_;
    Toc toc_;
    bool present_ = false;
    bool paused_ = false;
};

// The CD-audio level applied to audio as it is written or played.
void ApplyLevel(int16_t* samples, size_t frames, uint16_t left, uint16_t right);

// The WAV file of TAMBORO_AUDIO (created on the first audio played).
void WriteWav(const int16_t* samples, size_t frames);

// For tests: plays on real time go through SDL audio whatever the host.
void ForceSdlAudio(bool on);

}  // namespace plat::drives
