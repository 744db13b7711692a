// The installer's description file reader: any file gives a caption, a
// directory and a count, and a list that is either refused or holds only
// plain DOS names (1 to 8 characters, a dot and 1 to 3 more), none with a
// separator, a drive or "..", so no listed name reaches outside the disk
// or the destination.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "kernel/kernel.h"
#include "setup.h"

namespace {

const char kFile[] = "SETUP.INF";

void Require(bool ok, const char* what, const std::string& name = {}) {
    if (!ok) {
        std::fprintf(stderr, "setupinf_fuzz: %s %s\n", what, plat::Printable(name).c_str());
        std::abort();
    }
}

bool PlainName(const std::string& n) {
    if (n.find_first_of("\\/:") != std::string::npos || n.find("..") != std::string::npos) return false;
    size_t dot = n.find('.');
    std::string base = n.substr(0, dot), ext = dot == std::string::npos ? std::string() : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    for (unsigned char c : n)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Scratch();
    fuzz_support::WriteFile(plat::WindowsDirHost() + "/" + kFile, data, size);
    Description d{};
    UINT problem = ReadDescription(kFile, &d);
    Require(std::strlen(d.caption) < sizeof d.caption, "caption overran");
    Require(std::strlen(d.dir) < sizeof d.dir, "directory overran");
    Require(problem == 0 || problem == STR_NO_FILES || problem == STR_BAD_FILE_NAME, "unknown refusal");
    if (problem == STR_NO_FILES) Require(d.count <= 0 || d.count > MAX_FILES, "a count in range refused");
    if (problem == 0) Require(d.files.size() == size_t(d.count), "list shorter than its count");
    for (const std::string& name : d.files) Require(PlainName(name), "accepted a name that is not plain:", name);
    return 0;
}
