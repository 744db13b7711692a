// The track grid (the play order as numbered cells, 15 to a row, two rows
// visible, scrolled by the grid bar), the track-name panel and the status
// text: their drawing, the grid's hit test, cursor scrolling and the mouse
// over the cells.
#pragma once

#include <windows.h>

#include <cstdint>

// Styles of DrawGridCell.
constexpr int CELL_CURRENT = 0;   // the entry now in play
constexpr int CELL_NORMAL = 1;    // an entry not in play
constexpr int CELL_CURSOR = 2;    // the keyboard cursor
constexpr int CELL_UNCURSOR = 3;  // the cursor has left the cell

// The keyboard cursor: index in the play order and the track it shows.
extern uint16_t gridCursorIndex;
extern int16_t gridCursorTrack;
// The cell under a mouse press.
extern int16_t pressedCellNumber;  // 1-based, 0 for none
extern int16_t pressedCellIndex;
extern int16_t pressedCellTrack;
extern int16_t pressedCellShown;

// Draws every visible cell; a null dc makes it use its own.
void DrawGrid(HDC dc, HWND window);
// Draws the cell of entry `index` showing `track`, raised or sunken, in
// `style`; for CELL_CURRENT and CELL_NORMAL also the track's name.
void DrawGridCell(uint16_t index, BOOL raised, HWND window, int16_t track, int style);
// The number of entries in the play order, as the grid counts them.
int PlayOrderCount();
// The 1-based entry number under a client point, or 0.
int HitTestGrid(int x, int y);
// Scrolls until the cursor's row is visible.
void ScrollGridToCursor();
// Shows string `stringId` in the status panel (the mini layout keeps the id
// but draws no text) and the time box in the colour of the transport's
// state.
void ShowStatus(HWND window, HDC dc, int16_t stringId);
// The mouse over the grid (full layout, not minimised, not on a face
// control): the press marks the cell under the point, moves follow the
// pointer off and back on, and the release over the pressed cell plays its
// entry. The release always ends the press.
void GridPress(int x, int y);
void GridMove(int x, int y);
void GridRelease();
// WM_VSCROLL from the grid bar, or with no control (the player's own).
void HandleGridScroll(HWND window, WPARAM code, LPARAM lParam);
