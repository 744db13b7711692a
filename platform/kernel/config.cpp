// The platform's own configuration: the environment, then the platform
// settings file in the prefix, then the caller's fallback.
//
// The platform settings file is <prefix>/tamboro.conf, one `KEY=VALUE` a
// line (blanks around both ignored, `#` starts a comment line), holding the
// same keys as the environment, e.g. `TAMBORO_CDROM=sim:/home/me/disc.txt`.
// TAMBORO_ROOT itself can only come from the environment, since it names
// where the file is.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <mutex>

#include "kernel/internal.h"
#include "kernel/kernel.h"

namespace plat {
namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// mkdir -p; quietly does nothing when the directory cannot be made (every
// later use of it then fails in the ordinary way).
void MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string prefix = path.substr(0, i);
            if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return;
        }
    }
}

// Remembers which directories were already made, so that the hot paths
// (every profile read asks for the Windows directory) cost no system call.
}  // namespace

void kernel::EnsureDirectory(const std::string& path) {
    static std::mutex mutex;
    static std::string lastMade[2];
    std::lock_guard<std::mutex> lock(mutex);
    if (path == lastMade[0] || path == lastMade[1]) return;
    MakeDirs(path);
    lastMade[1] = lastMade[0];
    lastMade[0] = path;
}

namespace {

// A few lines of settings; anything far larger is not such a file.
constexpr size_t kConfigFileLimit = 64 * 1024;

std::string ConfigFileValue(const std::string& root, const char* key) {
    const std::string path = root + "/tamboro.conf";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};  // no settings file: none set
    std::string text, error;
    if (!ReadWholeFile(path, kConfigFileLimit, &text, &error))
        ConfigFailure("the platform settings file " + error);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        if (Trim(t.substr(0, eq)) == key) return Trim(t.substr(eq + 1));
    }
    return {};
}

std::string RootFromEnvironment() {
    const char* r = std::getenv("TAMBORO_ROOT");
    if (r && *r) return r;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/tamboro";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/tamboro";
}

}  // namespace

std::string Config(const char* key, const char* fallback) {
    if (!key) return fallback ? fallback : "";
    const char* env = std::getenv(key);
    if (env && *env) return env;
    if (std::string(key) != "TAMBORO_ROOT") {
        std::string v = ConfigFileValue(RootFromEnvironment(), key);
        if (!v.empty()) return v;
    }
    return fallback ? fallback : "";
}

std::string RootDir() {
    std::string root = RootFromEnvironment();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    kernel::EnsureDirectory(root);
    return root;
}

std::string WindowsDirHost() {
    std::string dir = RootDir() + "/drive_c/WINDOWS";
    kernel::EnsureDirectory(dir);
    return dir;
}

std::string kernel::ExecutablePath() {
    static const std::string path = [] {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

std::string ExecutableDir() {
    static const std::string dir = [] {
        const std::string& p = kernel::ExecutablePath();
        size_t slash = p.rfind('/');
        return slash == 0 || slash == std::string::npos ? std::string("/") : p.substr(0, slash);
    }();
    return dir;
}

std::string ProgramName() {
    static const std::string name = [] {
        std::string p = kernel::ExecutablePath();
        if (p.empty()) p = "program";
        std::string base = p.substr(p.rfind('/') + 1);
        base = kernel::UpperAscii(base);
        // A program built for the host has no extension; it is still an
        // ".EXE" to the programs and to WinExec.
        if (base.find('.') == std::string::npos) base += ".EXE";
        return base;
    }();
    return name;
}

}  // namespace plat
