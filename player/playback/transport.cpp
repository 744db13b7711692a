#include "playback/transport.h"

#include <algorithm>

#include "library/disc_records.h"
#include "library/library_dialog.h"
#include "library/options_dialog.h"
#include "library/settings_file.h"
#include "library/track_names_dialog.h"
#include "playback/cd_device.h"
#include "playback/disc_load.h"
#include "playback/disc_state.h"
#include "playback/time_counter.h"
#include "playback/track_grid.h"
#include "show_warning.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/input_routing.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "volume/about.h"
#include "volume/volume_dialog.h"

// StopPlayback with the drive told to stop when `stopDrive`.
void HaltPlayback(BOOL stopDrive);

namespace {

constexpr UINT STRING_CANNOT_PLAY = 4;

DiscState& S() { return discState; }

bool InProgramOrder() { return S().playProgram != 0; }

// The range test of the play order: index >= count, with the 16-bit index
// compared against the 32-bit track count in disc order.
bool PastEnd(uint16_t index) {
    if (InProgramOrder()) return (int)index >= S().programCount;
    return (int32_t)index >= S().trackCount;
}

// Set when a grid cell is chosen while paused: the player then rests at the
// chosen entry's start while the drive still holds the place it paused at,
// so Resume plays from the counter rather than from the drive's place.
bool resumeFromCounter = false;

// Where the play of an entry of `lengthFrames` ends, in frames into its
// track: at its true end, or while scanning after scanTime + 1 seconds (an
// 8-bit field), but not past the track's end (the drive would play on into
// the next track while the face shows this one). No request may be empty:
// an end that is not after the start (a stored scantime of 255, -1 or 511
// makes the scan 0 seconds long) would end at once, and with repeat on the
// order would be stepped through for ever without time passing. Such an
// entry is played for one second, or whole when it is shorter, rather than
// refused, so that every entry of the order is still heard.
int EntryEndFrames(BOOL scan, int lengthFrames) {
    int end = lengthFrames;
    if (scan) end = std::min(end, ((S().scanTime + 1) & 0xff) * CD_FRAMES_PER_SECOND);
    if (end <= 0) end = lengthFrames > 0 ? std::min(lengthFrames, CD_FRAMES_PER_SECOND) : CD_FRAMES_PER_SECOND;
    return end;
}

DWORD EntryEnd(int16_t track, BOOL scan, int lengthFrames) {
    return TmsfFrames(track, EntryEndFrames(scan, lengthFrames));
}

// The length of currentTrack as StartEntry read it, in frames.
int CurrentLengthFrames() {
    const DiscState& s = S();
    return (s.trackLengthMinutes * 60 + s.trackLengthSeconds) * CD_FRAMES_PER_SECOND +
           s.trackLengthFrames;
}

void ShowPlayingStatus(HWND window) {
    ShowStatus(window, HDC(), S().isScanning ? 18 : 12);
}

void RedrawFaceControl(int index) {
    DrawFaceControl(HDC(), mainWindow, &faceControls[index], index);
}

void InvalidateFaceControl(HWND window, int index, BOOL erase) {
    const RECT rect = FaceControlRect(faceControls[index]);
    InvalidateRect(window, &rect, erase);
}

void StartTimeCounter(UINT period) {
    KillTimer(mainWindow, TIMER_TIMECOUNTER);
    SetTimer(mainWindow, TIMER_TIMECOUNTER, period, nullptr);
}

// CMD_PLAY in the normal mode while not playing: the first entry of the
// play order.
LRESULT Play(HWND window) {
    DiscState& s = S();
    // A program order without an entry has nothing to play: the command is
    // refused rather than asking the drive for a track 0.
    if (InProgramOrder() && ProgramEntry(0) == 0) return COMMAND_REFUSED;

    SendMessage(window, MSG_SETFOCUSCONTROL, 9, focusedControl);
    s.currentTrack = PlayOrderTrack(0);
    s.playIndex = 0;
    if (StartEntry(s.isScanning, FALSE)) {
        ShowPlayingStatus(window);
        return COMMAND_DONE;
    }
    ShowWarning(STRING_CANNOT_PLAY);
    s.discLoaded = 0;
    ResetDiscState();
    StopPlayback();
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    return COMMAND_DONE;
}

// Ends play altogether after a failure: timer 2, the transport and its
// display, and the drive, which is told to stop whatever the record says:
// it may still be playing the entry that was left (Next, Previous) or hold
// a paused one, and the player that shows itself stopped must not leave a
// disc playing behind it.
void EndPlay() {
    DiscState& s = S();
    KillTimer(mainWindow, TIMER_TIMECOUNTER);
    s.timeCounterRunning = 0;
    HaltPlayback(TRUE);
}

LRESULT Pause(HWND window) {
    DiscState& s = S();
    if (!PauseCdDevice(deviceId)) return COMMAND_DONE;
    resumeFromCounter = false;
    s.transportMode = TRANSPORT_PAUSED;
    s.isPlaying = 0;
    ShowStatus(window, HDC(), 13);
    return COMMAND_DONE;
}

LRESULT Resume(HWND window) {
    DiscState& s = S();
    const DWORD length = QueryCdStatus(deviceId, MCI_STATUS_LENGTH, (DWORD)s.currentTrack);
    const DWORD to = EntryEnd(s.currentTrack, s.isScanning, LengthFrames(length));
    // No start: the device continues from where it paused; after a grid
    // cell was chosen, from the chosen entry's start.
    const DWORD from = Tmsf(s.currentTrack, s.elapsedMinutes, s.elapsedSeconds);
    const DWORD flags = PLAY_TO | PLAY_NOTIFY | (resumeFromCounter ? PLAY_FROM : 0);
    resumeFromCounter = false;
    s.transportMode = TRANSPORT_NORMAL;
    if (PlayCd(deviceId, flags, from, to)) {
        s.isPlaying = 1;
        ShowPlayingStatus(window);
    } else {
        EndPlay();
    }
    return COMMAND_DONE;
}

LRESULT Stop(HWND window) {
    (void)window;
    // The drive is stopped whatever it does: a paused disc would otherwise
    // stay paused there while the player shows it stopped.
    EndPlay();
    return COMMAND_DONE;
}

// Fast forward (mode TRANSPORT_FASTFORWARD) or rewind: start, or end.
LRESULT Wind(HWND window, int16_t mode) {
    DiscState& s = S();
    if (s.transportMode == mode) {
        if (ResumeFromCounter()) {
            StartTimeCounter(1000);
            ShowStatus(window, HDC(), 12);
        } else {
            SendMessage(window, CMD_STOP, 0, 0);
        }
        s.transportMode = TRANSPORT_NORMAL;
        return COMMAND_DONE;
    }
    if (s.transportMode != TRANSPORT_NORMAL || !s.isPlaying || s.isScanning)
        return COMMAND_REFUSED;
    // A drive that cannot pause would play on while the counter winds: the
    // command then changes nothing, as Pause does.
    if (!PauseCdDevice(deviceId)) return COMMAND_DONE;
    s.transportMode = mode;
    StartTimeCounter(25);
    s.timeCounterRunning = 1;
    ShowStatus(window, HDC(), mode == TRANSPORT_FASTFORWARD ? 14 : 15);
    return COMMAND_DONE;
}

LRESULT Scan(HWND window) {
    DiscState& s = S();
    if (s.isScanning) {
        // Scanning ends into play from where the device is. While paused
        // there is nothing playing to continue: refused.
        if (s.transportMode != TRANSPORT_NORMAL) return COMMAND_REFUSED;
        const BOOL resumed = ResumeFromCounter();
        if (!resumed) EndPlay();
        s.isScanning = 0;
        if (resumed) ShowStatus(window, HDC(), 12);
        return COMMAND_DONE;
    }
    if (s.transportMode != TRANSPORT_NORMAL) return COMMAND_REFUSED;

    if (!s.isPlaying) {
        s.isScanning = 1;
        const LRESULT r = SendMessage(window, CMD_PLAY, 0, 0);
        // A refused Play leaves nothing to scan.
        if (r == COMMAND_REFUSED) s.isScanning = 0;
        return COMMAND_DONE;
    }

    // Playing: scanning begins with the next entry.
    s.isScanning = 1;
    DrawGridCell(s.playIndex, TRUE, window, s.currentTrack, CELL_NORMAL);
    ++s.playIndex;
    bool atEnd;
    if (!InProgramOrder()) {
        ++s.currentTrack;
        atEnd = s.currentTrack > s.trackCount;
    } else {
        s.currentTrack = (int16_t)ProgramEntry(s.playIndex);
        atEnd = s.currentTrack == 0;
    }
    if (atEnd) {
        if (!s.repeatAtEnd) {
            EndPlay();
            return COMMAND_DONE;
        }
        s.playIndex = 0;
        s.currentTrack = PlayOrderTrack(0);
    }
    // A failed start has stopped the player and the drive.
    if (!StartEntry(TRUE, FALSE)) return COMMAND_DONE;
    ShowStatus(window, HDC(), 18);
    return COMMAND_DONE;
}

LRESULT SkipTrack(HWND window, BOOL backward) {
    DiscState& s = S();
    if (s.transportMode != TRANSPORT_NORMAL || !s.isPlaying) return COMMAND_REFUSED;
    ShowStatus(window, HDC(), backward ? 17 : 16);
    if (!TrackEndStep(backward)) {
        // The order ended while the device still plays the entry that was
        // skipped: stop it there too, so the disc does not play on behind a
        // player that shows it stopped.
        StopCdDevice(deviceId);
        return COMMAND_REFUSED;
    }
    // A start that failed has stopped everything and shown "Stopped".
    if (s.isPlaying) ShowPlayingStatus(window);
    return COMMAND_DONE;
}

LRESULT ToggleTimeDirection(HWND window) {
    DiscState& s = S();
    s.showRemainingTime = s.showRemainingTime ? 0 : 1;
    // The item always offers the other view.
    if (menuPlay)
        ModifyMenu(menuPlay, ITEM_TIMEDIRECTION, MF_BYCOMMAND | MF_STRING, ITEM_TIMEDIRECTION,
                   s.showRemainingTime ? "Elapsed Time\t     T" : "Remaining Time\t     T");
    // The time box shows the new view at once in every window state (a
    // paused counter does not tick); the full layout's label with it.
    ShowCounter(window, HDC());
    if (!s.miniLayout) InvalidateFaceControl(window, FACE_STATUSPANEL, FALSE);
    WriteSettingInt(OPTIONS_SECTION, "direction", s.showRemainingTime);
    return COMMAND_DONE;
}

bool IsAllowedWithoutDisc() {
    if (focusedControl < 0 || focusedControl >= CONTROL_COUNT) return false;
    return WorksWithoutDisc(faceControls[focusedControl].command);
}

}  // namespace

