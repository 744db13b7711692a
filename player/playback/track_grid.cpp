#include "playback/track_grid.h"

#include "playback/disc_state.h"
#include "shell/face_control_table.h"
#include "shell/main_window.h"

uint16_t gridCursorIndex;
int16_t gridCursorTrack;
int16_t pressedCellNumber;
int16_t pressedCellIndex;
int16_t pressedCellTrack;
int16_t pressedCellShown;

namespace {

int OrderCount() {
    return discState.playProgram ? discState.programCount : (int)(int16_t)(discState.trackCount & 0xffff);
}

// Ceiling of a / b for a >= 0.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

void DrawGrid(HDC dc, HWND window) {
    // Drawn by the face; nothing yet.
    (void)dc;
    (void)window;
}

void DrawGridCell(uint16_t index, BOOL raised, HWND window, int16_t track, int style) {
    // Drawn by the face; nothing yet.
    (void)index;
    (void)raised;
    (void)window;
    (void)track;
    (void)style;
}

int HitTestGrid(int x, int y) {
    if (x < 10 || x > 385 || y < 70 || y > 110) return 0;
    const int column = CeilDiv(x - 10, 25);
    const int row = CeilDiv(y - 70, 20);
    const int entry = (discState.gridTopRow + row - 1) * 15 + column;
    return entry >= 1 && entry <= OrderCount() ? entry : 0;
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
    if (discState.miniLayout) return;
    discState.statusStringId = stringId;
    // The text itself is drawn by the face; nothing yet.
    (void)window;
    (void)dc;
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
