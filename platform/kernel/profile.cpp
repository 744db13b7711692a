// Private-profile (INI) files.
//
// The file form: lines ended by CR LF (a lone LF or CR is read as a line
// end too); a section starts at a line whose first character is "[", its
// name running to the "]" (or the end of the line); an entry is a line
// "key=value". Blanks and tabs around section names, keys and values are
// not part of them. Lines without "=", lines whose key starts with ";"
// (comments), and lines before the first section are no entries; they are
// kept as they are when the file is written. Section names and keys are
// compared without regard to (ASCII) case; when a section or a key occurs
// twice, the first one counts. A bare file name means the Windows
// directory.
//
// Reading. Each file is parsed once and kept in a cache keyed by its host
// path. Every call first stats the file; the parsed form is used only
// while device, inode, size and modification time (to the nanosecond) are
// those it was read with, so a change made by another program is seen at
// the next call. Because a file system's clock is coarse, a file modified
// less than two seconds before it was read could change again without its
// time moving; such an entry is not trusted: the next call reads the bytes
// again and compares them with those it parsed (no parse unless they
// differ), until the file has been quiet for two seconds. What this process
// writes itself is trusted at once.
//
// Writing. A write changes the parsed form and writes the whole file anew:
// into an unnamed temporary file in the same directory (O_TMPFILE; a
// named ".NAME.PID.N" file where the file system has none), fsync, then a
// rename over the old file and an fsync of the directory. A writer killed
// at any moment leaves the old file or the new one, never a mixture; only
// a kill between naming the finished temporary file and the rename can
// leave that temporary file beside it. A write that changes nothing (the
// same value again, deleting what is not there) does not touch the file.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/internal.h"
#include "kernel/kernel.h"

namespace {

using plat::kernel::LowerAscii;

constexpr int64_t kQuietNs = 2'000'000'000;  // see "Reading" above

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string_view s) { return LowerAscii(std::string(s)); }

// The key of an entry line, and where its "=" is; false for other lines.
bool EntryKey(const std::string& line, std::string_view* key, size_t* eq) {
    if (!line.empty() && line[0] == '[') return false;
    size_t e = line.find('=');
    if (e == std::string::npos) return false;
    std::string_view k = Trim(std::string_view(line).substr(0, e));
    if (k.empty() || k[0] == ';') return false;
    *key = k;
    *eq = e;
    return true;
}

struct Section {
    std::string name;                // trimmed, as written
    std::string header;              // the header line as in the file
    std::vector<std::string> lines;  // body lines, without line ends
    bool indexed = false;
    std::unordered_map<std::string, size_t> keys;  // lower-cased key -> first line

    void Index() {
        if (indexed) return;
        keys.clear();
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string_view k;
            size_t eq;
            if (EntryKey(lines[i], &k, &eq)) keys.emplace(Lower(k), i);
        }
        indexed = true;
    }
    // The line index of a key, or -1.
    long Find(std::string_view key) {
        Index();
        auto it = keys.find(Lower(Trim(key)));
        return it == keys.end() ? -1 : static_cast<long>(it->second);
    }
};

struct Model {
    std::string bytes;                   // what was parsed (or written)
    std::vector<std::string> preamble;   // lines before the first section
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> index;  // lower-cased name -> first section

    void Reindex() {
        index.clear();
        for (size_t i = 0; i < sections.size(); ++i) index.emplace(Lower(sections[i].name), i);
    }
    Section* Find(std::string_view name) {
        auto it = index.find(Lower(Trim(name)));
        return it == index.end() ? nullptr : &sections[it->second];
    }
    bool Empty() const { return preamble.empty() && sections.empty(); }
};

