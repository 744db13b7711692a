// Program Manager's command parser and what it writes: any command string
// is refused or carried out, and every desktop entry it leaves is one a
// desktop reads as meant: "[Desktop Entry]" and one key per line, no raw
// control character in a value (a newline would start a key of the
// caller's choosing), only the escapes the format knows, and an Exec line
// whose arguments are quoted where they must be and whose percent signs
// are all doubled (no field code). The entries go to a scratch XDG data
// and config directory, emptied after each input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "shell/desktop_entries.h"

namespace {

namespace fs = std::filesystem;

void Require(bool ok, const char* what, const std::string& file) {
    if (!ok) {
        std::fprintf(stderr, "ddecommand_fuzz: %s in %s\n", what, file.c_str());
        std::abort();
    }
}

// A string value with its escapes undone; false for an escape the format
// does not know.
bool Unescape(const std::string& v, std::string* out) {
    out->clear();
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            *out += v[i];
            continue;
        }
        if (++i == v.size()) return false;
        switch (v[i]) {
            case 's': *out += ' '; break;
            case 'n': *out += '\n'; break;
            case 't': *out += '\t'; break;
            case 'r': *out += '\r'; break;
            case '\\': *out += '\\'; break;
            default: return false;
        }
    }
    return true;
}

// An Exec line: arguments apart by blanks, a quoted one with only \" \`
// \$ \\ escaped inside, an unquoted one without reserved characters, and
// every '%' doubled.
bool ValidExec(const std::string& e) {
    static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
    size_t i = 0, n = e.size(), args = 0;
    while (i < n) {
        if (e[i] == ' ') {
            ++i;
            continue;
        }
        ++args;
        if (e[i] == '"') {
            for (++i;; ++i) {
                if (i == n) return false;
                if (e[i] == '"') break;
                if (e[i] == '\\') {
                    if (++i == n || !std::strchr("\"`$\\", e[i])) return false;
                } else if (e[i] == '`' || e[i] == '$') {
                    return false;
                }
                if (e[i] == '%' && (++i == n || e[i] != '%')) return false;
            }
            ++i;
            if (i < n && e[i] != ' ') return false;
        } else {
            for (; i < n && e[i] != ' '; ++i) {
                if (std::strchr(kReserved, e[i])) return false;
                if (e[i] == '%' && (++i == n || e[i] != '%')) return false;
            }
        }
    }
    return args > 0;
}

void CheckEntry(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string f = file.string();
    Require(!text.empty() && text.back() == '\n', "no final newline", f);
    Require(text.rfind("[Desktop Entry]\n", 0) == 0, "no [Desktop Entry] first", f);
    std::set<std::string> keys;
    size_t pos = std::strlen("[Desktop Entry]\n");
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t eq = line.find('=');
        Require(eq != std::string::npos, "a line that is no key", f);
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        static const std::set<std::string> kKnown = {"Type", "Name", "Exec", "Path", "Terminal"};
        Require(kKnown.count(key) == 1, "a key it never writes", f);
        Require(keys.insert(key).second, "a key twice", f);
        for (unsigned char c : value) Require(c >= 0x20 && c != 0x7F, "a raw control character in a value", f);
        std::string plain;
        Require(Unescape(value, &plain), "an unknown escape", f);
        if (key == "Exec") Require(ValidExec(plain), "a malformed Exec line", f);
    }
    Require(keys.count("Type") && keys.count("Name"), "no Type or Name", f);
    if (file.extension() == ".desktop") Require(keys.count("Exec") == 1, "no Exec", f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dataHome = fuzz_support::Scratch() + "/xdg-data";
    static const std::string configHome = fuzz_support::Scratch() + "/xdg-config";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // The server takes the block's text up to its first NUL.
    const char* text = reinterpret_cast<const char*>(data);
    std::string commands(text, strnlen(text, size));
    std::string group;
    plat::shell::ExecuteProgmanCommands(commands, &group);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dataHome, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::path p = it->path();
        if (p.extension() == ".desktop" || p.extension() == ".directory") CheckEntry(p);
    }
    fs::remove_all(dataHome, ec);
    fs::remove_all(configHome, ec);
    return 0;
}
