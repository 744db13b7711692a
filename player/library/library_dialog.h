// The Library dialog (template "NAMES"): every disc that has a section in
// the settings file, by name; View shows one read-only, Remove marks it,
// and OK (or Escape, or Close) deletes the marked sections. CMD_LIBRARY
// builds the library list with ScanLibrary, runs the dialog with no owner
// window and frees the list afterwards.
#pragma once

#include <windows.h>

#define LIBRARY_TEMPLATE "NAMES"

// Control identifiers of the template.
constexpr int IDC_LIBRARY_LIST = 1132;
constexpr int IDC_LIBRARY_OK = 1128;
constexpr int IDC_LIBRARY_CANCEL = 1129;
constexpr int IDC_LIBRARY_VIEW = 1130;
constexpr int IDC_LIBRARY_REMOVE = 1131;

// Builds the library list from the raw text of the settings file: one
// entry per disc section, in file order. TRUE when the whole file was
// read; FALSE after a failure it has reported (the list then holds the
// entries read before it). Does nothing while the dialog is open.
BOOL ScanLibrary();
// Runs the dialog with no owner window.
void RunLibraryDialog();
// Frees the library list (not while the dialog is open).
void FreeLibraryList();
// The dialog is open (a second CMD_LIBRARY is refused).
BOOL LibraryDialogOpen();
// The library list: its number of entries and the identifier of entry i.
int LibraryCount();
LPCSTR LibraryIdentifier(int i, char out[14]);

BOOL LibraryDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
