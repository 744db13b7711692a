// The play path shared by the simulated drive, the demo disc and the disc
// image: SDL2 audio in real time, or the platform clock; the WAV writer.
#include "drives/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/host.h"
#include "mmsystem/mm.h"

namespace plat::drives {

namespace {

// How often the program thread writes the WAV on the clock, and tops up the
// device's buffer in real time: every two seconds into four seconds of
// buffer (ten times a second while a drive's reading falls short of
// filling it), so a program thread busy for a second is not heard, and a
// playing disc wakes the program only as often as it must (SDL's audio
// thread wakes some twenty times a second itself).
constexpr uint32_t kClockTickMs = 50;
constexpr uint32_t kFeedTickMs = 2000;
constexpr uint32_t kShortFeedTickMs = 100;
// While a source that reads ahead (the real drive) has not yet the samples
// the device is about to want, as after a play that starts elsewhere: fed
// as soon as they come.
constexpr uint32_t kStarvedTickMs = 5;
// The device buffer ahead of what is heard: four seconds. Stop, pause and
// a new play take effect at once all the same (the callback drops what is
// buffered), and the level is applied as the device takes the samples.
constexpr size_t kRingFrames = 4 * kSampleRate;
// A device that takes the audio faster than it could play it (a null
// output that never blocks) is found out once it has taken half as much
// again as the time that passed, and this much more: a real device keeps
// its own clock within a hair, its buffer filled at the start within this
// (SDL's dummy device runs 1 % fast). Till then the position is held to
// that much; then the plays keep time on the clock, as with no device.
constexpr auto kRaceLead = std::chrono::milliseconds(250);

// ---- The WAV file ----------------------------------------------------------

class Wav {
public:
    ~Wav() {
        if (file_) std::fclose(file_);
    }
    void Write(const int16_t* samples, size_t frames) {
        if (!opened_) Open();
        if (!file_ || frames == 0) return;
        std::fwrite(samples, sizeof(int16_t) * 2, frames, file_);
        dataBytes_ += static_cast<uint32_t>(frames * 4);
        // Keep the header true after every write, so the file can be read
        // while the program runs and after it ends without closing it.
        std::fseek(file_, 4, SEEK_SET);
        Put32(36 + dataBytes_);
        std::fseek(file_, 40, SEEK_SET);
        Put32(dataBytes_);
        std::fseek(file_, 0, SEEK_END);
        std::fflush(file_);
    }
    bool Enabled() {
        if (!opened_) Open();
        return file_ != nullptr;
    }

private:
    void Open() {
        opened_ = true;
        std::string path = plat::Config("TAMBORO_AUDIO");
        if (path.empty()) return;
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) {
            std::fprintf(stderr, "%s: cannot write the audio file %s\n",
                         plat::ProgramName().c_str(), path.c_str());
            return;
        }
        std::fwrite("RIFF", 1, 4, file_);
        Put32(36);
        std::fwrite("WAVEfmt ", 1, 8, file_);
        Put32(16);
        Put16(1);  // PCM
        Put16(2);  // stereo
        Put32(kSampleRate);
        Put32(kSampleRate * 4);
        Put16(4);
        Put16(16);
        std::fwrite("data", 1, 4, file_);
        Put32(0);
        std::fflush(file_);
    }
    void Put32(uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file_);
    }
    void Put16(uint16_t v) {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, file_);
    }

    bool opened_ = false;
    FILE* file_ = nullptr;
    uint32_t dataBytes_ = 0;
};

Wav& TheWav() {
    static Wav wav;
    return wav;
}

