// The settings file on disk: its bytes, its changes, its replacement.
//
// Knowing a change. A file's state is its device, inode, size and its
// modification and change times to the nanosecond. File times come from
// the kernel's coarse clock, so two writes within one of its ticks can
// leave the same times behind; the change time can never be set back by a
// program. A read is trusted on its stat alone only when the file's change
// time lies before the coarse clock as it was when the read began: any
// later change then stamps a later time. A file changed within the tick of
// its read is read again at the next call (bytes compared, no parse unless
// they differ), which lasts a few milliseconds at most. Where a file
// system keeps times to 10 ms or coarser (its nanoseconds are a multiple of
// 10 ms), a change time within the last two seconds is not trusted.
//
// Replacing. The new bytes go into a temporary file in the same directory:
// an unnamed one (O_TMPFILE) named only when it is complete, or, where the
// file system or a missing /proc does not allow that, a ".NAME.PID.N" file
// made exclusively. Then fsync, rename over the old file, fsync of the
// directory: a reader sees the old file or the new one, never a mixture.
// A temporary file is locked (flock) by its writer for as long as it
// exists; one left by a writer that was killed (its process gone, its lock
// free) is removed at the first write to a file of that directory.
//
// The temporary file keeps the old file's mode and owner. Where it cannot
// (the directory is not writable, or the owner is someone else and cannot
// be given back), the file is rewritten in place: under an exclusive lock
// (readers here take a shared one), after a journal (profile_journal.cpp)
// has kept what the file held and the new bytes; a reader that finds the
// journal of a killed writer over what the file holds reads its new bytes,
// and the next write puts the file right. Without a place for the journal
// such a write fails rather than risk a half-written file. A rewrite that
// fails (a full disk) puts back what readers saw before, so that a write
// that returns FALSE is never seen.
//
// Writers of one file, in any process, take turns (WriterLock) from their
// read of the file to its replacement.
//
// A symbolic link stays one: the file it points at is replaced (or made).
//
// Never replaced: a file that exists but cannot be read (what it holds
// would be lost), and a file its user may not write.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "kernel/internal.h"
#include "kernel/kernel.h"
#include "kernel/profile_store.h"

