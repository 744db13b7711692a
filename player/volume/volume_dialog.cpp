#include "volume/volume_dialog.h"

void RunVolumeDialog(HWND owner) {
    // The dialog is not built yet.
    (void)owner;
}
