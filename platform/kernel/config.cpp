// The platform's own configuration: the environment, then the platform
// settings file in the prefix, then the caller's fallback.
//
// The platform settings file is <prefix>/tamboro.conf, one `KEY=VALUE` a
// line (blanks around both ignored), holding the same keys as the
// environment, e.g. `TAMBORO_CDROM=sim:/home/me/disc.txt`. A line whose
// first character that is no blank is `#` is a comment, and so is the rest
// of a line from a `#` that follows a blank (`TAMBORO_SCALE=2  # mine`).
// Any other line, and a key that is no setting, stops the program naming
// the file and the line. TAMBORO_ROOT itself can only come from the
// environment, since it names where the file is.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <vector>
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

// The keys the settings file may hold: every setting read through Config
// but TAMBORO_ROOT, which names where the file is.
constexpr const char* kFileKeys[] = {"TAMBORO_HOST",    "TAMBORO_SCRIPT", "TAMBORO_SCREEN", "TAMBORO_SCALE",
                                     "TAMBORO_DESKTOP", "TAMBORO_CDROM",  "TAMBORO_AUX",    "TAMBORO_DEVLOG",
                                     "TAMBORO_AUDIO"};

std::string KnownKeys() {
    std::string out;
    for (const char* k : kFileKeys) out += (out.empty() ? "" : ", ") + std::string(k);
    return out;
}

std::string SettingsFilePath(const std::string& root) { return root + "/tamboro.conf"; }

// The settings file of the prefix, read and checked whole once per process
// (the settings are taken at start: an edit made while the program runs
// counts from its next start, and cannot stop it midway); a missing one
// holds nothing. A file that cannot be used stops the program.
const std::vector<kernel::ConfigEntry>& SettingsFile(const std::string& root) {
    static std::mutex mutex;
    static std::map<std::string, std::vector<kernel::ConfigEntry>> read;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = read.find(root);
    if (it != read.end()) return it->second;
    const std::string path = SettingsFilePath(root);
    std::vector<kernel::ConfigEntry> entries;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 || errno != ENOENT) {  // no settings file: none set
        std::string text, error;
        if (!ReadWholeFile(path, kConfigFileLimit, &text, &error))
            ConfigFailure("the platform settings file " + error);
        if (!kernel::ParseConfigFile(text, &entries, &error))
            ConfigFailure("the platform settings file " + Printable(path) + ", " + error);
    }
    return read.emplace(root, std::move(entries)).first->second;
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

bool kernel::ParseConfigFile(const std::string& text, std::vector<ConfigEntry>* entries, std::string* error) {
    entries->clear();
    size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark some editors write
    for (int number = 1; at < text.size(); ++number) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        auto bad = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why + ": '" + Printable(Trim(line)) + "'";
            return false;
        };
        if (line.find('\0') != std::string::npos) return bad("not a line of text");
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) return bad("not KEY=VALUE, a # comment or blank");
        ConfigEntry e;
        e.key = Trim(t.substr(0, eq));
        e.value = t.substr(eq + 1);
        // A "#" after a blank starts a note to the end of the line; one
        // within a word (a file named "disc#2.txt") is part of the value.
        for (size_t i = 0; i < e.value.size(); ++i)
            if (e.value[i] == '#' && (i == 0 || e.value[i - 1] == ' ' || e.value[i - 1] == '\t')) {
                e.value.resize(i);
                break;
            }
        e.value = Trim(e.value);
        e.line = number;
        if (e.key == "TAMBORO_ROOT") return bad("TAMBORO_ROOT can only be set in the environment (it says where this file is)");
        if (std::find(std::begin(kFileKeys), std::end(kFileKeys), e.key) == std::end(kFileKeys))
            return bad("unknown setting '" + Printable(e.key) + "' (the settings are " + KnownKeys() + ")");
        entries->push_back(std::move(e));
    }
    return true;
}

std::string Config(const char* key, const char* fallback) {
    if (!key) return fallback ? fallback : "";
    const char* env = std::getenv(key);
    if (env && *env) return env;
    if (std::string(key) != "TAMBORO_ROOT") {
        // The first line that sets the key, as the environment would.
        for (const auto& e : SettingsFile(RootFromEnvironment()))
            if (e.key == key && !e.value.empty()) return e.value;
    }
    return fallback ? fallback : "";
}

std::string kernel::ConfigOrigin(const std::string& key) {
    const char* env = std::getenv(key.c_str());
    if ((env && *env) || key == "TAMBORO_ROOT") return {};
    std::string root = RootFromEnvironment();
    for (const auto& e : SettingsFile(root))
        if (e.key == key && !e.value.empty()) return SettingsFilePath(root) + ", line " + std::to_string(e.line);
    return {};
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
