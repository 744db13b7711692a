// Files and the C runtime's DOS services, on DOS paths.
//
// An HFILE is the host file descriptor. Only descriptors opened here are
// ever closed by _lclose, so a stray handle cannot close one of the
// platform's own files.
//
// A file created under a program's name (".EXE", ".COM", ".BAT") is made
// executable, as anything a DOS program can start: a copied program runs.
//
// OpenFile's search for a bare name (no drive, no directory) looks in the
// current directory, then the program's directory, then the Windows
// directory and its SYSTEM directory. OF_CREATE never searches: it creates
// (or empties) the file where the name says. The full path OpenFile
// reports is the DOS path in upper case, as the interface gives it.
//
// Share modes (OF_SHARE_*) hold among the program's own handles, for the
// file itself, whatever path or link reached it: an open that a handle
// held forbids fails with the sharing violation (error 32) before the
// file is touched, so OF_CREATE never empties a file held against writing.
// Compatibility mode forbids nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <map>
#include <string>

#include "kernel/internal.h"
#include "kernel/kernel.h"

namespace {

// Every descriptor opened here, with the file it reaches and how it was
// opened: its access (kRead, kWrite) and the accesses its share mode
// denies to other opens of the same file.
constexpr unsigned kRead = 1, kWrite = 2;
struct Held {
    dev_t dev;
    ino_t ino;
    unsigned access, denies;
};
struct OpenFiles {
    std::mutex mutex;
    std::map<int, Held> fds;
};

OpenFiles& Open() {
    static OpenFiles* o = new OpenFiles;
    return *o;
}

bool IsOurs(int fd) {
    OpenFiles& o = Open();
    std::lock_guard<std::mutex> lock(o.mutex);
    return o.fds.count(fd) != 0;
}

unsigned AccessOf(int flags) {
    switch (flags & O_ACCMODE) {
        case O_WRONLY: return kWrite;
        case O_RDWR: return kRead | kWrite;
        default: return kRead;
    }
}

// The share modes of OpenFile and _lopen. Compatibility mode denies
// nothing among the handles of one program.
unsigned DeniedBy(UINT style) {
    switch (style & 0x70) {
        case OF_SHARE_EXCLUSIVE: return kRead | kWrite;
        case OF_SHARE_DENY_WRITE: return kWrite;
        case OF_SHARE_DENY_READ: return kRead;
        default: return 0;
    }
}

// True when the file at `host` (links followed: a symbolic or hard link
// reaches the same file) is held by a handle that denies `access`, or
// holds an access that `denies` takes away. The host has no such modes
// between processes, so they hold among the program's own handles.
bool ShareConflict(const std::string& host, unsigned access, unsigned denies) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return false;
    OpenFiles& o = Open();
    std::lock_guard<std::mutex> lock(o.mutex);
    for (const auto& [fd, h] : o.fds)
        if (h.dev == st.st_dev && h.ino == st.st_ino && ((h.denies & access) || (denies & h.access))) return true;
    return false;
}

HFILE Remember(int fd, int flags, UINT style) {
    if (fd < 0) return HFILE_ERROR;
    struct stat st{};
    fstat(fd, &st);
    OpenFiles& o = Open();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.fds[fd] = Held{st.st_dev, st.st_ino, AccessOf(flags), DeniedBy(style)};
    return fd;
}

plat::FileReadHook& ReadHook() {
    static plat::FileReadHook hook;
    return hook;
}

mode_t CreateMode(const std::string& host) {
    std::string upper = plat::kernel::UpperAscii(host);
    for (const char* ext : {".EXE", ".COM", ".BAT"})
        if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ext) == 0) return 0777;
    return 0666;
}