int16_t PlayOrderTrack(uint16_t index) {
    if (InProgramOrder()) return (int16_t)ProgramEntry(index);
    return (int16_t)(index + 1);
}

bool WorksWithoutDisc(int16_t code) {
    return code == PlayerCode(CMD_EXIT) || code == PlayerCode(CMD_ABOUT) ||
           code == PlayerCode(CMD_HELP);
}

LRESULT CommandHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)wParam;
    (void)lParam;
    DiscState& s = S();
    if (!s.discLoaded && !IsAllowedWithoutDisc()) return COMMAND_DECLINED;

    switch (message) {
        case CMD_TRACKNAMES:
            // One at a time: a library view is a Track Names dialog too.
            if (TrackNamesDialogOpen()) return COMMAND_REFUSED;
            if (RunTrackNamesDialog(window)) {
                // The new names at once: the title (the full layout has
                // it) and the playing track's name in its panel.
                if (!s.miniLayout) RedrawFaceControl(FACE_TITLE);
                if (s.currentTrack > 0)
                    DrawGridCell(s.playIndex, TRUE, window, s.currentTrack, CELL_CURRENT);
            }
            return COMMAND_DONE;

        case CMD_VOLUME:
            if (s.transportMode != TRANSPORT_NORMAL) return COMMAND_REFUSED;
            if (!s.volumeSupported) {
                ShowWarning(7);
                return COMMAND_REFUSED;
            }
            RunVolumeDialog(window);
            return COMMAND_DONE;

        case CMD_PLAY:
            if (s.transportMode == TRANSPORT_PAUSED) {
                SendMessage(window, CMD_PAUSE, 0, 0);
                return COMMAND_DONE;
            }
            if (s.transportMode == TRANSPORT_FASTFORWARD) {
                SendMessage(window, CMD_FASTFORWARD, 0, 0);
                return COMMAND_DONE;
            }
            if (s.transportMode == TRANSPORT_REWIND) {
                SendMessage(window, CMD_REWIND, 0, 0);
                return COMMAND_DONE;
            }
            if (s.isPlaying) return COMMAND_REFUSED;
            return Play(window);

        case CMD_PAUSE:
            if (s.transportMode == TRANSPORT_PAUSED) return Resume(window);
            if (s.isPlaying && s.transportMode == TRANSPORT_NORMAL) return Pause(window);
            return COMMAND_REFUSED;

        case CMD_STOP:
            if (s.transportMode == TRANSPORT_NORMAL && !s.isPlaying) return COMMAND_REFUSED;
            return Stop(window);

        case CMD_FASTFORWARD:
            return Wind(window, TRANSPORT_FASTFORWARD);

        case CMD_REWIND:
            return Wind(window, TRANSPORT_REWIND);

        case CMD_SCAN:
            return Scan(window);

        case CMD_EXIT:
            PostMessage(window, WM_CLOSE, 0, 0);
            return COMMAND_DONE;

        case CMD_ABOUT:
            DialogBox(appInstance, ABOUT_TEMPLATE, window, AboutDialog);
            return COMMAND_DONE;

        case CMD_OPTIONS: {
            if (s.transportMode != TRANSPORT_NORMAL) return COMMAND_REFUSED;
            const int result = RunOptionsDialog(window);
            ActAfterOptionsDialog(window, result);
            return COMMAND_DONE;
        }

        case CMD_MINIWINDOW:
            if (s.transportMode == TRANSPORT_NORMAL) SendMessage(window, MSG_TOGGLEMINI, 0, 0);
            return COMMAND_DONE;

        case CMD_NEXTTRACK:
            return SkipTrack(window, FALSE);

        case CMD_PREVTRACK:
            return SkipTrack(window, TRUE);

        case CMD_HELP:
            WinHelp(window, "TAMBORO.HLP", HELP_CONTENTS, 0);
            return COMMAND_DONE;

        case CMD_LIBRARY:
            // One at a time: a second one would rebuild and free the list
            // under the open dialog.
            if (LibraryDialogOpen()) return COMMAND_REFUSED;
            ScanLibrary();
            RunLibraryDialog();
            FreeLibraryList();
            return COMMAND_DONE;

        case CMD_TIMEDIRECTION:
            return ToggleTimeDirection(window);

        default:
            return COMMAND_DECLINED;
    }
}

