/*
 * Turns keys and mouse events of the main window and its scroll bars into player commands, grid
 * actions and moves of a single focus ring. Keys are first offered as command letters through
 * MSG_KEYCOMMAND; what is left moves the ring or the grid cursor. A mouse press notes its target,
 * moves only change how that target looks, and the release sends the command. The ring's place is
 * focusedControl, and every change of it needs the old record unmarked before and the new one
 * drawn after. The scroll bars are subclassed so that letters and Tab still work while a bar has
 * the keyboard focus.
 */
#include "shell/input_routing.h"

#include "playback/disc_state.h"
#include "playback/track_grid.h"
#include "playback/transport.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/hover_tips.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/player_messages.h"

int16_t focusedControl;
// Where the ring stood before a click moved it, for RestoreFocus to put it back when the command
// comes to nothing.
int16_t previousFocus;
// The record's index plus 1, as HitTestFace returns it, so that 0 can mean no press; subtract 1
// before indexing the table.
int16_t pressedControl;
// Whether the pressed look is on the screen now. It goes off while the pointer is away from the
// control, and a release then sends no command.
int16_t pressedShown;
int16_t mouseCaptured;
int16_t letterKeyDown;
int16_t positionBarPressed;
WNDPROC scrollBarProcs[4];

namespace {

bool IsButton(int i) {
    return i >= 0 && i < CONTROL_COUNT && faceControls[i].kind == FACE_BUTTON;
}

// Keeps a candidate inside the current layout's records. Full layout: 26 becomes 0 and -1 becomes
// 25. Mini layout: 41 becomes 26, and a backward step from 28 to 27 jumps to 40. The result need
// not be focusable; MoveFocusRing goes on stepping until it is.
int Wrap(int candidate, int d) {
    if (discState.miniLayout) {
        if (candidate > 40) return MINI_FIRST;
        if (d < 0 && candidate == MINI_FIRST + 1) return 40;
        return candidate;
    }
    if (candidate > FULL_COUNT - 1) return 0;
    if (candidate < 0) return FULL_COUNT - 1;
    return candidate;
}

LRESULT SendCommand(int16_t code) { return SendMessage(mainWindow, PlayerMessage((UINT)code), 0, 0); }

// Arrow and page keys of the grid cursor: StepPlayOrder's kind and
// direction for each.
bool GridKey(WPARAM key, int* kind, int* direction) {
    switch (key) {
        case VK_RIGHT: *kind = STEP_NEXT; *direction = 0; return true;
        case VK_LEFT: *kind = STEP_PREVIOUS; *direction = 0; return true;
        case VK_UP:
        case VK_PRIOR: *kind = STEP_ROW; *direction = 1; return true;
        case VK_DOWN:
        case VK_NEXT: *kind = STEP_ROW; *direction = 0; return true;
        case VK_HOME: *kind = STEP_FIRST; *direction = 0; return true;
        case VK_END: *kind = STEP_LAST; *direction = 0; return true;
        default: return false;
    }
}

}  // namespace

// Writes the result only when it returns true. On false the message is still unanswered and the
// caller has to deal with it.
bool OfferToCommandHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* result) {
    if (focusedControl < 0 || focusedControl >= CONTROL_COUNT) return false;
    if (!faceControls[focusedControl].isCommandControl) return false;
    const LRESULT r = CommandHandler(window, message, wParam, lParam);
    if (r == COMMAND_DECLINED) return false;
    *result = r;
    return true;
}

bool IsFocusable(int i) {
    if (discState.miniLayout) return i >= 28 && i <= 40 && faceControls[i].kind == FACE_BUTTON;
    if (i < 0 || i >= FULL_COUNT) return false;
    if (faceControls[i].kind == FACE_BUTTON) return true;
    if (i == FACE_GRID || i == FACE_POSITIONBAR || i == FACE_VOLLEFTBAR || i == FACE_VOLRIGHTBAR)
        return true;
    // The grid's bar joins the ring only once it has been shown; before that the focus would land
    // on a hidden window.
    return i == FACE_GRIDBAR && gridBarShown;
}

