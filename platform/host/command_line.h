// The platform's own command line, read by main before anything starts:
//   tamboro [--help] [--version] [DISC]
// DISC (the player only) is a cue sheet, a cdrdao TOC file, a Nero image,
// a CD drive's device (/dev/sr0), or what a desktop hands over for one (a
// file:// or cdda:// URI, the path of a mounted audio CD). The programs'
// own command line stays unused.
#pragma once

#include <string>
#include <vector>

namespace plat::host {

struct CommandLineResult {
    // Exit now with `exitCode` after printing `out` (stdout) and `error`
    // (stderr); otherwise run, with `cdrom` (when not empty) as the drive
    // setting TAMBORO_CDROM.
    bool exit = false;
    int exitCode = 0;
    std::string out;
    std::string error;
    std::string cdrom;
};

// What a program's arguments may be, beside --help and --version.
enum class Arguments {
    Disc,     // the player: one DISC, nothing else
    None,     // the installer: nothing else
    Program,  // any other program built on the platform: the rest is its own
};
// Which of them the running program takes (by its name: TAMBORO, SETUP).
Arguments ProgramArguments();

// `name` is the name the program was started by (for the messages);
// `args` the arguments after the program's name. Relative paths are taken
// from the current directory.
CommandLineResult ParseCommandLine(const std::string& name, Arguments kind, const std::vector<std::string>& args);

// What the DISC argument `arg` means as a drive setting ("image:/abs.cue",
// "device:/dev/sr0"), or empty with *error naming it.
std::string DiscSetting(const std::string& arg, std::string* error);

// main's first step: parses argv, prints and exits when the command line
// says so (or is wrong, code 2), and otherwise sets TAMBORO_CDROM from
// DISC, which so wins over the environment and the settings file.
void TakeCommandLine(int argc, char** argv);

// The build's version of the programs ("1.1").
const char* Version();

}  // namespace plat::host
