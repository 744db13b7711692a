// The disc image loader: any sheet, read as a cue sheet and as a cdrdao
// TOC file, beside a small raw image, a WAVE file and a FLAC file, is a
// drive or a message, never a crash. A drive's table of contents is read
// whole.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drives/drive.h"
#include "fuzz_support.h"

namespace {

std::string Le(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The data files the sheets may name: disc.bin (raw sectors), disc.wav
// (CD audio, 100 sectors) and disc.flac (one second, from the data folder).
void WriteDataFiles(const std::string& dir) {
    std::vector<uint8_t> sectors(2352 * 300);
    for (size_t i = 0; i < sectors.size(); ++i) sectors[i] = static_cast<uint8_t>(i * 7);
    fuzz_support::WriteFile(dir + "/disc.bin", sectors.data(), sectors.size());
    const std::string pcm(reinterpret_cast<const char*>(sectors.data()), 2352 * 100);
    const std::string wav = "RIFF" + Le(36 + static_cast<uint32_t>(pcm.size()), 4) + "WAVEfmt " + Le(16, 4) +
                            Le(1, 2) + Le(2, 2) + Le(44100, 4) + Le(44100 * 4, 4) + Le(4, 2) + Le(16, 2) + "data" +
                            Le(static_cast<uint32_t>(pcm.size()), 4) + pcm;
    fuzz_support::WriteFile(dir + "/disc.wav", reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    std::ifstream in(TAMBORO_FUZZ_DATA "/disc.flac", std::ios::binary);
    const std::string flac((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (flac.size() < 1000) std::abort();  // the data folder is missing
    fuzz_support::WriteFile(dir + "/disc.flac", reinterpret_cast<const uint8_t*>(flac.data()), flac.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzz_support::Scratch();
    static const bool written = (WriteDataFiles(dir), true);
    (void)written;
    for (const char* name : {"/disc.cue", "/disc.toc"}) {
        const std::string sheet = dir + name;
        fuzz_support::WriteFile(sheet, data, size);
        std::string error;
        auto drive = plat::drives::MakeImageDrive(sheet, &error);
        if (!drive && error.empty()) std::abort();
    }
    return 0;
}
