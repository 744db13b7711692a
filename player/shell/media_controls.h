// What the desktop's media controls show of the disc (the names the face
// shows, the play order) and the requests of theirs that have no key:
// going to a place in the track, and the volume.
#pragma once

#include <windows.h>

// Hands the media controls what the face shows now (the platform tells
// the desktop only what changed, so it may be called at every repaint).
void PublishMediaInfo(HWND window);

// WM_MEDIASEEK: to `seconds` into the track, as the position bar's thumb.
LRESULT OnMediaSeek(HWND window, LPARAM seconds);
// WM_MEDIAVOLUME: the volume bars to `level` (0..0xFFFF of the bars' range).
LRESULT OnMediaVolume(HWND window, WPARAM level);
// WM_MEDIALOOP: the disc's repeat option on (1) or off (0), stored as the
// Options dialog stores it.
LRESULT OnMediaLoop(HWND window, WPARAM repeat);
