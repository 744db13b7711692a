// The player opened headless on the demo disc, in a fresh root of its own
// under /tmp; the benchmarks that drive the player start from it.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

#include "host/host.h"
#include "shell/main_window.h"

inline HWND OpenHeadlessPlayer(std::string* root = nullptr) {
    char dir[] = "/tmp/tamboro-bench-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    if (root) *root = dir;
    setenv("TAMBORO_ROOT", dir, 1);
    setenv("TAMBORO_CDROM", "demo", 1);
    plat::host::StartHeadless();
    int exitCode = 0;
    HWND w = OpenPlayer(HINSTANCE(1), &exitCode);
    if (!w) std::abort();
    return w;
}
