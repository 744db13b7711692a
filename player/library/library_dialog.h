// The Library dialog (resource "NAMES"): every disc known to the settings
// file, by name.
#pragma once

#include <windows.h>

// Builds the library list from the settings file; FALSE when it could not.
BOOL ScanLibrary();
// Runs the dialog with no owner window.
void RunLibraryDialog();
// Frees the library list.
void FreeLibraryList();