// Takes the mark off the record that focusedControl names, so it has to run before that variable
// changes.
void UnmarkFocus() {
    if (focusedControl < 0 || focusedControl >= CONTROL_COUNT) return;
    if (IsScrollBarRecord(focusedControl)) {
        SetFocus(mainWindow);
    } else if (focusedControl == FACE_GRID) {
        DrawGridCell(gridCursorIndex, TRUE, mainWindow, gridCursorTrack, CELL_UNCURSOR);
    } else if (IsButton(focusedControl)) {
        // The index -1 makes DrawFaceControl leave out the focus mark, although focusedControl
        // still names this record.
        DrawFaceControl(HDC(), mainWindow, &faceControls[focusedControl], -1);
    }
}

void MarkFocus() {
    if (focusedControl < 0 || focusedControl >= CONTROL_COUNT) return;
    if (IsScrollBarRecord(focusedControl)) {
        if (HWND bar = FaceChildWindow(focusedControl)) SetFocus(bar);
    } else if (focusedControl == FACE_GRID) {
        DrawGridCell(gridCursorIndex, TRUE, mainWindow, gridCursorTrack, CELL_CURSOR);
    } else if (IsButton(focusedControl)) {
        DrawFaceControl(HDC(), mainWindow, &faceControls[focusedControl], focusedControl);
    }
}