void Parse(Model& m) {
    const std::string& b = m.bytes;
    m.preamble.clear();
    m.sections.clear();
    size_t i = 0, n = b.size();
    while (i < n) {
        size_t j = i;
        while (j < n && b[j] != '\r' && b[j] != '\n') ++j;
        std::string line = b.substr(i, j - i);
        if (j < n && b[j] == '\r' && j + 1 < n && b[j + 1] == '\n') ++j;
        i = j + 1;
        if (!line.empty() && line[0] == '[') {
            Section s;
            size_t close = line.find(']');
            s.name = std::string(Trim(std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            s.header = std::move(line);
            m.sections.push_back(std::move(s));
        } else if (m.sections.empty()) {
            m.preamble.push_back(std::move(line));
        } else {
            m.sections.back().lines.push_back(std::move(line));
        }
    }
    m.Reindex();
}

std::string Serialize(const Model& m) {
    size_t total = 0;
    for (auto& l : m.preamble) total += l.size() + 2;
    for (auto& s : m.sections) {
        total += s.header.size() + 2;
        for (auto& l : s.lines) total += l.size() + 2;
    }
    std::string out;
    out.reserve(total);
    auto put = [&out](const std::string& l) {
        out += l;
        out += "\r\n";
    };
    for (auto& l : m.preamble) put(l);
    for (auto& s : m.sections) {
        put(s.header);
        for (auto& l : s.lines) put(l);
    }
    return out;
}

struct FileKey {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileKey& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
    }
};

FileKey KeyOf(const struct stat& st) {
    FileKey k;
    k.exists = true;
    k.dev = st.st_dev;
    k.ino = st.st_ino;
    k.size = st.st_size;
    k.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return k;
}

int64_t WallNs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct Entry {
    FileKey key;
    bool trusted = false;
    std::unique_ptr<Model> model;
};

struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, Entry> files;
    // Bare names resolved in the Windows directory ("tamboro.ini" may be
    // TAMBORO.INI on the host), so that a read costs a single stat.
    std::unordered_map<std::string, std::string> resolved;
};

Cache& TheCache() {
    static Cache* c = new Cache;  // profile calls may come from static destructors
    return *c;
}

bool ReadAll(int fd, std::string* out) {
    out->clear();
    char buf[65536];
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return true;
        out->append(buf, static_cast<size_t>(r));
    }
}

// The parsed form of the file at `path` as it is now. The cache lock is held.
Model& Current(Cache& c, const std::string& path, bool* exists = nullptr) {
    Entry& e = c.files[path];
    struct stat st;
    FileKey now;
    if (!path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) now = KeyOf(st);
    if (exists) *exists = now.exists;
    if (e.model && e.trusted && e.key == now) return *e.model;
    if (!now.exists) {
        e.model = std::make_unique<Model>();
        e.key = now;
        e.trusted = true;
        return *e.model;
    }
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && fstat(fd, &st) == 0 && ReadAll(fd, &bytes);
    if (fd >= 0) close(fd);
    if (!ok) {
        // Unreadable: every read gives its default; try again next time.
        e.model = std::make_unique<Model>();
        e.key = FileKey{};
        e.trusted = false;
        return *e.model;
    }
    FileKey read = KeyOf(st);
    if (!e.model || e.model->bytes != bytes) {
        e.model = std::make_unique<Model>();
        e.model->bytes = std::move(bytes);
        Parse(*e.model);
    }
    e.key = read;
    e.trusted = WallNs() - read.mtimeNs >= kQuietNs;
    return *e.model;
}

// Replaces the file at `path` by `data` atomically; *key is the new file's.
bool WriteAtomically(const std::string& path, const std::string& data, FileKey* key) {
    static std::atomic<unsigned> counter{0};
    std::string target = path;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buf[PATH_MAX];
        if (realpath(path.c_str(), buf)) target = buf;
    }
    size_t slash = target.rfind('/');
    std::string dir = slash == 0 ? "/" : target.substr(0, slash);
    std::string base = target.substr(slash + 1);
    bool hadMode = stat(target.c_str(), &st) == 0;
    mode_t mode = hadMode ? (st.st_mode & 07777) : 0;

    auto tempName = [&] {
        return dir + "/." + base + "." + std::to_string(getpid()) + "." + std::to_string(counter++);
    };
    std::string temp;
    bool unnamed = true;
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        unnamed = false;
        for (int tries = 0; tries < 100 && fd < 0; ++tries) {
            temp = tempName();
            fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) return false;
        }
        if (fd < 0) return false;
    }
    auto fail = [&] {
        close(fd);
        if (!temp.empty()) unlink(temp.c_str());
        return false;
    };
    if (hadMode && fchmod(fd, mode) != 0) return fail();
    if (!plat::kernel::WriteAll(fd, data.data(), data.size()) || fsync(fd) != 0) return fail();
    if (unnamed) {
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int tries = 0; tries < 100; ++tries) {
            temp = tempName();
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            if (errno != EEXIST) {
                temp.clear();
                return fail();
            }
            temp.clear();
        }
        if (temp.empty()) return fail();
    }
    if (fstat(fd, &st) != 0) return fail();
    if (rename(temp.c_str(), target.c_str()) != 0) return fail();
    close(fd);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    *key = KeyOf(st);
    return true;
}

