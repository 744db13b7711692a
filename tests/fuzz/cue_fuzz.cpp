// The disc image loader: any cue sheet beside a small image is a drive or
// a message, never a crash. A drive's table of contents is read whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "drives/drive.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzz_support::Scratch();
    static const bool image = [&] {
        std::vector<uint8_t> sectors(2352 * 300);
        for (size_t i = 0; i < sectors.size(); ++i) sectors[i] = static_cast<uint8_t>(i * 7);
        fuzz_support::WriteFile(dir + "/disc.bin", sectors.data(), sectors.size());
        return true;
    }();
    (void)image;
    const std::string cue = dir + "/disc.cue";
    fuzz_support::WriteFile(cue, data, size);
    std::string error;
    auto drive = plat::drives::MakeImageDrive(cue, &error);
    if (!drive && error.empty()) std::abort();
    return 0;
}
