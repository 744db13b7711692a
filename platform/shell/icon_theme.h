// A program's icon as the desktop's icon theme wants it: PNG files in the
// hicolor theme at the theme's usual sizes, drawn from the 32 x 32
// picture with nearest-neighbour scaling, so its pixels stay crisp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::shell {

// The sizes written, in pixels.
inline constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// A picture of width x height pixels, 0xAARRGGBB (gdi::IconPixels), scaled
// to size x size: each pixel takes the source pixel under its centre.
std::vector<uint32_t> ScaledIcon(int width, int height, const std::vector<uint32_t>& argb, int size);

// Writes <dataDir>/icons/hicolor/NxN/apps/<name>.png for every size; false
// with *error naming the file that could not be written. RemoveThemeIcons
// takes them away again.
bool WriteThemeIcons(int width, int height, const std::vector<uint32_t>& argb, const std::string& dataDir,
                     const std::string& name, std::string* error);
void RemoveThemeIcons(const std::string& dataDir, const std::string& name);

}  // namespace plat::shell
