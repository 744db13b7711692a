// A program's icon in the desktop's icon theme (icon_theme.h).
#include "shell/icon_theme.h"

#include "host/host.h"

namespace plat::shell {

std::vector<uint32_t> ScaledIcon(const ResPicture& picture, int size) {
    std::vector<uint32_t> out(size_t(size) * size, 0);
    if (picture.width <= 0 || picture.height <= 0 || !picture.rows) return out;
    for (int y = 0; y < size; ++y) {
        // Each target pixel takes the source pixel under its centre.
        int sy = int((2 * int64_t(y) + 1) * picture.height / (2 * int64_t(size)));
        const char* row = picture.rows[sy];
        for (int x = 0; x < size; ++x) {
            int sx = int((2 * int64_t(x) + 1) * picture.width / (2 * int64_t(size)));
            char c = row ? row[sx] : '.';
            for (size_t i = 0; i < picture.paletteCount; ++i) {
                if (picture.palette[i].key != c) continue;
                COLORREF rgb = picture.palette[i].color;
                out[size_t(y) * size + x] =
                    0xFF000000u | (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
                break;
            }
        }
    }
    return out;
}

bool WriteThemeIcons(const ResPicture& picture, const std::string& dataDir, const std::string& name,
                     std::string* error) {
    for (int size : kThemeIconSizes) {
        std::string dir = dataDir + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        if (!host::WriteRgbaPng(dir + "/" + name + ".png", size, size, ScaledIcon(picture, size), error))
            return false;
    }
    return true;
}

}  // namespace plat::shell
