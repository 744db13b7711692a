// Program Manager's groups and items as XDG desktop entries: a directory
// entry and a merged menu file per group, a desktop entry per item. Files
// are written whole under a temporary name and renamed into place, so a
// menu never reads half a file.
#include "shell/desktop_entries.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "kernel/kernel.h"
#include "shell/icon_theme.h"

namespace plat::shell {

namespace {

const char kVendor[] = "tamboro-";

std::string Home(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    if (v && v[0] == '/') return v;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + "/" + fallback;
}

std::string Utf8(const std::string& ansi) { return kernel::AnsiToUtf8(ansi); }

// The ASCII control characters a desktop entry can carry only as the
// escapes \n, \t and \r; every other one it cannot carry at all.
bool IsControl(char c) { return (unsigned char)c < 0x20 || c == 0x7F; }
bool Carried(const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return IsControl(c) && c != '\n' && c != '\t' && c != '\r'; });
}

// The part of a file name that stands for a group or an item.
std::string Slug(const std::string& name, const char* empty) {
    std::string out;
    bool dash = false;
    for (unsigned char c : name) {
        if (std::isalnum(c) && c < 0x80) {
            if (dash && !out.empty()) out += '-';
            dash = false;
            out += char(std::tolower(c));
        } else {
            dash = true;
        }
    }
    return out.empty() ? empty : out;
}

std::string GroupId(const std::string& group) { return kVendor + Slug(group, "group"); }
std::string DirectoryFile(const std::string& group) {
    return DataHome() + "/desktop-directories/" + GroupId(group) + ".directory";
}
std::string MenuFile(const std::string& group) {
    return ConfigHome() + "/menus/applications-merged/" + GroupId(group) + ".menu";
}
std::string ApplicationsDir() { return DataHome() + "/applications"; }

bool WriteWhole(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Groups made by CreateMenuGroup that have no item yet: their files are
// written with their first item, so a group whose item is refused leaves
// nothing behind (a menu without items is not shown anyway).
std::set<std::string>& NewGroups() {
    static std::set<std::string> groups;
    return groups;
}

// What a file held before it was replaced, so that a refused item can put
// it back; `existed` false when there was no file.
struct Saved {
    std::string path, text;
    bool existed = false;
};
Saved Save(const std::string& path) {
    Saved s{path, {}, false};
    std::ifstream in(path, std::ios::binary);
    if (in) {
        s.existed = true;
        s.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return s;
}
void Restore(const Saved& s) {
    if (s.existed) WriteWhole(s.path, s.text);
    else std::remove(s.path.c_str());
}

std::string Xml(const std::string& ansi) {
    std::string out;
    for (char c : Utf8(ansi)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The desktop entries of a group's items, by file name, sorted.
std::vector<std::string> ItemFiles(const std::string& group) {
    std::vector<std::string> files;
    std::string prefix = GroupId(group) + "--";
    DIR* d = opendir(ApplicationsDir().c_str());
    if (!d) return files;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > prefix.size() + 8 && n.compare(0, prefix.size(), prefix) == 0 &&
            n.compare(n.size() - 8, 8, ".desktop") == 0)
            files.push_back(n);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    return files;
}

// The group's menu: every item of the group, under the group's name, in
// the desktop's applications menu.
bool WriteMenu(const std::string& group) {
    std::string m =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n"
        "  <Name>Applications</Name>\n"
        "  <Menu>\n"
        "    <Name>" + Xml(group) + "</Name>\n"
        "    <Directory>" + GroupId(group) + ".directory</Directory>\n"
        "    <Include>\n";
    for (const std::string& f : ItemFiles(group)) m += "      <Filename>" + f + "</Filename>\n";
    m += "    </Include>\n"
         "  </Menu>\n"
         "</Menu>\n";
    return WriteWhole(MenuFile(group), m);
}

}  // namespace

std::string DataHome() { return Home("XDG_DATA_HOME", ".local/share"); }
std::string ConfigHome() { return Home("XDG_CONFIG_HOME", ".config"); }

std::string StringValue(const std::string& ansi) { return Utf8Value(Utf8(ansi)); }

std::string Utf8Value(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                // Other control characters have no escape and may not stand
                // in a value: a name loses them.
                if (!IsControl(c)) out += c;
        }
    }
    if (!out.empty() && out[0] == ' ') out.replace(0, 1, "\\s");
    return out;
}

