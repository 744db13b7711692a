// Inside the platform: the CD drive as the cdaudio driver sees it.
//
// Every place on a disc is an absolute frame (1/75 s) counted from the
// disc's start, as the disc's table of contents gives it: the first track
// of a disc made here starts at frame 150 (00:02:00), the usual lead-in gap.
// MCI (platform/mmsystem/) turns frames into its time formats; the drives
// know nothing of MCI's packings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drives/disc_text.h"

namespace plat::drives {

constexpr uint32_t kFramesPerSecond = 75;
constexpr uint32_t kSamplesPerFrame = 588;  // 44100 Hz / 75
constexpr uint32_t kSampleRate = 44100;
constexpr uint32_t kFirstTrackStart = 150;  // 00:02:00

// The table of contents: where each track starts and where the lead-out
// begins. Track n (1-based) starts at starts[n - 1]; a track ends where the
// next one starts, the last one at the lead-out.
struct Toc {
    std::vector<uint32_t> starts;
    std::vector<bool> audio;  // per track: an audio track (false: data)
    uint32_t leadOut = 0;
    DiscText text;  // the names the disc carries (CD-TEXT), if any

    int Tracks() const { return static_cast<int>(starts.size()); }
    uint32_t TrackStart(int track) const { return starts[track - 1]; }
    uint32_t TrackEnd(int track) const { return track < Tracks() ? starts[track] : leadOut; }
    // The track holding `frame`: before the first track, track 1; at or
    // past the lead-out, the last track.
    int TrackAt(uint32_t frame) const;
};

enum class Mode { NoDisc, Stopped, Playing, Paused };

// What a disc's fault lines can make fail (the simulated drive only).
enum class Fault { Open, Close, Play, Stop, Pause, Set, StatusPosition, StatusLength,
                   StatusMode, StatusTracks, StatusMedia };

class Drive {
public:
    virtual ~Drive() = default;
    virtual std::string Name() const = 0;  // "sim:FILE", "demo", ...

    // Brings the drive up to the clock: a play whose end has been reached
    // ends now (its end handler runs). Every query starts with it.
    virtual void Update() {}

    virtual bool MediaPresent() = 0;
    virtual const Toc& DiscToc() = 0;  // meaningful only with media present
    virtual Mode CurrentMode() = 0;
    virtual uint32_t Position() = 0;   // absolute frame

    // Plays [from, to). False when the drive refuses (hardware error).
    // Reaching `to` calls the end handler (SetPlayEndHandler) with true.
    virtual bool Play(uint32_t from, uint32_t to) = 0;
    virtual void Pause() = 0;  // holds the position
    virtual void Stop() = 0;   // holds the position too
    virtual void Seek(uint32_t frame) = 0;
    // Takes the disc out. A play in progress ends with the end handler
    // called with false. False with *error when the drive cannot do it.
    virtual bool Eject(std::string* error) = 0;

    // The simulated drive's fault lines; `track` is the track a play starts in.
    virtual bool Fails(Fault, int track = 0) { (void)track; return false; }

    // The CD-audio auxiliary level changed (the real drive sets its analog
    // output; drives with their own audio path read the level as they play).
    virtual void LevelChanged() {}
};

// The drive of this process, made from TAMBORO_CDROM on first use. A
// simulated disc file that cannot be parsed stops the program with a
// message naming the file and the line.
Drive* Current();

// Called (on the program's thread) when a play ends: reached == true when
// its end position was reached, false when it broke off (disc taken out,
// unreadable image). Set by MCI.
void SetPlayEndHandler(std::function<void(bool reached)> handler);
void PlayEnded(bool reached);

// A CD-audio level change, from the auxiliary devices.
void CdLevelChanging();  // before the new level takes effect
void CdLevelChanged();

// Stops the program with a configuration message (exit code 2).
[[noreturn]] void ConfigError(const std::string& message);
// Checks TAMBORO_CDROM at start (its form, and a simulated disc's file)
// without opening any drive; stops the program when it cannot be used.
void CheckDriveSetting();

// ---- The drives ------------------------------------------------------------
// A simulated disc, parsed from its file. The file is one line each:
//   track M:S:F        a track of that length, in order
//   fail play T        a play request starting in track T fails
//   fail status ITEM   status queries of ITEM fail (position, length, mode,
//                      tracks, media)
//   fail open | close | stop | pause | set   that request fails
//   playing            the drive is already playing when the disc is loaded
// Blank lines and text after '#' are ignored.
struct SimDisc {
    std::vector<uint32_t> lengths;  // frames
    std::vector<int> failPlay;
    std::vector<Fault> faults;
    bool playing = false;
};
// False with "FILE:LINE: reason" (or "FILE: reason") in *error.
bool ParseSimDisc(const std::string& path, SimDisc* disc, std::string* error);

std::unique_ptr<Drive> MakeSimulatedDrive(const std::string& name, const SimDisc* disc);
void LoadSimDisc(Drive* simulated, const SimDisc& disc);  // the `insert` of a simulated drive
bool IsSimulated(const Drive* drive);
std::unique_ptr<Drive> MakeDemoDrive();
// A disc image (image.h). Null with *error when it cannot be read.
std::unique_ptr<Drive> MakeImageDrive(const std::string& cuePath, std::string* error);
// The real drive, its audio read digitally (paranoia) and played through
// the audio path; `device` empty: the default drive; a regular file: an
// image opened by libcdio through the same reader. Null with *error when
// it cannot be opened.
std::unique_ptr<Drive> MakeDeviceDrive(const std::string& device, std::string* error);
// The real drive playing through its analog output.
std::unique_ptr<Drive> MakeAnalogDrive(const std::string& device, std::string* error);
bool DeviceDriveExists();

}  // namespace plat::drives
