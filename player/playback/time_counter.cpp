#include "playback/time_counter.h"

#include "playback/cd_device.h"
#include "playback/disc_state.h"
#include "playback/transport.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/input_routing.h"
#include "shell/main_window.h"

namespace {

void StepForward(DiscState& s) {
    if (++s.elapsedSeconds >= 60) {
        s.elapsedSeconds = 0;
        ++s.elapsedMinutes;
    }
}

int CounterSeconds(const DiscState& s) { return s.elapsedMinutes * 60 + s.elapsedSeconds; }

}  // namespace

void TimeCounterTick(HWND window) {
    DiscState& s = discState;
    if (s.transportMode == TRANSPORT_PAUSED) return;

    if (!s.isPlaying) {
        s.elapsedMinutes = 0;
        s.elapsedSeconds = 0;
    } else if (s.transportMode == TRANSPORT_FASTFORWARD) {
        StepForward(s);
    } else if (s.transportMode == TRANSPORT_REWIND) {
        if (s.elapsedMinutes > 0 || s.elapsedSeconds > 0) {
            if (--s.elapsedSeconds < 0) {
                s.elapsedSeconds = 59;
                --s.elapsedMinutes;
            }
        }
    } else {
        if (!s.isScanning) StepForward(s);
        // Pull the counter forward to the device where the device is ahead.
        // The two are compared as one time, so a counter one second ahead
        // across a minute boundary is not pushed a minute on; a failed query
        // or a position in another track leaves the counter alone.
        const DWORD position = QueryCdStatus(deviceId, MCI_STATUS_POSITION, 0);
        if (position != (DWORD)-1 && MCI_TMSF_TRACK(position) == s.currentTrack) {
            const int minutes = MCI_TMSF_MINUTE(position);
            const int seconds = MCI_TMSF_SECOND(position);
            if (minutes * 60 + seconds > CounterSeconds(s)) {
                s.elapsedMinutes = (int16_t)minutes;
                s.elapsedSeconds = (int16_t)seconds;
            }
        }
    }

    s.positionSeconds = (uint16_t)(60 * s.elapsedMinutes + s.elapsedSeconds);
    if (!s.miniLayout && (!positionBarPressed || s.isScanning))
        SetPositionBarThumb(s.positionSeconds, TRUE);

    // Green while the counter runs; a player resting at an entry it could
    // not start (isPlaying 0) shows its 00:00 in red, as its status does.
    ShowCounter(window, HDC());

    if (s.isPlaying) {
        // Fast forward ends its entry when the counter reaches the track's
        // length (also if it has run past it); rewind at 0:00.
        if (s.transportMode == TRANSPORT_FASTFORWARD && CounterSeconds(s) >= TrackEndSecond())
            TrackEndStep(FALSE);
        else if (s.transportMode == TRANSPORT_REWIND && s.elapsedMinutes == 0 &&
                 s.elapsedSeconds == 0)
            TrackEndStep(FALSE);
    }
}

int TrackEndSecond() {
    const DiscState& s = discState;
    return s.trackLengthMinutes * 60 + s.trackLengthSeconds + (s.trackLengthFrames > 0 ? 1 : 0);
}

void CounterDisplay(int16_t* minutes, int16_t* seconds) {
    const DiscState& s = discState;
    // Stopped, or no disc: the last entry's length is not what is left of
    // anything, so the remaining view reads 00:00 as the elapsed one does.
    if (!s.showRemainingTime || s.currentTrack <= 0) {
        *minutes = s.elapsedMinutes;
        *seconds = s.elapsedSeconds;
        return;
    }
    // The time left to the track's true end, in whole seconds rounded up:
    // 00:00 only once the track has ended. Signed division, truncating
    // toward zero.
    const int r = TrackEndSecond() - CounterSeconds(s);
    *minutes = (int16_t)(r / 60);
    *seconds = (int16_t)(r % 60);
}

void ShowCounter(HWND window, HDC dc) {
    int16_t minutes, seconds;
    CounterDisplay(&minutes, &seconds);
    DrawTimeText(window, dc, minutes, seconds,
                 discState.isPlaying == 1 ? TIME_RUNNING_COLOR : TIME_STOPPED_COLOR);
}

