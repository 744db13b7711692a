// How commands reach the command handler, the keyboard focus ring over the
// face control table, the keys of the main window and of its scroll bars,
// and the mouse on the face's buttons and the grid's cells.
#pragma once

#include <windows.h>

#include <cstdint>

extern int16_t focusedControl;   // the face control under the focus ring
extern int16_t previousFocus;    // before a command moved the focus to its button
extern int16_t pressedControl;   // 1-based button under a mouse press, 0 none
extern int16_t pressedShown;     // the pressed button is drawn pressed
extern int16_t mouseCaptured;
extern int16_t letterKeyDown;    // a command letter went down in the main window
extern int16_t positionBarPressed;

// The command offer, the first step of the main window procedure: while the
// focused face control is a command control, the message goes to the
// command handler first. True when the handler took it (its answer is in
// *result); false when the window procedure goes on with the message.
bool OfferToCommandHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* result);

// Whether face control `index` can take the focus ring in the present
// layout.
bool IsFocusable(int index);

void UnmarkFocus();
void MarkFocus();
// Puts the focus ring on face control `index`. Every move of the ring that
// is not a Tab goes through here, so that the keyboard focus goes with it:
// a scroll bar under the ring has the keyboard focus, any other control
// leaves it with the main window.
void PutFocusRing(int index);

// Moves the focus ring one step (backward while Shift is down), or, for
// MSG_SETFOCUSCONTROL, to `target` or on from it to the next focusable
// control. Returns 0.
LRESULT MoveFocusRing(bool hasTarget, int target);
// MSG_SETFOCUSCONTROL.
LRESULT SetFocusControl(HWND window, int target);

// Moves the focus to button `index` and sends its command; RestoreFocus
// undoes the move.
LRESULT SendFromControl(int index);
void RestoreFocus();

// The main window's keys and mouse. Each returns the message's result.
LRESULT HandleKeyDown(HWND window, UINT message, WPARAM key, LPARAM lParam);
LRESULT HandleKeyUp(HWND window, UINT message, WPARAM key, LPARAM lParam);
LRESULT HandleLeftButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HandleMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HandleLeftButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CANCELMODE (the window is disabled under its capture, a modal box
// comes up): the tip goes, a pressed button or cell comes up without its
// command, the capture is let go.
void CancelMouse(HWND window);

// The procedure that subclasses the four child scroll bars; SubclassScrollBar
// installs it and keeps the bar's previous procedure (slots in the order
// position bar, grid bar, left volume bar, right volume bar).
extern WNDPROC scrollBarProcs[4];
LRESULT ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);
void SubclassScrollBar(HWND bar, int slot);
