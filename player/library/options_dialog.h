// The Options dialog (template "OPTIONS"): the play mode, the end of the
// play order, stopping on exit, playing at start-up, keeping the window's
// place, hiding the volume control, the track preview and the mini tips,
// and the scan time. It edits a copy of the twenty option words of
// DiscState; OK writes them to the settings file and puts the copy back.
#pragma once

#include <windows.h>

#define OPTIONS_TEMPLATE "OPTIONS"

// Control identifiers of the template.
constexpr int IDC_OPT_STARTUPGROUP = 1086;
constexpr int IDC_OPT_STARTFRAME = 1141;
constexpr int IDC_OPT_REPEATGROUP = 1078;
constexpr int IDC_OPT_SCANLABEL = 1098;
constexpr int IDC_OPT_SCANFRAME = 317;
constexpr int IDC_OPT_BUTTONFRAME = 1140;
constexpr int IDC_OPT_OK = 1084;
constexpr int IDC_OPT_CANCEL = 1085;
constexpr int IDC_OPT_PLAYNORMAL = 1073;
constexpr int IDC_OPT_PLAYPROGRAM = 1074;
constexpr int IDC_OPT_STARTPLAY = 1102;
constexpr int IDC_OPT_SAVEPOSITION = 1119;
constexpr int IDC_OPT_STOPONEXIT = 1093;
constexpr int IDC_OPT_EXCLUDEVOLUME = 1134;
constexpr int IDC_OPT_EXCLUDEPREVIEW = 1135;
constexpr int IDC_OPT_EXCLUDEMINITIPS = 1136;
constexpr int IDC_OPT_STOPATEND = 1076;
constexpr int IDC_OPT_RESTARTATEND = 1077;
constexpr int IDC_OPT_SCANTIME = 313;
constexpr int IDC_OPT_SCANBAR = 311;

constexpr int SCAN_TIME_MIN = 1;
constexpr int SCAN_TIME_MAX = 30;

// The dialog procedure. Result: 0 (Cancel, or nothing that needs more
// than the stored values), 1 the play mode changed, 2 the volume-control
// exclusion changed, 3 both. A play mode changed for a disc that is no
// longer loaded is stored for it and asks for nothing here.
BOOL OptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog owned by `owner` and returns its result.
int RunOptionsDialog(HWND owner);

// The loaded disc's repeat option was set and stored from outside the
// dialog (the desktop's media controls): a dialog open on that disc shows
// it and keeps it, so that its OK does not put the old value back.
void NoteRepeatSetElsewhere();
