// The platform's command line: --help, --version and the player's DISC.
//
// DISC becomes the drive setting, so it wins over TAMBORO_CDROM in the
// environment and in the settings file: a regular file must load as a disc
// image (a cue sheet, TOC file or Nero image) and is then `image:` with its
// absolute path; a block device is `device:` (the drive looks at it when
// it is used, as for the setting). Desktops hand over what the user opened
// as a path (%f), and for an audio CD also as a `cdda://sr0/` URI or the
// path of its mount (`.../gvfs/cdda:host=sr0`); `file://` URIs are taken
// too. Anything else -- an unknown option, a file that is not there or is
// no disc, a second DISC -- is said on stderr, naming it, with exit code 2,
// before anything has started.
#include "host/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "drives/image.h"
#include "kernel/kernel.h"

#ifndef TAMBORO_VERSION
#error "the build defines TAMBORO_VERSION"
#endif

namespace plat::host {

namespace {

const char kPlayerSummary[] =
    "Tamboro, a CD player: plays audio CDs from a drive or a disc image.\n"
    "\n"
    "  DISC       a cue sheet (.cue), a cdrdao TOC file (.toc), a Nero image\n"
    "             (.nrg) or a CD drive (/dev/sr0); file:// and cdda:// URIs\n"
    "             are taken too. DISC is played instead of the drive that\n"
    "             TAMBORO_CDROM names.\n";

const char kOptions[] =
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

const char kSettings[] =
    "\n"
    "Settings, from the environment or as KEY=VALUE lines in the prefix's\n"
    "tamboro.conf (the environment wins):\n"
    "  TAMBORO_ROOT     the prefix: drive_c/ is drive C:, drive_c/WINDOWS/ the\n"
    "                   Windows directory (default $XDG_DATA_HOME/tamboro)\n"
    "  TAMBORO_CDROM    the drive: demo, sim:FILE, image:FILE (.cue, .toc,\n"
    "                   .nrg), device or device:/dev/srN (read digitally),\n"
    "                   device-analog[:/dev/srN] (the drive's analog output)\n"
    "                   (default device when a drive exists, else demo)\n"
    "  TAMBORO_HOST     sdl (a window of the desktop) or headless\n"
    "  TAMBORO_DESKTOP  native (each window on the desktop) or virtual (one\n"
    "                   window holding the whole screen)\n"
    "  TAMBORO_SCALE    the windows' whole-number scale (default from the display)\n"
    "  TAMBORO_SCREEN   the screen size, WIDTHxHEIGHT (default 640x480)\n"
    "  TAMBORO_AUX      the simulated auxiliary audio devices, e.g.\n"
    "                   cdaudio:lr:0xffffffff; - for none\n"
    "  TAMBORO_SCRIPT   an automation script (runs headless, in virtual time)\n"
    "  TAMBORO_DEVLOG   a file receiving one line per device call\n"
    "  TAMBORO_AUDIO    a WAV file receiving the audio played\n";

std::string Quoted(const std::string& s) { return "'" + Printable(s) + "'"; }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes of a URI's path; false on a broken escape or an escaped NUL.
bool PercentDecode(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            *out += in[i];
            continue;
        }
        int hi = i + 1 < in.size() ? HexDigit(in[i + 1]) : -1;
        int lo = i + 2 < in.size() ? HexDigit(in[i + 2]) : -1;
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
        *out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// A drive's name as a desktop gives it ("sr0"): letters, digits, '_', '-'.
bool DriveName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// The device a desktop's name of an audio CD stands for: "sr0", "host=sr0"
// (with anything after a '/'), or empty.
std::string DriveDevice(std::string name) {
    name = name.substr(0, name.find('/'));
    if (StartsWith(name, "host=")) name = name.substr(5);
    return DriveName(name) ? "/dev/" + name : std::string();
}

// The host path that `arg` names, after taking URIs apart; empty with
// *error when it names none.
std::string HostPathOf(const std::string& arg, std::string* error) {
    size_t scheme = arg.find("://");
    bool uri = scheme != std::string::npos && scheme > 0 &&
               arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == scheme;
    if (!uri) {
        // The mount of an audio CD (gvfs): the drive, not the files it shows.
        size_t mount = arg.find("/gvfs/cdda:host=");
        if (mount != std::string::npos) {
            std::string device = DriveDevice(arg.substr(mount + 11));
            if (!device.empty()) return device;
        }
        return arg;
    }
    std::string kind = arg.substr(0, scheme);
    for (char& c : kind) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string rest = arg.substr(scheme + 3);
    if (kind == "file") {
        // file://HOST/PATH: only this machine's files.
        size_t slash = rest.find('/');
        std::string host = slash == std::string::npos ? rest : rest.substr(0, slash);
        std::string path;
        if (slash == std::string::npos || (!host.empty() && host != "localhost") ||
            !PercentDecode(rest.substr(slash), &path)) {
            *error = Quoted(arg) + ": not a file of this machine";
            return {};
        }
        return path;
    }
    if (kind == "cdda") {
        std::string decoded;
        if (PercentDecode(rest, &decoded)) {
            if (StartsWith(decoded, "/")) return decoded;  // cdda:///dev/sr0
            std::string device = DriveDevice(decoded);
            if (!device.empty()) return device;
        }
        *error = Quoted(arg) + ": names no CD drive";
        return {};
    }
    *error = Quoted(arg) + ": not a disc image or a CD drive (only file:// and cdda:// are taken)";
    return {};
}

}  // namespace

const char* Version() { return TAMBORO_VERSION; }

std::string DiscSetting(const std::string& arg, std::string* error) {
    if (arg.empty()) {
        *error = "an empty DISC names no disc";
        return {};
    }
    std::string path = HostPathOf(arg, error);
    if (path.empty()) return {};
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (!ec) path = absolute.lexically_normal().string();
    // A URI or a mount is named with the path it came to.
    std::string named = Quoted(arg);
    if (path != arg && !(arg.find("://") == std::string::npos && arg.find("/gvfs/") == std::string::npos))
        named += " (" + Printable(path) + ")";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        *error = named + (errno == ENOENT || errno == ENOTDIR ? ": no such file" : ": cannot be read");
        return {};
    }
    if (S_ISBLK(st.st_mode)) return "device:" + path;
    if (S_ISDIR(st.st_mode)) {
        *error = named + ": a folder, not a disc";
        return {};
    }
    // The same loader the drive uses, so what passes here plays; its
    // message names the file (or the data file, or the line) at fault.
    // The sheet parser talks on stderr about every byte of a file that is
    // no sheet; the loader's one message says it better, so the check runs
    // with stderr shut (main has started nothing else yet).
    std::string why;
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
    bool loads = drives::LoadDiscImage(path, &why) != nullptr;
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (!loads) {
        *error = why;
        return {};
    }
    return "image:" + path;
}

