// Program Manager: the platform's DDE server for the application and topic
// "PROGMAN", a built-in program that WinExec("PROGMAN") starts. It carries
// out the command language's CreateGroup, ShowGroup, AddItem, DeleteItem,
// DeleteGroup and ExitProgman on the desktop's application menu
// (desktop_entries.cpp) and acknowledges each execute: positively when
// every command of it was carried out, negatively otherwise (an unknown
// command, a malformed string, an item without a group, a file that could
// not be written).
//
// Its window (class "Progman", caption "Program Manager") is never shown;
// it answers WM_DDE_INITIATE for "PROGMAN" (or any application or topic
// left out) with atoms of its own, and answers WM_DDE_TERMINATE.
#include <dde.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "shell/desktop_entries.h"
#include "shell/icon_theme.h"
#include "user/user.h"

namespace plat::shell {

namespace {

const char kName[] = "PROGMAN";
const char kClass[] = "Progman";

struct Server {
    HWND window;
    std::string currentGroup;  // the group AddItem and DeleteItem act on
};

Server& S() {
    static Server s;
    return s;
}

std::string AtomName(ATOM atom) {
    char buffer[256];
    UINT n = GlobalGetAtomName(atom, buffer, sizeof buffer);
    return std::string(buffer, n);
}

bool Wanted(ATOM atom) { return atom == 0 || kernel::UpperAscii(AtomName(atom)) == kName; }

struct Command {
    std::string name;
    std::vector<std::string> args;
};

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// "[Name(arg, "quoted, arg", arg)][Name2]": false for a string that is not
// a list of bracketed commands. A quoted argument may hold commas,
// parentheses and brackets; its quotes are taken away.
bool Parse(const std::string& text, std::vector<Command>* out) {
    size_t i = 0, n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    };
    skipBlanks();
    if (i == n) return false;
    while (i < n) {
        if (text[i] != '[') return false;
        ++i;
        Command c;
        while (i < n && text[i] != '(' && text[i] != ']') c.name += text[i++];
        c.name = Trim(c.name);
        if (c.name.empty() || i == n) return false;
        if (text[i] == '(') {
            ++i;
            std::string arg;
            bool quoted = false, closed = false;
            while (i < n) {
                char ch = text[i++];
                if (ch == '"') {
                    quoted = !quoted;
                } else if (!quoted && ch == ',') {
                    c.args.push_back(Trim(arg));
                    arg.clear();
                } else if (!quoted && ch == ')') {
                    c.args.push_back(Trim(arg));
                    closed = true;
                    break;
                } else {
                    arg += ch;
                }
            }
            if (!closed) return false;
            skipBlanks();
            if (c.args.size() == 1 && c.args[0].empty()) c.args.clear();
        }
        if (i == n || text[i] != ']') return false;
        ++i;
        out->push_back(std::move(c));
        skipBlanks();
    }
    return true;
}

std::string Arg(const Command& c, size_t i) { return i < c.args.size() ? c.args[i] : std::string(); }

// A DOS command line split into the program and its arguments on blanks
// (a quoted part stays one argument).
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string w;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) words.push_back(w);
            w.clear();
            any = false;
        } else {
            w += c;
            any = true;
        }
    }
    if (any) words.push_back(w);
    return words;
}

std::string Absolute(const std::string& host) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(host, ec);
    return ec ? host : p.lexically_normal().string();
}

// The item's icon: icon IconIndex of IconPath (else of the program), read
// with ExtractIcon and written into the icon theme under $XDG_DATA_HOME,
// named as the item's desktop entry is. Empty when the file has no such
// icon (the desktop then shows its own).
std::string ItemIcon(const std::string& iconFile, const std::string& indexText, const std::string& group,
                     const std::string& itemName) {
    char* end = nullptr;
    unsigned long index = indexText.empty() ? 0 : std::strtoul(indexText.c_str(), &end, 10);
    if ((end && *end) || index >= 0xFFFF) return {};
    HICON icon = ExtractIcon(HINSTANCE(), iconFile.c_str(), UINT(index));
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    bool have = icon && gdi::IconPixels(icon, &width, &height, &argb);
    if (icon) DestroyIcon(icon);
    const std::string name = std::filesystem::path(ItemFile(group, itemName)).stem().string();
    if (!have || !WriteThemeIcons(width, height, argb, DataHome(), name, nullptr)) return {};
    return name;
}

