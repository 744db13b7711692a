#include "playback/disc_load.h"

#include <algorithm>
#include <cstdio>

#include "library/disc_records.h"
#include "library/options_dialog.h"
#include "library/settings_file.h"
#include "playback/cd_device.h"
#include "playback/disc_state.h"
#include "show_warning.h"
#include "shell/face_control_table.h"
#include "shell/input_routing.h"
#include "volume/volume_model.h"

namespace {

constexpr UINT STRING_CANNOT_OPEN = 3;

void ReadSettings() {
    DiscState& s = discState;
    const char* O = OPTIONS_SECTION;
    s.setGlobal = ReadSettingInt(O, "setglobal", 0);
    s.globalControl = ReadSettingInt(O, "control", 0);
    s.globalVolStartup = ReadSettingInt(O, "volstartup", 0);
    s.globalVolLocked = ReadSettingInt(O, "vollocked", 0);
    s.startPlayOnStartup = ReadSettingInt(O, "startplay", 0);
    s.saveWindowPosition = ReadSettingInt(O, "usescreen", 0);
    s.excludeVolumeControl = ReadSettingInt(O, "exclude", 0);
    s.excludeTrackPreview = ReadSettingInt(O, "notracks", 0);
    s.excludeMiniTips = ReadSettingInt(O, "nomini", 0);
    s.showRemainingTime = ReadSettingInt(O, "direction", 0);
    s.audioSource = ReadSettingInt(O, "audiosource", 0);

    const char* D = s.discId;
    s.setLocal = ReadSettingInt(D, "setlocal", 0);
    s.playProgram = ReadSettingInt(D, "startup", 0);
    s.repeatAtEnd = ReadSettingInt(D, "repeat", 0);
    s.stopOnExit = ReadSettingInt(D, "stopplay", 0);
    s.localControl = ReadSettingInt(D, "control", 0);
    // A hand-edited scan time outside 1..30 is brought into the range here,
    // so the scan, the Options dialog and what that dialog stores agree.
    s.scanTime = (int16_t)std::clamp((int)ReadSettingInt(D, "scantime", 3), SCAN_TIME_MIN,
                                     SCAN_TIME_MAX);
    s.localVolLocked = ReadSettingInt(D, "vollocked", 0);
    s.localVolStartup = ReadSettingInt(D, "volstartup", 1);

    if (s.audioSource == 0) s.audioSource = 1;
}

// Every load starts from a drive at rest, as the start-up does: a drive
// that plays already (another program's play, a disc that came in
// playing, or a play left running when the player was reset after a
// failure) is stopped, so that the face, which a load shows stopped, and
// the drive agree, and Stop has something to stop.
void StopIfPlaying(uint16_t device) {
    if (QueryCdStatus(device, MCI_STATUS_MODE, 0) == MCI_MODE_PLAY) StopCdDevice(device);
}

}  // namespace

void SetGridRange() {
    DiscState& s = discState;
    s.gridScrollMin = 0;
    s.gridScrollLimit = 1;
    s.gridTopRow = 0;
    const int32_t n = s.playProgram ? (int32_t)s.programCount : s.trackCount;
    if (n > 30) {
        const int32_t m = n - 30;
        s.gridScrollLimit = (uint16_t)(m / 15 + 1 + (m % 15 != 0 ? 1 : 0));
        if (HWND bar = FaceChildWindow(FACE_GRIDBAR)) {
            // The top row runs from 0 to gridScrollLimit - 1: the thumb's
            // ends are the grid's first and last rows.
            SetScrollRange(bar, SB_CTL, 0, s.gridScrollLimit - 1, FALSE);
            SetScrollPos(bar, SB_CTL, 0, FALSE);
        }
    }
}

void FormatDiscId(char out[13], int32_t discLength, int32_t trackCount) {
    const int32_t id = (int32_t)((uint32_t)discLength + (uint32_t)trackCount);
    std::snprintf(out, 13, "%ld", (long)id);
}

int LoadDisc(HWND window, uint16_t device) {
    DiscState& s = discState;
    // Asked before the load sets TMSF: the device reports the length MSF in
    // either format, so one disc always gets one identifier.
    s.discLength = (int32_t)QueryCdStatus(device, MCI_STATUS_LENGTH, 0);
    s.trackCount = (int32_t)QueryCdStatus(device, MCI_STATUS_NUMBER_OF_TRACKS, 0);
    // A failed query answers -1: a disc without tracks, or whose length or
    // track count cannot be read, is not loaded (the disc poll tries again),
    // rather than shown with -1 tracks and filed under an identifier made
    // from -1.
    if (s.trackCount <= 0 || s.discLength == -1) return 0;
    // Does the device answer at all?
    const DWORD position = QueryCdStatus(device, MCI_STATUS_POSITION, 0);
    if ((int16_t)LOWORD(position) < 0) return 0;

    FormatDiscId(s.discId, s.discLength, s.trackCount);
    ReadSettings();
    SetupDiscVolume();
    LoadDiscRecords(window);
    s.isScanning = 0;
    s.timeCounterRunning = 0;
    SetGridRange();
    SetTmsfFormat(device);
    // The ring goes to Play, and the keyboard focus with it (out of a
    // scroll bar that had it).
    PutFocusRing(s.miniLayout ? FACE_MINI_PLAY : FACE_PLAY);
    s.currentTrack = -1;
    return 1;
}

void FirstDiscLoad(HWND window) {
    DiscState& s = discState;
    deviceId = OpenCdDevice();
    if (!deviceId) {
        ShowWarning(STRING_CANNOT_OPEN);
        return;
    }
    s.discLoaded = 1;
    StopIfPlaying(deviceId);
    if (!LoadDisc(window, deviceId)) {
        ShowWarning(STRING_CANNOT_OPEN);
        s.discLoaded = 0;
        ResetDiscState();
    }
}

void DiscPollTick(HWND window) {
    DiscState& s = discState;
    if (!s.discLoaded) {
        if (!deviceId) deviceId = OpenCdDevice();
        // A failed query counts as a disc: the load then finds out.
        s.discLoaded = QueryCdStatus(deviceId, MCI_STATUS_MEDIA_PRESENT, 0) != 0 ? 1 : 0;
        if (s.discLoaded) {
            ResetDiscState();
            StopIfPlaying(deviceId);
            if (!LoadDisc(window, deviceId)) {
                ResetDiscState();
                s.discLoaded = 0;
            } else {
                InvalidateRect(window, nullptr, FALSE);
            }
        }
        return;
    }
    s.discLoaded = QueryCdStatus(deviceId, MCI_STATUS_MEDIA_PRESENT, 0) != 0 ? 1 : 0;
    if (!s.discLoaded) {
        // The disc was taken out; the device is not told to stop.
        ResetDiscState();
        InvalidateRect(window, nullptr, FALSE);
    }
}