namespace plat::kernel::profile {
namespace {

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

FileKey KeyOf(const struct stat& st) {
    FileKey k;
    k.exists = true;
    k.dev = st.st_dev;
    k.ino = st.st_ino;
    k.size = st.st_size;
    k.mtimeNs = Ns(st.st_mtim);
    k.ctimeNs = Ns(st.st_ctim);
    return k;
}

int64_t CoarseNowNs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return Ns(ts);
}

// See "Knowing a change" above.
bool Trusted(const FileKey& k, int64_t readBegan) {
    constexpr int64_t kCoarseStep = 10'000'000, kCoarseFsQuiet = 2'000'000'000;
    int64_t margin = k.ctimeNs % kCoarseStep == 0 ? kCoarseFsQuiet : 0;
    return k.ctimeNs + margin < readBegan;
}

std::string Errno(const char* what, int err) { return std::string(what) + " (" + std::strerror(err) + ")"; }

// A whole-file lock of the open file (not of the process); waits.
void LockWhole(int fd, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    while (fcntl(fd, F_OFD_SETLKW, &l) != 0 && errno == EINTR) {
    }
}

int FlockWait(int fd) {
    int r;
    while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return r;
}

// ---- Leftover temporary files -----------------------------------------------

bool LeftoverPid(const std::string& name, const std::string& prefix, pid_t* pid) {
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    size_t i = prefix.size(), digits = 0;
    long long p = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 10; ++i, ++digits) p = p * 10 + (name[i] - '0');
    if (digits == 0 || i >= name.size() || name[i] != '.' || i + 1 == name.size()) return false;
    for (++i; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    *pid = static_cast<pid_t>(p);
    return p > 0 && p <= INT_MAX;
}

// Removes ".BASE.PID.N" files of writers that are gone, once per file and
// process. The caller holds the profile cache's lock.
void CleanLeftovers(const std::string& dir, const std::string& base) {
    static std::set<std::string> done;
    if (!done.insert(dir + "/" + base).second) return;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = "." + base + ".";
    while (dirent* ent = readdir(d)) {
        pid_t pid;
        if (!LeftoverPid(ent->d_name, prefix, &pid) || pid == getpid()) continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // its writer may still be at work
        int fd = openat(dirfd(d), ent->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(d), ent->d_name, 0);
        close(fd);
    }
    closedir(d);
}

// ---- Writing -------------------------------------------------------------------

struct Target {
    std::string path, dir, base;
    bool existed = false;
    struct stat st {};
};

std::string TempName(const Target& t) {
    static std::atomic<unsigned> counter{0};
    return t.dir + "/." + t.base + "." + std::to_string(getpid()) + "." + std::to_string(counter++);
}

bool CannotCreate(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Gives the unnamed file `fd` a temporary name in the directory.
bool NameUnnamed(int fd, const Target& t, std::string* temp) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < 100; ++tries) {
        *temp = TempName(t);
        if (linkat(fd, "", AT_FDCWD, temp->c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp->c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    temp->clear();
    return false;
}

enum class Outcome { Done, Failed, InPlace };

// One attempt through a temporary file, unnamed or named.
Outcome ViaTemporary(const Target& t, bool unnamed, const std::string& data, FileKey* key, std::string* why) {
    std::string temp;
    int fd = -1;
    if (unnamed) {
        fd = open(t.dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } else {
        for (int tries = 0; tries < 100 && fd < 0; ++tries) {
            temp = TempName(t);
            fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
    }
    if (fd < 0) {
        temp.clear();
        if (unnamed) return Outcome::Failed;  // the caller tries a named one
        if (CannotCreate(errno) && t.existed) return Outcome::InPlace;
        *why = Errno(("no file can be made in " + t.dir).c_str(), errno);
        return Outcome::Failed;
    }
    flock(fd, LOCK_EX);  // see "Leftover temporary files"
    auto drop = [&](Outcome o) {
        if (!temp.empty()) unlink(temp.c_str());
        close(fd);
        return o;
    };
    if (t.existed) {
        if (fchmod(fd, t.st.st_mode & 07777) != 0) return drop(Outcome::InPlace);
        if ((t.st.st_uid != geteuid() || t.st.st_gid != getegid()) && fchown(fd, t.st.st_uid, t.st.st_gid) != 0)
            return drop(Outcome::InPlace);
        // fchown may clear set-id bits; put the mode back.
        if ((t.st.st_mode & 06000) && fchmod(fd, t.st.st_mode & 07777) != 0) return drop(Outcome::InPlace);
    }
    if (!WriteAll(fd, data.data(), data.size()) || fsync(fd) != 0) {
        *why = Errno("writing failed", errno);
        return drop(Outcome::Failed);
    }
    if (unnamed && !NameUnnamed(fd, t, &temp)) return drop(Outcome::Failed);  // the caller tries a named one
    if (rename(temp.c_str(), t.path.c_str()) != 0) {
        *why = Errno("the new file could not take its place", errno);
        return drop(Outcome::Failed);
    }
    struct stat st;
    if (fstat(fd, &st) == 0) *key = KeyOf(st);
    close(fd);
    int dfd = open(t.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    if (t.existed) journal::Remove(t.st.st_dev, t.st.st_ino);  // the old file's, if any
    return Outcome::Done;
}

// Writes `bytes` over the open file from its start, to their length.
bool Overwrite(int fd, const std::string& bytes) {
    return lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes.data(), bytes.size()) &&
           ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
}

bool RewriteInPlace(const Target& t, const std::string& data, FileKey* key, std::string* why) {
    int fd = open(t.path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *why = Errno("it cannot be opened for writing", errno);
        return false;
    }
    LockWhole(fd, F_WRLCK);
    struct stat st;
    std::string disk;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadAll(fd, &disk)) {
        *why = Errno("it cannot be read", errno);
        close(fd);
        return false;
    }
    std::string shown = disk;  // what readers see now
    journal::Apply(st, &shown);
    if (!journal::Write(st, t.path, disk, data, why)) {
        close(fd);
        return false;
    }
    bool ok = Overwrite(fd, data);
    if (ok) {
        journal::Remove(st.st_dev, st.st_ino);
    } else {
        *why = Errno("rewriting it in place failed", errno);
        // The result must agree with what readers see. The file gets back
        // what they saw before, and until it has, a journal says so.
        std::string now, ignored;
        bool rolledBack = lseek(fd, 0, SEEK_SET) == 0 && ReadAll(fd, &now) &&
                          journal::Write(st, t.path, now, shown, &ignored);
        if (Overwrite(fd, shown)) {
            journal::Remove(st.st_dev, st.st_ino);
        } else if (!rolledBack) {
            // Neither could be done: the first journal stands, so readers
            // may see the new bytes after all; then the write held.
            std::string seen;
            if (lseek(fd, 0, SEEK_SET) == 0 && ReadAll(fd, &seen)) {
                journal::Apply(st, &seen);
                ok = seen == data;
            }
        }
    }
    if (ok && fstat(fd, &st) == 0) *key = KeyOf(st);
    close(fd);
    return ok;
}

// The file `path` stands for, its symbolic links followed to the end (to a
// file that may not exist yet): a link stays a link, and what it points at
// is written. False with *why for links that go round.
bool FollowLinks(const std::string& path, std::string* out, std::string* why) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *out = p;
            return true;
        }
        char buf[PATH_MAX];
        ssize_t n = readlink(p.c_str(), buf, sizeof buf);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof buf)) break;
        std::string target(buf, static_cast<size_t>(n));
        if (target[0] != '/') {
            size_t slash = p.rfind('/');
            target = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + target;
        }
        p = std::move(target);
    }
    *why = "its symbolic link cannot be followed to a file (" + std::string(std::strerror(ELOOP)) + ")";
    return false;
}