bool IsRegular(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int AccessFlags(UINT style) {
    switch (style & 3) {
        case OF_WRITE: return O_WRONLY;
        case OF_READWRITE: return O_RDWR;
        default: return O_RDONLY;
    }
}

// DOS error codes for OFSTRUCT.nErrCode.
UINT DosError(int err) {
    switch (err) {
        case ENOENT: return 2;   // file not found
        case ENOTDIR: return 3;  // path not found
        case EMFILE:
        case ENFILE: return 4;   // too many open files
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:            // a program that is running
        case EISDIR: return 5;   // access denied
        case EBUSY: return 32;   // sharing violation
        default: return 31;      // general failure
    }
}

void FillInfo(LPOFSTRUCT info, const std::string& host, UINT error) {
    if (!info) return;
    info->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
    info->nErrCode = error;
    std::string dos = plat::kernel::UpperAscii(plat::DosPath(host));
    info->fFixedDisk = dos.empty() || dos[0] != 'A';
    std::memset(info->reserved, 0, sizeof info->reserved);
    size_t n = std::min(dos.size(), sizeof info->szPathName - 1);
    std::memcpy(info->szPathName, dos.data(), n);
    info->szPathName[n] = 0;
}

// The end of OpenFile once `open` has answered for `host`: the report in
// `info`, and the handle kept (or, for OF_EXIST, closed again: the
// interface opens and closes, and the handle is only news).
HFILE Opened(int fd, int flags, const std::string& host, LPOFSTRUCT info, UINT style) {
    if (fd < 0) {
        FillInfo(info, host, DosError(errno));
        return HFILE_ERROR;
    }
    FillInfo(info, host, 0);
    if (style & OF_EXIST) {
        close(fd);
        return fd;
    }
    return Remember(fd, flags, style);
}

// open(), unless a handle of the program's own forbids it (checked before
// the file is opened, so a file held is never emptied); -1 with EBUSY then.
int OpenShared(const std::string& host, int flags, UINT style, mode_t mode = 0) {
    if (ShareConflict(host, AccessOf(flags), DeniedBy(style))) {
        errno = EBUSY;
        return -1;
    }
    return open(host.c_str(), flags, mode);
}

}  // namespace

