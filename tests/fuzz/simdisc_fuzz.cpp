// The simulated disc parser: any file is a disc within a disc's limits or
// a message, never a crash.
#include <cstdlib>
#include <string>

#include "drives/drive.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_support::Scratch() + "/disc.txt";
    fuzz_support::WriteFile(path, data, size);
    plat::drives::SimDisc disc;
    std::string error;
    if (plat::drives::ParseSimDisc(path, &disc, &error)) {
        if (disc.lengths.size() > 99) std::abort();
        for (uint32_t frames : disc.lengths)
            if (frames == 0) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
