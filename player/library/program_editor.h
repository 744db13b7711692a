// The program editor (resource "PROGRAM"): composes, stores and deletes the
// disc's program.
#pragma once

#include <windows.h>

// Runs the dialog with no owner window. 0 nothing changed, 1 the program
// was edited, 2 it was deleted, 3 the playing track is no longer in it.
int RunProgramDialog();