namespace plat::kernel {

std::string SearchFile(const char* name) {
    if (!name || !*name) return {};
    std::string here = HostPath(name);
    if (IsRegular(here)) return here;
    if (!IsBareName(name)) return {};
    // After the program's own directory, the data directory of a program
    // installed the Linux way (bin/tamboro finds share/tamboro/TAMBORO.HLP).
    std::string program = ProgramName();
    program = program.substr(0, program.rfind('.'));
    for (char& c : program) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string data = ExecutableDir() + "/../share/" + program;
    for (std::string dir : {ExecutableDir(), data, WindowsDirHost(), WindowsDirHost() + "/SYSTEM"}) {
        std::string p = MatchEntry(dir, name);
        if (IsRegular(p)) return p;
    }
    return {};
}

bool WriteAll(int fd, const void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t w = write(fd, static_cast<const char*>(data) + done, size - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace plat::kernel

HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT info, UINT style) {
    OFSTRUCT scratch{};
    if (!info) info = &scratch;
    std::string name = (style & OF_REOPEN) ? std::string(info->szPathName) : std::string(fileName ? fileName : "");
    if (name.empty()) {
        info->nErrCode = 2;
        return HFILE_ERROR;
    }
    if (style & OF_PARSE) {
        FillInfo(info, plat::HostPath(name.c_str()), 0);
        return 0;
    }
    if (style & OF_CREATE) {
        std::string host = plat::HostPath(name.c_str());
        if (host.empty()) {
            info->nErrCode = 15;  // invalid drive
            return HFILE_ERROR;
        }
        int access = AccessFlags(style);
        if (access == O_RDONLY) access = O_RDWR;  // a created file is for writing
        int flags = access | O_CREAT | O_TRUNC | O_CLOEXEC;
        return Opened(OpenShared(host, flags, style, CreateMode(host)), flags, host, info, style);
    }
    std::string host = plat::kernel::SearchFile(name.c_str());
    if (host.empty()) {
        std::string where = plat::HostPath(name.c_str());
        struct stat st;
        int err = where.empty() ? ENOENT : (stat(where.c_str(), &st) == 0 ? EISDIR : errno);
        FillInfo(info, where, DosError(err));
        return HFILE_ERROR;
    }
    if (style & OF_DELETE) {
        if (unlink(host.c_str()) != 0) {
            FillInfo(info, host, DosError(errno));
            return HFILE_ERROR;
        }
        FillInfo(info, host, 0);
        return 1;
    }
    int flags = AccessFlags(style) | O_CLOEXEC;
    return Opened(OpenShared(host, flags, style), flags, host, info, style);
}

HFILE _lopen(LPCSTR path, int mode) {
    std::string host = plat::HostPath(path);
    if (host.empty() || IsDirectory(host)) return HFILE_ERROR;
    int flags = AccessFlags(static_cast<UINT>(mode)) | O_CLOEXEC;
    return Remember(OpenShared(host, flags, static_cast<UINT>(mode)), flags, static_cast<UINT>(mode));
}

HFILE _lcreat(LPCSTR path, int attribute) {
    std::string host = plat::HostPath(path);
    if (host.empty()) return HFILE_ERROR;
    // Attribute 1 is "read-only": the file is still opened for writing now.
    mode_t mode = (attribute & 1) ? (CreateMode(host) & 0555) : CreateMode(host);
    int flags = O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
    return Remember(OpenShared(host, flags, OF_SHARE_COMPAT, mode), flags, OF_SHARE_COMPAT);
}

void plat::SetFileReadHook(FileReadHook hook) { ReadHook() = std::move(hook); }

UINT _lread(HFILE file, void* buffer, UINT count) {
    if (!IsOurs(file) || (!buffer && count)) return static_cast<UINT>(HFILE_ERROR);
    if (ReadHook() && ReadHook()(file)) return static_cast<UINT>(HFILE_ERROR);
    size_t done = 0;
    while (done < count) {
        ssize_t r = read(file, static_cast<char*>(buffer) + done, count - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return static_cast<UINT>(HFILE_ERROR);
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<UINT>(done);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    if (!IsOurs(file)) return static_cast<UINT>(HFILE_ERROR);
    if (count == 0) {
        // As in DOS, writing nothing sets the file's end at the position.
        off_t pos = lseek(file, 0, SEEK_CUR);
        if (pos < 0 || ftruncate(file, pos) != 0) return static_cast<UINT>(HFILE_ERROR);
        return 0;
    }
    if (!buffer || !plat::kernel::WriteAll(file, buffer, count)) return static_cast<UINT>(HFILE_ERROR);
    return count;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    if (!IsOurs(file)) return HFILE_ERROR;
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t r = lseek(file, offset, whence);
    if (r < 0 || r > INT32_MAX) return HFILE_ERROR;
    return static_cast<LONG>(r);
}

HFILE _lclose(HFILE file) {
    {
        OpenFiles& o = Open();
        std::lock_guard<std::mutex> lock(o.mutex);
        if (!o.fds.erase(file)) return HFILE_ERROR;
    }
    return close(file) == 0 ? 0 : HFILE_ERROR;
}

// DOS date: bits 15-9 year since 1980, 8-5 month, 4-0 day.
// DOS time: bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2. Local time.
//
// A local time in the hour repeated when the clocks go back names two
// moments, and a DOS time does not say which. The moments read last by
// _dos_getftime are remembered, so that a time read from one file and
// given to another (a copy) lands on the moment it came from; a time
// never read takes the earlier of the two.
namespace {

struct ReadTimes {
    std::mutex mutex;
    std::map<uint32_t, time_t> moments;  // date << 16 | time -> the moment, to 2 s
};

ReadTimes& Read() {
    static ReadTimes* r = new ReadTimes;
    return *r;
}

}  // namespace

unsigned _dos_getftime(HFILE file, unsigned* date, unsigned* time) {
    struct stat st;
    if (!IsOurs(file) || fstat(file, &st) != 0) return 6;  // invalid handle
    struct tm tm;
    time_t t = st.st_mtim.tv_sec;
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        year = 1980;
        tm.tm_mon = 0;
        tm.tm_mday = 1;
        tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    }
    if (year > 2107) year = 2107;
    unsigned d = static_cast<unsigned>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    unsigned tt = static_cast<unsigned>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    {
        ReadTimes& r = Read();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.moments.size() > 256) r.moments.clear();
        r.moments[(d << 16) | tt] = t - (tm.tm_sec & 1);
    }
    if (date) *date = d;
    if (time) *time = tt;
    return 0;
}

unsigned _dos_setftime(HFILE file, unsigned date, unsigned time) {
    if (!IsOurs(file)) return 6;
    struct tm tm{};
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    // The moment under summer time and under standard time; both are the
    // local time asked for only in the repeated hour.
    time_t candidates[2];
    int valid = 0;
    for (int dst : {1, 0}) {
        struct tm probe = tm;
        probe.tm_isdst = dst;
        time_t t = mktime(&probe);
        if (t == static_cast<time_t>(-1)) continue;
        if (probe.tm_hour != tm.tm_hour || probe.tm_min != tm.tm_min || probe.tm_mday != tm.tm_mday) continue;
        candidates[valid++] = t;
    }
    time_t t;
    if (valid == 0) {
        // A time the clocks skip: as mktime takes it.
        struct tm probe = tm;
        probe.tm_isdst = -1;
        t = mktime(&probe);
        if (t == static_cast<time_t>(-1)) return 1;
    } else {
        t = std::min(candidates[0], candidates[valid - 1]);
        if (valid == 2 && candidates[0] != candidates[1]) {
            ReadTimes& r = Read();
            std::lock_guard<std::mutex> lock(r.mutex);
            auto known = r.moments.find((date << 16) | time);
            if (known != r.moments.end() && (known->second == candidates[0] || known->second == candidates[1]))
                t = known->second;
        }
    }
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = t;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return futimens(file, times) == 0 ? 0 : 5;
}

int _chdir(const char* path) {
    char drive;
    std::vector<std::string> comps;
    if (!path || !*path || !plat::kernel::SplitDosPath(path, &drive, &comps)) return -1;
    std::string host = plat::HostPath(path);
    if (!IsDirectory(host)) return -1;
    std::string dos = plat::DosPath(host);  // the spelling that exists
    if (dos.size() < 3 || dos[0] != drive) {
        dos = std::string(1, drive) + ":\\";
        for (size_t i = 0; i < comps.size(); ++i) dos += (i ? "\\" : "") + comps[i];
    }
    std::string dir = dos.substr(2);
    if (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
    plat::kernel::SetCurrentDirectory(drive, dir);
    // As the C runtime does: a path naming a drive makes it the current one.
    if (std::strlen(path) >= 2 && path[1] == ':') plat::kernel::SetCurrentDrive(drive);
    return 0;
}

int _mkdir(const char* path) {
    std::string host = plat::HostPath(path);
    if (host.empty()) return -1;
    return mkdir(host.c_str(), 0777) == 0 ? 0 : -1;
}

int _rmdir(const char* path) {
    char drive;
    std::vector<std::string> comps;
    // A drive's root is never removed.
    if (!path || !plat::kernel::SplitDosPath(path, &drive, &comps) || comps.empty()) return -1;
    std::string host = plat::HostPath(path);
    return rmdir(host.c_str()) == 0 ? 0 : -1;
}

char* _getcwd(char* buffer, int size) {
    char drive = plat::kernel::CurrentDrive();
    std::string cwd = std::string(1, drive) + ":" + plat::kernel::CurrentDirectory(drive);
    if (!buffer) {
        // As the C runtime: a null buffer is allocated (at least `size`).
        size_t n = std::max(cwd.size() + 1, static_cast<size_t>(size > 0 ? size : 0));
        buffer = static_cast<char*>(std::malloc(n));
        if (!buffer) return nullptr;
    } else if (size <= 0 || cwd.size() + 1 > static_cast<size_t>(size)) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
    return buffer;
}

int _chdrive(int drive) {
    if (drive < 1 || drive > 26) return -1;
    return plat::kernel::SetCurrentDrive(static_cast<char>('A' + drive - 1)) ? 0 : -1;
}

int _getdrive() { return plat::kernel::CurrentDrive() - 'A' + 1; }

// `info` is the C runtime's diskfree_t: four unsigned values, total
// clusters, free clusters, sectors per cluster, bytes per sector. Clusters
// are 32 KB; counts beyond what an unsigned holds are cut to its maximum.
unsigned _dos_getdiskfree(unsigned drive, void* info) {
    char letter = drive == 0 ? plat::kernel::CurrentDrive() : static_cast<char>('A' + drive - 1);
    if (drive > 26) return 15;
    std::string root = plat::kernel::DriveRoot(letter);
    struct statvfs vfs;
    if (root.empty() || statvfs(root.c_str(), &vfs) != 0) return 15;  // invalid drive
    if (!info) return 0;
    const unsigned long long cluster = 64ull * 512;
    auto clamp = [](unsigned long long v) {
        return static_cast<unsigned>(std::min<unsigned long long>(v, 0xFFFFFFFFull));
    };
    unsigned out[4] = {clamp(static_cast<unsigned long long>(vfs.f_blocks) * vfs.f_frsize / cluster),
                       clamp(static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize / cluster), 64, 512};
    std::memcpy(info, out, sizeof out);
    return 0;
}

int _access(const char* path, int mode) {
    std::string host = plat::HostPath(path);
    if (host.empty()) return -1;
    int m = F_OK;
    if (mode & 2) m |= W_OK;
    if (mode & 4) m |= R_OK;
    return access(host.c_str(), m) == 0 ? 0 : -1;
}
