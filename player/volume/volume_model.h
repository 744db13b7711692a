// The volume model: the auxiliary device for the audio source, the two
// levels (1 to 25) and their scaling to the device's channel values, the
// coupling modes and the lock, the volume bars with their bar-graph
// readouts, the mini layout's up and down buttons, and the device volume
// written back at close.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

// Coupling modes (volControl, localControl, globalControl).
constexpr int16_t VOLMODE_SINGLE = 0;
constexpr int16_t VOLMODE_LEFTRIGHT = 1;
constexpr int16_t VOLMODE_RIGHTLEFT = 2;  // and any value above, taken unsigned

constexpr int VOLUME_LEVEL_MIN = 1;
constexpr int VOLUME_LEVEL_MAX = 25;
constexpr float VOLUME_SCALE = 2621.0f;

// The lParam of the WM_HSCROLL that the mini layout's buttons send: no bar,
// and the focus ring stays where it is.
constexpr LPARAM VOLUME_FROM_MINI = 100;

// Run by the disc load once the settings keys are read: chooses the
// effective settings and the auxiliary device, reads its volume, computes
// the levels and sends them.
void SetupDiscVolume();

// The first device whose technology is `source` becomes auxDevice; false
// (auxDevice unchanged) when none is. `caps` receives the capability
// record of auxDevice as it then stands (all zero when there is no such
// device).
bool ChooseAuxDevice(int16_t source, AUXCAPS* caps);

// The Volume dialog's change of audio source: chooses the device for the
// new source and, when it is another device, gives the old one back its
// saved volume, reads the new one's support and volume before anything is
// sent to it, and sets up its levels as a disc load does. True when
// another device was chosen; the caller sends the levels.
bool SwitchAudioSource(int16_t source);

// A level's device value: level x volScale, truncated, low 16 bits.
uint16_t ScaleLevel(uint16_t level);
// Sends scaledLeft and scaledRight, ordered by volControl, to auxDevice.
void ApplyVolume();
// Stores volLeft and volRight in the scope in force (the disc's section
// with setLocal, OPTIONS with setGlobal, else nowhere).
void SaveVolumeLevels();

// WM_HSCROLL of a volume bar (or of the mini buttons, lParam 100).
void StepVolumeBar(HWND window, WPARAM code, LPARAM lParam);
// Moves the louder bar to `level` (0..0xFFFF across the bars' range) and
// the other by as much, as the bars' thumbs would (coupled bars move
// together); nothing without volume control.
void SetVolumeLevel(HWND window, uint16_t level);
// CMD_VOLUMEUP and CMD_VOLUMEDOWN of the mini layout's buttons.
LRESULT StepMiniVolume(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// MSG_SHOWVOLLEFT / MSG_SHOWVOLRIGHT: the readout of one level drawn
// afresh and its bar moved to the level. Returns 1.
LRESULT DrawVolumeReadout(HWND window, bool right);

// Writes the device volume saved at disc load back (at close), when one
// was read since the last reset of the disc.
void RestoreDeviceVolume();
