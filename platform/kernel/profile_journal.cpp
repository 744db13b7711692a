// The journal of an in-place rewrite of a settings file.
//
// Before a file is rewritten in place, <prefix>/.profile-journal/DEV.INO
// receives what the file held (its base), the new bytes, the path written
// and a check sum, so that a journal cut short is no journal. It is written
// beside its place and renamed into it, so a journal is always whole. The
// writer holds the file's exclusive lock for as long as its journal
// exists; a reader, which holds a shared one, therefore only ever finds the
// journal of a writer that was killed.
//
// A journal stands for the file only while the file is what a killed
// rewrite over that base can leave: of a length between the two, each of
// its bytes the base's or the new bytes' at that place (a write cut short
// leaves the new bytes' start over the base's rest; a crash of the machine
// can leave any mixture of the two by pages). Readers then see the new
// bytes. Anything else (a hand edit made since, another file that came to
// have the same inode number) means the journal is stale: it is removed and
// the file read as it is. A journal whose path no longer names its inode
// (the file was replaced since) is removed at the next write.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/internal.h"
#include "kernel/kernel.h"
#include "kernel/profile_store.h"

namespace plat::kernel::profile::journal {
namespace {

constexpr char kMagic[8] = {'P', 'R', 'O', 'F', 'J', 'N', 'L', '2'};

std::string Dir() { return plat::RootDir() + "/.profile-journal"; }

std::string NameOf(dev_t dev, ino_t ino) { return std::to_string(dev) + "." + std::to_string(ino); }

uint64_t Fnv64(const char* s, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 1099511628211ull;
    return h;
}

void PutU64(std::string* out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

void PutBlob(std::string* out, const std::string& s) {
    PutU64(out, s.size());
    *out += s;
}

// Reads the journal's fields in order; any read past its end fails.
struct Reader {
    const std::string& s;
    size_t at = 0;
    bool ok = true;
    uint64_t U64() {
        if (!ok || s.size() - at < 8) return ok = false, 0;
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
        at += 8;
        return v;
    }
    std::string_view Blob() {
        uint64_t n = U64();
        if (!ok || s.size() - at < n) return ok = false, std::string_view();
        std::string_view v(s.data() + at, n);
        at += n;
        return v;
    }
};

struct Parsed {
    uint64_t dev = 0, ino = 0;
    std::string_view path, base, next;
};

// The fields of a whole journal; false for anything else.
bool Parse(const std::string& j, Parsed* p) {
    if (j.size() < sizeof kMagic + 8 || std::memcmp(j.data(), kMagic, sizeof kMagic) != 0) return false;
    size_t body = j.size() - 8;
    Reader tail{j, body};
    if (tail.U64() != Fnv64(j.data(), body)) return false;
    Reader r{j, sizeof kMagic};
    p->dev = r.U64();
    p->ino = r.U64();
    p->path = r.Blob();
    p->base = r.Blob();
    p->next = r.Blob();
    return r.ok && r.at == body;
}

bool Load(const std::string& path, std::string* j) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAll(fd, j);
    close(fd);
    return ok;
}

// Whether `disk` is what a rewrite of `base` into `next` can leave.
bool Between(std::string_view disk, std::string_view base, std::string_view next) {
    size_t lo = std::min(base.size(), next.size()), hi = std::max(base.size(), next.size());
    if (disk.size() < lo || disk.size() > hi) return false;
    for (size_t i = 0; i < disk.size(); ++i) {
        bool fromNext = i < next.size() && disk[i] == next[i];
        bool fromBase = i < base.size() && disk[i] == base[i];
        if (!fromNext && !fromBase) return false;
    }
    return true;
}

// The pid in a "DEV.INO.PID.new" name, or 0.
pid_t FreshPid(const std::string& name) {
    if (!name.ends_with(".new")) return 0;
    std::string stem = name.substr(0, name.size() - 4);
    size_t dot = stem.rfind('.');
    if (dot == std::string::npos || dot + 1 == stem.size() || stem.size() - dot > 11) return 0;
    long long p = 0;
    for (size_t i = dot + 1; i < stem.size(); ++i) {
        if (stem[i] < '0' || stem[i] > '9') return 0;
        p = p * 10 + (stem[i] - '0');
    }
    return p > 0 && p <= INT32_MAX ? static_cast<pid_t>(p) : 0;
}

}  // namespace

void Apply(const struct stat& st, std::string* bytes) {
    const std::string path = Dir() + "/" + NameOf(st.st_dev, st.st_ino);
    std::string j;
    if (!Load(path, &j)) return;
    Parsed p;
    if (Parse(j, &p) && p.dev == static_cast<uint64_t>(st.st_dev) && p.ino == static_cast<uint64_t>(st.st_ino) &&
        Between(*bytes, p.base, p.next)) {
        if (*bytes == p.next) unlink(path.c_str());  // the rewrite was complete
        else *bytes = std::string(p.next);
        return;
    }
    unlink(path.c_str());  // stale: not written over what the file holds
}

bool Write(const struct stat& st, const std::string& file, const std::string& base, const std::string& next,
           std::string* why) {
    const std::string dir = Dir();
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = "no journal can be kept in " + dir + " (" + std::strerror(errno) + ")";
        return false;
    }
    std::string j(kMagic, sizeof kMagic);
    j.reserve(base.size() + next.size() + file.size() + 64);
    PutU64(&j, static_cast<uint64_t>(st.st_dev));
    PutU64(&j, static_cast<uint64_t>(st.st_ino));
    PutBlob(&j, file);
    PutBlob(&j, base);
    PutBlob(&j, next);
    PutU64(&j, Fnv64(j.data(), j.size()));
    const std::string path = dir + "/" + NameOf(st.st_dev, st.st_ino);
    const std::string fresh = path + "." + std::to_string(getpid()) + ".new";
    int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *why = "no journal can be kept in " + dir + " (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = WriteAll(fd, j.data(), j.size()) && fsync(fd) == 0 && rename(fresh.c_str(), path.c_str()) == 0;
    int err = errno;
    close(fd);
    if (!ok) {
        unlink(fresh.c_str());
        *why = std::string("the journal could not be written (") + std::strerror(err) + ")";
        return false;
    }
    return true;
}

void Remove(dev_t dev, ino_t ino) { unlink((Dir() + "/" + NameOf(dev, ino)).c_str()); }

void Sweep() {
    const std::string dir = Dir();
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* ent = readdir(d)) {
        const std::string name = ent->d_name;
        if (name == "." || name == "..") continue;
        if (pid_t pid = FreshPid(name)) {
            // Half written by a writer that is gone.
            if (pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH) unlinkat(dirfd(d), name.c_str(), 0);
            continue;
        }
        std::string j;
        Parsed p;
        if (!Load(dir + "/" + name, &j)) continue;
        if (Parse(j, &p) && NameOf(static_cast<dev_t>(p.dev), static_cast<ino_t>(p.ino)) == name) {
            struct stat st;
            if (stat(std::string(p.path).c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == p.dev &&
                static_cast<uint64_t>(st.st_ino) == p.ino)
                continue;  // still its file's: a reader of that file judges it
        }
        unlinkat(dirfd(d), name.c_str(), 0);
    }
    closedir(d);
}

}  // namespace plat::kernel::profile::journal
