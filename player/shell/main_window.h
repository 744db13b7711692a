// The player's entry and its one main window: the window class, the
// creation of the window and what it owns, the message dispatch, moves,
// minimising and closing.
#pragma once

#include <windows.h>

#include <cstdint>

extern HWND mainWindow;
extern int16_t isMinimized;
extern HICON appIcon;
extern HBITMAP volumeScaleBitmap;
extern HBITMAP bannerBitmap;
extern HBITMAP buttonPictures;

// Client sizes of the two layouts.
constexpr int FULL_CLIENT_WIDTH = 493;
constexpr int FULL_CLIENT_HEIGHT = 237;
constexpr int MINI_CLIENT_WIDTH = 366;
constexpr int MINI_CLIENT_HEIGHT = 51;

// The window size that gives the layout's client area exactly (the
// platform's frame: a border line on each side, and the caption).
void MainWindowSize(bool mini, int* width, int* height);

// Registers the class "TAMBORO"; 0 on success, -1 on failure.
int RegisterMainClass();

// Everything the entry point does before its message loop: keeps the
// instance, registers the class, places and creates the main window, lets
// it paint what is queued and sends CMD_PLAY when start-up play is set.
// Returns the main window, or a null handle with the exit code in
// *exitCode after a failure (already reported).
HWND OpenPlayer(HINSTANCE instance, int* exitCode);

namespace tamboro {
// The main window procedure.
LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace tamboro
