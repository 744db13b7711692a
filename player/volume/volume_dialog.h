// The Volume dialog (template "VOLUME"): the scope of the volume settings
// (global, the disc's own, or neither), the coupling mode, the lock, the
// start-up flag and the audio source, and a request to level the two
// levels. Nothing takes effect while it is open; OK stores the edited
// values and writes the settings file, and the command applies the volume.
#pragma once

#include <windows.h>

#include "shell/player_messages.h"

#define VOLUME_TEMPLATE "VOLUME"

// Control identifiers of the template.
constexpr int IDC_VOL_SCOPEFRAME = 1149;
constexpr int IDC_VOL_MODEGROUP = 1108;
constexpr int IDC_VOL_BUTTONFRAME = 1150;
constexpr int IDC_VOL_OK = 301;
constexpr int IDC_VOL_CANCEL = 314;
constexpr int IDC_VOL_SETGLOBAL = 1116;
constexpr int IDC_VOL_SETLOCAL = 1117;
constexpr int IDC_VOL_SINGLE = 1110;
constexpr int IDC_VOL_LEFTRIGHT = 1112;
constexpr int IDC_VOL_RIGHTLEFT = 1114;
constexpr int IDC_VOL_LEVEL = 1115;
constexpr int IDC_VOL_LOCK = 1105;
constexpr int IDC_VOL_STARTUP = 1106;
constexpr int IDC_VOL_SOURCEGROUP = 1165;
constexpr int IDC_VOL_CDAUDIO = 1168;
constexpr int IDC_VOL_AUXIN = 1167;

// The dialog's own messages.
constexpr UINT MSG_VOLDLG_REFRESH = PlayerMessage(600);
constexpr UINT MSG_VOLDLG_UNCHECKMODE = PlayerMessage(601);

// The dialog procedure. Result: 0 cancelled (or OK without a change, or
// the disc it was opened for is gone), 1 OK with changes, 2 OK with
// changes and a levelling request.
BOOL VolumeDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The rest of CMD_VOLUME once the command has found volume control: runs
// the dialog owned by `owner` and applies its result (levelling, the
// volume sent and stored).
void RunVolumeDialog(HWND owner);
