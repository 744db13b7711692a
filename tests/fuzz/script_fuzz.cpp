// The automation script parser: any text is a script or a message naming
// the line, never a crash.
#include <cstdlib>
#include <string>
#include <vector>

#include "host/hosts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<plat::host::script::Action> actions;
    std::string error;
    if (!plat::host::script::Parse(text, &actions, &error) && error.empty()) std::abort();  // a failure says why
    return 0;
}
