// Screenshots as PNG files, through libpng's simplified interface.
#include <png.h>

#include <cstring>
#include <filesystem>

#include "host/hosts.h"
#include "kernel/kernel.h"

namespace plat::host {

namespace {

// Writes packed rows of `format` (PNG_FORMAT_RGB or PNG_FORMAT_RGBA). A shot
// into a folder that does not exist yet makes the folder: what a script
// writing screens/step1.png wants.
bool WritePixels(const std::string& path, int width, int height, png_uint_32 format,
                 const uint8_t* rows, std::string* error) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A failure here neither throws nor returns: `ec` is left unread, and the write below then
    // fails and reports the path. A bare file name has an empty parent and skips this step.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    // The row stride counts components, not bytes or pixels: 640 pixels of RGB give 1920. Being
    // positive, it puts the top row first in `rows`.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rows,
                                 png_int_32(width * int(PNG_IMAGE_PIXEL_CHANNELS(format))),
                                 nullptr)) {
        if (error) *error = "cannot write " + Printable(path) + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace

// Packs each 0x00RRGGBB pixel into three bytes, red first, and drops the top byte: 0x00112233
// becomes 11 22 33. The cast to size_t comes first so the product is not computed in int.
bool WritePng(const std::string& path, const gdi::Surface& surface, std::string* error) {
    std::vector<uint8_t> rgb(size_t(surface.width) * surface.height * 3);
    for (size_t i = 0, n = size_t(surface.width) * surface.height; i < n; ++i) {
        uint32_t p = surface.pixels[i];
        rgb[i * 3] = uint8_t(p >> 16);
        rgb[i * 3 + 1] = uint8_t(p >> 8);
        rgb[i * 3 + 2] = uint8_t(p);
    }
    return WritePixels(path, surface.width, surface.height, PNG_FORMAT_RGB, rgb.data(), error);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb,
                  std::string* error) {
    // libpng is not told how long the buffer is, so the pixel count must match the dimensions
    // exactly before anything is packed.
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) {
        if (error) *error = "cannot write " + Printable(path) + ": no picture";
        return false;
    }
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t p = argb[i];
        // Alpha moves from the top byte to the last: 0x80112233 becomes 11 22 33 80.
        rgba[i * 4] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    return WritePixels(path, width, height, PNG_FORMAT_RGBA, rgba.data(), error);
}

bool ReadPng(const std::string& path, gdi::Surface* out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (error) *error = "cannot read " + Printable(path) + ": " + image.message;
        return false;
    }
    // Asks libpng to convert whatever the file holds to 8-bit RGB. It must be set before
    // PNG_IMAGE_SIZE, which depends on it: 640x480 needs 921600 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // With no background given, transparent pixels blend onto the buffer's own content, here
    // zeros, so they come out black.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        if (error) *error = "cannot read " + Printable(path) + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // Reached only after a full decode, so a failed read leaves `out` as it was.
    out->Resize(int(image.width), int(image.height));
    for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i)
        out->pixels[i] = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) |
                         rgb[i * 3 + 2];
    return true;
}

}  // namespace plat::host
