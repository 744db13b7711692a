// How commands reach the command handler, and the keyboard focus ring over
// the face control table.
#pragma once

#include <windows.h>

#include <cstdint>

extern int16_t focusedControl;   // the face control under the focus ring
extern int16_t previousFocus;
extern int16_t pressedControl;   // 1-based button under a mouse press, 0 none
extern int16_t pressedShown;
extern int16_t mouseCaptured;
extern int16_t letterKeyDown;
extern int16_t positionBarPressed;

// The command offer, the first step of the main window procedure: while the
// focused face control is a command control, the message goes to the
// command handler first. True when the handler took it (its answer is in
// *result); false when the window procedure goes on with the message.
bool OfferToCommandHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* result);

void UnmarkFocus();
void MarkFocus();

// MSG_SETFOCUSCONTROL: moves the focus ring to `target`, or on from it to
// the next focusable control.
LRESULT SetFocusControl(HWND window, int target);

// Moves the focus to button `index` and sends its command; RestoreFocus
// undoes the move.
LRESULT SendFromControl(int index);
void RestoreFocus();
