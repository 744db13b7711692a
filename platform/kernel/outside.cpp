// Input from outside the programs: files read whole (the automation script,
// the simulated disc, the platform settings file) within a limit, outside
// text made fit to quote in a message, and the stop for a setting that
// cannot be used.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "kernel/kernel.h"

namespace plat {

namespace {

std::string SizeText(size_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

// The length of the well-formed UTF-8 character at `p` (at most `n` bytes
// there) that is no control character, or 0.
size_t Utf8Length(const unsigned char* p, size_t n) {
    size_t len = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 ? 2 : 0;
    if (len == 0 || p[0] > 0xF4 || len > n) return 0;
    for (size_t i = 1; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    if (len == 2 && p[0] == 0xC2 && p[1] < 0xA0) return 0;  // U+0080..U+009F, the C1 controls
    if (len == 3 && p[0] == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (len == 3 && p[0] == 0xED && p[1] >= 0xA0) return 0; // surrogates
    if (len == 4 && p[0] == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (len == 4 && p[0] == 0xF4 && p[1] >= 0x90) return 0; // past U+10FFFF
    return len;
}

// Where opening `path` to write makes the file when it is not there: a
// link to a missing file makes it where the link points (a chain of links
// followed; a loop is ELOOP from stat).
std::string WhereMade(const std::string& path) {
    std::string made = path;
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        ssize_t n = readlink(made.c_str(), target, sizeof target - 1);
        if (n <= 0) break;
        target[n] = '\0';
        size_t slash = made.rfind('/');
        made = target[0] == '/' || slash == std::string::npos ? std::string(target) : made.substr(0, slash + 1) + target;
    }
    return made;
}

// Where a file opened for writing at `path` is (links followed, made
// where a link to a missing file points), as a key two spellings of one
// file share: its device and inode when it is there, else its directory's
// and its name. Empty when that cannot be known.
std::string OutputPlace(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    const std::string made = WhereMade(path);
    size_t slash = made.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : made.substr(0, slash);
    if (stat(dir.c_str(), &st) != 0) return "";
    return "dir " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + made.substr(slash + 1);
}

// Why `path` cannot take what a program writes, or "".
std::string OutputProblem(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a directory";
        if (S_ISFIFO(st.st_mode)) return "is a pipe";
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
        if (!S_ISREG(st.st_mode)) return "is not a regular file";
        // Opened, not changed: what it holds is replaced only when written.
        int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return std::string("cannot be written (") + std::strerror(errno) + ")";
        bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        close(fd);
        return regular ? "" : "is not a regular file";
    }
    if (errno != ENOENT) return std::string("cannot be looked at (") + std::strerror(errno) + ")";
    // To be made: its directory must take it (for a link, the directory it
    // points into).
    const std::string made = WhereMade(path);
    size_t slash = made.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : made.substr(0, slash);
    if (stat(dir.c_str(), &st) != 0) return std::string("cannot be made (") + std::strerror(errno) + ")";
    if (!S_ISDIR(st.st_mode)) return std::string("cannot be made (") + std::strerror(ENOTDIR) + ")";
    if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::string("cannot be made (") + std::strerror(errno) + ")";
    return "";
}

}  // namespace

void CheckOutputSetting(const char* key) {
    std::string path = Config(key);
    if (path.empty()) return;
    std::string why = OutputProblem(path);
    if (!why.empty())
        ConfigFailure(std::string(key) + ": " + Printable(path) + " " + why +
                      "; it must be a regular file, or one that can be made");
    // The outputs checked before this one: none may be the same file (the
    // device log's lines would run through the audio file, and the other
    // way round).
    static std::vector<std::pair<std::string, std::string>> checked;  // setting, place
    const std::string place = OutputPlace(path);
    for (const auto& [other, at] : checked)
        if (!place.empty() && at == place && other != key)
            ConfigFailure(std::string(key) + ": " + Printable(path) + " is the file of " + other +
                          " too; each must have a file of its own");
    checked.emplace_back(key, place);
}

bool ReadWholeFile(const std::string& path, size_t limit, std::string* text, std::string* error) {
    text->clear();
    // Not blocking on a FIFO or a device that never answers: the checks
    // below turn those away before anything is read.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = Printable(path) + (S_ISDIR(st.st_mode) ? ": is a directory, not a file"
                                                         : ": is not a regular file (a device or a pipe?)");
        close(fd);
        return false;
    }
    auto tooLarge = [&] {
        *error = Printable(path) + ": larger than " + SizeText(limit) + ", too large to be what it should be";
        close(fd);
        text->clear();
        return false;
    };
    if (static_cast<unsigned long long>(st.st_size) > limit) return tooLarge();
    // Read to the limit and one byte past it, whatever the size said (files
    // under /proc say 0, and a file may grow while it is read).
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = Printable(path) + ": " + std::strerror(errno);
            close(fd);
            text->clear();
            return false;
        }
        if (n == 0) break;
        text->append(buffer, static_cast<size_t>(n));
        if (text->size() > limit) return tooLarge();
    }
    close(fd);
    return true;
}

std::string Printable(std::string_view text) {
    constexpr size_t kMost = 200;  // bytes of the text shown; the rest is "..."
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = std::min(text.size(), kMost);
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (size_t len = c >= 0x80 ? Utf8Length(p + i, n - i) : 0) {
            out.append(text.data() + i, len);
            i += len;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        }
    }
    if (text.size() > kMost) out += "...";
    return out;
}

void ConfigFailure(const std::string& message) {
    // Every message about a setting starts with its name; a value that came
    // from the settings file is said to have come from there.
    size_t n = 0;
    while (n < message.size() && (std::isupper(static_cast<unsigned char>(message[n])) || message[n] == '_')) ++n;
    std::string where;
    if (n > 8 && message.starts_with("TAMBORO_")) where = kernel::ConfigOrigin(message.substr(0, n));
    if (!where.empty()) where = " (set in " + Printable(where) + ")";
    std::fprintf(stderr, "%s: %s%s\n", ProgramName().c_str(), message.c_str(), where.c_str());
    // Stop at once: every open file is flushed, but no static object is
    // torn down under whatever the program had half set up.
    std::fflush(nullptr);
    std::_Exit(2);
}

}  // namespace plat
