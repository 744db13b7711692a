// The Volume dialog (resource "VOLUME").
#pragma once

#include <windows.h>

// Runs the dialog owned by `owner` and applies its result.
void RunVolumeDialog(HWND owner);