// AddItem(CmdLine[, Name[, IconPath[, IconIndex[, X, Y[, DefDir ...]]]]]):
// the item starts the program with the prefix of this platform, in the
// default directory or else the program's own folder. The command line is
// ANSI; the item's paths are the host's (UTF-8).
//
// `env` takes every word holding '=' before the program for one more
// setting, so a program whose path holds one is started by its name from
// its own folder (`env -C FOLDER`), which is then also the directory it
// starts in; a program whose own name holds one cannot be started through
// `env` at all and is refused.
bool AddItem(const Command& c, const std::string& group) {
    if (group.empty()) return false;
    std::vector<std::string> words = SplitCommandLine(Arg(c, 0));
    if (words.empty()) return false;
    std::string program = HostPath(words[0].c_str());
    if (program.empty()) return false;
    program = Absolute(program);
    std::filesystem::path programPath(program);
    MenuItem item;
    item.name = Arg(c, 1);
    if (item.name.empty()) {
        std::string base = kernel::HostNameToAnsi(programPath.stem().string());
        item.name = base.empty() ? words[0] : base;
    }
    std::string folder = programPath.parent_path().string();
    std::string defDir = Arg(c, 6);
    std::string dir = defDir.empty() ? std::string() : HostPath(defDir.c_str());
    item.workDir = dir.empty() ? folder : Absolute(dir);
    item.program = "env";
    std::string run = program;
    if (program.find('=') != std::string::npos) {
        std::string name = programPath.filename().string();
        if (name.find('=') != std::string::npos) return false;
        item.args = {"-C", folder};
        item.workDir = folder;
        run = "./" + name;
    }
    item.args.push_back("TAMBORO_ROOT=" + Absolute(RootDir()));
    item.args.push_back(run);
    for (auto w = words.begin() + 1; w != words.end(); ++w) item.args.push_back(kernel::AnsiToUtf8(*w));
    item.icon = ItemIcon(Arg(c, 2).empty() ? words[0] : Arg(c, 2), Arg(c, 3), group, item.name);
    if (AddMenuItem(group, item)) return true;
    // A refused item leaves nothing behind, its icons neither.
    if (!item.icon.empty()) RemoveThemeIcons(DataHome(), item.icon);
    return false;
}

bool Execute(const Command& c, std::string& current) {
    std::string name = kernel::UpperAscii(c.name);
    if (name == "CREATEGROUP") {
        std::string group = Arg(c, 0);
        if (group.empty() || !CreateMenuGroup(group)) return false;
        current = group;
        return true;
    }
    if (name == "SHOWGROUP") {
        std::string group = Arg(c, 0);
        if (group.empty() || !GroupExists(group)) return false;
        current = group;
        return true;
    }
    if (name == "ADDITEM") return AddItem(c, current);
    if (name == "DELETEITEM") return !current.empty() && DeleteMenuItem(current, Arg(c, 0));
    if (name == "DELETEGROUP") {
        std::string group = Arg(c, 0);
        if (!DeleteMenuGroup(group)) return false;
        if (kernel::UpperAscii(group) == kernel::UpperAscii(current)) current.clear();
        return true;
    }
    if (name == "EXITPROGMAN") {
        if (S().window) PostMessage(S().window, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

// The commands of one execute block.
bool ExecuteBlock(HGLOBAL block) {
    const char* text = static_cast<const char*>(GlobalLock(block));
    if (!text) return false;
    std::string commands(text, strnlen(text, GlobalSize(block)));
    GlobalUnlock(block);
    return ExecuteProgmanCommands(commands, &S().currentGroup);
}

LRESULT CALLBACK ProgmanProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND client((uint16_t)wParam);
    switch (message) {
        case WM_DDE_INITIATE:
            if (client != hwnd && Wanted(LOWORD(lParam)) && Wanted(HIWORD(lParam)))
                SendMessage(client, WM_DDE_ACK, (WPARAM)(uint16_t)hwnd,
                            MAKELONG(GlobalAddAtom(kName), GlobalAddAtom(kName)));
            return 0;
        case WM_DDE_EXECUTE: {
            HGLOBAL block((uint16_t)HIWORD(lParam));
            WORD status = ExecuteBlock(block) ? DDE_FACK : 0;
            // The block goes back with the answer: the client frees it.
            if (!PostMessage(client, WM_DDE_ACK, (WPARAM)(uint16_t)hwnd, MAKELONG(status, HIWORD(lParam))))
                GlobalFree(block);
            return 0;
        }
        case WM_DDE_TERMINATE:
            PostMessage(client, WM_DDE_TERMINATE, (WPARAM)(uint16_t)hwnd, 0);
            return 0;
        case WM_DDE_ADVISE:
        case WM_DDE_UNADVISE:
        case WM_DDE_REQUEST:
        case WM_DDE_POKE:
            // Nothing to give or take on this topic but commands.
            PostMessage(client, WM_DDE_ACK, (WPARAM)(uint16_t)hwnd, MAKELONG(0, HIWORD(lParam)));
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            S() = Server{};
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// WinExec("PROGMAN"): makes the server window, once.
bool StartProgman(const char*) {
    if (S().window && IsWindow(S().window)) return true;
    user::RegisterBuiltinClass(kClass, ProgmanProc, 0);
    S().window = CreateWindow(kClass, "Program Manager", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
    return bool(S().window);
}

}  // namespace

// The commands, in order, until one fails.
bool ExecuteProgmanCommands(const std::string& text, std::string* currentGroup) {
    std::vector<Command> list;
    if (!Parse(text, &list)) return false;
    for (const Command& c : list)
        if (!Execute(c, *currentGroup)) return false;
    return true;
}

}  // namespace plat::shell

void plat::RegisterPlatformPrograms() { RegisterBuiltinProgram(shell::kName, shell::StartProgman, false); }
