// DOS paths on the host.
//
// Drives: C: is <prefix>/drive_c; A: is the directory holding the running
// executable when that lies outside C: (the installation disk); Z: is the
// host's root. No other letter exists.
//
// Each component of a DOS path is matched without regard to case against
// what exists on the host; a component that matches nothing (a file about
// to be created) keeps the spelling the program gave. The programs' names
// are ANSI (code page 1252), the host's UTF-8: a component is made UTF-8
// on its way to the host and back to ANSI on its way to the program; a
// host name the code page cannot show is given to the program as its own
// bytes, which lead back to it. Both '\' and '/'
// separate components, and "." and ".." are resolved before the host is
// asked, so a path can never climb above its drive's root.
//
// The current drive and each drive's current directory are the process's
// own DOS state; the host's working directory is never changed. At start
// the current directory is the host's working directory seen as a DOS path
// (a program started from a directory finds its files there first), or the
// root of C: when no drive holds it.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "kernel/internal.h"
#include "kernel/kernel.h"

namespace plat {
namespace kernel {
namespace {

std::string CanonicalOrSelf(const std::string& p) {
    char buf[PATH_MAX];
    if (realpath(p.c_str(), buf)) return buf;
    return p;
}

bool IsUnder(const std::string& path, const std::string& root, std::string* rest) {
    if (root == "/") {
        if (path.empty() || path[0] != '/') return false;
        *rest = path.substr(1);
        return true;
    }
    if (path.compare(0, root.size(), root) != 0) return false;
    if (path.size() == root.size()) {
        rest->clear();
        return true;
    }
    if (path[root.size()] != '/') return false;
    *rest = path.substr(root.size() + 1);
    return true;
}

std::string CRoot() {
    std::string root = RootDir() + "/drive_c";
    EnsureDirectory(root);
    return root;
}

// The executable's directory is drive A: unless it lies inside C:.
std::string ARoot() {
    std::string exe = ExecutableDir();
    std::string rest;
    std::string c = CanonicalOrSelf(CRoot());
    if (IsUnder(exe, c, &rest) || IsUnder(exe, CRoot(), &rest)) return {};
    return exe;
}

struct DosState {
    std::mutex mutex;
    bool ready = false;
    char drive = 'C';
    std::string dirs[26];  // "\" or "\A\B"
};

DosState& State() {
    static DosState s;
    return s;
}

void SplitInto(const std::string& text, std::vector<std::string>* out) {
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = text.find('\\', i);
        if (j == std::string::npos) j = text.size();
        std::string c = text.substr(i, j - i);
        if (c.empty() || c == ".") {
        } else if (c == "..") {
            if (!out->empty()) out->pop_back();
        } else {
            out->push_back(c);
        }
        i = j + 1;
    }
}

// Lazily fixes the starting current directory; the caller holds the lock.
void Ready(DosState& s) {
    if (s.ready) return;
    s.ready = true;
    for (auto& d : s.dirs) d = "\\";
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return;
    std::string dos = DosPath(buf);
    if (dos.size() < 3) return;
    s.drive = dos[0];
    s.dirs[dos[0] - 'A'] = dos.substr(2);
}

}  // namespace

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string DriveRoot(char drive) {
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    switch (drive) {
        case 'C': return CRoot();
        case 'A': return ARoot();
        case 'Z': return "/";
        default: return {};
    }
}

char CurrentDrive() {
    DosState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    Ready(s);
    return s.drive;
}

bool SetCurrentDrive(char drive) {
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    if (DriveRoot(drive).empty()) return false;
    DosState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    Ready(s);
    s.drive = drive;
    return true;
}

std::string CurrentDirectory(char drive) {
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    if (drive < 'A' || drive > 'Z') return "\\";
    DosState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    Ready(s);
    return s.dirs[drive - 'A'];
}

void SetCurrentDirectory(char drive, const std::string& dir) {
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    if (drive < 'A' || drive > 'Z') return;
    DosState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    Ready(s);
    s.dirs[drive - 'A'] = dir.empty() ? "\\" : dir;
}

bool IsBareName(const char* name) {
    return name && !std::strpbrk(name, "\\/:");
}

bool SplitDosPath(const char* path, char* drive, std::vector<std::string>* components) {
    if (!path) return false;
    std::string p(path);
    for (char& c : p)
        if (c == '/') c = '\\';
    char d;
    if (p.size() >= 2 && p[1] == ':' &&
        ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
        d = static_cast<char>(p[0] & ~0x20);
        p.erase(0, 2);
    } else {
        d = CurrentDrive();
    }
    if (DriveRoot(d).empty()) return false;
    components->clear();
    if (p.empty() || p[0] != '\\') SplitInto(CurrentDirectory(d), components);
    SplitInto(p, components);
    *drive = d;
    return true;
}

std::string MatchEntry(const std::string& hostDir, const std::string& name) {
    std::string base = hostDir == "/" ? "/" : hostDir + "/";
    // The name is ANSI; the host's is UTF-8. A name the code page cannot
    // show comes back as the host's own bytes (DosPath), so those are tried
    // as they stand too.
    std::string host = AnsiToUtf8(name);
    struct stat st;
    if (lstat((base + host).c_str(), &st) == 0) return base + host;
    if (host != name && lstat((base + name).c_str(), &st) == 0) return base + name;
    DIR* d = opendir(hostDir.c_str());
    if (!d) return base + host;
    std::string best;
    while (dirent* e = readdir(d)) {
        // Several spellings may match on a case-sensitive host; the
        // smallest one wins so that every run picks the same file.
        if (lstrcmpi(HostNameToAnsi(e->d_name).c_str(), name.c_str()) == 0 && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    closedir(d);
    return base + (best.empty() ? host : best);
}

}  // namespace kernel

std::string HostPath(const char* dosPath) {
    char drive;
    std::vector<std::string> comps;
    if (!dosPath || !kernel::SplitDosPath(dosPath, &drive, &comps)) return {};
    std::string path = kernel::DriveRoot(drive);
    for (const std::string& c : comps) path = kernel::MatchEntry(path, c);
    return path;
}

std::string DosPath(const std::string& hostPath) {
    if (hostPath.empty()) return {};
    std::filesystem::path p(hostPath);
    if (p.is_relative()) {
        char buf[PATH_MAX];
        if (!getcwd(buf, sizeof buf)) return {};
        p = std::filesystem::path(buf) / p;
    }
    std::string norm = p.lexically_normal().string();
    while (norm.size() > 1 && norm.back() == '/') norm.pop_back();
    // Each host name as the programs spell it (HostNameToAnsi).
    auto dos = [](char drive, const std::string& rest) {
        std::string out = std::string(1, drive) + ":\\";
        size_t i = 0;
        while (i < rest.size()) {
            size_t j = rest.find('/', i);
            if (j == std::string::npos) j = rest.size();
            if (i) out += '\\';
            out += kernel::HostNameToAnsi(rest.substr(i, j - i));
            i = j + 1;
        }
        return out;
    };
    std::string rest;
    for (char drive : {'C', 'A'}) {
        std::string root = kernel::DriveRoot(drive);
        if (root.empty()) continue;
        if (kernel::IsUnder(norm, root, &rest)) return dos(drive, rest);
        std::string canon = kernel::CanonicalOrSelf(root);
        if (canon != root && kernel::IsUnder(norm, canon, &rest)) return dos(drive, rest);
    }
    if (kernel::IsUnder(norm, "/", &rest)) return dos('Z', rest);
    return {};
}

}  // namespace plat

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    plat::WindowsDirHost();
    static const char dir[] = "C:\\WINDOWS";
    UINT len = sizeof dir - 1;
    if (!buffer || size < len + 1) return len + 1;
    std::memcpy(buffer, dir, len + 1);
    return len;
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    plat::kernel::EnsureDirectory(plat::WindowsDirHost() + "/SYSTEM");
    static const char dir[] = "C:\\WINDOWS\\SYSTEM";
    UINT len = sizeof dir - 1;
    if (!buffer || size < len + 1) return len + 1;
    std::memcpy(buffer, dir, len + 1);
    return len;
}
