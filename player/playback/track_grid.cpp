#include "playback/track_grid.h"

#include "draw_frame.h"
#include "library/disc_records.h"
#include "playback/cd_device.h"
#include "playback/disc_state.h"
#include "playback/time_counter.h"
#include "playback/transport.h"
#include "show_warning.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/main_window.h"

uint16_t gridCursorIndex;
int16_t gridCursorTrack;
int16_t pressedCellNumber;
int16_t pressedCellIndex;
int16_t pressedCellTrack;
int16_t pressedCellShown;

namespace {

constexpr COLORREF CELL_GREY = RGB(192, 192, 192);
constexpr COLORREF CELL_BLUE = RGB(0, 128, 255);

// The cell of visible row `row` (0 or 1) and column `column`.
RECT CellRect(int column, int row) {
    return RECT{10 + 25 * column, 70 + 20 * row, 35 + 25 * column, 90 + 20 * row};
}

// Writes the number of `track` in `cell`, on the cell's grey.
void DrawCellNumber(HDC dc, RECT cell, int track, COLORREF color) {
    char number[8];
    wsprintf(number, "%d", track);
    DrawCentredText(dc, panelFont, number, -1, cell, CELL_GREY, color);
}

// Ceiling of a / b for a >= 0.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

void DrawGrid(HDC dc, HWND window) {
    const DiscState& s = discState;
    if (!window) window = mainWindow;
    if (isMinimized) return;
    const bool ownDc = !dc;
    if (ownDc) dc = GetDC(window);
    if (!dc) return;
    const int count = s.discLoaded ? PlayOrderCount() : 0;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 15; ++column) {
            RECT cell = CellRect(column, row);
            DrawFrame(HWND(), &cell, 2, FRAME_RAISED, dc, 192);
            const int entry = (s.gridTopRow + row) * 15 + column;
            if (entry + 1 > count) continue;
            DrawCellNumber(dc, cell, PlayOrderTrack((uint16_t)entry), RGB(255, 0, 0));
        }
    }
    if (ownDc) ReleaseDC(window, dc);
}

void DrawGridCell(uint16_t index, BOOL raised, HWND window, int16_t track, int style) {
    const DiscState& s = discState;
    if (track <= 0) return;
    // A cell that holds no entry (past the end of the order, or any cell
    // while there is no disc) stays the empty frame the grid drew: no
    // number, no name, whoever asks for it.
    if (!s.discLoaded || (int)index >= PlayOrderCount()) return;
    if (!window) window = mainWindow;
    // Nothing of the face is drawn into the minimised window.
    if (isMinimized) return;
    HDC dc = GetDC(window);
    if (!dc) return;

    const int row = index / 15;
    if (!s.miniLayout && row >= s.gridTopRow && row <= s.gridTopRow + 1) {
        RECT cell = CellRect(index % 15, row - s.gridTopRow);
        DrawFrame(HWND(), &cell, 2, raised ? FRAME_RAISED : FRAME_SUNKEN, dc, 192);
        const bool inPlay =
            s.isPlaying == 1 && track == s.currentTrack && index == s.playIndex;
        COLORREF color;
        if (raised && style == CELL_CURRENT)
            color = CELL_BLUE;
        else if (raised && style == CELL_CURSOR)
            color = RGB(255, 255, 255);
        else
            color = inPlay && style != CELL_NORMAL ? CELL_BLUE : RGB(255, 0, 0);
        if (style == CELL_NORMAL && !raised) OffsetRect(&cell, 2, 1);
        DrawCellNumber(dc, cell, track, color);
    }

    if ((style == CELL_CURRENT || style == CELL_NORMAL) && track == s.currentTrack) {
        char record[64];
        TrackRecordText(track, record, sizeof record);
        char name[64];
        if (lstrlen(record) > TRACK_PREFIX_LENGTH)
            lstrcpyn(name, record + TRACK_PREFIX_LENGTH, sizeof name);
        else
            wsprintf(name, "Track %d", (int)track);
        const int panel = s.miniLayout ? FACE_MINI_TRACKNAME : FACE_TRACKNAME;
        const RECT r = FaceControlRect(faceControls[panel]);
        // The panel's inside is cleared first, so that a longer name shown
        // before leaves nothing behind; its frame stays as it is.
        const RECT inside{r.left + 1, r.top + 1, r.right, r.bottom};
        DrawTextOnBlack(dc, s.miniLayout ? panelFont : faceFont, name, -1, inside, r,
                        raised ? RGB(0, 255, 0) : RGB(255, 255, 255));
    }
    ReleaseDC(window, dc);
}

