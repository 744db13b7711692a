// The player's entry point.
#include <windows.h>
#include <ctl3d.h>

#include "show_warning.h"
#include "shell/main_window.h"

// Sets up the program, pumps messages until WM_QUIT and ends with its exit code.
int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)commandLine;
    (void)show;  // the window always opens shown normally
    appInstance = instance;
    // 16-bit Windows passes the handle of an instance already running, so a second start warns and
    // ends.
    if (previous) {
        ShowWarning(5);
        return 0;
    }
    int exitCode = 0;
    if (!OpenPlayer(instance, &exitCode)) return exitCode;

    MSG msg{};
    while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    Ctl3dUnregister(appInstance);
    return (int)msg.wParam;
}