// ---- The SDL audio device ---------------------------------------------------
// Shared with the audio callback; every field below `lock` is touched only
// with the device locked (SDL holds that lock while the callback runs). The
// callback only copies what the program thread rendered, applies the level
// and counts what was consumed; at the end of a play it asks the program
// thread, through the platform's event queue, to finish it. It never calls
// program code.
struct SdlOut {
    SDL_AudioDeviceID device = 0;
    bool tried = false;
    std::vector<int16_t> ring = std::vector<int16_t>(kRingFrames * 2);
    // Counted from the first of a run of plays that follow each other in
    // the ring (a play that starts while the one before still plays out
    // goes on after it).
    uint64_t written = 0;  // frames put into the ring
    uint64_t read = 0;     // frames consumed by the device
    uint64_t total = 0;    // where the play in progress ends
    uint64_t callbackFrames = 2048;  // what the device takes at a time
    bool active = false;
    bool endPosted = false;
    uint32_t generation = 0;
    AudioPlayer* owner = nullptr;
    std::atomic<uint32_t> level{0xFFFFFFFFu};  // low word left, high word right
    // What the device has taken (silence too) against the time that
    // passed, from its first callback; a stop of the callbacks (a pause)
    // gives it no credit of more than kRaceLead.
    std::chrono::steady_clock::time_point since{};
    uint64_t taken = 0;
    bool races = false;
};

SdlOut& Out() {
    static SdlOut* out = new SdlOut;  // never destroyed: the callback may run until the process ends
    return *out;
}

// (The callback, device locked.) Finds a device that takes the audio
// faster than real time, and tells the program's thread once.
void TimeTheDevice(SdlOut& o, size_t frames) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const auto taken = microseconds(o.taken * 1000000 / kSampleRate);
    if (o.taken == 0)
        o.since = now;
    else if (now - o.since > taken + kRaceLead)
        o.since = now - taken - kRaceLead;  // behind the clock (paused, or slow): a little credit only
    o.taken += frames;
    if (o.races || microseconds(o.taken * 1000000 / kSampleRate) <= (now - o.since) * 3 / 2 + kRaceLead) return;
    o.races = true;
    AudioPlayer* owner = o.owner;
    plat::ScheduleAt(0, [owner] { AudioPlayer::DeviceRaces(owner); });
    plat::host::Wake();
}

void Callback(void*, Uint8* stream, int len) {
    SdlOut& o = Out();
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t frames = static_cast<size_t>(len) / 4;
    size_t copied = 0;
    if (o.active) {
        uint64_t avail = o.written - o.read;
        copied = static_cast<size_t>(std::min<uint64_t>(avail, frames));
        for (size_t i = 0; i < copied; ++i) {
            size_t slot = static_cast<size_t>((o.read + i) % kRingFrames);
            out[2 * i] = o.ring[2 * slot];
            out[2 * i + 1] = o.ring[2 * slot + 1];
        }
        o.read += copied;
        uint32_t level = o.level.load();
        ApplyLevel(out, copied, static_cast<uint16_t>(level), static_cast<uint16_t>(level >> 16));
        // The end is told when the next callback would reach it: the
        // program's next play then arrives while this play's last samples
        // are still to be taken, and goes on right after them.
        if (!o.endPosted && o.read + frames >= o.total) {
            o.endPosted = true;
            AudioPlayer* owner = o.owner;
            uint32_t generation = o.generation;
            plat::ScheduleAt(0, [owner, generation] {
                if (Out().owner == owner && owner) owner->SdlEnded(generation);
            });
            plat::host::Wake();
        }
    }
    std::memset(out + copied * 2, 0, (frames - copied) * 4);
    TimeTheDevice(o, frames);
}

// libasound's own messages (a machine without a sound card gets a dozen
// lines of them as SDL looks for a device) are not for the user: SDL's
// reason is said in our one line. libasound is SDL's to load; it is looked
// up here only to set its message handler, and not needed.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
    // Kept loaded: the handler must stay in force for SDL's use of it.
}

// Opens the device on the first real-time play. False: no sound device
// (the play then follows the clock, so it still keeps time).
bool OpenDevice() {
    SdlOut& o = Out();
    if (o.tried) return o.device != 0;
    o.tried = true;
    // Said once, on the first play: the plays go on in silence.
    auto silent = [] {
        const char* why = SDL_GetError();
        std::fprintf(stderr, "%s: no sound, no audio device could be opened (%s); playing in silence\n",
                     plat::ProgramName().c_str(), why && *why ? why : "no reason given");
        return false;
    };
    SilenceAlsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent();
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 2048;  // 46 ms a callback
    want.callback = Callback;
    SDL_AudioSpec have{};
    o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (o.device && have.samples) o.callbackFrames = have.samples;
    return o.device != 0 || silent();
}