BOOL StartEntry(BOOL scan, BOOL backward) {
    DiscState& s = S();
    for (int attempt = 0;; ++attempt) {
        const DWORD length = QueryCdStatus(deviceId, MCI_STATUS_LENGTH, (DWORD)s.currentTrack);
        s.trackLengthMinutes = MCI_MSF_MINUTE(length);
        s.trackLengthSeconds = MCI_MSF_SECOND(length);
        s.trackLengthFrames = MCI_MSF_FRAME(length);
        // The bar spans the whole track, its last fraction of a second too.
        s.positionMax = (uint16_t)TrackEndSecond();

        s.positionSeconds = 1;
        SetPositionBarRange(s.positionMax, FALSE);
        if (s.transportMode == TRANSPORT_REWIND) {
            // Rewinding into this entry: the counter starts at its end (its
            // last whole second), and the thumb with it.
            s.elapsedMinutes = s.trackLengthMinutes;
            s.elapsedSeconds = s.trackLengthSeconds;
            SetPositionBarThumb(s.trackLengthMinutes * 60 + s.trackLengthSeconds, TRUE);
        } else {
            s.elapsedMinutes = 0;
            s.elapsedSeconds = 0;
            SetPositionBarThumb(1, TRUE);
        }

        DrawGridCell(s.playIndex, TRUE, mainWindow, s.currentTrack, CELL_CURRENT);

        if (!s.timeCounterRunning) {
            SetTimer(mainWindow, TIMER_TIMECOUNTER, 1000, nullptr);
            s.timeCounterRunning = 1;
        }

        // Fast forward or rewind running on into this entry: the device
        // stays paused until the mode ends.
        if (s.transportMode != TRANSPORT_NORMAL) return TRUE;

        if (!SetTmsfFormat(deviceId)) {
            EndPlay();
            return FALSE;
        }

        const DWORD to = EntryEnd(s.currentTrack, scan, CurrentLengthFrames());
        if (PlayCd(deviceId, PLAY_FROM | PLAY_TO | PLAY_NOTIFY, Tmsf(s.currentTrack, 0, 0), to)) {
            s.isPlaying = 1;
            return TRUE;
        }

        // A start that fails leaves the player stopped, and the drive too,
        // before anything is said.
        if (attempt == 1) {
            EndPlay();
            return FALSE;
        }
        DrawGridCell(s.playIndex, TRUE, mainWindow, s.currentTrack, CELL_NORMAL);
        if (s.currentTrack != 1) {
            EndPlay();
            ShowQuietWarning(STRING_CANNOT_PLAY);
            return FALSE;
        }
        // Track 1 that cannot be played is skipped once.
        StepPlayOrder(backward ? STEP_PREVIOUS : STEP_NEXT, s.transportMode, &s.playIndex,
                      s.repeatAtEnd, &s.currentTrack);
    }
}

