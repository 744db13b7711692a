// The settings file's reader and writer: a file as found, then one write
// through the interface. Every value the file held before reads the same
// afterwards, apart from the one written; a refused write leaves the file
// as it was; lists fit any buffer.
//
// Input: one byte (low 2 bits: set, delete the key, delete the section, set;
// the next 4: a list buffer's size; the top 2: where the write goes, see
// Place), then section, key and value, each ended by a zero byte, then the
// file's bytes.
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "kernel/kernel.h"

namespace {

const char kFile[] = "tamboro.ini";

// Where the write goes: a directory the writer may write (the file is
// replaced through a temporary file), one it may not (rewritten in place,
// after a journal), or one it may not with no place for the journal either
// (the write fails, saying why, and changes nothing).
enum class Place { Replaced, InPlace, NoJournal };

// Run as root, the writer takes the file system ids of another user
// (setfsuid drops root's overriding of permissions with them), who owns
// the file but not the directory; run as anyone else, the modes say it.
constexpr uid_t kWriter = 65534;

void Prepare(Place place, const std::string& path) {
    static const bool opened = [] {
        // The other user must reach the prefix.
        chmod(plat::RootDir().c_str(), 0755);
        chmod((plat::RootDir() + "/drive_c").c_str(), 0755);
        return true;
    }();
    (void)opened;
    const std::string journal = plat::RootDir() + "/.profile-journal";
    mkdir(journal.c_str(), 0700);
    const bool root = geteuid() == 0;
    if (root) {
        if (chown(path.c_str(), kWriter, kWriter) != 0 || chown(journal.c_str(), kWriter, kWriter) != 0) std::abort();
    }
    chmod(path.c_str(), 0644);
    chmod(plat::WindowsDirHost().c_str(), place == Place::Replaced ? 0755 : 0555);
    chmod(journal.c_str(), place == Place::NoJournal ? 0500 : 0700);
}

// The write, as the writer.
template <typename F>
BOOL AsWriter(Place place, F write) {
    const bool other = place != Place::Replaced && geteuid() == 0;
    if (other) {
        setfsgid(kWriter);
        setfsuid(kWriter);
    }
    BOOL ok = write();
    if (other) {
        setfsuid(0);
        setfsgid(0);
    }
    return ok;
}

void Restore() {
    chmod(plat::WindowsDirHost().c_str(), 0755);
    chmod((plat::RootDir() + "/.profile-journal").c_str(), 0700);
}

// The value of section/key, or false when there is none: asked with two
// defaults, so that no value of the file is taken for a missing one.
bool Read(const std::string& s, const std::string& k, std::vector<char>& buf, std::string* value) {
    const char* defaults[] = {"\x01(missing)", "\x02(missing)"};
    for (const char* d : defaults) {
        GetPrivateProfileString(s.c_str(), k.c_str(), d, buf.data(), static_cast<int>(buf.size()), kFile);
        if (std::strcmp(buf.data(), d) != 0) {
            *value = buf.data();
            return true;
        }
    }
    return false;
}

std::string Lower(std::string s) { return plat::kernel::LowerAscii(std::move(s)); }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "profile_fuzz: %s\n", what);
        std::abort();
    }
}