std::string ExecArgument(const std::string& text) {
    static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = text.empty() || text.find_first_of(kReserved, 0, sizeof kReserved - 1) != std::string::npos;
    std::string out;
    if (quote) out += '"';
    for (char c : text) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        if (c == '%') out += '%';  // a literal percent sign, not a field code
        out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string ItemFile(const std::string& group, const std::string& itemName) {
    return ApplicationsDir() + "/" + GroupId(group) + "--" + Slug(itemName, "item") + ".desktop";
}

bool GroupExists(const std::string& group) {
    return NewGroups().count(GroupId(group)) || access(DirectoryFile(group).c_str(), F_OK) == 0;
}

bool CreateMenuGroup(const std::string& group) {
    if (access(DirectoryFile(group).c_str(), F_OK) == 0) return true;
    // Nothing is written yet, but a group whose files could never be
    // written is refused now: its folders are made (they are the desktop's
    // own) and must be writable.
    for (const std::string& dir : {std::filesystem::path(DirectoryFile(group)).parent_path().string(),
                                   std::filesystem::path(MenuFile(group)).parent_path().string(), ApplicationsDir()}) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (access(dir.c_str(), W_OK) != 0) return false;
    }
    NewGroups().insert(GroupId(group));
    return true;
}

bool AddMenuItem(const std::string& group, const MenuItem& item) {
    // A program, argument or directory that an entry cannot carry is
    // refused rather than changed: the item would start something else.
    // They are host text, which an entry holds only when it is UTF-8.
    auto carried = [](const std::string& t) { return Carried(t) && kernel::IsUtf8(t); };
    if (!carried(item.program) || !carried(item.workDir) || !std::all_of(item.args.begin(), item.args.end(), carried))
        return false;
    std::string exec = ExecArgument(item.program);
    for (const std::string& a : item.args) exec += " " + ExecArgument(a);
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" + StringValue(item.name) + "\n"
        "Exec=" + Utf8Value(exec) + "\n"
        "Path=" + Utf8Value(item.workDir) + "\n"
        "Terminal=false\n";
    // The item, the group's directory entry when it has none yet, and the
    // menu; when one of them cannot be written, what this call wrote goes.
    Saved itemWas = Save(ItemFile(group, item.name));
    Saved directoryWas = Save(DirectoryFile(group));
    Saved menuWas = Save(MenuFile(group));
    if (!item.icon.empty()) entry += "Icon=" + StringValue(item.icon) + "\n";
    bool ok = WriteWhole(ItemFile(group, item.name), entry);
    if (ok && !directoryWas.existed)
        ok = WriteWhole(DirectoryFile(group), "[Desktop Entry]\nType=Directory\nName=" + StringValue(group) + "\n");
    if (ok) ok = WriteMenu(group);
    if (!ok) {
        Restore(itemWas);
        Restore(directoryWas);
        Restore(menuWas);
        return false;
    }
    NewGroups().erase(GroupId(group));
    return true;
}

bool DeleteMenuItem(const std::string& group, const std::string& itemName) {
    if (std::remove(ItemFile(group, itemName).c_str()) != 0) return false;
    RemoveThemeIcons(DataHome(), std::filesystem::path(ItemFile(group, itemName)).stem().string());
    return WriteMenu(group);
}

bool DeleteMenuGroup(const std::string& group) {
    bool wasNew = NewGroups().erase(GroupId(group)) != 0;
    if (access(DirectoryFile(group).c_str(), F_OK) != 0) return wasNew;
    bool ok = true;
    for (const std::string& f : ItemFiles(group)) {
        ok &= std::remove((ApplicationsDir() + "/" + f).c_str()) == 0;
        RemoveThemeIcons(DataHome(), std::filesystem::path(f).stem().string());
    }
    ok &= std::remove(MenuFile(group).c_str()) == 0;
    ok &= std::remove(DirectoryFile(group).c_str()) == 0;
    return ok;
}

}  // namespace plat::shell