// The host path a program's file name stands for; the cache lock is held.
std::string PathFor(Cache& c, LPCSTR file) {
    if (!file || !*file) return {};
    if (!plat::kernel::IsBareName(file)) return plat::HostPath(file);
    std::string dir = plat::WindowsDirHost();
    std::string key = dir + "/" + file;
    auto it = c.resolved.find(key);
    if (it != c.resolved.end()) return it->second;
    std::string path = plat::kernel::MatchEntry(dir, file);
    c.resolved.emplace(std::move(key), path);
    return path;
}

// The file a program names, parsed as it is now; *path is its host path.
// A bare name's remembered spelling is asked again when that file is gone.
Model& Open(Cache& c, LPCSTR file, std::string* path) {
    *path = PathFor(c, file);
    bool exists = false;
    Model& m = Current(c, *path, &exists);
    if (exists || path->empty() || !plat::kernel::IsBareName(file)) return m;
    c.resolved.erase(plat::WindowsDirHost() + "/" + file);
    std::string again = PathFor(c, file);
    if (again == *path) return m;
    *path = again;
    return Current(c, *path);
}

// Copies a zero-separated list ending in a double zero; when it does not
// fit, the last name is cut, two zeros end the buffer and the result is
// size - 2, as the interface does.
int CopyList(const std::vector<std::string_view>& items, LPSTR buffer, int size) {
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    size_t cap = static_cast<size_t>(size);
    size_t pos = 0;
    for (std::string_view item : items) {
        if (pos + item.size() + 2 > cap) {
            size_t room = cap - 2 - pos;
            std::memcpy(buffer + pos, item.data(), room);
            buffer[cap - 2] = 0;
            buffer[cap - 1] = 0;
            return size - 2;
        }
        std::memcpy(buffer + pos, item.data(), item.size());
        pos += item.size();
        buffer[pos++] = 0;
    }
    buffer[pos] = 0;
    return static_cast<int>(pos);
}