std::vector<std::string> List(const char* section, size_t room) {
    std::vector<char> buf(room + 2);
    int n = GetPrivateProfileString(section, nullptr, "", buf.data(), static_cast<int>(buf.size()), kFile);
    // Split over the whole count: a name may hold a zero byte of the file.
    std::vector<std::string> out(1);
    for (int i = 0; i < n; ++i) {
        if (buf[static_cast<size_t>(i)])
            out.back().push_back(buf[static_cast<size_t>(i)]);
        else
            out.emplace_back();
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

// Every (section, key) the lists name, lower-cased, with its value.
using Values = std::map<std::pair<std::string, std::string>, std::string>;

Values Snapshot(size_t room) {
    Values v;
    std::vector<char> buf(room + 2);
    for (const std::string& s : List(nullptr, room)) {
        for (const std::string& k : List(s.c_str(), room)) {
            std::string value;
            GetPrivateProfileInt(s.c_str(), k.c_str(), 0, kFile);
            // A name cut at a zero byte of the file finds nothing: no value.
            if (Read(s, k, buf, &value)) v.emplace(std::make_pair(Lower(Trim(s)), Lower(Trim(k))), value);
        }
    }
    return v;
}

bool Refused(const std::string& s, const std::string* k) {
    if (Trim(s).empty() || s.find_first_of("]\r\n") != std::string::npos) return true;
    if (!k) return false;
    return Trim(*k).empty() || k->find_first_of("=\r\n") != std::string::npos || Trim(*k)[0] == ';' || (*k)[0] == '[';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzz_support::Scratch();
    if (size == 0) return 0;
    const int op = (data[0] & 3) % 3;
    const size_t smallRoom = (data[0] >> 2) & 15;
    const Place place = static_cast<Place>((data[0] >> 6) % 3);
    std::string fields[3];
    size_t at = 1;
    for (std::string& f : fields) {
        while (at < size && data[at]) f.push_back(static_cast<char>(data[at++]));
        if (at < size) ++at;
    }
    const std::string path = plat::WindowsDirHost() + "/" + kFile;
    (void)dir;
    Restore();
    fuzz_support::WriteFile(path, data + at, size - at);
    WritePrivateProfileString(nullptr, nullptr, nullptr, kFile);
    Prepare(place, path);

    const std::string before = [&] {
        std::string b(reinterpret_cast<const char*>(data + at), size - at);
        return b;
    }();
    const size_t room = before.size() + 16;
    // A list into a buffer of exactly its size: nothing may be written beyond.
    {
        std::vector<char> exact(smallRoom + 1);
        GetPrivateProfileString(nullptr, nullptr, "", exact.data(), static_cast<int>(exact.size()), kFile);
        if (!fields[0].empty())
            GetPrivateProfileString(fields[0].c_str(), nullptr, "", exact.data(), static_cast<int>(exact.size()), kFile);
    }
    Values old = Snapshot(room);

    const std::string& s = fields[0];
    const std::string& k = fields[1];
    const std::string& v = fields[2];
    BOOL ok = AsWriter(place, [&] {
        return op == 0   ? WritePrivateProfileString(s.c_str(), k.c_str(), v.c_str(), kFile)
               : op == 1 ? WritePrivateProfileString(s.c_str(), k.c_str(), nullptr, kFile)
                         : WritePrivateProfileString(s.c_str(), nullptr, nullptr, kFile);
    });
    const bool refused = Refused(s, op == 2 ? nullptr : &k);
    if (place == Place::NoJournal) {
        // Nothing can be written: a write that changes something fails,
        // and what every reader sees stays as it was.
        Require(!ok || !refused, "a write that should be refused was made");
        Require(fuzz_support::ReadWhole(path) == before, "a write without a journal changed the file");
        WritePrivateProfileString(nullptr, nullptr, nullptr, kFile);
        Require(Snapshot(room) == old, "a write without a journal changed a value");
        Require(!fuzz_support::AnyFileIn(plat::RootDir() + "/.profile-journal"), "a journal was left");
        return 0;
    }
    Require(!ok == refused, ok ? "a write that should be refused was made" : "a write failed");

    const std::string after = fuzz_support::ReadWhole(path);
    Require(!fuzz_support::AnyFileIn(plat::RootDir() + "/.profile-journal"), "a journal was left");
    if (!ok) {
        Require(after == before, "a refused write changed the file");
        return 0;
    }
    if (after != before) {
        // Rewritten: CR LF line ends only.
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] == '\n') Require(i > 0 && after[i - 1] == '\r', "a bare LF in a rewritten file");
            if (after[i] == '\r') Require(i + 1 < after.size() && after[i + 1] == '\n', "a bare CR in a rewritten file");
        }
    }

    // The same values read from the file anew, but for the one written.
    WritePrivateProfileString(nullptr, nullptr, nullptr, kFile);
    Values now = Snapshot(room + v.size() + k.size() + s.size() + 16);
    Values expected = old;
    const std::string ls = Lower(Trim(s)), lk = Lower(Trim(k));
    if (op == 0) {
        std::string stored = v;
        for (char& c : stored)
            if (c == '\r' || c == '\n') c = ' ';
        expected[{ls, lk}] = Trim(stored);
        std::vector<char> buf(stored.size() + 2);
        GetPrivateProfileString(s.c_str(), k.c_str(), "(none)", buf.data(), static_cast<int>(buf.size()), kFile);
        Require(buf.data() == Trim(stored), "the value written does not read back");
    } else if (op == 1) {
        expected.erase({ls, lk});
    } else {
        for (auto it = expected.begin(); it != expected.end();) it = it->first.first == ls ? expected.erase(it) : std::next(it);
    }
    Require(now == expected, "another value changed");
    return 0;
}
