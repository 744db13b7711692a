// The warning box through which both programs report a failure.
#pragma once

#include <windows.h>

// The running program's instance, kept by its WinMain; each program defines
// it. The warning box loads its texts from this instance's string table.
extern HINSTANCE appInstance;

// Beeps, loads string `stringId` of the program's string table into a
// 128-byte buffer and shows it in a message box with no owner, the default
// caption, an OK button and the exclamation icon. Returns when the user has
// closed the box.
void ShowWarning(UINT stringId);
// The same box without the beep.
void ShowQuietWarning(UINT stringId);