// Moves the ring to the target, or one step from where it stands. Shift sets the direction in both
// cases, so a target that can't take the ring is passed over backward while Shift is down.
LRESULT MoveFocusRing(bool hasTarget, int target) {
    const int d = (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
    UnmarkFocus();
    int candidate = Wrap(hasTarget ? target : focusedControl + d, d);
    // At most one lap round the table.
    for (int tries = 0; tries < CONTROL_COUNT && !IsFocusable(candidate); ++tries)
        candidate = Wrap(candidate + d, d);
    if (!IsFocusable(candidate)) candidate = discState.miniLayout ? FACE_MINI_PLAY : FACE_PLAY;
    focusedControl = (int16_t)candidate;

    // Without volume control the two volume bars are hidden, so the ring must not stop there.
    // Forward, bar 7 plus 4 gives 11, the play button; backward, the ring goes to the grid's bar
    // if that is shown, otherwise to the position bar.
    if (discState.excludeVolumeControl &&
        (focusedControl == FACE_VOLLEFTBAR || focusedControl == FACE_VOLRIGHTBAR)) {
        if (d > 0)
            focusedControl = (int16_t)(focusedControl + 4);
        else
            focusedControl = gridBarShown ? FACE_GRIDBAR : FACE_POSITIONBAR;
    }
    // The cursor enters at the first visible cell: with gridTopRow 2 that is index 30. It has to
    // be set before MarkFocus, which draws the cell at the cursor.
    if (focusedControl == FACE_GRID) {
        gridCursorIndex = (uint16_t)(discState.gridTopRow * 15);
        gridCursorTrack = PlayOrderTrack(gridCursorIndex);
    }
    MarkFocus();
    return 0;
}

LRESULT SetFocusControl(HWND window, int target) {
    (void)window;
    return MoveFocusRing(true, target);
}

// The ring moves to the control before its command is sent, so a command that moves the focus
// itself has the last word. The command's result goes back to the caller, which decides whether
// the ring returns.
LRESULT SendFromControl(int index) {
    UnmarkFocus();
    previousFocus = focusedControl;
    focusedControl = (int16_t)index;
    DrawFaceControl(HDC(), mainWindow, &faceControls[index], index);
    const LRESULT r = SendCommand(faceControls[index].command);
    LetGoOfLettersUpElsewhere();
    return r;
}

void PutFocusRing(int index) {
    UnmarkFocus();
    focusedControl = (int16_t)index;
    MarkFocus();
}

void RestoreFocus() { PutFocusRing(previousFocus); }

// ---- Keys ------------------------------------------------------------------

LRESULT HandleKeyDown(HWND window, UINT message, WPARAM key, LPARAM lParam) {
    if (SendMessage(window, MSG_KEYCOMMAND, key, 0)) {
        letterKeyDown = 1;
        return 0;
    }
    if (key == VK_TAB) return MoveFocusRing(false, 0);
    if (key == VK_RETURN) {
        if (focusedControl == FACE_GRID) {
            // The cursor's cell, as if it had been clicked. Without a disc,
            // or with the cursor past the end of the order, there is no
            // entry to play (a click there hits no cell either).
            pressedCellTrack = PlayOrderTrack(gridCursorIndex);
            if (!discState.discLoaded || pressedCellTrack <= 0 ||
                gridCursorIndex >= PlayOrderCount())
                return 0;
            // These are the values of a finished press on the cell, which the release handler then
            // completes. The number counts from 1, because 0 means no cell is pressed: cursor
            // index 16 gives number 17.
            pressedCellNumber = (int16_t)(gridCursorIndex + 1);
            pressedCellIndex = (int16_t)gridCursorIndex;
            pressedCellShown = 1;
            return HandleLeftButtonUp(window, WM_LBUTTONUP, 0, 0);
        }
        if (IsButton(focusedControl)) {
            SendCommand(faceControls[focusedControl].command);
            return 0;
        }
        return DefWindowProc(window, message, key, lParam);
    }
    // The remaining keys act only on the grid cursor; with the ring elsewhere they are swallowed.
    if (focusedControl != FACE_GRID) return 0;

    int kind, direction;
    if (!GridKey(key, &kind, &direction)) return DefWindowProc(window, message, key, lParam);
    // StepPlayOrder overwrites the cursor through its pointers, so the old cell is kept for
    // unmarking. That is done before the grid scrolls, while the cell is still where its mark was
    // drawn.
    const uint16_t oldIndex = gridCursorIndex;
    const int16_t oldTrack = gridCursorTrack;
    if (StepPlayOrder(kind, direction, &gridCursorIndex, FALSE, &gridCursorTrack)) {
        DrawGridCell(oldIndex, TRUE, mainWindow, oldTrack, CELL_UNCURSOR);
        ScrollGridToCursor();
        DrawGridCell(gridCursorIndex, TRUE, mainWindow, gridCursorTrack, CELL_CURSOR);
    }
    return 0;
}

LRESULT HandleKeyUp(HWND window, UINT message, WPARAM key, LPARAM lParam) {
    // Each letter that is down has its own release, however many are held
    // together and wherever their key-downs went (a scroll bar sees the
    // key-down while it has the keyboard focus, and the release of another
    // letter may have taken the focus away from it since).
    if (IsLetterDown(key)) {
        SendMessage(window, MSG_KEYCOMMAND, key, 1);
        letterKeyDown = AnyLetterDown() ? 1 : 0;
        return 0;
    }
    return DefWindowProc(window, message, key, lParam);
}

// ---- The mouse -------------------------------------------------------------

namespace {

void DrawPressed(int index) {
    FaceControl& r = faceControls[index];
    // The kind doubles as the frame style in DrawFaceControl, so it is changed for this one
    // drawing. Both fields are put back at once: the record stays a button for the focus tests,
    // and its next ordinary drawing shows it released.
    r.kind = FACE_PANEL;
    r.pressed = 1;
    DrawFaceControl(HDC(), mainWindow, &r, index);
    r.kind = FACE_BUTTON;
    r.pressed = 0;
}

int PointX(LPARAM lParam) { return (int16_t)LOWORD(lParam); }
int PointY(LPARAM lParam) { return (int16_t)HIWORD(lParam); }

}  // namespace

LRESULT HandleLeftButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A tip goes when a button goes down (the press takes the capture anew).
    RemoveTip();
    if (!mouseCaptured) {
        SetCapture(window);
        mouseCaptured = 1;
    }
    if (isMinimized) return DefWindowProc(window, message, wParam, lParam);
    const int x = PointX(lParam), y = PointY(lParam);
    pressedControl = (int16_t)HitTestFace(x, y);
    // A Volume button that is excluded counts as no press at all, and the point is not passed on
    // to the grid either.
    if (pressedControl &&
        faceControls[pressedControl - 1].command == PlayerCode(CMD_VOLUME) &&
        discState.excludeVolumeControl)
        pressedControl = 0;
    else if (pressedControl) {
        DrawPressed(pressedControl - 1);
        pressedShown = 1;
    } else if (!discState.miniLayout) {
        GridPress(x, y);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

LRESULT HandleMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = PointX(lParam), y = PointY(lParam);
    // While a control is held, only that control reacts: leaving it lifts it, coming back presses
    // it again, and other controls under the pointer stay as they are.
    if (pressedControl) {
        const int hit = HitTestFace(x, y);
        if (hit != pressedControl && pressedShown) {
            DrawFaceControl(HDC(), mainWindow, &faceControls[pressedControl - 1], pressedControl - 1);
            pressedShown = 0;
        } else if (hit == pressedControl && !pressedShown) {
            DrawPressed(pressedControl - 1);
            pressedShown = 1;
        }
        return 0;
    }
    if (pressedCellNumber) {
        GridMove(x, y);
        return 0;
    }
    // A press that hit nothing is still a press: no tip under it.
    if (wParam & MK_LBUTTON) return DefWindowProc(window, message, wParam, lParam);
    return TipStep(window, message, wParam, lParam);
}

LRESULT HandleLeftButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The capture is let go before the command is sent, so that the command doesn't run with the
    // mouse still held by this window.
    if (mouseCaptured) {
        ReleaseCapture();
        mouseCaptured = 0;
    }
    if (isMinimized) return DefWindowProc(window, message, wParam, lParam);
    if (pressedControl && pressedShown) {
        const int16_t command = faceControls[pressedControl - 1].command;
        const LRESULT r = SendFromControl(pressedControl - 1);
        // The command may itself have moved the focus (a layout switch, a
        // disc load).
        if (focusedControl >= 0 && focusedControl < CONTROL_COUNT)
            DrawFaceControl(HDC(), mainWindow, &faceControls[focusedControl], focusedControl);
        // A zero result, or a command that needs a disc when none is loaded, sends the ring back
        // to where it stood before the click.
        if (r == 0 || (!discState.discLoaded && !WorksWithoutDisc(command))) RestoreFocus();
    }
    GridRelease();
    pressedControl = 0;
    pressedShown = 0;
    RemoveTip();
    return DefWindowProc(window, message, wParam, lParam);
}

