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
// while the file's state is the one it was read in (profile_store.cpp says
// how a change is known exactly), so a change made by another program is
// seen at the next call. A UTF-8 byte-order mark at the start of the file
// is read past and written again.
//
// Writing. A write reads the file as it is now, changes the parsed form
// and writes the whole file anew (profile_store.cpp), other writers of the
// file kept out meanwhile: a reader sees the old file or the new one, never
// a mixture, and no write that returned TRUE is lost to another's. A file that cannot be read, or that its user may not write, is
// never replaced: the write fails, and the platform says once on stderr
// which file and why (the interface's result is all a program sees). A
// write that changes nothing (the same value again, deleting what is not
// there) does not touch the file.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/internal.h"
#include "kernel/kernel.h"
#include "kernel/profile_store.h"

namespace {

using plat::kernel::profile::FileKey;
using plat::kernel::profile::Found;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

char LowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Names (sections, keys) are the same without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerByte(a[i]) != LowerByte(b[i])) return false;
    return true;
}

// A hash of names by their lower-case form, looked up by any string_view
// (no lower-cased copy is made for a lookup).
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const {
        uint64_t h = 14695981039346656037ull;
        for (char c : s) h = (h ^ static_cast<unsigned char>(LowerByte(c))) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};
using NameIndex = std::unordered_map<std::string, size_t, NameHash, NameEqual>;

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

// Calls line(begin, end, next) for each line of bytes [from, to) of `b`:
// the line is [begin, end), the next one starts at `next`.
template <typename F>
void ForEachLine(const std::string& b, size_t from, size_t to, F line) {
    size_t i = from;
    while (i < to) {
        const char* p = b.data() + i;
        size_t j = i;
        while (j < to && *p != '\r' && *p != '\n') ++j, ++p;
        size_t next = j + 1;
        if (j < to && b[j] == '\r' && j + 1 < to && b[j + 1] == '\n') ++next;
        line(i, j, next);
        i = next;
    }
}

struct Section {
    std::string name;    // trimmed, as written
    std::string header;  // the header line as in the file
    // The body is read from the file's bytes on first use: a file of
    // thousands of sections is parsed only as far as its headers, and a
    // read touches only the section it asks for.
    const std::string* source = nullptr;  // the parsed bytes, while the body is unread
    size_t bodyBegin = 0, bodyEnd = 0;
    // A section of a few lines is searched line by line (a disc section
    // holds some twenty); a longer one gets a hash of its keys on first use.
    static constexpr size_t kSearchedLines = 32;
    bool indexed = false;
    NameIndex keys;  // key -> first line

    // The body lines, without line ends.
    std::vector<std::string>& Lines() {
        if (source) {
            ForEachLine(*source, bodyBegin, bodyEnd,
                        [&](size_t b, size_t e, size_t) { body_.emplace_back(*source, b, e - b); });
            source = nullptr;
        }
        return body_;
    }
    void Index() {
        if (indexed) return;
        keys.clear();
        auto& lines = Lines();
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string_view k;
            size_t eq;
            if (EntryKey(lines[i], &k, &eq)) keys.emplace(std::string(k), i);
        }
        indexed = true;
    }
    // The line index of a key's first entry, or -1.
    long Find(std::string_view key) {
        key = Trim(key);
        auto& lines = Lines();
        if (lines.size() <= kSearchedLines) {
            for (size_t i = 0; i < lines.size(); ++i) {
                std::string_view k;
                size_t eq;
                if (EntryKey(lines[i], &k, &eq) && SameName(k, key)) return static_cast<long>(i);
            }
            return -1;
        }
        Index();
        auto it = keys.find(key);
        return it == keys.end() ? -1 : static_cast<long>(it->second);
    }

private:
    std::vector<std::string> body_;
};

struct Model {
    std::string bytes;                   // what was parsed (or written)
    bool byteOrderMark = false;          // the file starts with one
    std::vector<std::string> preamble;   // lines before the first section
    std::vector<Section> sections;
    NameIndex index;  // name -> first section

