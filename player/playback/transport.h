// The transport: the command handler for the player commands, the play
// order (the disc's tracks in order, or the disc's program), the states of
// play, pause, stop, fast forward, rewind and scan, and the end of each
// entry.
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/player_messages.h"

// Kinds of StepPlayOrder.
constexpr int STEP_NEXT = 0;
constexpr int STEP_PREVIOUS = 2;  // every kind but 0, 3, 4 and 5 steps back
constexpr int STEP_ROW = 3;       // direction 0: a row on, otherwise a row back
constexpr int STEP_FIRST = 4;
constexpr int STEP_LAST = 5;

// Executes a player command: COMMAND_DONE, COMMAND_REFUSED (preconditions
// fail; nothing changed) or COMMAND_DECLINED (not a command of this handler,
// or no disc and the focus is not on Exit, About or Help).
LRESULT CommandHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The track that entry `index` of the play order shows: the program's
// entry, or index + 1 in disc order.
int16_t PlayOrderTrack(uint16_t index);

// Whether the player command `code` (as the face control table writes it)
// acts without a disc: Exit, About and Help do.
bool WorksWithoutDisc(int16_t code);

// Starts playing currentTrack; TRUE on success.
BOOL StartEntry(BOOL scan, BOOL backward);

// Moves *index (and sets *track) in the play order; TRUE when it moved.
// `mode` is a transport mode for STEP_NEXT (rewind and above step back) or
// the direction for STEP_ROW. Also moves the grid cursor.
BOOL StepPlayOrder(int kind, int mode, uint16_t* index, BOOL wrap, int16_t* track);

// The end of an entry: 1 when the next entry was started, 0 when playback
// stopped at the end of the order.
int TrackEndStep(BOOL backward);

// Continues the current entry from the counter (while scanning, from the
// device's position) to its end; FALSE after showing string 4.
BOOL ResumeFromCounter();

// Plays currentTrack from `minutes`:`seconds` to its true end, with notify;
// TRUE when the device took the request. A start at or past the end (rewind
// just run back into an entry, the position bar at the track's end) would
// make an empty request, which ends at once: the play then starts at the
// last whole second before the end, so the track's last moments are heard.
BOOL PlayOnFrom(int minutes, int seconds);

// Stops the device and resets the transport's display. Timer 2 is left to
// the callers.
void StopPlayback();

// A grid cell chosen (a click, or Enter on the cursor): entry `index`,
// showing `track`, becomes the current entry. Stopped, playing or scanning,
// it is played (or scanned) from its start; paused, fast-forwarding or
// rewinding, the mode carries on into it.
void PlayChosenEntry(uint16_t index, int16_t track);

// MM_MCINOTIFY: a request ended.
void HandleMciNotify(HWND window, WPARAM code, LPARAM lParam);

// The disc is loaded again with freshly read settings: stop when playing,
// clear discLoaded, run the disc poll, play again when it was playing.
void ReloadDisc(HWND window);

// What the end of the Options and Program dialogs does, by their results.
void ActAfterOptionsDialog(HWND window, int result);
void ActAfterProgramDialog(HWND window, int result);

// When the main window closes: stop the disc when the disc's stop-on-exit
// setting is on, otherwise let a playing disc play on to its end.
void LeavePlayer();
