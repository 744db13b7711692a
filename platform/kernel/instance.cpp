// Instances and programs: the previous-instance lock, WinExec, and the
// small KERNEL services about the running program.
//
// The instance lock is an flock on <prefix>/locks/<PROGRAM>.lock, held for
// the life of the process (the descriptor is never closed, and not passed
// on to programs it starts). A second process of the same program finds
// it taken and so has a previous instance; the lock goes when the process
// ends, however it ends.
//
// WinExec starts, in this order: a program built into the platform (the
// platform's own, such as Program Manager, or one a test registered) whose
// registered name matches the first word without regard to case, with or
// without ".EXE" and whatever directory precedes it; else a host
// executable named by its DOS path (a bare name is searched for like
// OpenFile's, ".EXE" added or taken away when that finds it). The rest of
// the command line, split on blanks, becomes its arguments; no shell is
// ever involved. The started process is detached (it is not the
// caller's child), so it leaves no zombie behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/internal.h"
#include "kernel/kernel.h"

namespace plat {
namespace {

// The instance handle the entry point (host/main.cpp) gives WinMain.
constexpr uint16_t kThisInstance = 0x0100;

struct Locks {
    std::mutex mutex;
    std::map<std::string, std::pair<pid_t, int>> held;  // name -> (holder, fd)
};

Locks& TheLocks() {
    static Locks* l = new Locks;
    return *l;
}

struct Builtins {
    std::mutex mutex;
    std::map<std::string, std::function<bool(const char*)>> programs;  // upper case, no ".EXE"
};

Builtins& TheBuiltins() {
    static Builtins* b = new Builtins;
    return *b;
}

std::string ProgramKey(std::string name) {
    size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    name = kernel::UpperAscii(name);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".EXE") == 0) name.resize(name.size() - 4);
    return name;
}

std::vector<std::string> SplitBlanks(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The host file a DOS program name stands for, or empty.
std::string FindExecutable(const std::string& name) {
    std::vector<std::string> names{name};
    std::string upper = kernel::UpperAscii(name);
    size_t dot = name.find_last_of('.');
    size_t sep = name.find_last_of("\\/:");
    bool hasExt = dot != std::string::npos && (sep == std::string::npos || dot > sep);
    if (!hasExt) names.push_back(name + ".EXE");
    else if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".EXE") == 0)
        names.push_back(name.substr(0, name.size() - 4));
    for (const std::string& n : names)
        if (std::string host = kernel::SearchFile(n.c_str()); !host.empty()) return host;
    return {};
}

// Error numbers of WinExec.
constexpr UINT kFileNotFound = 2;
constexpr UINT kPathNotFound = 3;
constexpr UINT kInvalidExe = 11;
constexpr UINT kStarted = 33;

UINT StartHost(const std::string& host, const std::vector<std::string>& args) {
    if (access(host.c_str(), X_OK) != 0) return kInvalidExe;
    std::vector<std::string> storage;
    storage.push_back(host);
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return 0;
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return 0;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execv(argv[0], argv.data());
            int e = errno;
            ssize_t ignored = write(report[1], &e, sizeof e);
            (void)ignored;
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    if (n == static_cast<ssize_t>(sizeof err)) return err == ENOENT ? kFileNotFound : kInvalidExe;
    return kStarted;
}

}  // namespace

bool AcquireInstanceLock(const std::string& programName) {
    std::string key = kernel::UpperAscii(programName);
    for (char& c : key)
        if (c == '/' || c == '\\') c = '_';
    Locks& l = TheLocks();
    std::lock_guard<std::mutex> lock(l.mutex);
    auto it = l.held.find(key);
    // Held by this very process already (a copy made by fork does not
    // count: that process must find the lock taken by its parent).
    if (it != l.held.end() && it->second.first == getpid()) return false;
    std::string dir = RootDir() + "/locks";
    kernel::EnsureDirectory(dir);
    int fd = open((dir + "/" + key + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;  // no lock to be had: the program runs as the first one
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool taken = errno == EWOULDBLOCK;  // before close can touch errno
        close(fd);
        return taken;
    }
    l.held[key] = {getpid(), fd};
    return false;
}

void RegisterBuiltinProgram(const std::string& name, std::function<bool(const char* args)> start,
                            bool replace) {
    Builtins& b = TheBuiltins();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!replace && b.programs.count(ProgramKey(name))) return;
    b.programs[ProgramKey(name)] = std::move(start);
}

}  // namespace plat

UINT WinExec(LPCSTR commandLine, UINT) {
    if (!commandLine) return plat::kFileNotFound;
    std::string line(commandLine);
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) return plat::kFileNotFound;
    size_t e = line.find_first_of(" \t", b);
    std::string program = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    std::string rest;
    if (e != std::string::npos) {
        size_t r = line.find_first_not_of(" \t", e);
        if (r != std::string::npos) rest = line.substr(r);
    }

    static std::once_flag platformPrograms;
    std::call_once(platformPrograms, plat::RegisterPlatformPrograms);
    std::function<bool(const char*)> start;
    {
        plat::Builtins& bi = plat::TheBuiltins();
        std::lock_guard<std::mutex> lock(bi.mutex);
        auto it = bi.programs.find(plat::ProgramKey(program));
        if (it != bi.programs.end()) start = it->second;
    }
    if (start) return start(rest.c_str()) ? plat::kStarted : 0;

    std::string host = plat::FindExecutable(program);
    if (host.empty()) {
        // "Path not found" when the directory named is not there.
        size_t sep = program.find_last_of("\\/");
        if (sep != std::string::npos) {
            std::string dir = plat::HostPath(program.substr(0, sep + 1).c_str());
            struct stat st;
            if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return plat::kPathNotFound;
        }
        return plat::kFileNotFound;
    }
    return plat::StartHost(host, plat::SplitBlanks(rest));
}

HTASK GetCurrentTask() { return HTASK(static_cast<uint16_t>(plat::kThisInstance)); }

// Other programs of the platform run in their own processes or, built in,
// on this thread; a yield only lets the host's other threads run.
void Yield() { std::this_thread::yield(); }

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}

// Windows 3.10 on DOS 5.0: low word 3 and 10, high word 5.0.
DWORD GetVersion() { return 0x05000A03u; }

// Protected mode, 386 enhanced mode, a 486 with its coprocessor.
DWORD GetWinFlags() { return 0x0001u | 0x0008u | 0x0020u | 0x0400u; }

int GetModuleFileName(HINSTANCE, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string host = plat::kernel::ExecutablePath();
    if (host.empty()) host = plat::ExecutableDir();
    std::string dos = plat::kernel::UpperAscii(plat::DosPath(host));
    size_t len = std::min(dos.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, dos.data(), len);
    buffer[len] = 0;
    return static_cast<int>(len);
}

HINSTANCE GetModuleHandle(LPCSTR name) {
    if (!name || plat::ProgramKey(name) == plat::ProgramKey(plat::ProgramName()))
        return HINSTANCE(plat::kThisInstance);
    return HINSTANCE();
}

void FatalAppExit(UINT, LPCSTR message) {
    std::fprintf(stderr, "%s: %s\n", plat::ProgramName().c_str(), message ? message : "fatal error");
    std::fflush(nullptr);
    std::_Exit(1);
}
