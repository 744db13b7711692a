// The platform settings file (tamboro.conf), to its reader
// (plat::kernel::ParseConfigFile): a file is its settings or a message
// naming the line, never a crash. What is taken is a known setting with a
// value that is one line, without blanks around it or a note after a blank;
// a message is one line, fit to show, and names a line the file has.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kernel/kernel.h"

namespace {

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "conf_fuzz: %s\n", what);
        std::abort();
    }
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<plat::kernel::ConfigEntry> entries;
    std::string error;
    const bool ok = plat::kernel::ParseConfigFile(text, &entries, &error);
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (!ok) {
        Require(error.starts_with("line "), "a message that names no line");
        long n = std::strtol(error.c_str() + 5, nullptr, 10);
        Require(n >= 1 && n <= lines, "a message naming a line the file does not have");
        for (char c : error) Require(static_cast<unsigned char>(c) >= 0x20, "a control byte in a message");
        return 0;
    }
    int last = 0;
    for (const auto& e : entries) {
        Require(e.key.starts_with("TAMBORO_") && e.key != "TAMBORO_ROOT", "a key that is no setting was taken");
        Require(e.line > last && e.line <= lines, "entries out of the file's lines");
        last = e.line;
        Require(e.value.find('\n') == std::string::npos, "a value of more than one line");
        Require(e.value.empty() || (!Blank(e.value.front()) && !Blank(e.value.back())), "blanks around a value");
        for (size_t i = 1; i < e.value.size(); ++i)
            Require(!(e.value[i] == '#' && (e.value[i - 1] == ' ' || e.value[i - 1] == '\t')), "a note kept in a value");
        Require(e.value.empty() || e.value[0] != '#', "a note taken as the value");
        Require(e.value.find('\0') == std::string::npos, "a zero byte in a value");
    }
    return 0;
}
