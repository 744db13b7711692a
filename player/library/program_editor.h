// The program editor (template "PROGRAM"): composes the disc's program
// from its tracks, stores it in the disc's section and in the program
// array, or deletes it. It has no owner window, so the main window stays
// usable while it is open.
#pragma once

#include <windows.h>

#define PROGRAM_TEMPLATE "PROGRAM"

// Control identifiers of the template.
constexpr int IDC_PROGRAM_OK = 1064;
constexpr int IDC_PROGRAM_CANCEL = 1065;
constexpr int IDC_PROGRAM_ADD = 1061;
constexpr int IDC_PROGRAM_DEL = 1062;
constexpr int IDC_PROGRAM_DELPROGRAM = 1066;
constexpr int IDC_PROGRAM_TRACKS = 1009;
constexpr int IDC_PROGRAM_ENTRIES = 1067;

// Results of the editor.
constexpr int PROGRAM_CANCELLED = 0;   // nothing stored, or stored for a disc no longer loaded
constexpr int PROGRAM_STORED = 1;      // stored, or nothing changed; play goes on
constexpr int PROGRAM_DELETED = 2;     // the program was deleted
constexpr int PROGRAM_TRACKGONE = 3;   // the track in play is no longer in it

// Runs the editor with no owner window and returns its result; 0 without
// opening while an editor is open already.
int RunProgramDialog();

// The names the next editor shows for the loaded disc's tracks instead of
// the track table's (the Track Names dialog's edits not yet stored), or
// none (null). The caller keeps them until the editor has closed.
struct TrackRecord;
void OfferTrackNames(const TrackRecord* names, int count);

// An editor is open.
BOOL ProgramEditorOpen();

BOOL ProgramDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