BOOL StepPlayOrder(int kind, int mode, uint16_t* index, BOOL wrap, int16_t* track) {
    const DiscState& s = S();
    uint16_t i = *index;
    switch (kind) {
        case STEP_NEXT:
            i = (uint16_t)(mode >= TRANSPORT_REWIND ? i - 1 : i + 1);
            break;
        case STEP_ROW:
            i = (uint16_t)(mode == 0 ? i + 15 : i - 15);
            if (PastEnd(i)) return FALSE;
            break;
        case STEP_FIRST:
            i = 0;
            break;
        case STEP_LAST: {
            const int count =
                InProgramOrder() ? s.programCount : (int)(uint16_t)(s.trackCount & 0xffff);
            i = (uint16_t)(count - 1);
            break;
        }
        default:
            i = (uint16_t)(i - 1);
            break;
    }
    if (PastEnd(i)) {
        if (!wrap) return FALSE;
        i = 0;
    }
    *index = i;
    *track = PlayOrderTrack(i);
    return TRUE;
}

int TrackEndStep(BOOL backward) {
    DiscState& s = S();
    if (!s.isPlaying || !s.discLoaded) return 1;
    if (s.transportMode == TRANSPORT_NORMAL) s.isPlaying = 0;

    s.elapsedMinutes = 0;
    s.elapsedSeconds = 0;
    DrawTimeText(mainWindow, HDC(), 0, 0, TIME_RUNNING_COLOR);
    if (!isMinimized) {
        if (!s.miniLayout) DrawGridCell(s.playIndex, TRUE, mainWindow, s.currentTrack, CELL_NORMAL);
        RedrawFaceControl(s.miniLayout ? FACE_MINI_TRACKNAME : FACE_TRACKNAME);
    }

    if (StepPlayOrder(backward ? STEP_PREVIOUS : STEP_NEXT, s.transportMode, &s.playIndex,
                      s.repeatAtEnd, &s.currentTrack)) {
        StartEntry(s.isScanning, backward);
        // The new entry's time, in the present view and colour.
        ShowCounter(mainWindow, HDC());
        return 1;
    }
    StopPlayback();
    if (s.timeCounterRunning == 1) {
        s.timeCounterRunning = 0;
        KillTimer(mainWindow, TIMER_TIMECOUNTER);
    }
    return 0;
}

