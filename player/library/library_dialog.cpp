#include "library/library_dialog.h"

// The dialog is not built yet: no list, no dialog.
BOOL ScanLibrary() { return TRUE; }
void RunLibraryDialog() {}
void FreeLibraryList() {}
