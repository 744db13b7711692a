#include "volume/about_dialog.h"

void RunAboutDialog(HWND owner) {
    // The dialog is not built yet.
    (void)owner;
}
