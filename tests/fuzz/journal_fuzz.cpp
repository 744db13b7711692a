// The reading of an in-place rewrite's journal: whatever the journal and
// the file hold, a reader sees the file or the journal's new bytes, and
// the journal is gone exactly when it sees the file.
//
// Input: one byte of flags, then the base and the new bytes (each a 2-byte
// length, low byte first, then the bytes), then the rest. Flags, low 2
// bits: the file holds the rest, the base, the new bytes, or the new bytes'
// start over the base's rest (cut where the rest's length says). Bit 2:
// the journal is then cut short (to the rest's length) or, when that is
// past its end, one byte of it is changed. Bit 3: the journal is the rest's
// bytes as they are, and the file the base.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "kernel/kernel.h"
#include "kernel/profile_store.h"

namespace {

namespace journal = plat::kernel::profile::journal;

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "journal_fuzz: %s\n", what);
        std::abort();
    }
}

std::string Field(const uint8_t* data, size_t size, size_t* at) {
    if (size - *at < 2) return *at = size, std::string();
    size_t n = data[*at] | static_cast<size_t>(data[*at + 1]) << 8;
    *at += 2;
    n = std::min(n, size - *at);
    std::string out(reinterpret_cast<const char*>(data + *at), n);
    *at += n;
    return out;
}

// Overwrites the file in place (its inode kept).
void Overwrite(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    Require(fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "cannot write");
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Scratch();
    if (size == 0) return 0;
    const int kind = data[0] & 3;
    const bool spoil = data[0] & 4, raw = data[0] & 8;
    size_t at = 1;
    const std::string base = Field(data, size, &at), next = Field(data, size, &at);
    const std::string rest(reinterpret_cast<const char*>(data + at), size - at);

    const std::string path = plat::WindowsDirHost() + "/tamboro.ini";
    fuzz_support::WriteFile(path, reinterpret_cast<const uint8_t*>(base.data()), base.size());
    struct stat st;
    Require(stat(path.c_str(), &st) == 0, "no file");
    const std::string dir = plat::RootDir() + "/.profile-journal";
    const std::string journalPath = dir + "/" + std::to_string(st.st_dev) + "." + std::to_string(st.st_ino);

    std::string disk = base;
    if (raw) {
        mkdir(dir.c_str(), 0700);
        fuzz_support::WriteFile(journalPath, reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    } else {
        std::string why;
        Require(journal::Write(st, path, base, next, &why), "the journal was not written");
        if (spoil) {
            std::string j = fuzz_support::ReadWhole(journalPath);
            if (rest.size() < j.size()) j.resize(rest.size());
            else if (!j.empty()) j[rest.size() % j.size()] ^= 0x5a;
            fuzz_support::WriteFile(journalPath, reinterpret_cast<const uint8_t*>(j.data()), j.size());
        }
        if (kind == 0) disk = rest;
        if (kind == 2) disk = next;
        if (kind == 3) {
            size_t cut = std::min(rest.size(), next.size());
            disk = next.substr(0, cut) + (cut < base.size() ? base.substr(cut) : std::string());
        }
        Overwrite(path, disk);
    }
    Require(stat(path.c_str(), &st) == 0, "no file");

    std::string seen = disk;
    journal::Apply(st, &seen);
    const bool kept = access(journalPath.c_str(), F_OK) == 0;
    Require(seen == disk || seen == next || raw, "a reader sees neither the file nor the new bytes");
    Require(kept == (seen != disk), "the journal is kept though the file is seen, or gone though it is not");
    if (!raw && spoil) Require(seen == disk, "a spoilt journal was taken");
    if (!raw && !spoil && kind != 0) Require(seen == next, "the journal over a file it can have left was not taken");
    if (!raw && kind == 0) {
        // A byte that is neither the base's nor the new bytes' at its place,
        // or a length past both: the journal is not the file's.
        bool foreign = disk.size() > std::max(base.size(), next.size());
        for (size_t i = 0; i < disk.size() && !foreign; ++i)
            foreign = (i >= base.size() || disk[i] != base[i]) && (i >= next.size() || disk[i] != next[i]);
        if (foreign) Require(seen == disk, "a journal was taken over a file it was not written over");
    }
    // The sweep leaves a journal whose path still names its file.
    journal::Sweep();
    if (kept && !raw) Require(access(journalPath.c_str(), F_OK) == 0, "the sweep removed a journal of its file");
    unlink(journalPath.c_str());
    return 0;
}
