// The three-dimensional frame primitive that gives every panel, button and
// box its edge, shared by the player's face and the installer's copy panel.
#pragma once

#include <windows.h>

// Where the frame is drawn: the two programs' sunken grey frames differ in
// one pixel (the installer's white line up the right edge reaches one
// pixel higher).
enum FrameVariant { FRAME_PLAYER = 0, FRAME_INSTALLER = 1 };

// Frame styles.
constexpr int FRAME_SUNKEN = 0;  // sunken: a black panel, or a pressed grey button
constexpr int FRAME_RAISED = 1;  // a raised grey button or area
constexpr int FRAME_AREA = 2;    // a grey framed area
constexpr int FRAME_BOX = 3;     // a one-pixel black box (the focus mark)

// Draws the frame of `rect` (left, top, right, bottom) filled with the grey
// level `grey`: `depth` >= 1 is the bevel's depth, `style` one of the four
// above. A null `dc` makes the routine take `window`'s drawing context and
// release it before returning. Every pen and brush it makes is deleted
// before it returns.
void DrawFrame(HWND window, LPCRECT rect, int depth, int style, HDC dc, int grey,
               FrameVariant variant = FRAME_PLAYER);
