// The Track Names dialog (template "CDNAME"): the disc's name, author,
// category, location and the names of its tracks. Opened for the loaded
// disc by CMD_TRACKNAMES (owned by the main window), it edits the in-memory
// copies and stores them in the disc's section on OK; opened by the
// Library's View, it shows a section of the settings file read-only. The
// Track Name dialog (template "EDITNAME") edits one track's name.
#pragma once

#include <windows.h>

#define TRACKNAMES_TEMPLATE "CDNAME"
#define TRACKNAME_TEMPLATE "EDITNAME"

// Control identifiers of "CDNAME".
constexpr int IDC_NAMES_OK = 1005;
constexpr int IDC_NAMES_CANCEL = 1006;
constexpr int IDC_NAMES_EDIT = 1011;
constexpr int IDC_NAMES_PROGRAM = 1014;
constexpr int IDC_NAMES_AUTHOR = 1004;
constexpr int IDC_NAMES_CATEGORY = 1009;
constexpr int IDC_NAMES_LOCATION = 1010;
constexpr int IDC_NAMES_DISCNAME = 1013;
constexpr int IDC_NAMES_TRACKS = 1007;
// Of "EDITNAME".
constexpr int IDC_TRACKNAME_EDIT = 1015;
constexpr int IDC_TRACKNAME_OK = 1024;
constexpr int IDC_TRACKNAME_CANCEL = 1023;

// Runs the dialog for the loaded disc, owned by `owner`. 1 after OK (the
// title panel is redrawn), 0 after Cancel, and 0 without opening while a
// Track Names dialog (also a library view) is open already.
int RunTrackNamesDialog(HWND owner);

// Shows the section `section` of the settings file read-only, with no
// owner window; does nothing while a Track Names dialog is open already.
void ViewDiscSection(LPCSTR section);

// A Track Names dialog (for the loaded disc or a library view) is open.
BOOL TrackNamesDialogOpen();

// Trims the spaces (only the space character) at the start (`leading`)
// and at the end (`trailing`) of the zero-terminated text, in place.
void TrimSpaces(LPSTR text, BOOL leading, BOOL trailing);

BOOL TrackNamesDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL TrackNameDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