uint32_t CurrentLevelWord() {
    uint16_t l = 0xFFFF, r = 0xFFFF;
    plat::mm::CdAudioLevel(&l, &r);
    return uint32_t(l) | (uint32_t(r) << 16);
}

bool forceSdl = false;

bool UseSdl() {
    if (plat::IsVirtualTime()) return false;
    return forceSdl || plat::host::Current() == plat::host::Kind::Sdl;
}

uint32_t MsForSamples(uint64_t samples) {
    return static_cast<uint32_t>((samples * 1000 + kSampleRate - 1) / kSampleRate);
}

}  // namespace

void ApplyLevel(int16_t* samples, size_t frames, uint16_t left, uint16_t right) {
    if (left == 0xFFFF && right == 0xFFFF) return;
    for (size_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<int16_t>(int32_t(samples[2 * i]) * left / 65535);
        samples[2 * i + 1] = static_cast<int16_t>(int32_t(samples[2 * i + 1]) * right / 65535);
    }
}

void WriteWav(const int16_t* samples, size_t frames) { TheWav().Write(samples, frames); }

void ForceSdlAudio(bool on) { forceSdl = on; }

// ---- AudioPlayer ------------------------------------------------------------
// In real time a play that reaches its end is not cut off: its last samples
// (at most one device buffer) are still in the ring when the end is told.
// A play asked for meanwhile is put in the ring right after them, so a play
// that starts where the last one ended goes on without a gap or a repeated
// sample, and one that starts elsewhere follows at once. A play that
// supersedes one still in progress, a stop or a pause drop what is in the
// ring and not yet taken.

AudioPlayer::AudioPlayer(SampleSource source, SampleReadiness ready)
    : source_(std::move(source)), ready_(std::move(ready)) {}

AudioPlayer::~AudioPlayer() {
    CancelEvents();
    if (realTime_) {
        // What the device has taken is in the WAV, the last samples of an
        // ended play too.
        if (active_ || draining_) WriteWavToRing(std::min(ReadCount(), HeardCount()));
        SdlOut& o = Out();
        SDL_LockAudioDevice(o.device);
        if (o.owner == this) {
            o.owner = nullptr;
            o.active = false;
        }
        SDL_UnlockAudioDevice(o.device);
    }
}

void AudioPlayer::CancelEvents() {
    if (endEvent_) plat::CancelEvent(endEvent_);
    if (tickEvent_) plat::CancelEvent(tickEvent_);
    endEvent_ = tickEvent_ = 0;
}

void AudioPlayer::Start(uint64_t from, uint64_t to, std::function<void()> onEnd) {
    // The play before has ended and its last samples still play: this one
    // goes on after them in the ring.
    const bool follows = draining_ && realTime_;
    if (!follows) Halt();
    CancelEvents();
    onEnd_ = std::move(onEnd);
    from_ = produced_ = wavPos_ = held_ = from;
    to_ = std::max(from, to);
    active_ = true;
    ++generation_;
    if (!follows) realTime_ = source_ && UseSdl() && OpenDevice();
    startTime_ = plat::Now();
    if (realTime_) {
        SdlOut& o = Out();
        SDL_LockAudioDevice(o.device);
        if (!follows) {
            o.written = o.read = 0;
            segments_.clear();
            wavRing_ = 0;
        }
        segments_.push_back({from_, to_, o.written});
        o.owner = this;
        o.total = o.written + (to_ - from_);
        o.active = true;
        o.endPosted = false;
        o.generation = generation_;
        o.level = CurrentLevelWord();
        SDL_UnlockAudioDevice(o.device);
        draining_ = false;
        Feed();
        SDL_PauseAudioDevice(o.device, 0);
    } else {
        ScheduleEnd();
    }
    ScheduleTick();
}

void AudioPlayer::ScheduleEnd() {
    endEvent_ = plat::ScheduleAt(startTime_ + MsForSamples(to_ - from_), [this] {
        endEvent_ = 0;
        Update();
    });
}

