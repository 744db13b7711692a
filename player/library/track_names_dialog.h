// The Track Names dialog (resource "CDNAME"): edits the disc's name, author,
// category, location and track names.
#pragma once

#include <windows.h>

// Runs the dialog owned by `owner`; non-zero when the title must be redrawn.
int RunTrackNamesDialog(HWND owner);
