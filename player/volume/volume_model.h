// The volume model: the auxiliary device for the audio source, the levels
// and their scaling, the volume bars.
#pragma once

#include <windows.h>

// Run by the disc load once the settings keys are read: chooses the
// effective settings and the auxiliary device, reads and sets its volume.
void SetupDiscVolume();
// Writes the device volume saved at disc load back (at close).
void RestoreDeviceVolume();
