// The command line the platform reads before a program starts: the
// options, and the player's DISC as the drive it plays, or a message
// naming what is wrong with exit code 2.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/command_line.h"
#include "test_support.h"

using plat::host::CommandLineResult;
using plat::host::ParseCommandLine;
using testing_support::TempRoot;
using testing_support::WriteFile;

namespace {

// Feeds argument lists to ParseCommandLine and checks the answer: a drive setting to run with, or
// an exit with a code and a text. Each table case gets its own folder with a small disc, a text
// file, a stub audio file and a subfolder, and is parsed with that folder as the working
// directory, so relative names resolve there. ROOT/ in the arguments and the expected text is
// expanded to that folder first. Block devices have a separate test, since making one needs extra
// rights.
constexpr auto kDisc = plat::host::Arguments::Disc;
constexpr auto kNone = plat::host::Arguments::None;
constexpr auto kProgram = plat::host::Arguments::Program;

// Two audio tracks of raw sectors (2352 bytes a sector, 75 a second).
void WriteDisc(const std::string& dir, const std::string& sheet) {
    // 2352 * 75 * 4 is 705600 bytes, four seconds of silence. The second track starts at 00:02:00,
    // so each lasts two seconds. The sheet names disc.bin without a folder, so both files must sit
    // together.
    WriteFile(dir + "/disc.bin", std::string(2352 * 75 * 4, '\0'));
    WriteFile(dir + "/" + sheet,
              "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n");
}

// Runs the parse from inside `dir`, as a user standing there would.
CommandLineResult Parse(const std::string& dir, plat::host::Arguments kind, const std::vector<std::string>& args) {
    // The working directory belongs to the whole process, so it is saved and put back, or later
    // tests would run from this folder. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    char here[4096];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    CommandLineResult r = ParseCommandLine("tamboro", kind, args);
    EXPECT_EQ(chdir(here), 0);
    return r;
}

struct Case {
    const char* name;
    plat::host::Arguments kind;
    std::vector<std::string> args;  // ROOT/ stands for the test's folder
    int exitCode;                   // -1: runs
    const char* expect;             // in the drive setting when it runs, else in the message
};

// GoogleTest finds this through the argument's namespace and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Expand(std::string s, const std::string& root) {
    for (size_t at; (at = s.find("ROOT/")) != std::string::npos;) s.replace(at, 4, root);
    return s;
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, SaysWhatItTakes) {
    const Case& c = GetParam();
    TempRoot root;
    // The accent, apostrophe and space must survive both in a plain argument and when decoded from
    // L%C3%A9a's%20disc.cue in a URI.
    WriteDisc(root.path(), "Léa's disc.cue");
    WriteFile(root.File("notes.txt"), "not a cue sheet at all\n");
    WriteFile(root.File("a.wav"), "RIFF....WAVEfmt ");
    mkdir(root.File("folder").c_str(), 0755);
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(Expand(a, root.path()));

    CommandLineResult r = Parse(root.path(), c.kind, args);
    const std::string expect = Expand(c.expect, root.path());
    // A run is compared with the whole drive setting, so an empty expectation demands an empty
    // setting; messages are only searched for the expected part.
    if (c.exitCode < 0) {
        EXPECT_FALSE(r.exit) << r.error;
        EXPECT_EQ(r.cdrom, expect);
        return;
    }
    EXPECT_TRUE(r.exit);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(r.cdrom.empty());
    const std::string& text = c.exitCode == 0 ? r.out : r.error;
    EXPECT_NE(text.find(expect), std::string::npos) << text;
    // A refusal leaves standard output's text empty and carries the usage line along with the
    // reason.
    if (c.exitCode == 2) {
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.error.find("Usage: tamboro"), std::string::npos) << r.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , CommandLine,
    testing::Values(
        Case{"Nothing", kDisc, {}, -1, ""},
        Case{"Help", kDisc, {"--help"}, 0, "Usage: tamboro [--help] [--version] [DISC]"},
        Case{"HelpNamesTheSettings", kDisc, {"--help"}, 0, "TAMBORO_CDROM"},
        Case{"HelpWinsOverABadDisc", kDisc, {"missing.cue", "--help"}, 0, "DISC"},
        Case{"Version", kDisc, {"--version"}, 0, "tamboro " TAMBORO_PROJECT_VERSION "\n"},
        Case{"UnknownOption", kDisc, {"--loud"}, 2, "unknown option '--loud'"},
        Case{"ShortUnknownOption", kDisc, {"-x"}, 2, "unknown option '-x'"},
        Case{"RelativeSheet", kDisc, {"Léa's disc.cue"}, -1, "image:ROOT/Léa's disc.cue"},
        Case{"DottedPath", kDisc, {"./folder/../Léa's disc.cue"}, -1, "image:ROOT/Léa's disc.cue"},
        Case{"AfterTheOptionsEnd", kDisc, {"--", "Léa's disc.cue"}, -1, "image:ROOT/Léa's disc.cue"},
        Case{"FileUri", kDisc, {"file://ROOT/L%C3%A9a's%20disc.cue"}, -1, "image:ROOT/Léa's disc.cue"},
        Case{"FileUriOfAnotherMachine", kDisc, {"file://far/ROOT/disc.cue"}, 2, "not a file of this machine"},
        Case{"MissingFile", kDisc, {"missing.cue"}, 2, "'missing.cue': no such file"},
        Case{"TextFile", kDisc, {"notes.txt"}, 2, "notes.txt"},
        Case{"BareAudioFile", kDisc, {"a.wav"}, 2, "a.wav"},
        Case{"Folder", kDisc, {"folder"}, 2, "'folder': a folder, not a disc"},
        Case{"TwoDiscs", kDisc, {"Léa's disc.cue", "Léa's disc.cue"}, 2, "one DISC at a time"},
        Case{"EmptyDisc", kDisc, {""}, 2, "names no disc"},
        Case{"CddaUri", kDisc, {"cdda://sr7/"}, 2, "'cdda://sr7/' (/dev/sr7): no such file"},
        Case{"CddaHostUri", kDisc, {"cdda://host=sr7"}, 2, "(/dev/sr7): no such file"},
        Case{"CddaMount", kDisc, {"/run/user/1000/gvfs/cdda:host=sr7/Track%201.wav"}, 2, "(/dev/sr7): no such file"},
        Case{"CddaUriOfNoDrive", kDisc, {"cdda://../etc/"}, 2, "names no CD drive"},
        Case{"OtherUri", kDisc, {"http://example.org/disc.cue"}, 2, "only file:// and cdda://"},
        Case{"InstallerVersion", kNone, {"--version"}, 0, "tamboro " TAMBORO_PROJECT_VERSION},
        Case{"InstallerHelpHasNoDisc", kNone, {"--help"}, 0, "Usage: tamboro [--help] [--version]\n"},
        Case{"InstallerTakesNoDisc", kNone, {"Léa's disc.cue"}, 2, "takes no argument"},
        Case{"InstallerTakesNoOption", kNone, {"--fast"}, 2, "unknown option '--fast'"},
        Case{"OtherProgramsKeepTheirArguments", kProgram, {"/exit", "5", "--fast", "x.cue"}, -1, ""},
        Case{"OtherProgramsVersion", kProgram, {"/exit", "--version"}, 0, TAMBORO_PROJECT_VERSION}),
    [](const auto& info) { return std::string(info.param.name); });

// A device (a block device, as a CD drive is) is the drive itself, looked
// at when it is used; through its own path and through a cdda:// URI.
TEST(CommandLineDevice, ABlockDeviceIsTheDrive) {
    TempRoot root;
    const std::string device = root.File("sr0");
    if (mknod(device.c_str(), S_IFBLK | 0600, makedev(11, 0)) != 0)
        GTEST_SKIP() << "cannot make a block device here (mknod needs CAP_MKNOD)";
    CommandLineResult r = Parse(root.path(), kDisc, {"sr0"});
    EXPECT_FALSE(r.exit) << r.error;
    EXPECT_EQ(r.cdrom, "device:" + device);
    r = Parse(root.path(), kDisc, {"cdda://" + device});
    EXPECT_EQ(r.cdrom, "device:" + device) << r.error;
}

}  // namespace