int PlayOrderCount() {
    // In disc order the low 16 bits of the track count, taken signed.
    return discState.playProgram ? discState.programCount
                                 : (int)(int16_t)(discState.trackCount & 0xffff);
}

int HitTestGrid(int x, int y) {
    if (x < 10 || x > 385 || y < 70 || y > 110) return 0;
    const int column = CeilDiv(x - 10, 25);
    const int row = CeilDiv(y - 70, 20);
    const int entry = (discState.gridTopRow + row - 1) * 15 + column;
    return entry >= 1 && entry <= PlayOrderCount() ? entry : 0;
}

void ScrollGridToCursor() {
    for (;;) {
        const uint16_t before = discState.gridTopRow;
        if ((discState.gridTopRow + 2) * 15 < gridCursorIndex + 1)
            HandleGridScroll(mainWindow, SB_LINEDOWN, 0);
        else if (discState.gridTopRow * 15 > gridCursorIndex)
            HandleGridScroll(mainWindow, SB_LINEUP, 0);
        else
            return;
        if (discState.gridTopRow == before) return;
    }
}

void ShowStatus(HWND window, HDC dc, int16_t stringId) {
    const DiscState& s = discState;
    // The id is kept in the mini layout too, which draws no status text:
    // the full layout shows the transport's present status after a switch
    // back, not the one shown before the switch.
    discState.statusStringId = stringId;
    if (!window) window = mainWindow;
    const bool ownDc = !dc;
    if (ownDc) dc = GetDC(window);
    if (!dc) return;
    // Before the first paint has laid out the panel there is no box to draw
    // into; the paint shows the text then.
    if (!s.miniLayout && !isMinimized && statusLayoutDone) {
        DrawFrame(window, &statusTextRect, 2, FRAME_SUNKEN, dc, 0);
        char text[128];
        if (LoadString(appInstance, (UINT)stringId, text, sizeof text) <= 0) text[0] = '\0';
        DrawCentredText(dc, panelFont, text, -1, statusTextRect, RGB(0, 0, 0),
                        s.isPlaying == 1 ? RGB(0, 255, 0) : RGB(255, 0, 0));
    }
    // Every change of the transport's state shows its status, and the time
    // box beside it is drawn with it, so that the two always agree: green
    // while a disc plays, red otherwise, in the present view.
    ShowCounter(window, dc);
    if (ownDc) ReleaseDC(window, dc);
}

void GridPress(int x, int y) {
    pressedCellNumber = (int16_t)HitTestGrid(x, y);
    if (!pressedCellNumber) return;
    pressedCellIndex = (int16_t)(pressedCellNumber - 1);
    pressedCellTrack = PlayOrderTrack((uint16_t)pressedCellIndex);
    pressedCellShown = 1;
    DrawGridCell((uint16_t)pressedCellIndex, FALSE, mainWindow, pressedCellTrack, CELL_NORMAL);
}

void GridMove(int x, int y) {
    const DiscState& s = discState;
    const int entry = HitTestGrid(x, y);
    if (entry != pressedCellNumber && pressedCellShown) {
        DrawGridCell((uint16_t)pressedCellIndex, TRUE, mainWindow, pressedCellTrack, CELL_NORMAL);
        pressedCellShown = 0;
        DrawGridCell(s.playIndex, TRUE, mainWindow, s.currentTrack, CELL_CURRENT);
    } else if (entry == pressedCellNumber && !pressedCellShown) {
        DrawGridCell((uint16_t)pressedCellIndex, FALSE, mainWindow, pressedCellTrack, CELL_NORMAL);
        pressedCellShown = 1;
    }
}

void GridRelease() {
    if (pressedCellShown == 1 && pressedCellNumber != 0)
        PlayChosenEntry((uint16_t)pressedCellIndex, pressedCellTrack);
    pressedCellNumber = 0;
    pressedCellShown = 0;
}

void HandleGridScroll(HWND window, WPARAM code, LPARAM lParam) {
    const HWND bar = FaceChildWindow(FACE_GRIDBAR);
    const HWND from((uint16_t)HIWORD(lParam));
    if (from && from != bar) return;
    DiscState& s = discState;
    const uint16_t before = s.gridTopRow;
    switch (code) {
        case SB_LINEUP:
        case SB_PAGEUP:
            if (s.gridTopRow > s.gridScrollMin) --s.gridTopRow;
            break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
            if (s.gridTopRow + 1 < s.gridScrollLimit) ++s.gridTopRow;
            break;
        default:
            break;
    }
    if (s.gridTopRow == before) return;
    if (bar) SetScrollPos(bar, SB_CTL, s.gridTopRow, TRUE);
    DrawGrid(HDC(), window);
    DrawGridCell(s.playIndex, TRUE, window, s.currentTrack, CELL_CURRENT);
}
