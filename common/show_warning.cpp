#include "show_warning.h"

void ShowWarning(UINT stringId) {
    MessageBeep((UINT)-1);
    ShowQuietWarning(stringId);
}

void ShowQuietWarning(UINT stringId) {
    char text[128];
    if (LoadString(appInstance, stringId, text, sizeof text) <= 0) text[0] = '\0';
    // No owner window and no caption: the box shows the platform's default
    // error caption.
    MessageBox(HWND(), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}
