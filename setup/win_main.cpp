// The installer's entry point.
#include <windows.h>

#include "setup.h"

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)commandLine;  // not used
    (void)show;         // the window always covers the screen
    return RunInstaller(instance, previous);
}
