// The menus inside the window menu, the command letters and the switch
// between the full and the mini layout. Menus and letters come with the
// face; the main window already answers their messages.
#pragma once

#include <windows.h>

extern HMENU menuPlay;
extern HMENU menuControl;
extern HMENU menuHelp;
extern HMENU windowMenu;

// MSG_KEYCOMMAND: 1 when `key` is a command letter, else 0.
LRESULT HandleKeyCommand(HWND window, WPARAM key, LPARAM phase);
// MSG_TOGGLEMINI: switches the layout; 1.
LRESULT ToggleMiniLayout(HWND window);
// CMD_PROGRAM: 0 without a disc, else runs the Program dialog and acts on
// its result; 1.
LRESULT HandleProgramCommand(HWND window);
