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

std::string Utf8(const std::string& ansi) { return kernel::Latin1ToUtf8(ansi); }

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

std::string StringValue(const std::string& ansi) {
    std::string out;
    for (char c : Utf8(ansi)) {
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

std::string ExecArgument(const std::string& ansi) {
    static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = ansi.empty() || ansi.find_first_of(kReserved, 0, sizeof kReserved - 1) != std::string::npos;
    std::string out;
    if (quote) out += '"';
    for (char c : ansi) {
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

bool GroupExists(const std::string& group) { return access(DirectoryFile(group).c_str(), F_OK) == 0; }

bool CreateMenuGroup(const std::string& group) {
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Directory\n"
        "Name=" + StringValue(group) + "\n";
    return WriteWhole(DirectoryFile(group), entry) && WriteMenu(group);
}

bool AddMenuItem(const std::string& group, const MenuItem& item) {
    // A program, argument or directory that an entry cannot carry is
    // refused rather than changed: the item would start something else.
    if (!Carried(item.program) || !Carried(item.workDir) || !std::all_of(item.args.begin(), item.args.end(), Carried))
        return false;
    std::string exec = ExecArgument(item.program);
    for (const std::string& a : item.args) exec += " " + ExecArgument(a);
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" + StringValue(item.name) + "\n"
        "Exec=" + StringValue(exec) + "\n"
        "Path=" + StringValue(item.workDir) + "\n"
        "Terminal=false\n";
    if (!item.icon.empty()) entry += "Icon=" + StringValue(item.icon) + "\n";
    return WriteWhole(ItemFile(group, item.name), entry) && WriteMenu(group);
}

bool DeleteMenuItem(const std::string& group, const std::string& itemName) {
    if (std::remove(ItemFile(group, itemName).c_str()) != 0) return false;
    RemoveThemeIcons(DataHome(), std::filesystem::path(ItemFile(group, itemName)).stem().string());
    return WriteMenu(group);
}

bool DeleteMenuGroup(const std::string& group) {
    if (!GroupExists(group)) return false;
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
