// Build step: the player's own 32 x 32 icon (resource 124)
//   - as the PNG files of the hicolor icon theme, OUT/icons/hicolor/NxN/apps/tamboro.png
//   - as the icon table the player's file carries for ExtractIcon (a C++
//     source holding the table in its section), TABLE.cpp
//   render_icons OUT TABLE.cpp
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "gdi/gdi.h"
#include "shell/icon_theme.h"
#include "shell/program_icons.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_icons OUT TABLE.cpp\n");
        return 2;
    }
    // Any instance: the resources are this program's own.
    HICON icon = LoadIcon(HINSTANCE(0x0100), MAKEINTRESOURCE(124));
    plat::shell::IconImage image;
    if (!icon || !plat::gdi::IconPixels(icon, &image.width, &image.height, &image.argb)) {
        std::fprintf(stderr, "render_icons: the player has no icon 124\n");
        return 1;
    }
    std::string error;
    if (!plat::shell::WriteThemeIcons(image.width, image.height, image.argb, argv[1], "tamboro", &error)) {
        std::fprintf(stderr, "render_icons: %s\n", error.c_str());
        return 1;
    }
    const std::string table = plat::shell::IconTable({image});
    std::ofstream out(argv[2], std::ios::binary);
    out << "// Made by render_icons: the player's icons, for ExtractIcon.\n"
        << "__attribute__((used, section(\"" << plat::shell::kIconSection << "\")))\n"
        << "static const unsigned char kIconTable[" << table.size() << "] = {";
    for (size_t i = 0; i < table.size(); ++i)
        out << (i % 16 == 0 ? "\n   " : "") << ' ' << unsigned(uint8_t(table[i])) << ',';
    out << "\n};\n";
    if (!out.good()) {
        std::fprintf(stderr, "render_icons: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
