// The CD audio device layer: every contact between the player and the CD
// drive, each one call of mciSendCommand on the "cdaudio" device. Positions
// are TMSF, lengths MSF (see mmsystem.h for the packings).
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

// Opens the shared cdaudio device; its identifier, or 0 on failure (no
// message: the caller reports).
uint16_t OpenCdDevice();
// Close and stop report their own failures (strings 9 and 8).
void CloseCdDevice(uint16_t device);
void StopCdDevice(uint16_t device);
// Pause and setting the TMSF time format return success; no message.
BOOL PauseCdDevice(uint16_t device);
BOOL SetTmsfFormat(uint16_t device);
// A status item (MCI_STATUS_LENGTH, MCI_STATUS_POSITION, ...); with a track
// number other than 0 the query is about that track. The 32-bit answer, or
// -1 (all bits set) when the query fails.
DWORD QueryCdStatus(uint16_t device, DWORD item, DWORD track);

// A name the disc carries (MCI_CDA_INFO_TITLE or _PERFORMER; track 0:
// the disc's own) into `out`. FALSE when the device cannot tell, `out`
// then empty.
BOOL QueryCdText(uint16_t device, DWORD what, DWORD track, LPSTR out, int size);

// The ends of a play request.
constexpr DWORD PLAY_FROM = MCI_FROM;
constexpr DWORD PLAY_TO = MCI_TO;
constexpr DWORD PLAY_NOTIFY = MCI_NOTIFY;
// Plays with MCI_FROM and/or MCI_TO as `flags` say; with PLAY_NOTIFY the
// main window receives MM_MCINOTIFY when the request ends. Returns success;
// the caller reports.
BOOL PlayCd(uint16_t device, DWORD flags, DWORD from, DWORD to);

// TMSF(track, minutes, seconds, 0): every place a play starts from has
// frames 0. Each field is one byte.
constexpr DWORD Tmsf(int track, int minutes, int seconds) {
    return MCI_MAKE_TMSF(track, minutes, seconds, 0);
}

constexpr int CD_FRAMES_PER_SECOND = 75;

// The end of a play: `frames` (1/75 s) into `track`, as TMSF. A track's
// end is its true end, the frames of its length included.
constexpr DWORD TmsfFrames(int track, int frames) {
    return MCI_MAKE_TMSF(track, frames / (60 * CD_FRAMES_PER_SECOND),
                         frames / CD_FRAMES_PER_SECOND % 60, frames % CD_FRAMES_PER_SECOND);
}

// A length as the device answers it (MSF), in frames.
constexpr int LengthFrames(DWORD msf) {
    return (MCI_MSF_MINUTE(msf) * 60 + MCI_MSF_SECOND(msf)) * CD_FRAMES_PER_SECOND +
           MCI_MSF_FRAME(msf);
}
