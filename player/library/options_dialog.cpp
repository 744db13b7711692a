#include "library/options_dialog.h"

int RunOptionsDialog(HWND owner) {
    // The dialog is not built yet: it changes nothing.
    (void)owner;
    return 0;
}
