// A program's icon as the desktop's icon theme wants it: PNG files in the
// hicolor theme at the theme's usual sizes, drawn from the 32 x 32
// picture with nearest-neighbour scaling, so its pixels stay crisp.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat::shell {

// The sizes written, in pixels.
inline constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The picture scaled to size x size, 0xAARRGGBB (alpha 0 where the
// picture is transparent).
std::vector<uint32_t> ScaledIcon(const ResPicture& picture, int size);

// Writes <dataDir>/icons/hicolor/NxN/apps/<name>.png for every size; false
// with *error naming the file that could not be written.
bool WriteThemeIcons(const ResPicture& picture, const std::string& dataDir, const std::string& name,
                     std::string* error);

}  // namespace plat::shell