void AudioPlayer::DeviceRaces(AudioPlayer* owner) {
    // The device is a null output: it is closed, and this play and the
    // next keep time on the clock from where the clock has the play now.
    SdlOut& o = Out();
    if (!o.device) return;
    SDL_LockAudioDevice(o.device);
    AudioPlayer* player = o.owner == owner ? owner : nullptr;
    SDL_UnlockAudioDevice(o.device);
    if (player && (player->active_ || player->draining_) && player->realTime_) {
        // The play goes on from what has been heard (and written): the
        // WAV has every sample once.
        player->CancelEvents();
        // An ended play (its end told) is written whole: it will not be
        // heard on the clock.
        player->WriteWavToRing(player->active_ ? player->HeardCount() : o.written);
        uint64_t written = player->from_;
        if (!player->segments_.empty() && player->wavRing_ > player->segments_.back().base)
            written = std::min(player->to_, player->from_ + (player->wavRing_ - player->segments_.back().base));
        // The clock's place of the play: the WAV goes on once it passes
        // what was written already.
        const uint64_t at = std::min(written, player->from_ + uint64_t(plat::Now() - player->startTime_) * kSampleRate / 1000);
        player->segments_.clear();
        player->realTime_ = false;
        player->draining_ = false;
        if (player->active_) {
            player->from_ = at;
            player->wavPos_ = written;
            player->startTime_ = plat::Now();
            player->ScheduleEnd();
            player->ScheduleTick();
        }
    }
    SDL_LockAudioDevice(o.device);
    o.owner = nullptr;
    o.active = false;
    SDL_UnlockAudioDevice(o.device);
    SDL_CloseAudioDevice(o.device);
    o.device = 0;
}

void AudioPlayer::ScheduleTick() {
    // The clock mode needs ticks only to write the WAV as time passes; the
    // real-time mode to keep the device fed, and to see the last samples
    // of an ended play out.
    bool wav = source_ && TheWav().Enabled();
    if (!realTime_ && !wav) return;
    uint32_t period = realTime_ ? (starved_ ? kStarvedTickMs : fedShort_ || draining_ ? kShortFeedTickMs : kFeedTickMs)
                                : kClockTickMs;
    TickAt(plat::Now() + period);
}

void AudioPlayer::TickAt(uint32_t when) {
    if (tickEvent_) plat::CancelEvent(tickEvent_);
    tickEvent_ = plat::ScheduleAt(when, [this] {
        tickEvent_ = 0;
        if (!active_ && !draining_) return;
        Update();
        if (active_ || draining_) {
            if (realTime_ && active_) Feed();
            ScheduleTick();
        }
    });
}

bool AudioPlayer::Active() {
    Update();
    return active_;
}

uint64_t AudioPlayer::ReadCount() {
    SdlOut& o = Out();
    SDL_LockAudioDevice(o.device);
    uint64_t read = o.read;
    SDL_UnlockAudioDevice(o.device);
    return read;
}

uint64_t AudioPlayer::Position() {
    if (!active_) return held_;
    if (realTime_) {
        // Until the device takes this play's first sample, the play is at
        // its start (the last samples of the one before are still playing).
        const Segment& play = segments_.back();
        const uint64_t read = HeardCount();
        return read <= play.base ? from_ : std::min(to_, from_ + (read - play.base));
    }
    uint64_t elapsed = plat::Now() - startTime_;
    return std::min(to_, from_ + elapsed * kSampleRate / 1000);
}

uint64_t AudioPlayer::HeardCount() {
    const uint64_t read = ReadCount();
    if (segments_.empty()) return read;
    // Never ahead of the clock by more than a real device can be: a device
    // that takes the audio faster is not believed (and soon let go).
    const uint64_t lead = std::chrono::duration_cast<std::chrono::milliseconds>(kRaceLead).count();
    const uint64_t bound = segments_.back().base + (uint64_t(plat::Now() - startTime_) * 3 / 2 + lead) * kSampleRate / 1000;
    return std::min(read, bound);
}

void AudioPlayer::WriteSamples(uint64_t first, uint64_t count) {
    std::vector<int16_t> buffer;
    uint16_t l = 0xFFFF, r = 0xFFFF;
    plat::mm::CdAudioLevel(&l, &r);
    while (count > 0) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(count, 8192));
        buffer.resize(n * 2);
        source_(first, buffer.data(), n);
        ApplyLevel(buffer.data(), n, l, r);
        WriteWav(buffer.data(), n);
        first += n;
        count -= n;
    }
}

