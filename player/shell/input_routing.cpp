#include "shell/input_routing.h"

#include "library/disc_records.h"
#include "playback/disc_state.h"
#include "playback/track_grid.h"
#include "playback/transport.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/main_window.h"
#include "shell/player_messages.h"

int16_t focusedControl;
int16_t previousFocus;
int16_t pressedControl;
int16_t pressedShown;
int16_t mouseCaptured;
int16_t letterKeyDown;
int16_t positionBarPressed;

namespace {

bool IsScrollBarRecord(int i) {
    return i == FACE_POSITIONBAR || i == FACE_GRIDBAR || i == FACE_VOLLEFTBAR ||
           i == FACE_VOLRIGHTBAR;
}

bool IsFocusable(int i) {
    if (discState.miniLayout) return i >= 28 && i <= 40 && faceControls[i].kind == FACE_BUTTON;
    if (i < 0 || i >= FULL_COUNT) return false;
    if (faceControls[i].kind == FACE_BUTTON) return true;
    if (i == FACE_GRID || i == FACE_POSITIONBAR || i == FACE_VOLLEFTBAR || i == FACE_VOLRIGHTBAR)
        return true;
    return i == FACE_GRIDBAR && gridBarShown;
}

int Wrap(int candidate, int d) {
    if (discState.miniLayout) {
        if (candidate > 40) return 26;
        if (d < 0 && candidate == 27) return 40;
        return candidate;
    }
    if (candidate > 25) return 0;
    if (candidate < 0) return 25;
    return candidate;
}

}  // namespace

bool OfferToCommandHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* result) {
    if (focusedControl < 0 || focusedControl >= CONTROL_COUNT) return false;
    if (!faceControls[focusedControl].isCommandControl) return false;
    const LRESULT r = CommandHandler(window, message, wParam, lParam);
    if (r == COMMAND_DECLINED) return false;
    *result = r;
    return true;
}

void UnmarkFocus() {
    if (focusedControl < 0 || focusedControl >= CONTROL_COUNT) return;
    if (IsScrollBarRecord(focusedControl)) {
        SetFocus(mainWindow);
    } else if (focusedControl == FACE_GRID) {
        DrawGridCell(gridCursorIndex, TRUE, mainWindow, gridCursorTrack, CELL_UNCURSOR);
    } else if (faceControls[focusedControl].kind == FACE_BUTTON) {
        DrawFaceControl(HDC(), mainWindow, &faceControls[focusedControl], -1);
    }
}

void MarkFocus() {
    if (focusedControl < 0 || focusedControl >= CONTROL_COUNT) return;
    if (IsScrollBarRecord(focusedControl)) {
        if (HWND bar = FaceChildWindow(focusedControl)) SetFocus(bar);
    } else if (focusedControl == FACE_GRID) {
        DrawGridCell(gridCursorIndex, TRUE, mainWindow, gridCursorTrack, CELL_CURSOR);
    } else if (faceControls[focusedControl].kind == FACE_BUTTON) {
        DrawFaceControl(HDC(), mainWindow, &faceControls[focusedControl], focusedControl);
    }
}

LRESULT SetFocusControl(HWND window, int target) {
    (void)window;
    const int d = 1;
    UnmarkFocus();
    int candidate = Wrap(target, d);
    // At most one lap round the table.
    for (int tries = 0; tries < CONTROL_COUNT && !IsFocusable(candidate); ++tries)
        candidate = Wrap(candidate + d, d);
    if (!IsFocusable(candidate)) candidate = discState.miniLayout ? FACE_MINI_PLAY : FACE_PLAY;
    focusedControl = (int16_t)candidate;
    if (discState.excludeVolumeControl &&
        (focusedControl == FACE_VOLLEFTBAR || focusedControl == FACE_VOLRIGHTBAR))
        focusedControl = (int16_t)(focusedControl + 4);
    if (focusedControl == FACE_GRID) {
        gridCursorIndex = (uint16_t)(discState.gridTopRow * 15);
        gridCursorTrack = discState.playProgram ? (int16_t)ProgramEntry(gridCursorIndex)
                                                : (int16_t)(gridCursorIndex + 1);
    }
    MarkFocus();
    return 0;
}

LRESULT SendFromControl(int index) {
    UnmarkFocus();
    previousFocus = focusedControl;
    focusedControl = (int16_t)index;
    DrawFaceControl(HDC(), mainWindow, &faceControls[index], index);
    return SendMessage(mainWindow, PlayerMessage((UINT)faceControls[index].command), 0, 0);
}

void RestoreFocus() {
    DrawFaceControl(HDC(), mainWindow, &faceControls[focusedControl], -1);
    focusedControl = previousFocus;
    MarkFocus();
}
