// The entry point of every program built on the platform: sets up the
// host, finds out whether another copy of the program runs, and calls the
// program's WinMain with the command line.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/host.h"
#include "kernel/kernel.h"

namespace {

// The instance handles a program sees. A process holds one instance of its
// program; when another process of the same program runs, that one is the
// previous instance (the programs only test it for null).
constexpr uint16_t kThisInstance = 0x0100;
constexpr uint16_t kPreviousInstance = 0x0200;

// The arguments after the program's name as one line, as WinMain receives
// it; an argument holding blanks is quoted so it stays one word.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!line.empty()) line += ' ';
        if (arg.find_first_of(" \t") != std::string::npos) line += '"' + arg + '"';
        else line += arg;
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    // The platform's options (and the player's disc) first: --help and a
    // wrong argument end the process before anything has started.
    plat::host::TakeCommandLine(argc, argv);
    plat::host::Init();
    bool another = plat::AcquireInstanceLock(plat::ProgramName());
    HINSTANCE instance(kThisInstance);
    HINSTANCE previous = another ? HINSTANCE(kPreviousInstance) : HINSTANCE();
    std::string line = CommandLine(argc, argv);
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    // WinMain returning ends the process with its code; under a script the
    // rest of the script is skipped.
    int code = WinMain(instance, previous, buffer.data(), SW_SHOWNORMAL);
    std::exit(code);
}
