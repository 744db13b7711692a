// Disc detection and disc load: the disc poll (timer 1, every 3000 ms), the
// first load at window creation, and LoadDisc, which recognises the disc by
// its identifier and fills DiscState with its settings and records.
#pragma once

#include <windows.h>

#include <cstdint>

// The disc identifier: the disc's MSF-packed length plus its track count,
// added as signed 32-bit numbers, as "%ld" text (at most 11 characters).
void FormatDiscId(char out[13], int32_t discLength, int32_t trackCount);

// Fills DiscState for the disc in the drive; 1 on success, 0 on failure.
// The caller resets the record first and handles a failure.
int LoadDisc(HWND window, uint16_t device);

// The grid's scroll range for the play order: rows of 15 past the first
// 30 entries; the top row back to 0.
void SetGridRange();

// The first load, run while the main window is created: opens the device,
// stops a disc that is already playing, and loads; string 3 when the
// device cannot be opened or the load fails.
void FirstDiscLoad(HWND window);

// Timer 1's tick.
void DiscPollTick(HWND window);