void AudioPlayer::WriteWavTo(uint64_t sample) {
    if (!source_ || !TheWav().Enabled()) {
        wavPos_ = std::max(wavPos_, sample);
        return;
    }
    if (wavPos_ < sample) WriteSamples(wavPos_, sample - wavPos_);
    wavPos_ = std::max(wavPos_, sample);
}

void AudioPlayer::WriteWavToRing(uint64_t counter) {
    const bool wav = source_ && TheWav().Enabled();
    for (const Segment& seg : segments_) {
        const uint64_t end = seg.base + (seg.to - seg.from);
        const uint64_t lo = std::max(wavRing_, seg.base), hi = std::min(counter, end);
        if (wav && lo < hi) WriteSamples(seg.from + (lo - seg.base), hi - lo);
    }
    wavRing_ = std::max(wavRing_, counter);
    // The plays written whole are done with (the last one stays: it places
    // what comes next).
    while (segments_.size() > 1 && segments_.front().base + (segments_.front().to - segments_.front().from) <= wavRing_)
        segments_.erase(segments_.begin());
}

void AudioPlayer::Update() {
    if (realTime_) {
        if (!active_ && !draining_) return;
        SdlOut& o = Out();
        SDL_LockAudioDevice(o.device);
        const uint64_t read = o.read, written = o.written;
        const bool endTold = o.endPosted;
        SDL_UnlockAudioDevice(o.device);
        WriteWavToRing(std::min(read, HeardCount()));
        if (draining_) {
            // The ended play's last samples have been taken (and written:
            // the WAV follows the clock where the device ran ahead of it):
            // the device rests.
            if (read >= written && wavRing_ >= written) {
                draining_ = false;
                CancelEvents();
                SDL_LockAudioDevice(o.device);
                if (o.owner == this) o.active = false;
                SDL_UnlockAudioDevice(o.device);
                SDL_PauseAudioDevice(o.device, 1);
            }
            return;
        }
        // The end is reached once all of the play is in the ring and the
        // device is about to take its last samples: as the device says,
        // held to what the clock allows (a device that swallows a short
        // play at once, before it is found out as racing, does not end it
        // there and then; the tick comes back when the clock allows it).
        if (endTold && produced_ < to_) Feed();
        if (endTold && produced_ >= to_) {
            const uint64_t end = segments_.back().base + (to_ - from_);
            // Never before the play's length has passed on the wall clock,
            // less the one device buffer the end is told ahead: a device
            // that took it all at once (a null output) is not believed.
            const uint64_t clock = segments_.back().base + uint64_t(plat::Now() - startTime_) * kSampleRate / 1000;
            const uint64_t heard = std::min(HeardCount(), clock) + Out().callbackFrames;
            if (heard >= end) {
                Finish();
            } else {
                // Back when the clock allows it.
                const uint64_t ms = MsForSamples(end - Out().callbackFrames - segments_.back().base);
                TickAt(startTime_ + static_cast<uint32_t>(ms) + 1);
            }
        }
        return;
    }
    if (!active_) return;
    uint64_t pos = Position();
    WriteWavTo(pos);
    if (pos >= to_) Finish();
}

void AudioPlayer::Finish() {
    if (realTime_) {
        // The last samples play out; the position is the end. They are
        // written to the WAV as soon as the device has taken them.
        held_ = to_;
        active_ = false;
        draining_ = true;
        SdlOut& o = Out();
        SDL_LockAudioDevice(o.device);
        const uint64_t left = o.written - o.read;
        SDL_UnlockAudioDevice(o.device);
        TickAt(plat::Now() + MsForSamples(left) + kStarvedTickMs);
    } else {
        Halt();
    }
    if (onEnd_) {
        auto onEnd = std::move(onEnd_);
        onEnd_ = nullptr;
        onEnd();
    }
}