std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ReadAll(int fd, std::string* out) {
    // Straight into the string, sized by the file as it stands (a file
    // that grows meanwhile is read to its end all the same).
    struct stat st;
    off_t here = lseek(fd, 0, SEEK_CUR);
    size_t room = 65536;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && here >= 0 && st.st_size > here)
        room = static_cast<size_t>(st.st_size - here) + 1;
    out->clear();
    size_t have = 0;
    for (;;) {
        if (out->size() < have + 1) out->resize(std::max(have + room, out->size() * 2));
        ssize_t r = read(fd, out->data() + have, out->size() - have);
        if (r < 0) {
            if (errno == EINTR) continue;
            out->clear();
            return false;
        }
        if (r == 0) break;
        have += static_cast<size_t>(r);
    }
    out->resize(have);
    return true;
}

FileKey KeyNow(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return KeyOf(st);
    return {};
}

Found ReadFile(const std::string& path, std::string* bytes, FileKey* key, bool* trusted, std::string* why) {
    int64_t began = CoarseNowNs();
    bytes->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Found::Missing;
        *why = Errno("it cannot be read", errno);
        return Found::Unreadable;
    }
    struct stat st;
    Found found = Found::Read;
    if (fstat(fd, &st) != 0) {
        *why = Errno("it cannot be read", errno);
        found = Found::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        *why = "it is not a regular file";
        found = Found::Unreadable;
    } else {
        LockWhole(fd, F_RDLCK);  // not while an in-place rewrite runs
        if (!ReadAll(fd, bytes) || fstat(fd, &st) != 0) {
            *why = Errno("it cannot be read", errno);
            found = Found::Unreadable;
        } else {
            journal::Apply(st, bytes);
            *key = KeyOf(st);
            *trusted = Trusted(*key, began);
        }
    }
    close(fd);
    return found;
}

bool ReplaceFile(const std::string& path, const std::string& data, FileKey* key, std::string* why) {
    Target t;
    if (!FollowLinks(path, &t.path, why)) return false;
    t.dir = DirOf(t.path);
    t.base = t.path.substr(t.path.rfind('/') + 1);
    if (stat(t.path.c_str(), &t.st) == 0) {
        t.existed = true;
        if (!S_ISREG(t.st.st_mode)) {
            *why = "it is not a regular file";
            return false;
        }
        int w = open(t.path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (w < 0) {
            *why = Errno("it may not be written", errno);
            return false;
        }
        close(w);
    } else if (errno != ENOENT) {
        *why = Errno("it cannot be looked at", errno);
        return false;
    }
    CleanLeftovers(t.dir, t.base);
    journal::Sweep();
    Outcome o = ViaTemporary(t, true, data, key, why);
    if (o == Outcome::Failed && why->empty()) o = ViaTemporary(t, false, data, key, why);
    if (o == Outcome::InPlace) return RewriteInPlace(t, data, key, why);
    return o == Outcome::Done;
}

WriterLock::WriterLock(const std::string& path) {
    std::string target, ignored;
    if (!FollowLinks(path, &target, &ignored)) return;
    // The directory's lock: it stays while files in it are replaced, and it
    // is there before the file is.
    dirFd_ = open(DirOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ >= 0 && FlockWait(dirFd_) != 0) {
        close(dirFd_);
        dirFd_ = -1;
    }
    // Then the file's own lock, taken again when the file was replaced
    // meanwhile (as long as it takes: never going on without it). It is all
    // a writer has where the directory cannot be read, so every writer
    // takes it, the directory's lock or not: those that cannot read the
    // directory take turns with those that can (always in this order, the
    // directory's first, so none waits for another in a circle). A file
    // that is not there yet has no lock of its own.
    for (;;) {
        int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return;
        struct stat locked, now;
        if (fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode) || FlockWait(fd) != 0) {
            close(fd);
            return;
        }
        if (stat(target.c_str(), &now) == 0 && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino) {
            fd_ = fd;
            return;
        }
        close(fd);
    }
}

WriterLock::~WriterLock() {
    if (fd_ >= 0) close(fd_);  // and with it the locks
    if (dirFd_ >= 0) close(dirFd_);
}

void ReportWriteFailure(const std::string& path, const std::string& why) {
    static std::set<std::string> told;  // the caller holds the profile cache's lock
    if (!told.insert(path).second) return;
    std::fprintf(stderr, "%s: the settings file %s was not written: %s\n", plat::ProgramName().c_str(), path.c_str(),
                 why.c_str());
}

}  // namespace plat::kernel::profile
