#include "library/track_names_dialog.h"

int RunTrackNamesDialog(HWND owner) {
    // The dialog is not built yet: it changes nothing.
    (void)owner;
    return 0;
}