void DrawTimeText(HWND window, HDC dc, int16_t minutes, int16_t seconds, COLORREF color) {
    if (!window) window = mainWindow;
    RECT box;
    RECT black;  // the black inside of the box, cleared under the text
    HFONT font = panelFont;
    if (isMinimized) {
        GetClientRect(window, &box);
        // Inside the middle's frame line.
        black = RECT{box.left + 1, box.top + 12, box.right - 1, box.bottom - 11};
        font = iconFont ? iconFont : panelFont;
    } else {
        if (discState.miniLayout) {
            box = FaceControlRect(faceControls[FACE_MINI_TIME]);
        } else {
            // Nothing to draw into before the first paint has laid out the
            // status panel.
            if (!statusLayoutDone) return;
            box = timeBoxRect;
        }
        black = RECT{box.left + 1, box.top + 1, box.right, box.bottom};
    }
    const bool ownDc = !dc;
    if (ownDc) dc = GetDC(window);
    if (!dc) return;
    char text[16];
    wsprintf(text, "%02d:%02d", (int)minutes, (int)seconds);
    // Exactly the first five characters.
    DrawTextOnBlack(dc, font, text, 5, black, box, color);
    if (ownDc) ReleaseDC(window, dc);
}

void HandlePositionBarScroll(HWND window, WPARAM code, LPARAM lParam) {
    (void)window;
    DiscState& s = discState;
    // Only a thumb being dragged holds the press: every other code (an
    // arrow or the trough clicked, the thumb released, the end of any
    // press) ends it, whether or not a step is taken, so that the timer
    // moves the thumb again.
    if (code != SB_THUMBTRACK) positionBarPressed = 0;
    // Fast forward and rewind keep isPlaying at 1 but move nothing in the
    // drive until they end: the bar is as inert then as while paused,
    // stopped or scanning.
    if (!s.isPlaying || s.isScanning || s.transportMode != TRANSPORT_NORMAL) return;

    // The bar takes the focus ring. A scroll bar that has it hands the
    // keyboard focus straight to this one.
    HWND bar = FaceChildWindow(FACE_POSITIONBAR);
    if (!IsScrollBarRecord(focusedControl)) UnmarkFocus();
    if (bar && GetFocus() != bar) SetFocus(bar);
    focusedControl = FACE_POSITIONBAR;

    int position = s.positionSeconds;
    switch (code) {
        case SB_LINELEFT: position -= 1; break;
        case SB_LINERIGHT: position += 1; break;
        case SB_PAGELEFT: position -= 10; break;
        case SB_PAGERIGHT: position += 10; break;
        case SB_THUMBPOSITION:
            position = (int)(int16_t)LOWORD(lParam);
            break;
        default: return;  // thumb tracking, end of scroll
    }
    SeekWithinTrack(position);
}

void SeekWithinTrack(int position) {
    DiscState& s = discState;
    if (!s.isPlaying || s.isScanning || s.transportMode != TRANSPORT_NORMAL) return;
    if (position < s.positionMin || position > s.positionMax) return;
    if (position == s.positionSeconds) return;

    s.positionSeconds = (uint16_t)position;
    SetPositionBarThumb(s.positionSeconds, TRUE);
    s.elapsedMinutes = (int16_t)(s.positionSeconds / 60);
    s.elapsedSeconds = (int16_t)(s.positionSeconds % 60);
    // A failed seek is not reported.
    PlayOnFrom(s.elapsedMinutes, s.elapsedSeconds);
}

void SetPositionBarRange(int max, BOOL redraw) {
    if (HWND bar = FaceChildWindow(FACE_POSITIONBAR)) SetScrollRange(bar, SB_CTL, 0, max, redraw);
}

void SetPositionBarThumb(int position, BOOL redraw) {
    if (HWND bar = FaceChildWindow(FACE_POSITIONBAR)) SetScrollPos(bar, SB_CTL, position, redraw);
}