void AudioPlayer::Halt() {
    if (!active_ && !draining_) return;
    if (realTime_) {
        SdlOut& o = Out();
        SDL_LockAudioDevice(o.device);
        const uint64_t read = o.read;
        if (o.owner == this) {
            o.active = false;
            o.written = read;  // what the device has not taken is dropped
        }
        SDL_UnlockAudioDevice(o.device);
        SDL_PauseAudioDevice(o.device, 1);
        if (active_) held_ = Position();
        WriteWavToRing(std::min(read, HeardCount()));
        segments_.clear();
    } else {
        uint64_t pos = Position();
        WriteWavTo(pos);
        held_ = pos;
    }
    active_ = false;
    draining_ = false;
    CancelEvents();
}

void AudioPlayer::Hold(uint64_t sample) {
    Halt();
    onEnd_ = nullptr;
    held_ = wavPos_ = sample;
}

void AudioPlayer::SdlEnded(uint32_t generation) {
    if (active_ && realTime_ && generation == generation_) Update();
}

void AudioPlayer::Feed() {
    SdlOut& o = Out();
    SDL_LockAudioDevice(o.device);
    uint64_t space = kRingFrames - (o.written - o.read);
    o.level = CurrentLevelWord();
    SDL_UnlockAudioDevice(o.device);
    size_t n = static_cast<size_t>(std::min<uint64_t>(space, to_ - produced_));
    const size_t wanted = n;
    if (ready_ && n) n = static_cast<size_t>(std::min<uint64_t>(n, ready_(produced_)));
    // Starved: less than a tenth of a second of sound is left to the device.
    starved_ = n < wanted && (kRingFrames - space) + n < kSampleRate / 10;
    fedShort_ = n < wanted;
    if (n == 0) return;
    std::vector<int16_t> buffer(n * 2);
    source_(produced_, buffer.data(), n);
    produced_ += n;
    SDL_LockAudioDevice(o.device);
    for (size_t i = 0; i < n; ++i) {
        size_t slot = static_cast<size_t>((o.written + i) % kRingFrames);
        o.ring[2 * slot] = buffer[2 * i];
        o.ring[2 * slot + 1] = buffer[2 * i + 1];
    }
    o.written += n;
    SDL_UnlockAudioDevice(o.device);
}

// ---- AudioDrive ---------------------------------------------------------------

Mode AudioDrive::CurrentMode() {
    Update();
    if (!present_) return Mode::NoDisc;
    if (player_.Active()) return Mode::Playing;
    return paused_ ? Mode::Paused : Mode::Stopped;
}

void AudioDrive::LevelChanged() { Out().level = CurrentLevelWord(); }

uint32_t AudioDrive::Position() {
    Update();
    return static_cast<uint32_t>(player_.Position() / kSamplesPerFrame);
}

bool AudioDrive::Play(uint32_t from, uint32_t to) {
    if (!present_) return false;
    // A play from the frame a pause holds (a resume) goes on from the very
    // sample where the pause stopped it, not from the frame's start. (MCI
    // gives a resume as a play from the position; a play asked from that
    // same frame by its number is taken for one too, a frame's part off.)
    uint64_t first = uint64_t(from) * kSamplesPerFrame;
    const uint64_t held = player_.Position();
    if (paused_ && held / kSamplesPerFrame == from) first = held;
    paused_ = false;
    player_.Start(first, uint64_t(to) * kSamplesPerFrame, [] { PlayEnded(true); });
    return true;
}

void AudioDrive::Pause() {
    if (!present_) return;
    Update();
    if (player_.Active()) {
        player_.Halt();
        paused_ = true;
    }
}

void AudioDrive::Stop() {
    Update();
    player_.Halt();
    paused_ = false;
}

void AudioDrive::Seek(uint32_t frame) {
    paused_ = false;
    player_.Hold(uint64_t(frame) * kSamplesPerFrame);
}

bool AudioDrive::Eject(std::string*) {
    Update();
    bool wasPlaying = player_.Active();
    Unload();
    if (wasPlaying) PlayEnded(false);
    return true;
}

void AudioDrive::Load(const Toc& toc) {
    toc_ = toc;
    present_ = true;
    paused_ = false;
    player_.Hold(toc_.starts.empty() ? uint64_t(kFirstTrackStart) * kSamplesPerFrame
                                     : uint64_t(toc_.starts[0]) * kSamplesPerFrame);
}

void AudioDrive::Unload() {
    player_.Hold(0);
    toc_ = Toc{};
    present_ = false;
    paused_ = false;
}

}  // namespace plat::drives