Arguments ProgramArguments() {
    const std::string program = ProgramName();
    if (program == "TAMBORO.EXE") return Arguments::Disc;
    if (program == "SETUP.EXE") return Arguments::None;
    return Arguments::Program;
}

CommandLineResult ParseCommandLine(const std::string& name, Arguments kind, const std::vector<std::string>& args) {
    const bool takesDisc = kind == Arguments::Disc;
    CommandLineResult r;
    std::string usage = "Usage: " + name + " [--help] [--version]" + (takesDisc ? " [DISC]" : "") + "\n";
    auto fail = [&](const std::string& message) {
        r.exit = true;
        r.exitCode = 2;
        r.error = name + ": " + message + "\n" + usage + "Try '" + name + " --help'.\n";
        r.cdrom.clear();
        return r;
    };
    std::vector<std::string> discs;
    bool help = false, version = false, options = true;
    for (const std::string& a : args) {
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--help") {
            help = true;
        } else if (options && a == "--version") {
            version = true;
        } else if (kind == Arguments::Program) {
            // The program's own (a test program's switches): passed on.
        } else if (options && a.size() > 1 && a[0] == '-') {
            return fail("unknown option " + Quoted(a));
        } else {
            discs.push_back(a);
        }
    }
    if (help) {
        r.exit = true;
        r.out = usage + "\n" + (takesDisc ? std::string(kPlayerSummary) : std::string()) + kOptions + kSettings;
        return r;
    }
    if (version) {
        r.exit = true;
        r.out = name + " " + Version() + "\n";
        return r;
    }
    if (!takesDisc && !discs.empty()) return fail("takes no argument: " + Quoted(discs[0]));
    if (discs.size() > 1) return fail("one DISC at a time: " + Quoted(discs[1]));
    if (discs.size() == 1) {
        std::string error;
        r.cdrom = DiscSetting(discs[0], &error);
        if (r.cdrom.empty()) return fail(error);
    }
    return r;
}

void TakeCommandLine(int argc, char** argv) {
    std::string name = argc > 0 && argv[0] ? argv[0] : "tamboro";
    name = name.substr(name.rfind('/') + 1);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLineResult r = ParseCommandLine(name, ProgramArguments(), args);
    if (r.exit) {
        std::fputs(r.out.c_str(), stdout);
        std::fputs(r.error.c_str(), stderr);
        std::fflush(nullptr);
        std::_Exit(r.exitCode);
    }
    if (!r.cdrom.empty()) setenv("TAMBORO_CDROM", r.cdrom.c_str(), 1);
}

}  // namespace plat::host
