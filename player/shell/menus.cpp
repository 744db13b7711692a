#include "shell/menus.h"

#include "library/program_editor.h"
#include "playback/disc_state.h"
#include "playback/transport.h"

HMENU menuPlay;
HMENU menuControl;
HMENU menuHelp;
HMENU windowMenu;

LRESULT HandleKeyCommand(HWND window, WPARAM key, LPARAM phase) {
    // The command letters come with the face; no key is one yet.
    (void)window;
    (void)key;
    (void)phase;
    return 0;
}

LRESULT ToggleMiniLayout(HWND window) {
    // The layout switch comes with the face.
    (void)window;
    return 1;
}

LRESULT HandleProgramCommand(HWND window) {
    if (!discState.discLoaded) return 0;
    ActAfterProgramDialog(window, RunProgramDialog());
    return 1;
}