BOOL ResumeFromCounter() {
    DiscState& s = S();
    BOOL played;
    if (s.isScanning) {
        played = PlayCd(deviceId, PLAY_FROM | PLAY_TO | PLAY_NOTIFY,
                        QueryCdStatus(deviceId, MCI_STATUS_POSITION, 0),
                        EntryEnd(s.currentTrack, FALSE, CurrentLengthFrames()));
    } else {
        played = PlayOnFrom(s.elapsedMinutes, s.elapsedSeconds);
    }
    if (!played) {
        ShowQuietWarning(STRING_CANNOT_PLAY);
        return FALSE;
    }
    SetPositionBarThumb(s.positionSeconds, TRUE);
    return TRUE;
}

BOOL PlayOnFrom(int minutes, int seconds) {
    const DiscState& s = S();
    const int end = EntryEndFrames(FALSE, CurrentLengthFrames());
    // At or past the end: from the last whole second before it.
    const int from = std::min(minutes * 60 + seconds, (end - 1) / CD_FRAMES_PER_SECOND);
    return PlayCd(deviceId, PLAY_FROM | PLAY_TO | PLAY_NOTIFY,
                  Tmsf(s.currentTrack, from / 60, from % 60), TmsfFrames(s.currentTrack, end));
}

void StopPlayback() { HaltPlayback(S().isPlaying == 1); }

