// The time counter (minutes and seconds within the current track, advanced
// by timer 2 and pulled forward to the device's position) and the position
// bar. The counter also drives fast forward and rewind.
// The time text is drawn here, in the box of the window's present state.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr COLORREF TIME_RUNNING_COLOR = RGB(0, 255, 0);
constexpr COLORREF TIME_STOPPED_COLOR = RGB(255, 0, 0);

// Timer 2's tick.
void TimeCounterTick(HWND window);

// The end of currentTrack in whole seconds, rounded up: the length's
// frames make one second more. Fast forward leaves the entry there, the
// remaining view counts down to it and the position bar's range ends at it.
int TrackEndSecond();

// The counter in the present view: elapsed, or remaining when
// showRemainingTime is set; 00:00 in both views while no entry is in play.
void CounterDisplay(int16_t* minutes, int16_t* seconds);

// Draws the counter in the present view in the box of the present window
// state: green while a disc plays (isPlaying), red otherwise. A null dc:
// its own.
void ShowCounter(HWND window, HDC dc);

// Draws "%02d:%02d" of minutes and seconds in `color` on black in the time
// box of the present window state (the status panel's time box, the mini
// time panel, or the whole minimised window). A null dc: its own.
void DrawTimeText(HWND window, HDC dc, int16_t minutes, int16_t seconds, COLORREF color);

// WM_HSCROLL from the position bar.
void HandlePositionBarScroll(HWND window, WPARAM code, LPARAM lParam);
// Moves the play to `position` seconds into the track as the bar does:
// nothing while the bar is inert (not playing, scanning, fast forward or
// rewind) or outside its range.
void SeekWithinTrack(int position);

// The position bar's range 0..max, and its thumb.
void SetPositionBarRange(int max, BOOL redraw);
void SetPositionBarThumb(int position, BOOL redraw);
