// The folders' rules on what they may include, checked: each README's
// "May include:" paragraph names, in backticks, what the folder's files
// may include beyond their own folder, the C and C++ standard library and
// POSIX:
//   `platform/include/`   the interface's headers (<windows.h>, ...)
//   `kernel/`, `common/`  any header under that folder
//   `gdi/gdi.h`           that header
//   `<SDL2/…>`, `<png.h>` a host library's headers (… for any under it)
// A file falls under the README nearest above it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = TAMBORO_SOURCE_DIR;

// The checked trees: everything the programs and the platform are built from.
const char* const kTrees[] = {"platform", "player", "setup", "common", "dist"};

// Headers of host libraries (anything else in <> is the C or C++ library or
// POSIX): a folder must name them.
const char* const kLibraryHeaders[] = {
    "SDL2/", "SDL.h", "cdio/", "libcue.h", "sndfile.h", "sndfile.hh", "ft2build.h", "freetype/", "fontconfig/",
    "png.h", "systemd/", "X11/", "gtest/", "gmock/", "benchmark/", "dbus/", "cue/",
};

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Rule {
    fs::path folder;
    std::vector<std::string> tokens;
    bool found = false;
};

// The backticked words of the README's "May include" paragraph.
Rule ReadRule(const fs::path& folder) {
    Rule rule{folder, {}, false};
    const fs::path readme = folder / "README.md";
    if (!fs::exists(readme)) return rule;
    const std::string text = Read(readme);
    const size_t at = text.find("May include");
    if (at == std::string::npos) return rule;
    size_t end = text.find("\n\n", at);
    const std::string paragraph = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    rule.found = true;
    static const std::regex tick("`([^`]+)`");
    for (auto m = std::sregex_iterator(paragraph.begin(), paragraph.end(), tick); m != std::sregex_iterator(); ++m)
        rule.tokens.push_back((*m)[1]);
    return rule;
}

// The rule a file falls under: the nearest README above it that has one.
const Rule* RuleFor(const fs::path& file, std::map<fs::path, Rule>& rules) {
    for (fs::path dir = file.parent_path(); dir.string().size() >= kSource.string().size(); dir = dir.parent_path()) {
        auto it = rules.find(dir);
        if (it == rules.end()) it = rules.emplace(dir, ReadRule(dir)).first;
        if (it->second.found) return &it->second;
        if (dir == kSource) break;
    }
    return nullptr;
}

bool IsLibrary(const std::string& header) {
    for (const char* l : kLibraryHeaders) {
        const std::string lib = l;
        if (lib.back() == '/' ? header.rfind(lib, 0) == 0 : header == lib) return true;
    }
    return false;
}

bool InterfaceHeader(const std::string& header) { return fs::exists(kSource / "platform/include" / header); }

// Where a quoted include lands, as a path from the source tree: beside the
// file, else under one of the include roots.
std::string Resolve(const fs::path& file, const std::string& header) {
    const fs::path candidates[] = {file.parent_path() / header, kSource / "platform" / header,
                                   kSource / "player" / header,  kSource / "common" / header,
                                   kSource / "setup" / header,   kSource / "platform/include" / header,
                                   kSource / header};
    for (const fs::path& c : candidates)
        if (fs::exists(c)) return fs::relative(fs::weakly_canonical(c), kSource).string();
    return "";
}

// The include roots' own prefixes, so that `kernel/` names platform/kernel/.
std::vector<std::string> Names(const std::string& resolved) {
    std::vector<std::string> names{resolved};
    for (const char* root : {"platform/", "player/"})
        if (resolved.rfind(root, 0) == 0) names.push_back(resolved.substr(std::string(root).size()));
    return names;
}

bool Allowed(const Rule& rule, const fs::path& file, const std::string& header, bool angle, std::string* why) {
    if (angle) {
        if (InterfaceHeader(header) && !IsLibrary(header)) {
            if (file.parent_path() == kSource / "platform/include") return true;  // one another
            for (const std::string& t : rule.tokens)
                if (t.rfind("platform/include", 0) == 0 || t == "<" + header + ">") return true;
            *why = "the interface's <" + header + "> (name `platform/include/`)";
            return false;
        }
        if (!IsLibrary(header)) return true;  // the C and C++ library, POSIX
        for (const std::string& t : rule.tokens) {
            if (t.size() < 3 || t.front() != '<' || t.back() != '>') continue;
            std::string want = t.substr(1, t.size() - 2);
            const std::string ellipsis = "\u2026";
            if (want.size() >= ellipsis.size() && want.compare(want.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0) {
                want.resize(want.size() - ellipsis.size());
                if (header.rfind(want, 0) == 0) return true;
            } else if (header == want) {
                return true;
            }
        }
        *why = "the host library's <" + header + ">";
        return false;
    }
    const std::string resolved = Resolve(file, header);
    if (resolved.empty()) {
        *why = "\"" + header + "\", which is not in the source tree";
        return false;
    }
    // The folder's own headers.
    const std::string own = fs::relative(rule.folder, kSource).string() + "/";
    if (resolved.rfind(own, 0) == 0) return true;
    for (const std::string& name : Names(resolved))
        for (const std::string& t : rule.tokens)
            if (!t.empty() && t.front() != '<' && (name == t || (t.back() == '/' && name.rfind(t, 0) == 0))) return true;
    *why = "\"" + header + "\" (" + resolved + ")";
    return false;
}

TEST(Layout, EveryFileIncludesOnlyWhatItsFolderMayInclude) {
    std::map<fs::path, Rule> rules;
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> faults;
    for (const char* tree : kTrees) {
        if (!fs::exists(kSource / tree)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(kSource / tree)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const Rule* rule = RuleFor(entry.path(), rules);
            const std::string name = fs::relative(entry.path(), kSource).string();
            if (!rule) {
                faults.push_back(name + ": no README above it says what it may include");
                continue;
            }
            std::istringstream lines(Read(entry.path()));
            int number = 0;
            for (std::string line; std::getline(lines, line);) {
                ++number;
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                std::string why;
                if (!Allowed(*rule, entry.path(), m[2], m[1] == "<", &why))
                    faults.push_back(name + ":" + std::to_string(number) + ": includes " + why +
                                     ", which " + fs::relative(rule->folder, kSource).string() +
                                     "/README.md does not allow");
            }
        }
    }
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
