// Inside the platform: what the multimedia part offers the drives and the
// tests. Programs never include this; they see only platform/include/.
#pragma once

#include <mmsystem.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::mm {

// ---- The device log (TAMBORO_DEVLOG) -------------------------------------
// Writes "<clock ms> <text>" as one line when the log is set; the file is
// created afresh by the first line of the process.
void DevLog(const std::string& text);
void DevLog(const std::string& text, uint32_t clock);  // a line stamped with an earlier clock

// ---- The CD-audio level --------------------------------------------------
// The level held by the first auxiliary device of technology CD audio, as
// channel gains 0..0xFFFF (left, right). A device without volume control,
// or no CD-audio device at all, plays at full level.
void CdAudioLevel(uint16_t* left, uint16_t* right);
// Reads TAMBORO_AUX at start, so that a setting that does not parse stops
// the program before it runs (exit code 2) rather than at the first call.
void CheckAuxSetting();

// ---- Notifications -------------------------------------------------------
// For tests: when set, every MM_MCINOTIFY is also handed to this function
// (on the program's thread, at the moment it is posted).
using NotifyObserver = std::function<void(HWND hwnd, WPARAM code, LPARAM lParam)>;
void SetNotifyObserver(NotifyObserver observer);

// ---- What the cdaudio device knows, for other threads ---------------------
// The driver keeps this copy up to date (after each command it carries out
// and when a play ends) once WatchCdAudio has been called; any thread may
// read it. Reading it never reaches the drive, so it leaves the device log
// alone.
struct CdAudioSnapshot {
    enum class Mode { NoDisc, Stopped, Playing, Paused } mode = Mode::NoDisc;
    uint32_t position = 0;  // absolute frame when taken
    uint32_t clock = 0;     // the clock when taken
    uint32_t playTo = 0;    // while playing: where the play ends
    std::vector<uint32_t> trackStarts;  // the table of contents
    uint32_t leadOut = 0;
    // The position now (a play moves on in real time, up to its end), and
    // the track holding it (0 with no disc) with its start and length.
    uint32_t PositionNow(uint32_t now) const;
    int TrackAt(uint32_t frame, uint32_t* start, uint32_t* length) const;
};
void WatchCdAudio();
CdAudioSnapshot CdAudioState();
// `changed` is called (on the program's thread, quickly: it may only wake
// another thread) after the copy or the CD-audio level changed.
void SetCdAudioWatcher(std::function<void()> changed);
void CdAudioChanged();  // calls it

}  // namespace plat::mm
