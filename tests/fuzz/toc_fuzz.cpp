// The TOC file reader: any TOC file beside a small raw file and a small
// WAVE file is a disc or a message, never a crash. A disc's table of
// contents is whole (1 to 99 tracks, in order, the lead-out after the
// last), and each track's first and last sectors render.
#include <cstdlib>
#include <string>
#include <vector>

#include "drives/image.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzz_support::Scratch();
    static const bool files = [&] {
        std::vector<uint8_t> sectors(2352 * 300);
        for (size_t i = 0; i < sectors.size(); ++i) sectors[i] = static_cast<uint8_t>(i * 7);
        fuzz_support::WriteFile(dir + "/disc.bin", sectors.data(), sectors.size());
        // A WAVE file of 1000 CD-audio frames.
        const uint8_t header[44] = {'R', 'I', 'F', 'F', 0xC4, 0x0F, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0,
                                    'd', 'a', 't', 'a', 0xA0, 0x0F, 0, 0};
        std::string wav(reinterpret_cast<const char*>(header), sizeof header);
        wav.resize(44 + 4000, '\x11');
        fuzz_support::WriteFile(dir + "/a.wav", reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
        return true;
    }();
    (void)files;
    const std::string toc = dir + "/disc.toc";
    fuzz_support::WriteFile(toc, data, size);
    std::string error;
    auto disc = plat::drives::LoadDiscImage(toc, &error);
    if (!disc) {
        if (error.empty()) std::abort();
        return 0;
    }
    const plat::drives::Toc& t = disc->DiscToc();
    if (t.Tracks() < 1 || t.Tracks() > 99 || t.audio.size() != t.starts.size()) std::abort();
    for (int n = 1; n <= t.Tracks(); ++n) {
        if (t.TrackEnd(n) <= t.TrackStart(n)) std::abort();
        std::vector<int16_t> out(2 * 588);
        disc->Render(uint64_t(t.TrackStart(n)) * 588, out.data(), 588);
        disc->Render(uint64_t(t.TrackEnd(n) - 1) * 588, out.data(), 588);
    }
    return 0;
}
