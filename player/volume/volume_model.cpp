#include "volume/volume_model.h"

// The volume model is not built yet: the device's volume is left alone.
void SetupDiscVolume() {}
void RestoreDeviceVolume() {}
