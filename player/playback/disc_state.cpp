/*
 * Holds the one shared player record and returns it to its no-disc state. The reset rewrites the
 * fields first, then brings the scroll bars and focus ring into line, and last frees the disc's
 * records and stops the counter's timer. The disc poll runs it before a load as well as after a
 * failed load or a removal.
 */
#include "playback/disc_state.h"

#include <cstring>

#include "library/disc_records.h"
#include "shell/player_messages.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/hover_tips.h"
#include "shell/input_routing.h"
#include "shell/main_window.h"

DiscState discState;
uint16_t deviceId;

void ResetDiscState() {
    DiscState& s = discState;
    // Read before the flag is cleared below, since the KillTimer at the end depends on it.
    const bool timerWasRunning = s.timeCounterRunning != 0;

    s.currentTrack = 0;
    s.discLength = 0;
    s.trackCount = 0;
    s.playIndex = 0;
    s.transportMode = TRANSPORT_NORMAL;
    s.isPlaying = 0;
    s.timeCounterRunning = 0;
    s.isScanning = 0;
    s.programCount = 0;
    s.trackLengthMinutes = 0;
    s.trackLengthSeconds = 0;
    s.trackLengthFrames = 0;
    s.volControl = 0;
    s.volLocked = 0;
    s.volStartup = 0;
    s.auxDevice = 0;
    s.discId[0] = '\0';
    s.discName[0] = '\0';
    s.volLeft = 0;
    s.volRight = 0;
    s.volMin = 1;
    s.volMax = 25;
    s.savedDeviceVolume = 0;
    s.scaledLeft = 0;
    s.scaledRight = 0;
    s.leftChannelSet = 0;
    s.rightChannelSeparate = 0;
    s.volScale = 0.0f;
    // The next LoadDisc reads these options again from the settings file.
    s.setLocal = 0;
    s.playProgram = 0;
    s.repeatAtEnd = 0;
    s.stopOnExit = 0;
    s.startPlayOnStartup = 0;
    s.localControl = 0;
    s.scanTime = 0;
    s.localVolLocked = 0;
    s.localVolStartup = 0;
    s.setGlobal = 0;
    s.globalControl = 0;
    s.globalVolLocked = 0;
    s.globalVolStartup = 0;
    s.positionMin = 0;
    s.positionMax = 0;
    s.positionSeconds = 0;
    s.elapsedMinutes = 0;
    s.elapsedSeconds = 0;
    s.gridScrollMin = 0;
    // One position means no scrolling: HandleGridScroll steps down only while gridTopRow + 1 <
    // gridScrollLimit, and 0 + 1 < 1 fails.
    s.gridScrollLimit = 1;
    s.gridTopRow = 0;
    // Nothing plays without a disc: the status panel says so on its next
    // paint.
    s.statusStringId = 11;

    if (HWND bar = FaceChildWindow(FACE_VOLLEFTBAR)) SetScrollRange(bar, SB_CTL, 1, 25, FALSE);
    if (HWND bar = FaceChildWindow(FACE_VOLRIGHTBAR))
        SetScrollRange(bar, SB_CTL, s.volMin, s.volMax, FALSE);

    if (gridBarShown) {
        if (HWND bar = FaceChildWindow(FACE_GRIDBAR)) ShowWindow(bar, SW_HIDE);
        gridBarShown = 0;
        // A hidden bar cannot hold the ring: it goes to Play, as a disc
        // load puts it.
        if (focusedControl == FACE_GRIDBAR) PutFocusRing(FACE_PLAY);
    }

    // The counts are already 0 here, so PlayOrderCount() offers no entries once the records are
    // gone.
    FreeDiscRecords();
    // A tip shown over the old face goes with it.
    ForgetTip();

    if (timerWasRunning && mainWindow) KillTimer(mainWindow, TIMER_TIMECOUNTER);
}
