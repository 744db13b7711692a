/*
 * Sends MCI commands to the CD drive and reduces each outcome to an identifier, a success flag or
 * a status value; the error code itself is dropped. The identifier from OpenCdDevice goes into the
 * other calls until CloseCdDevice. PlayCd's positions are read in the device's current time
 * format, so SetTmsfFormat has to succeed before TMSF values are passed.
 */
#include "playback/cd_device.h"

#include "show_warning.h"
#include "shell/main_window.h"

uint16_t OpenCdDevice() {
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = "cdaudio";
    if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE, &open) != 0) return 0;
    return open.wDeviceID;
}

void CloseCdDevice(uint16_t device) {
    if (mciSendCommand(device, MCI_CLOSE, 0, (DWORD_PTR)0) != 0) ShowWarning(9);
}

void StopCdDevice(uint16_t device) {
    if (mciSendCommand(device, MCI_STOP, 0, (DWORD_PTR)0) != 0) ShowWarning(8);
}

BOOL PauseCdDevice(uint16_t device) {
    return mciSendCommand(device, MCI_PAUSE, 0, (DWORD_PTR)0) == 0;
}

BOOL SetTmsfFormat(uint16_t device) {
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    return mciSendCommand(device, MCI_SET, MCI_SET_TIME_FORMAT, &set) == 0;
}

DWORD QueryCdStatus(uint16_t device, DWORD item, DWORD track) {
    MCI_STATUS_PARMS status{};
    status.dwItem = item;
    status.dwTrack = track;
    DWORD flags = MCI_STATUS_ITEM;
    // Without MCI_TRACK the driver ignores dwTrack: a length query with track 0 covers the whole
    // disc, with track 3 only that track.
    if (track != 0) flags |= MCI_TRACK;
    if (mciSendCommand(device, MCI_STATUS, flags, &status) != 0) return (DWORD)-1;
    return status.dwReturn;
}

BOOL PlayCd(uint16_t device, DWORD flags, DWORD from, DWORD to) {
    MCI_PLAY_PARMS play{};
    play.dwCallback = (DWORD)(uint16_t)mainWindow;
    play.dwFrom = from;
    play.dwTo = to;
    // The mask drops other bits, MCI_WAIT among them, so the call does not block until the play
    // ends. An end whose flag is missing is ignored, whatever its field holds.
    return mciSendCommand(device, MCI_PLAY, flags & (MCI_FROM | MCI_TO | MCI_NOTIFY), &play) == 0;
}

BOOL QueryCdText(uint16_t device, DWORD what, DWORD track, LPSTR out, int size) {
    if (size <= 0) return FALSE;
    out[0] = '\0';
    MCI_CDA_INFO_PARMS info{};
    info.lpstrReturn = out;
    info.dwRetSize = (DWORD)size;
    info.dwTrack = track;
    const DWORD flags = what | (track != 0 ? MCI_TRACK : 0);
    // A text cut to fit the buffer is as good as the player keeps it.
    const DWORD result = mciSendCommand(device, MCI_INFO, flags, &info);
    if (result != 0 && result != MCIERR_PARAM_OVERFLOW) {
        out[0] = '\0';
        return FALSE;
    }
    return TRUE;
}
