// Inside the platform: Program Manager's groups and items as the desktop's
// own application menu (XDG desktop entries). Used by progman.cpp and the
// platform's tests; programs never include this.
#pragma once

#include <string>
#include <vector>

namespace plat::shell {

// Where the files go: $XDG_DATA_HOME (default ~/.local/share) and
// $XDG_CONFIG_HOME (default ~/.config); a relative setting is ignored, as
// the XDG base directory rules say.
std::string DataHome();
std::string ConfigHome();

// One program item. `name` is ANSI (code page 1252), as the programs write
// it; `program` (the host path of the program to start), `args` (its
// arguments) and `workDir` (the host directory it starts in) are host
// text, UTF-8, written as they stand.
struct MenuItem {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    std::string workDir;
    std::string icon;  // the icon theme's name for the item's icon; empty: none
};

// The files of one group:
//   <data>/desktop-directories/tamboro-<group>.directory   the menu's name
//   <config>/menus/applications-merged/tamboro-<group>.menu the menu
//   <data>/applications/tamboro-<group>--<item>.desktop     each item
// <group> and <item> are the names in lower-case letters and digits, any
// other run of characters one '-'. A new group's files are written with
// its first item: a group without items leaves no file (GroupExists knows
// it all the same), and an item refused leaves every file as it was. Each
// returns false when a file cannot be written (or, for the deletions, when
// there is nothing to delete); CreateMenuGroup when the desktop's folders
// cannot be written; AddMenuItem also when the program, an argument or
// the directory holds an ASCII control character other than newline, tab
// and return, or is not UTF-8, which a desktop entry cannot carry.
bool GroupExists(const std::string& group);
bool CreateMenuGroup(const std::string& group);
bool AddMenuItem(const std::string& group, const MenuItem& item);
bool DeleteMenuItem(const std::string& group, const std::string& itemName);
bool DeleteMenuGroup(const std::string& group);

// The host path of an item's desktop entry (whether it exists or not).
std::string ItemFile(const std::string& group, const std::string& itemName);

// Program Manager's command string (the text of one execute, such as
// "[CreateGroup(NAME)][AddItem(A:\PROG.EXE,Name)]"), carried out in order
// until a command fails; false for a string that does not parse or a
// command refused. `currentGroup` is the conversation's group, which
// CreateGroup and ShowGroup set and AddItem and DeleteItem act on
// (progman.cpp).
bool ExecuteProgmanCommands(const std::string& text, std::string* currentGroup);

// Desktop-entry escaping, for the tests: a string value (of UTF-8 text,
// or of ANSI text made UTF-8 first: backslash, newline, tab, return
// escaped, a leading blank as \s, any other ASCII control character left
// out), and one argument of an Exec line (quoted when it holds a reserved
// character, with ", `, $ and \ escaped inside the quotes, % doubled).
std::string StringValue(const std::string& ansi);
std::string Utf8Value(const std::string& utf8);
std::string ExecArgument(const std::string& text);

}  // namespace plat::shell
