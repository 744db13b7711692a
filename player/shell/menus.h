// The menus inside the window menu, the command letters and the switch
// between the full and the mini layout.
#pragma once

#include <windows.h>

extern HMENU menuPlay;     // CDPLAY
extern HMENU menuControl;  // CONTROL
extern HMENU menuHelp;     // HELPER
extern HMENU windowMenu;   // the main window's window menu

// Item ids named elsewhere.
constexpr UINT ITEM_MINIWINDOW = 125;
constexpr UINT ITEM_TIMEDIRECTION = 315;

// At window creation: loads the three popups, puts them into the window
// menu, checks "&Mini Window" in the mini layout and gives item 315 its
// text for the present time view.
void CreatePlayerMenus(HWND window);
// At close: forgets the popups (the window menu frees them with the window).
void ForgetPlayerMenus();

// WM_SYSCOMMAND with an item of the three popups: true when the item was
// one of them (its result in *result).
bool HandleMenuCommand(HWND window, WPARAM item, LPARAM lParam, LRESULT* result);
// WM_MENUSELECT: true when it reported the Control popup.
bool HandleMenuSelect(HWND window, WPARAM wParam, LPARAM lParam);

// MSG_KEYCOMMAND: 1 when `key` is a command letter, else 0. `phase` 0 is
// the key going down, anything else the key coming up.
LRESULT HandleKeyCommand(HWND window, WPARAM key, LPARAM phase);
// Whether command letter `key` (or any) went down and has not come up yet.
bool IsLetterDown(WPARAM key);
bool AnyLetterDown();
// After a command, which may have run a dialog: a letter held before it
// whose key came up while another window had the keyboard (its release
// never reached the player) lets go of its button and sends nothing.
void LetGoOfLettersUpElsewhere();
// MSG_TOGGLEMINI: switches the layout; 1.
LRESULT ToggleMiniLayout(HWND window);
// CMD_PROGRAM: 0 without a disc, else runs the Program dialog and acts on
// its result; 1.
LRESULT HandleProgramCommand(HWND window);