void HaltPlayback(BOOL stopDrive) {
    DiscState& s = S();
    s.isScanning = 0;
    s.elapsedMinutes = 0;
    s.elapsedSeconds = 0;
    s.transportMode = TRANSPORT_NORMAL;

    if (!s.miniLayout) {
        DrawGridCell(s.playIndex, TRUE, mainWindow, s.currentTrack, CELL_NORMAL);
        DrawGridCell(gridCursorIndex, TRUE, mainWindow, gridCursorTrack, CELL_NORMAL);
        DrawTimeText(mainWindow, HDC(), 0, 0, TIME_STOPPED_COLOR);
        SetPositionBarThumb(1, TRUE);
        RedrawFaceControl(FACE_TRACKNAME);
    } else {
        DrawTimeText(mainWindow, HDC(), 0, 0, TIME_STOPPED_COLOR);
        RedrawFaceControl(FACE_MINI_TRACKNAME);
    }

    if (stopDrive) StopCdDevice(deviceId);
    s.isPlaying = 0;
    s.currentTrack = -1;
    ShowStatus(mainWindow, HDC(), 11);
}

void PlayChosenEntry(uint16_t index, int16_t track) {
    DiscState& s = S();
    const int16_t mode = s.transportMode;
    if (mode == TRANSPORT_NORMAL && s.isPlaying == 1) {
        StopCdDevice(deviceId);
        s.isPlaying = 0;
    }
    DrawGridCell(s.playIndex, TRUE, mainWindow, s.currentTrack, CELL_NORMAL);
    if (mode != TRANSPORT_NORMAL) {
        // The mode carries on into the chosen entry, and nothing moves in
        // the drive until it ends: fast forward and rewind wind on from the
        // entry's start (rewind: from its end) and then play from the
        // counter; a pause rests at the entry's start, and Resume plays it
        // from there. The status keeps the mode's text.
        s.currentTrack = track;
        s.playIndex = index;
        StartEntry(s.isScanning, FALSE);  // makes no request in these modes
        if (mode == TRANSPORT_PAUSED) resumeFromCounter = true;
        int16_t minutes, seconds;
        CounterDisplay(&minutes, &seconds);
        DrawTimeText(mainWindow, HDC(), minutes, seconds,
                     s.isPlaying ? TIME_RUNNING_COLOR : TIME_STOPPED_COLOR);
        return;
    }
    DrawTimeText(mainWindow, HDC(), 0, 0, TIME_STOPPED_COLOR);
    RedrawFaceControl(FACE_TRACKNAME);
    s.currentTrack = track;
    s.playIndex = index;
    // A start that fails has stopped the player and shown "Stopped".
    if (StartEntry(s.isScanning, FALSE)) ShowPlayingStatus(mainWindow);
}

