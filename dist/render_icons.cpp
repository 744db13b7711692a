// Build step: the player's own 32 x 32 icon (resource 124) as the PNG files
// of the hicolor icon theme, under the folder given:
//   render_icons OUT   writes OUT/icons/hicolor/NxN/apps/tamboro.png
#include <windows.h>

#include <cstdio>
#include <string>

#include "kernel/kernel.h"
#include "shell/icon_theme.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_icons OUT\n");
        return 2;
    }
    const ResPicture* icon = plat::FindIconResource(MAKEINTRESOURCE(124));
    if (!icon) {
        std::fprintf(stderr, "render_icons: the player has no icon 124\n");
        return 1;
    }
    std::string error;
    if (!plat::shell::WriteThemeIcons(*icon, argv[1], "tamboro", &error)) {
        std::fprintf(stderr, "render_icons: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