int CopyText(std::string_view text, LPSTR buffer, int size) {
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    const void* nul = std::memchr(text.data(), 0, n);
    if (nul) n = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// The value of section/key, or false when either is missing.
bool Lookup(Model& m, LPCSTR section, LPCSTR key, std::string_view* value) {
    Section* s = m.Find(section);
    if (!s) return false;
    long i = s->Find(key);
    if (i < 0) return false;
    const std::string& line = s->lines[static_cast<size_t>(i)];
    *value = Trim(std::string_view(line).substr(line.find('=') + 1));
    return true;
}

bool HasAny(const char* s, const char* chars) { return s && std::strpbrk(s, chars); }

// Applies a write to the model; false when it changes nothing.
bool Apply(Model& m, LPCSTR section, LPCSTR key, LPCSTR value) {
    std::string secKey = Lower(Trim(section));
    if (!key) {
        // The whole section goes, every copy of it.
        size_t before = m.sections.size();
        std::erase_if(m.sections, [&](const Section& s) { return Lower(s.name) == secKey; });
        if (m.sections.size() == before) return false;
        m.Reindex();
        return true;
    }
    Section* s = m.Find(section);
    if (!value) {
        if (!s) return false;
        std::string k = Lower(Trim(key));
        size_t before = s->lines.size();
        std::erase_if(s->lines, [&](const std::string& line) {
            std::string_view lk;
            size_t eq;
            return EntryKey(line, &lk, &eq) && Lower(lk) == k;
        });
        if (s->lines.size() == before) return false;
        s->indexed = false;
        return true;
    }
    // Line ends inside a value would break the file's form.
    std::string v(value);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    if (!s) {
        auto& last = m.sections.empty() ? m.preamble : m.sections.back().lines;
        if (!m.Empty() && (last.empty() || !Trim(last.back()).empty())) last.emplace_back();
        Section n;
        n.name = std::string(Trim(section));
        n.header = "[" + std::string(section) + "]";
        n.lines.push_back(std::string(key) + "=" + v);
        m.sections.push_back(std::move(n));
        m.index.emplace(secKey, m.sections.size() - 1);
        return true;
    }
    long i = s->Find(key);
    if (i >= 0) {
        std::string& line = s->lines[static_cast<size_t>(i)];
        size_t eq = line.find('=');
        if (Trim(std::string_view(line).substr(eq + 1)) == std::string_view(v)) return false;
        line = line.substr(0, eq + 1) + v;
        return true;
    }
    // A new key goes after the section's last line that is not blank.
    size_t at = s->lines.size();
    while (at > 0 && Trim(s->lines[at - 1]).empty()) --at;
    s->lines.insert(s->lines.begin() + static_cast<long>(at), std::string(key) + "=" + v);
    s->indexed = false;
    return true;
}

}  // namespace

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
    if (!section || !key || !file) return static_cast<UINT>(defaultValue);
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    std::string path;
    std::string_view v;
    if (!Lookup(Open(c, file, &path), section, key, &v) || v.empty())
        return static_cast<UINT>(defaultValue);
    // Leading digits, as the interface reads them: an optional sign, then
    // digits up to the first other character, in 16 bits (so "70000" is
    // 4464 and "-5" is 65531, which a program storing -5 with "%d" gets
    // back as -5 in its 16-bit int); no digit at all gives 0.
    size_t i = 0;
    bool negative = false;
    if (v[0] == '-' || v[0] == '+') {
        negative = v[0] == '-';
        ++i;
    }
    uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + static_cast<uint32_t>(v[i] - '0');
    if (negative) n = 0u - n;
    return static_cast<UINT>(n & 0xFFFF);
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR file) {
    if (!buffer || size <= 0) return 0;
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    std::string path;
    Model& m = Open(c, file, &path);
    if (!section) {
        std::vector<std::string_view> names;
        for (auto& s : m.sections) {
            if (!s.name.empty() && m.Find(s.name) == &s) names.push_back(s.name);
        }
        return CopyList(names, buffer, size);
    }
    if (!key) {
        std::vector<std::string_view> keys;
        if (Section* s = m.Find(section)) {
            s->Index();
            for (size_t i = 0; i < s->lines.size(); ++i) {
                std::string_view k;
                size_t eq;
                if (EntryKey(s->lines[i], &k, &eq) && s->keys[Lower(k)] == i) keys.push_back(k);
            }
        }
        return CopyList(keys, buffer, size);
    }
    std::string_view v;
    if (!Lookup(m, section, key, &v)) v = defaultValue ? defaultValue : "";
    return CopyText(v, buffer, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!file || !*file) return FALSE;
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!section) {
        // All three null: forget what is cached of the file.
        if (key || value) return FALSE;
        std::string path = PathFor(c, file);
        c.files.erase(path);
        if (plat::kernel::IsBareName(file)) c.resolved.erase(plat::WindowsDirHost() + "/" + file);
        return TRUE;
    }
    if (Trim(section).empty() || HasAny(section, "]\r\n")) return FALSE;
    if (key && (Trim(key).empty() || HasAny(key, "=\r\n") || Trim(key)[0] == ';' || key[0] == '['))
        return FALSE;
    std::string path;
    Model& m = Open(c, file, &path);
    if (path.empty()) return FALSE;
    if (!Apply(m, section, key, value)) return TRUE;
    std::string bytes = Serialize(m);
    FileKey written;
    Entry& e = c.files[path];
    if (!WriteAtomically(path, bytes, &written)) {
        c.files.erase(path);  // the parsed form no longer matches the file
        return FALSE;
    }
    m.bytes = std::move(bytes);
    e.key = written;
    e.trusted = true;
    return TRUE;
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
