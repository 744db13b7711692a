// The painting of the face: the fonts, the status panel's boxes, the
// drawing of one face control (frame, label or picture, pressed look, focus
// mark), the paint handler that walks the face control table, the bars
// shown once, the volume scales or the banner, and the minimised picture.
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/face_control_table.h"

extern HFONT faceFont;   // button labels, the disc title, the track name
extern HFONT panelFont;  // status labels, the time, the status text, the grid
extern HFONT iconFont;   // the time in the minimised window; only while minimised

extern RECT timeBoxRect;     // the time box at the right end of the status panel
extern RECT statusTextRect;  // the status text box
extern RECT statusLabelRect; // where "Status" and the time label are written

extern int16_t statusLayoutDone;  // the three boxes above are computed
extern int16_t barsShown;         // the position and volume bars were shown or hidden
extern int16_t gridBarShown;      // the grid scroll bar is shown

// Creates faceFont and panelFont (at window creation) and the icon font (at
// the minimise command); the fonts are deleted by the close.
void CreateFaceFonts();
// The icon font is as tall as the minimised picture's black middle lets
// the time fit in its width (a character height of 10 at most).
HFONT CreateIconFont();

// Draws one face control. `index` is the record's index, or -1 for the
// record at focusedControl drawn without its focus mark. A null `dc` makes
// the routine obtain and release the window's own (a null window stands for
// the main window).
void DrawFaceControl(HDC dc, HWND window, FaceControl* record, int index);

// WM_PAINT of the main window.
void PaintFace(HWND window);

// Writes `text` centred on one line in `rect` with `font`, on `back` in
// `color`, with an opaque background.
void DrawCentredText(HDC dc, HFONT font, LPCSTR text, int count, RECT rect, COLORREF back,
                     COLORREF color);
// Clears `inside` to black, then writes `text` as DrawCentredText does in
// `box`, on black, clipped to `inside`: the time box and the track-name
// panel.
void DrawTextOnBlack(HDC dc, HFONT font, LPCSTR text, int count, const RECT& inside, RECT box,
                     COLORREF color);
