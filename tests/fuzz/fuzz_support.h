// Shared by the fuzz targets: a scratch directory of their own (in
// /dev/shm where there is one, so that writing files costs little) that
// is also the prefix (TAMBORO_ROOT), and a file writer.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzz_support {

inline const std::string& Scratch() {
    static const std::string dir = [] {
        std::error_code ec;
        std::filesystem::path base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path(ec);
        std::string tmpl = (base / "tamboro-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) abort();
        setenv("TAMBORO_ROOT", tmpl.c_str(), 1);
        setenv("TAMBORO_HOST", "headless", 1);
        static struct Remove {
            std::string path;
            ~Remove() {
                std::error_code e;
                std::filesystem::remove_all(path, e);
            }
        } remove{tmpl};
        return tmpl;
    }();
    return dir;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool AnyFileIn(const std::string& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    return !ec && it != std::filesystem::directory_iterator();
}

}  // namespace fuzz_support