    void Reindex() {
        index.clear();
        index.reserve(sections.size());
        for (size_t i = 0; i < sections.size(); ++i) index.emplace(sections[i].name, i);
    }
    Section* Find(std::string_view name) {
        auto it = index.find(Trim(name));
        return it == index.end() ? nullptr : &sections[it->second];
    }
    bool Empty() const { return preamble.empty() && sections.empty(); }
};

// The headers and the preamble; the bodies wait for their first use. A
// header is a line starting with "[": after the preamble, only the "["
// bytes are looked at, each one at a line's start taken.
void Parse(Model& m) {
    const std::string& b = m.bytes;
    m.preamble.clear();
    m.sections.clear();
    m.byteOrderMark = std::string_view(b).starts_with(kByteOrderMark);
    const size_t start = m.byteOrderMark ? kByteOrderMark.size() : 0, n = b.size();
    size_t at = start;  // where the next header may start
    // The preamble: whole lines up to the first header.
    while (at < n && b[at] != '[') {
        size_t end = at;
        while (end < n && b[end] != '\r' && b[end] != '\n') ++end;
        m.preamble.emplace_back(b, at, end - at);
        at = end < n && b[end] == '\r' && end + 1 < n && b[end + 1] == '\n' ? end + 2 : end + 1;
    }
    while (at < n) {
        // A header at `at`: its line runs to the next line end.
        size_t end = at;
        while (end < n && b[end] != '\r' && b[end] != '\n') ++end;
        size_t next = end;
        if (next < n) next += b[next] == '\r' && next + 1 < n && b[next + 1] == '\n' ? 2 : 1;
        Section s;
        std::string_view line(b.data() + at, end - at);
        size_t close = line.find(']');
        s.name = std::string(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
        s.header = std::string(line);
        s.source = &b;
        s.bodyBegin = next;
        // The next "[" that starts a line ends the body.
        size_t from = next;
        for (;;) {
            const void* hit = from < n ? std::memchr(b.data() + from, '[', n - from) : nullptr;
            if (!hit) {
                from = n;
                break;
            }
            from = static_cast<size_t>(static_cast<const char*>(hit) - b.data());
            if (from == next || b[from - 1] == '\r' || b[from - 1] == '\n') break;
            ++from;
        }
        s.bodyEnd = from;
        m.sections.push_back(std::move(s));
        at = from;
    }
    m.Reindex();
}

// The whole file (every body read first).
std::string Serialize(Model& m) {
    size_t total = kByteOrderMark.size();
    for (auto& l : m.preamble) total += l.size() + 2;
    for (auto& s : m.sections) {
        total += s.header.size() + 2;
        for (auto& l : s.Lines()) total += l.size() + 2;
    }
    std::string out;
    out.reserve(total);
    if (m.byteOrderMark) out += kByteOrderMark;
    auto put = [&out](const std::string& l) {
        out += l;
        out += "\r\n";
    };
    for (auto& l : m.preamble) put(l);
    for (auto& s : m.sections) {
        put(s.header);
        for (auto& l : s.Lines()) put(l);
    }
    return out;
}

struct Entry {
    FileKey key;
    bool trusted = false;
    std::unique_ptr<Model> model;
    Found found = Found::Missing;
    std::string why;  // why it could not be read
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

// The parsed form of the file at `path` as it is now. The cache lock is held.
Model& Current(Cache& c, const std::string& path) {
    Entry& e = c.files[path];
    FileKey now = path.empty() ? FileKey{} : plat::kernel::profile::KeyNow(path);
    if (e.model && e.trusted && e.key == now) return *e.model;
    std::string bytes;
    FileKey key;
    bool trusted = false;
    e.found = path.empty() ? Found::Missing : plat::kernel::profile::ReadFile(path, &bytes, &key, &trusted, &e.why);
    if (e.found != Found::Read) {
        // Missing: every read gives its default until the file appears.
        // Unreadable: the same, and asked again at every call.
        e.model = std::make_unique<Model>();
        e.key = FileKey{};
        e.trusted = e.found == Found::Missing;
        return *e.model;
    }
    if (!e.model || e.model->bytes != bytes) {
        e.model = std::make_unique<Model>();
        e.model->bytes = std::move(bytes);
        Parse(*e.model);
    }
    e.key = key;
    e.trusted = trusted;
    return *e.model;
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
    Model& m = Current(c, *path);
    if (c.files[*path].found != Found::Missing || path->empty() || !plat::kernel::IsBareName(file)) return m;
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
    size_t pos = 0;  // at most cap - 1: a whole name leaves room for the final zero
    for (std::string_view item : items) {
        if (pos + item.size() + 2 > cap) {
            size_t room = pos < cap - 2 ? cap - 2 - pos : 0;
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
    const std::string& line = s->Lines()[static_cast<size_t>(i)];
    *value = Trim(std::string_view(line).substr(line.find('=') + 1));
    return true;
}

bool HasAny(const char* s, const char* chars) { return s && std::strpbrk(s, chars); }

// Applies a write to the model; false when it changes nothing.
bool Apply(Model& m, LPCSTR section, LPCSTR key, LPCSTR value) {
    const std::string_view secName = Trim(section);
    if (!key) {
        // The whole section goes, every copy of it.
        size_t before = m.sections.size();
        std::erase_if(m.sections, [&](const Section& s) { return SameName(s.name, secName); });
        if (m.sections.size() == before) return false;
        m.Reindex();
        return true;
    }
    Section* s = m.Find(section);
    if (!value) {
        if (!s) return false;
        const std::string_view k = Trim(key);
        size_t before = s->Lines().size();
        std::erase_if(s->Lines(), [&](const std::string& line) {
            std::string_view lk;
            size_t eq;
            return EntryKey(line, &lk, &eq) && SameName(lk, k);
        });
        if (s->Lines().size() == before) return false;
        s->indexed = false;
        return true;
    }
    // Line ends inside a value would break the file's form.
    std::string v(value);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    if (!s) {
        auto& last = m.sections.empty() ? m.preamble : m.sections.back().Lines();
        if (!m.Empty() && (last.empty() || !Trim(last.back()).empty())) last.emplace_back();
        Section n;
        n.name = std::string(Trim(section));
        n.header = "[" + std::string(section) + "]";
        n.Lines().push_back(std::string(key) + "=" + v);
        m.sections.push_back(std::move(n));
        m.index.emplace(m.sections.back().name, m.sections.size() - 1);
        return true;
    }
    long i = s->Find(key);
    if (i >= 0) {
        std::string& line = s->Lines()[static_cast<size_t>(i)];
        size_t eq = line.find('=');
        if (Trim(std::string_view(line).substr(eq + 1)) == std::string_view(v)) return false;
        line = line.substr(0, eq + 1) + v;
        return true;
    }
    // A new key goes after the section's last line that is not blank.
    size_t at = s->Lines().size();
    while (at > 0 && Trim(s->Lines()[at - 1]).empty()) --at;
    s->Lines().insert(s->Lines().begin() + static_cast<long>(at), std::string(key) + "=" + v);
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
            for (size_t i = 0; i < s->Lines().size(); ++i) {
                std::string_view k;
                size_t eq;
                if (EntryKey(s->Lines()[i], &k, &eq) && s->Find(k) == static_cast<long>(i)) keys.push_back(k);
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
    Open(c, file, &path);
    if (path.empty()) return FALSE;
    // From here to the replacement no other writer of the file comes
    // between: what is changed is the file as it is now.
    plat::kernel::profile::WriterLock writers(path);
    Model& m = Current(c, path);
    Entry& e = c.files[path];
    if (e.found == Found::Unreadable) {
        plat::kernel::profile::ReportWriteFailure(path, e.why);
        return FALSE;
    }
    if (!Apply(m, section, key, value)) return TRUE;
    std::string bytes = Serialize(m);
    FileKey written;
    std::string why;
    if (!plat::kernel::profile::ReplaceFile(path, bytes, &written, &why)) {
        c.files.erase(path);  // the parsed form no longer matches the file
        plat::kernel::profile::ReportWriteFailure(path, why);
        return FALSE;
    }
    // Kept as the file's state; trusted only once the next read has seen
    // the same bytes (another writer could follow within the clock's tick).
    m.bytes = std::move(bytes);
    e.key = written;
    e.trusted = false;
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
