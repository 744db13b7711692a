// The player installed the Linux way: `cmake --install` of this build into
// a temporary DESTDIR (prefix /usr), checked against the desktop's own
// validators, and the installed binary run from there with no setting,
// headless under a script.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "private_bus.h"
#include "test_support.h"

using testing_support::ReadFile;
using testing_support::TempRoot;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

bool Have(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct Ran {
    int code = -1;
    std::string out;  // stdout
    std::string err;  // stderr
};

// A shell command, with its stdout and stderr kept apart.
Ran Shell(const std::string& command, const TempRoot& scratch) {
    const std::string out = scratch.File("run.out"), err = scratch.File("run.err");
    int status = std::system(("(" + command + ") >'" + out + "' 2>'" + err + "'").c_str());
    Ran r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

std::string Q(const std::string& s) { return "'" + s + "'"; }

// Every file under `dir`, as paths relative to it.
std::set<std::string> Files(const std::string& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_directory()) out.insert(fs::relative(it->path(), dir).string());
    return out;
}

const char* const kIconSizes[] = {"16", "22", "24", "32", "48", "64", "128", "256"};

// This build installed under <root>/dest with prefix /usr.
class Installed : public testing::Test {
protected:
    void SetUp() override {
        dest_ = root_.File("dest");
        Ran r = Shell("DESTDIR=" + Q(dest_) + " " + Q(TAMBORO_CMAKE) + " --install " + Q(TAMBORO_BUILD_DIR) +
                        " --prefix /usr",
                    root_);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        usr_ = dest_ + "/usr";
        player_ = usr_ + "/bin/tamboro";
        home_ = root_.File("home");
        fs::create_directories(home_);
    }

    // The installed player with nothing of the test's environment but a
    // path, a home and the settings given (no display, no TAMBORO_ROOT).
    Ran Player(const std::string& args, const std::string& env = "") {
        return Shell("cd " + Q(home_) + " && env -i PATH=/usr/bin:/bin HOME=" + Q(home_) + " XDG_DATA_HOME=" +
                       Q(home_ + "/data") + " " + env + " " + Q(player_) + " " + args,
                   root_);
    }

    TempRoot root_;
    std::string dest_, usr_, player_, home_;
};

TEST_F(Installed, LaysOutThePlayerInTheUsualPlaces) {
    std::set<std::string> expected = {
        "bin/tamboro",
        "share/tamboro/TAMBORO.HLP",
        "share/applications/tamboro.desktop",
        "share/metainfo/tamboro.metainfo.xml",
        "share/man/man1/tamboro.1",
    };
    for (const char* size : kIconSizes)
        expected.insert(std::string("share/icons/hicolor/") + size + "x" + size + "/apps/tamboro.png");
    EXPECT_EQ(Files(usr_), expected);
    EXPECT_EQ(Files(dest_).size(), expected.size()) << "something was installed outside the prefix";
    EXPECT_EQ(access(player_.c_str(), X_OK), 0);

    // The entry starts the installed player on a file or a drive, offers it
    // for cue sheets, TOC files and audio CDs, with the theme's icon.
    const std::string entry = ReadFile(usr_ + "/share/applications/tamboro.desktop");
    for (const char* line : {"\nExec=tamboro %f\n", "\nIcon=tamboro\n", "\nType=Application\n",
                             "\nCategories=AudioVideo;Audio;Player;\n",
                             "\nMimeType=application/x-cue;application/x-cdrdao-toc;x-content/audio-cdda;\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line << " in\n" << entry;

    const std::string metainfo = ReadFile(usr_ + "/share/metainfo/tamboro.metainfo.xml");
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">tamboro.desktop</launchable>"), std::string::npos);
    EXPECT_NE(metainfo.find("<release version=\"" TAMBORO_PROJECT_VERSION "\""), std::string::npos);
    EXPECT_NE(metainfo.find("<screenshot type=\"default\">"), std::string::npos);
}

// Each icon is the 32 x 32 one scaled by nearest neighbour: at 64, 128 and
// 256 every pixel of it is a uniform block, and the corners stay
// transparent. ImageMagick reads the files and scales them back.
TEST_F(Installed, IconsAreTheProgramsOwnPixelsAtEverySize) {
    if (!Have("convert") || !Have("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    auto icon = [&](const std::string& size) {
        return usr_ + "/share/icons/hicolor/" + size + "x" + size + "/apps/tamboro.png";
    };
    for (const char* size : kIconSizes) {
        SCOPED_TRACE(size);
        Ran r = Shell("identify -format '%w %h %[channels]' " + Q(icon(size)), root_);
        EXPECT_EQ(r.out, std::string(size) + " " + size + " srgba") << r.err;
        r = Shell("convert " + Q(icon(size)) + " -format '%[pixel:p{0,0}]' info:", root_);
        EXPECT_EQ(r.out, "srgba(0,0,0,0)") << r.err;
    }
    // Every pixel of a larger icon, decoded by ImageMagick, is the pixel
    // of the 32 x 32 one under it.
    Ran base = Shell("convert " + Q(icon("32")) + " RGBA:-", root_);
    ASSERT_EQ(base.out.size(), 32u * 32 * 4);
    for (int size : {64, 128, 256}) {
        SCOPED_TRACE(size);
        Ran r = Shell("convert " + Q(icon(std::to_string(size))) + " RGBA:-", root_);
        ASSERT_EQ(r.out.size(), size_t(size) * size * 4);
        int factor = size / 32, wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                wrong += r.out.compare(size_t(y * size + x) * 4, 4, base.out,
                                       size_t((y / factor) * 32 + x / factor) * 4, 4) != 0;
        EXPECT_EQ(wrong, 0) << "pixels that are not their block's";
    }
}

TEST_F(Installed, PassesTheDesktopsValidators) {
    if (!Have("desktop-file-validate") || !Have("appstreamcli") || !Have("man"))
        GTEST_SKIP() << "desktop-file-validate, appstreamcli or man is not installed (scripts/deps.sh)";
    Ran r = Shell("desktop-file-validate " + Q(usr_ + "/share/applications/tamboro.desktop"), root_);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");

    // No errors; the one warning left is that "tamboro" is no reverse
    // domain name, which the project has none to take from.
    r = Shell("appstreamcli validate --no-net " + Q(usr_ + "/share/metainfo/tamboro.metainfo.xml"), root_);
    std::istringstream lines(r.out + r.err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("E:", 0), 0u) << line;
        if (line.rfind("W:", 0) == 0) {
            EXPECT_NE(line.find("cid-desktopapp-is-not-rdns"), std::string::npos) << line;
        }
    }

    r = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + Q(usr_ + "/share/man/man1/tamboro.1"), root_);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "") << "man warned";
    for (const char* part : {"SYNOPSIS", "tamboro [--help] [--version] [DISC]", "ENVIRONMENT", "TAMBORO_CDROM",
                             "FILES", "share/tamboro/TAMBORO.HLP"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

// Run from where it was installed with no setting at all, the player makes
// its prefix under $XDG_DATA_HOME, writes nothing beside itself, and H
// opens its help from the installed file.
TEST_F(Installed, RunsFromItsPlaceWithNoSetting) {
    WriteFile(home_ + "/help.script", "wait 500\nkey H\nwait 500\ndump help.json\n");
    Ran r = Player("", "TAMBORO_SCRIPT=help.script TAMBORO_CDROM=demo");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string dump = ReadFile(home_ + "/help.json");
    EXPECT_NE(dump.find("\"class\":\"MS_WINHELP\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"title\":\"Tamboro Help Contents\""), std::string::npos) << "the help was not found";
    EXPECT_TRUE(fs::is_directory(home_ + "/data/tamboro/drive_c/WINDOWS"));
    std::set<std::string> installed = Files(usr_);
    EXPECT_EQ(Files(dest_).size(), installed.size());
    EXPECT_EQ(installed.count("share/tamboro/TAMBORO.HLP"), 1u);
    EXPECT_EQ(Files(usr_ + "/bin"), std::set<std::string>{"tamboro"});
}

// A cue sheet named on the command line (relative to where the user
// stands, a UTF-8 name) is the disc, over the drive the settings name.
TEST_F(Installed, PlaysTheCueSheetItIsGiven) {
    fs::create_directories(home_ + "/data/tamboro");
    WriteFile(home_ + "/data/tamboro/tamboro.conf", "TAMBORO_CDROM=demo\n");
    fs::create_directories(home_ + "/Musique");
    WriteFile(home_ + "/Musique/disc.bin", std::string(2352 * 75 * 6, '\0'));
    WriteFile(home_ + "/Musique/Très bien.cue",
              "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n");
    WriteFile(home_ + "/play.script", "wait 3500\nkey P\nwait 2000\n");
    Ran r = Player("'Musique/Très bien.cue'", "TAMBORO_SCRIPT=play.script TAMBORO_DEVLOG=dev.log");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string log = ReadFile(home_ + "/dev.log");
    EXPECT_NE(log.find("STATUS NUMBER_OF_TRACKS -> 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PLAY FROM=01:00:00:00 TO=01:00:04:00 NOTIFY -> 0"), std::string::npos) << log;
    EXPECT_NE(log.find("STATUS POSITION -> 01:00:01:00"), std::string::npos) << log;
}

// Options and a wrong DISC are answered before anything starts: no display
// is needed, and no prefix is made.
TEST_F(Installed, AnswersTheCommandLineBeforeStarting) {
    struct {
        const char* args;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {"--version", 0, "tamboro " TAMBORO_PROJECT_VERSION "\n", ""},
        {"--help", 0, "Usage: tamboro [--help] [--version] [DISC]", ""},
        {"--shuffle", 2, "", "tamboro: unknown option '--shuffle'"},
        {"missing.cue", 2, "", "tamboro: 'missing.cue': no such file"},
        {"/etc/hostname", 2, "", "/etc/hostname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Ran r = Player(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.code != 0) {
            EXPECT_EQ(r.err.find("bad character"), std::string::npos) << r.err;
        }
        EXPECT_FALSE(fs::exists(home_ + "/data/tamboro"));
    }
}

using testing_support::PrivateBus;

// The desktop's media controls name the installed desktop entry, so the
// desktop shows the player's name and icon beside them.
TEST_F(Installed, MediaControlsNameTheInstalledDesktopEntry) {
    if (!Have("dbus-daemon") || !Have("dbus-send")) GTEST_SKIP() << "dbus-daemon or dbus-send is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "the private session bus did not start";
    const std::string env = "DBUS_SESSION_BUS_ADDRESS=" + Q(bus.address());
    pid_t player = fork();
    if (player == 0) {
        const std::string command = "cd " + Q(home_) + " && exec env -i PATH=/usr/bin:/bin HOME=" + Q(home_) +
                                    " XDG_DATA_HOME=" + Q(home_ + "/data") + " " + env +
                                    " TAMBORO_HOST=headless TAMBORO_CDROM=demo " + Q(player_) + " 2>/dev/null";
        execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
        _exit(127);
    }
    std::string entry;
    for (int i = 0; i < 100 && entry.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Ran r = Shell(env + " dbus-send --session --print-reply=literal --dest=org.mpris.MediaPlayer2.tamboro "
                          "/org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get "
                          "string:org.mpris.MediaPlayer2 string:DesktopEntry",
                    root_);
        if (r.code == 0) entry = r.out;
    }
    kill(player, SIGKILL);
    waitpid(player, nullptr, 0);
    // dbus-send shows the variant as "   variant       tamboro".
    std::string name = entry.substr(entry.find_last_of(" \t") + 1);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    if (name.empty() && !entry.empty()) name = entry;
    EXPECT_NE(entry.find("tamboro"), std::string::npos) << "no DesktopEntry: " << entry;
    EXPECT_TRUE(fs::exists(usr_ + "/share/applications/" + name + ".desktop")) << "'" << name << "'";
}

// Installed straight into a prefix (no DESTDIR, as a user installs under
// /usr/local), the player is offered at once for what its entry names, as
// the desktop's own MIME lookup (GIO's) finds it; a package's install
// (DESTDIR) leaves that to the package's triggers and lays out no more
// than its files (LaysOutThePlayerInTheUsualPlaces).
TEST(DirectInstall, IsOfferedForCueSheetsTocFilesAndAudioCds) {
    if (!Have("gio") || !Have("update-desktop-database"))
        GTEST_SKIP() << "gio (libglib2.0-bin) or update-desktop-database (desktop-file-utils) is not installed";
    TempRoot root;
    const std::string prefix = root.File("prefix ü");
    Ran r = Shell("env -u DESTDIR " + Q(TAMBORO_CMAKE) + " --install " + Q(TAMBORO_BUILD_DIR) + " --prefix " +
                      Q(prefix),
                  root);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // The desktop's view: the prefix's programs on the path, its data
    // among the data folders, an empty home.
    const std::string desktop = "env -i HOME=" + Q(root.File("home")) + " XDG_DATA_HOME=" + Q(root.File("home/data")) +
                                " XDG_CONFIG_HOME=" + Q(root.File("home/config")) + " PATH=" + Q(prefix + "/bin:/usr/bin:/bin") +
                                " XDG_DATA_DIRS=" + Q(prefix + "/share:/usr/share") + " gio mime ";
    for (const char* type : {"application/x-cue", "application/x-cdrdao-toc", "x-content/audio-cdda"}) {
        SCOPED_TRACE(type);
        Ran offered = Shell(desktop + type, root);
        EXPECT_NE(offered.out.find("tamboro.desktop"), std::string::npos) << offered.out << offered.err;
    }
}

}  // namespace

namespace {

// The installer takes --help and --version the same way, and nothing else.
TEST(InstallerCommandLine, TakesTheOptionsAndNothingElse) {
    TempRoot root;
    const std::string setup = std::string(TAMBORO_BUILD_DIR) + "/setup/setup";
    struct {
        const char* args;
        int code;
        const char* text;
    } cases[] = {
        {"--version", 0, "setup " TAMBORO_PROJECT_VERSION "\n"},
        {"--help", 0, "Usage: setup [--help] [--version]\n"},
        {"disc.cue", 2, "setup: takes no argument: 'disc.cue'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Ran r = Shell("env -u DISPLAY " + Q(setup) + " " + c.args, root);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
    }
}

}  // namespace