// Drops a press in progress without sending anything: the control or cell is drawn released, and
// the press state and the capture are cleared.
void CancelMouse(HWND window) {
    RemoveTip();
    if (pressedControl && pressedShown)
        DrawFaceControl(HDC(), mainWindow, &faceControls[pressedControl - 1], pressedControl - 1);
    pressedControl = 0;
    pressedShown = 0;
    if (pressedCellNumber && pressedCellShown) {
        const DiscState& s = discState;
        DrawGridCell((uint16_t)pressedCellIndex, TRUE, mainWindow, pressedCellTrack, CELL_NORMAL);
        // Drawn second because the pressed cell may be the current track's, which the line before
        // has just drawn as an ordinary one.
        if (s.currentTrack >= 0) DrawGridCell(s.playIndex, TRUE, mainWindow, s.currentTrack, CELL_CURRENT);
    }
    pressedCellNumber = 0;
    pressedCellShown = 0;
    if (mouseCaptured) {
        // Another window may have taken the capture meanwhile; releasing it then would take it
        // away from that window.
        if (GetCapture() == window) ReleaseCapture();
        mouseCaptured = 0;
    }
}

// ---- The scroll bars -------------------------------------------------------

namespace {

int SlotOf(HWND bar) {
    switch (GetDlgCtrlID(bar)) {
        case ID_POSITIONBAR: return 0;
        case ID_GRIDBAR: return 1;
        case ID_VOLLEFTBAR: return 2;
        case ID_VOLRIGHTBAR: return 3;
        default: return -1;
    }
}

}  // namespace

// Call it once for each bar, with the slot SlotOf gives for it. A second call would store
// ScrollBarProc as the bar's former procedure, and each message passed on would come back here
// without end.
void SubclassScrollBar(HWND bar, int slot) {
    if (slot < 0 || slot > 3 || !bar) return;
    scrollBarProcs[slot] = SubclassWindow(bar, ScrollBarProc);
}

LRESULT ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            // A key used as a command letter stops here, so the bar's own procedure doesn't act on
            // it too.
            if (SendMessage(mainWindow, MSG_KEYCOMMAND, wParam, 0)) return 0;
            // Tab moves the focus ring away from the bar; the bar sees the
            // key as well.
            if (wParam == VK_TAB) SendMessage(mainWindow, WM_KEYDOWN, VK_TAB, lParam);
            break;
        case WM_KEYUP:
            if (SendMessage(mainWindow, MSG_KEYCOMMAND, wParam, 1)) return 0;
            break;
        case WM_LBUTTONDOWN:
            // Set before the message is passed on, because a standard scroll bar follows the mouse
            // in a loop of its own inside the button-down.
            if (GetDlgCtrlID(bar) == ID_POSITIONBAR) positionBarPressed = 1;
            break;
        default:
            break;
    }
    const int slot = SlotOf(bar);
    // Until a former procedure is stored for the bar, the default one answers.
    if (slot < 0 || !scrollBarProcs[slot]) return DefWindowProc(bar, message, wParam, lParam);
    return CallWindowProc(scrollBarProcs[slot], bar, message, wParam, lParam);
}
