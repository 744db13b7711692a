// The help file parser: any text is a help file (its topics, links and
// contexts), never a crash.
#include <string>

namespace plat::shell {
size_t ParseHelpSource(const std::string& source);  // platform/shell/help.cpp
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::shell::ParseHelpSource(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