void HandleMciNotify(HWND window, WPARAM code, LPARAM lParam) {
    (void)window;
    (void)lParam;
    // Only a request that reached its end moves the play order; superseded
    // and aborted requests are ignored. The device's step is always forward.
    if (code != MCI_NOTIFY_SUCCESSFUL) return;
    TrackEndStep(FALSE);
}

void ReloadDisc(HWND window) {
    const bool wasPlaying = S().isPlaying == 1;
    // A paused disc is stopped too (the Program dialog can be opened while
    // paused): the reload resets the record, and the drive must not stay
    // paused behind a player that shows nothing in play.
    if (wasPlaying || S().transportMode != TRANSPORT_NORMAL) SendMessage(window, CMD_STOP, 0, 0);
    S().discLoaded = 0;
    SendMessage(window, WM_TIMER, TIMER_DISCPOLL, 0);
    if (wasPlaying) SendMessage(window, CMD_PLAY, 0, 0);
}

void ActAfterOptionsDialog(HWND window, int result) {
    if (result == 1 || result == 3) ReloadDisc(window);
    // The mini layout has no volume bars: they stay hidden, and the switch
    // back to the full layout shows them as the exclusion says.
    if ((result == 2 || result == 3) && !S().miniLayout) {
        // The band between the status panel and the row of buttons.
        const FaceControl& status = faceControls[FACE_STATUSPANEL];
        const FaceControl& play = faceControls[FACE_PLAY];
        RECT band{status.left, status.bottom + 3, status.right + 1, play.top - 3};
        InvalidateRect(window, &band, TRUE);
        UpdateWindow(window);
        const int show = S().excludeVolumeControl ? SW_HIDE : SW_SHOW;
        if (HWND bar = FaceChildWindow(FACE_VOLLEFTBAR)) ShowWindow(bar, show);
        if (HWND bar = FaceChildWindow(FACE_VOLRIGHTBAR)) ShowWindow(bar, show);
    }
}

void ActAfterProgramDialog(HWND window, int result) {
    if (result == 1) {
        // The program may have grown or shrunk: in program order the grid's
        // range follows it; the repaint shows the grid, its bar and the
        // entry in play where the editor left it.
        if (S().playProgram) {
            SetGridRange();
            if (S().gridScrollLimit <= 1 && gridBarShown) {
                if (HWND bar = FaceChildWindow(FACE_GRIDBAR)) ShowWindow(bar, SW_HIDE);
                gridBarShown = 0;
            }
        }
        InvalidateRect(window, nullptr, FALSE);
    } else if (result == 2 || result == 3) {
        ReloadDisc(window);
    }
}

void LeavePlayer() {
    DiscState& s = S();
    // With stop-on-exit the disc is stopped when it plays and also when it
    // is paused: the user asked for the disc to be left at rest.
    const bool inPlay = s.isPlaying == 1 || s.transportMode != TRANSPORT_NORMAL;
    if (s.stopOnExit == 1 && inPlay) {
        StopCdDevice(deviceId);
    } else if (s.isPlaying == 1) {
        // Play on from where the disc is to its end, with nobody notified.
        const DWORD position = QueryCdStatus(deviceId, MCI_STATUS_POSITION, 0);
        PlayCd(deviceId, PLAY_FROM, position, 0);
    }
}
