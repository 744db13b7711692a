// The Options dialog (resource "OPTIONS").
#pragma once

#include <windows.h>

// Runs the dialog owned by `owner`. 0 nothing to redo, 1 the play order
// setting changed, 2 the volume-control exclusion changed, 3 both.
int RunOptionsDialog(HWND owner);
