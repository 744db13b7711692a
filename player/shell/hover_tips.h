// The hover tips: a small yellow tip drawn on the face next to the pointer,
// naming the track of the grid cell under it with its length (the track
// preview, full layout) or the function of the mini layout's picture
// button under it (the mini tips). The main window holds the mouse capture
// while a tip shows, so that it learns when the pointer leaves.
#pragma once

#include <windows.h>

#include <cstdint>

extern int16_t tipTarget;  // grid position (full) or face record (mini); 0 none
extern RECT tipRect;       // where the shown tip was drawn
extern char tipText[51];

// The tip step of WM_MOUSEMOVE while no press is in progress; returns the
// message's result.
LRESULT TipStep(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Removes a shown tip: the capture let go, the face under it drawn again.
// Nothing happens when no tip shows.
void RemoveTip();

// Forgets a shown tip with the face it stood on (the disc's reset): the
// capture let go and its place invalidated, nothing drawn now, so that the
// pointer over the same cell of the next disc shows a tip again.
void ForgetTip();
