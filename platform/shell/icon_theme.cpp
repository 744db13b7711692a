// A program's icon in the desktop's icon theme (icon_theme.h).
#include "shell/icon_theme.h"

#include <cstdio>

#include "host/host.h"

namespace plat::shell {

std::vector<uint32_t> ScaledIcon(int width, int height, const std::vector<uint32_t>& argb, int size) {
    std::vector<uint32_t> out(size_t(size) * size, 0);
    // A picture whose pixel count does not match its measurements gives a fully transparent result
    // of the size asked for, not an error.
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) return out;
    for (int y = 0; y < size; ++y) {
        // The centre (y + 0.5) * height / size, doubled to stay in integers. From 32 rows to 48,
        // the last row, 47, takes 95 * 32 / 96 = 31, so the index stays below height.
        int sy = int((2 * int64_t(y) + 1) * height / (2 * int64_t(size)));
        for (int x = 0; x < size; ++x) {
            int sx = int((2 * int64_t(x) + 1) * width / (2 * int64_t(size)));
            out[size_t(y) * size + x] = argb[size_t(sy) * width + sx];
        }
    }
    return out;
}

namespace {
// Shared by writing and removal, so both name the same files.
std::string ThemeFile(const std::string& dataDir, int size, const std::string& name) {
    return dataDir + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + name + ".png";
}
}  // namespace

bool WriteThemeIcons(int width, int height, const std::vector<uint32_t>& argb, const std::string& dataDir,
                     const std::string& name, std::string* error) {
    // The first failure ends the loop; sizes already written stay on disk.
    for (int size : kThemeIconSizes)
        if (!host::WriteRgbaPng(ThemeFile(dataDir, size, name), size, size, ScaledIcon(width, height, argb, size),
                                error))
            return false;
    return true;
}

void RemoveThemeIcons(const std::string& dataDir, const std::string& name) {
    // Results are ignored, so a missing file does not stop the rest; the directories stay.
    for (int size : kThemeIconSizes) std::remove(ThemeFile(dataDir, size, name).c_str());
}

}  // namespace plat::shell
