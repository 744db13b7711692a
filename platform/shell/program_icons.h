// The icons a program built on the platform carries in its own file, which
// ExtractIcon reads (a program's icon resources live in its code, where no
// other process can see them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::shell {

// The icons a program built on the platform carries in its file, for
// ExtractIcon to read: the ELF section `.tamboro_icons`, holding "TICN",
// the number of icons (32 bits) and per icon its width, its height (32
// bits each) and its pixels (0xAARRGGBB), all little-endian. The build
// makes it for the player from its icon resources (dist/render_icons.cpp).
inline constexpr char kIconSection[] = ".tamboro_icons";
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};
std::string IconTable(const std::vector<IconImage>& icons);
// The icons of the program file at `hostPath` (none when it carries none
// or is no program of ours).
std::vector<IconImage> ReadIconTable(const std::string& hostPath);

}  // namespace plat::shell
