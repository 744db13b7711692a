// The installer as a user runs it: SETUP.EXE from an installation disk,
// driven by automation scripts (the directory typed, the check box toggled,
// Continue), and what it leaves behind: the files with their dates, the
// panel on the screen, the desktop's menu entries, each refusal's message
// with nothing written outside the destination; and the installed player
// started from its menu entry.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app_runner.h"
#include "gdi/gdi.h"
#include "host/host.h"

namespace fs = std::filesystem;
using host_tests::Env;
using json_lite::Value;
using testing_support::ReadFile;
using testing_support::TempRoot;
using testing_support::WriteFile;

namespace {

const std::string kBuiltDisk = TAMBORO_DISK;
const char kInstalled[] = "Tamboro inslalled OK.";
const char kCannotCopy[] = "Unable to open file in setup disk.";
const char kBadName[] = "The setup disk lists a file that is not a plain file name.";
const char kNoFiles[] = "Don't know what files to copy.";

// The usual answers to the dialog: keep the offered directory or type one,
// tick the check box (Tab twice from the box reaches it), press Enter.
std::string Answer(const std::string& typed, bool group) {
    std::string s = "wait 100\ndump dialog.json\n";
    if (!typed.empty()) s += "type " + typed + "\n";
    if (group) s += "key TAB\nkey TAB\nkey SPACE\n";
    s += "dump answered.json\nkey ENTER\nwait 100\nshot end.png\ndump end.json\nkey ENTER\n";
    return s;
}

class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        data = root.File("xdg-data");
        config = root.File("xdg-config");
    }

    // A disk of our own: the built SETUP.EXE, a description file and files.
    std::string MakeDisk(const std::string& inf, const std::vector<std::pair<std::string, std::string>>& files) {
        std::string disk = root.File("disk");
        fs::create_directories(disk);
        fs::copy_file(kBuiltDisk + "/SETUP.EXE", disk + "/SETUP.EXE", fs::copy_options::overwrite_existing);
        WriteFile(disk + "/SETUP.INF", inf);
        for (auto& [name, content] : files) WriteFile(disk + "/" + name, content);
        return disk + "/SETUP.EXE";
    }

    int Run(const std::string& script, const std::string& exe = kBuiltDisk + "/SETUP.EXE", Env env = {},
            const std::vector<std::string>& args = {}, const std::string& program = "") {
        for (const char* old : {"dialog.json", "answered.json", "end.json", "end.png", "refused.json", "again.json"})
            fs::remove(root.File(old));
        WriteFile(root.File("script.txt"), script);
        env.emplace_back("TAMBORO_SCRIPT", root.File("script.txt"));
        env.emplace_back("XDG_DATA_HOME", data);
        env.emplace_back("XDG_CONFIG_HOME", config);
        std::vector<std::string> argv = args;
        int code = host_tests::WaitApp(host_tests::StartApp(root, argv, env, program.empty() ? exe : program));
        stderrText = ReadFile(root.File("stderr.txt"));
        return code;
    }

    std::vector<Value> Dump(const std::string& name) { return host_tests::ReadDump(root.File(name)); }

    // The text of the message box in a dump, empty when none is open.
    std::string Message(const std::string& name) {
        for (const Value& w : Dump(name))
            if (w.Has("message")) return w["message"].s;
        return {};
    }

    const Value* Dialog(const std::vector<Value>& dump) {
        for (const Value& w : dump)
            if (w["class"].s == "#32770" && w["text"].s == "Tamboro Directory") return &w;
        return nullptr;
    }

    const Value& Control(const std::vector<Value>& dump, int id) {
        for (const Value& w : dump)
            if (w["id"].Int() == id && w["class"].s != "#32770") return w;
        throw std::runtime_error("no control " + std::to_string(id));
    }

    // Every file under the prefix but the run's own (script, dumps, the
    // lock, the disk, the XDG folders): what the installer wrote.
    std::set<std::string> Written(const std::string& under = "drive_c") {
        std::set<std::string> out;
        std::string base = root.File(under);
        if (!fs::exists(base)) return out;
        for (auto& e : fs::recursive_directory_iterator(base))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), root.path()).string());
        return out;
    }

    std::set<std::string> DesktopFiles() {
        std::set<std::string> out;
        for (const std::string& d : {data, config})
            if (fs::exists(d))
                for (auto& e : fs::recursive_directory_iterator(d))
                    if (e.is_regular_file()) out.insert(e.path().filename().string());
        return out;
    }

    TempRoot root;
    std::string data, config, stderrText;
};

plat::gdi::Surface Png(const std::string& path) {
    plat::gdi::Surface s;
    std::string error;
    if (!plat::host::ReadPng(path, &s, &error)) throw std::runtime_error(error);
    return s;
}

// DOS keeps times to two seconds.
long DosSeconds(const std::string& path) {
    struct stat st;
    stat(path.c_str(), &st);
    return long(st.st_mtime) / 2;
}

TEST_F(Installer, InstallsThePlayerAndItsMenuEntry) {
    ASSERT_EQ(Run(Answer("c:\\apps\\tamboro", true)), 1) << stderrText;

    // The dialog offered the disk's directory, selected; typed letters
    // became capitals; the box followed the check box.
    auto dialog = Dump("dialog.json");
    ASSERT_TRUE(Dialog(dialog));
    EXPECT_EQ(Control(dialog, 200)["text"].s, "C:\\TAMBORO");
    EXPECT_FALSE(Control(dialog, 1124)["checked"].b);
    auto answered = Dump("answered.json");
    EXPECT_EQ(Control(answered, 200)["text"].s, "C:\\APPS\\TAMBORO");
    EXPECT_TRUE(Control(answered, 1124)["checked"].b);

    EXPECT_EQ(Message("end.json"), kInstalled);
    for (const Value& w : Dump("end.json"))
        if (w.Has("message")) EXPECT_EQ(w["text"].s, "Install OK");

    // Every listed file, byte for byte, with its date; the player runnable.
    std::string dest = root.File("drive_c/APPS/TAMBORO");
    EXPECT_EQ(Written(), (std::set<std::string>{"drive_c/APPS/TAMBORO/TAMBORO.EXE", "drive_c/APPS/TAMBORO/TAMBORO.HLP"}));
    for (const char* name : {"TAMBORO.EXE", "TAMBORO.HLP"}) {
        EXPECT_EQ(ReadFile(dest + "/" + name), ReadFile(kBuiltDisk + "/" + name)) << name;
        EXPECT_EQ(DosSeconds(dest + "/" + name), DosSeconds(kBuiltDisk + "/" + name)) << name;
    }
    EXPECT_EQ(access((dest + "/TAMBORO.EXE").c_str(), X_OK), 0);

    // The menu entry: valid, starting the copy with this prefix.
    std::string entry = data + "/applications/tamboro-tamboro--tamboro.desktop";
    for (const std::string& f : {entry, data + "/desktop-directories/tamboro-tamboro.directory"}) {
        int rc = std::system(("desktop-file-validate '" + f + "'").c_str());
        EXPECT_EQ(rc, 0) << f;
    }
    std::string text = ReadFile(entry);
    std::string prefix = fs::absolute(root.path()).lexically_normal().string();
    EXPECT_NE(text.find("Exec=env TAMBORO_ROOT=" + prefix + " " + dest + "/TAMBORO.EXE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=" + dest + "\n"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(config + "/menus/applications-merged/tamboro-tamboro.menu"));
}

// The panel where the copy left it, beside the success box: the raised
// grey panel, the etched rule, the bar filled to one pixel beyond its
// right edge, "100%" in green.
TEST_F(Installer, ThePanelAndTheFullBarAtBothScreenSizes) {
    struct Screen {
        const char* size;
        int left, top, right, bottom;
    } screens[] = {{"640x480", 96, 168, 544, 312}, {"800x600", 120, 210, 680, 390}};
    for (Screen s : screens) {
        SCOPED_TRACE(s.size);
        ASSERT_EQ(Run(Answer("", false), kBuiltDisk + "/SETUP.EXE", {{"TAMBORO_SCREEN", s.size}}), 1) << stderrText;
        auto shot = Png(root.File("end.png"));
        // The panel's rectangles are the window's client pixels.
        auto end = Dump("end.json");
        const Value* window = host_tests::FindWindow(end, "TAMBOROSETUP");
        ASSERT_TRUE(window);
        int dx = (*window)["client"][0].Int(), dy = (*window)["client"][1].Int();
        s.left += dx, s.right += dx, s.top += dy, s.bottom += dy;
        const uint32_t grey = 0xC0C0C0, white = 0xFFFFFF, black = 0x000000;
        EXPECT_EQ(shot.At(s.left, s.top + 50), black) << "the panel's outline";
        EXPECT_EQ(shot.At(s.left - 1, s.top + 50), 0x000080u) << "the window's blue left of it";
        EXPECT_EQ(shot.At(s.left + 4, s.top + 50), grey);
        EXPECT_NE(shot.At(s.right - 1, s.top + 50), grey) << "the dark edge";
        EXPECT_EQ(shot.At(s.left + 20, s.bottom - 56), white) << "the etched rule";
        EXPECT_EQ(shot.At(s.left + 20, s.bottom - 57), black);
        int barLeft = s.left + 10, barRight = s.right - 10, barTop = s.bottom - 43, barBottom = s.bottom - 14;
        int mid = (barTop + barBottom) / 2;
        EXPECT_EQ(shot.At(barLeft + 20, mid), grey) << "filled";
        EXPECT_EQ(shot.At(barRight - 20, mid), grey) << "filled to the end";
        EXPECT_NE(shot.At(barRight, mid), grey) << "the fill's edge one pixel beyond the bar";
        EXPECT_EQ(shot.At(barRight + 3, mid), grey) << "the panel again";
        int green = 0;
        for (int y = barTop; y < barBottom; ++y)
            for (int x = barLeft; x < barRight; ++x) green += shot.At(x, y) == 0x00FF00;
        EXPECT_GT(green, 20) << "the percentage";
        EXPECT_EQ(Message("end.json"), kInstalled);
    }
}

// The directory as typed: blank, with blanks around, several new levels,
// a trailing backslash, one that exists already.
TEST_F(Installer, TheDirectoryIsMadeLevelByLevel) {
    fs::create_directories(root.File("drive_c/HAVE"));
    struct Case {
        const char* typed;  // "-" empties the box
        const char* dir;
    } cases[] = {
        {"-", "drive_c/TAMBORO"},
        {"   c:\\trimmed   ", "drive_c/TRIMMED"},
        {"d:\\x", nullptr},  // no drive D: the warning, nothing made
        {"c:\\one\\two\\three", "drive_c/ONE/TWO/THREE"},
        {"c:\\slash\\", "drive_c/SLASH"},
        {"c:\\have", "drive_c/HAVE"},
        // Without a drive: on C:, never in the host's working directory or root.
        {"rel\\dir", "drive_c/REL/DIR"},
        {"\\rootrel", "drive_c/ROOTREL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string typed = std::string(c.typed) == "-" ? "" : c.typed;
        std::string script = "wait 100\n" + std::string(typed.empty() ? "key BACK\n" : "type " + typed + "\n") +
                             "key ENTER\nwait 100\ndump end.json\nkey ENTER\n";
        ASSERT_EQ(Run(script), 1) << stderrText;
        if (c.dir) {
            EXPECT_EQ(Message("end.json"), kInstalled);
            EXPECT_TRUE(fs::exists(root.File(std::string(c.dir) + "/TAMBORO.EXE")));
        } else {
            EXPECT_EQ(Message("end.json"), "Unable To Create Directory or Directories.");
        }
    }
    EXPECT_FALSE(fs::exists(root.File("drive_c/SLASH/SLASH")));
    EXPECT_FALSE(fs::exists(root.File("REL")));
    EXPECT_FALSE(fs::exists("/ROOTREL"));
    EXPECT_TRUE(DesktopFiles().empty()) << "the check box was never ticked";
}

TEST_F(Installer, TickingTheBoxTwiceOrCancellingMakesNothing) {
    ASSERT_EQ(Run("wait 100\nkey TAB\nkey TAB\nkey SPACE\nkey SPACE\nkey ENTER\nwait 100\ndump end.json\nkey ENTER\n"), 1);
    EXPECT_EQ(Message("end.json"), kInstalled);
    EXPECT_TRUE(DesktopFiles().empty());
    fs::remove_all(root.File("drive_c"));
    for (const char* cancel : {"key ESCAPE", "key TAB\nkey ENTER"}) {
        SCOPED_TRACE(cancel);
        ASSERT_EQ(Run(std::string("wait 100\ntype c:\\never\n") + cancel + "\nwait 100\ndump end.json\n"), 1);
        EXPECT_EQ(Message("end.json"), "");
        EXPECT_TRUE(Written().empty());
    }
}

// Characters that would end an argument of Program Manager's commands are
// refused at the dialog, which stays for another try.
TEST_F(Installer, ADirectoryThatWouldBreakTheCommandsIsRefusedAtTheDialog) {
    for (const char* bad : {"c:\\a,b", "c:\\a(b)", "c:\\a[b]", "c:\\my dir"}) {
        SCOPED_TRACE(bad);
        std::string script = std::string("wait 100\ntype ") + bad +
                             "\nkey ENTER\ndump refused.json\nkey ENTER\ndump again.json\n"
                             "type c:\\good\nkey ENTER\nwait 100\ndump end.json\nkey ENTER\n";
        ASSERT_EQ(Run(script), 1) << stderrText;
        EXPECT_EQ(Message("refused.json"), "The directory name cannot hold blanks or any of , ( ) [ ] \".");
        EXPECT_TRUE(Dialog(Dump("again.json")));
        EXPECT_EQ(Message("end.json"), kInstalled);
        EXPECT_EQ(Written(), (std::set<std::string>{"drive_c/GOOD/TAMBORO.EXE", "drive_c/GOOD/TAMBORO.HLP"}));
        fs::remove_all(root.File("drive_c/GOOD"));
    }
}

// A description file that would reach outside the disk or the destination,
// or lists nothing sensible: refused before anything is copied.
TEST_F(Installer, ABadListIsRefusedBeforeAnythingIsCopied) {
    struct Case {
        const char* files;  // the [Files] and [applications] sections
        const char* message;
    } cases[] = {
        {"[Files]\ncount=2\n[applications]\nfile1=GOOD.DAT\nfile2=..\\EVIL.DAT\n", kBadName},
        {"[Files]\ncount=2\n[applications]\nfile1=GOOD.DAT\nfile2=SUB\\X.DAT\n", kBadName},
        {"[Files]\ncount=2\n[applications]\nfile1=GOOD.DAT\nfile2=C:X.DAT\n", kBadName},
        {"[Files]\ncount=2\n[applications]\nfile1=GOOD.DAT\nfile2=/etc/passwd\n", kBadName},
        {"[Files]\ncount=2\n[applications]\nfile1=GOOD.DAT\nfile2=LONGERNAME.DAT\n", kBadName},
        {"[Files]\ncount=2\n[applications]\nfile1=GOOD.DAT\nfile2=..\n", kBadName},
        {"[Files]\ncount=2\n[applications]\nfile1=GOOD.DAT\n", kBadName},  // no second name
        {"[Files]\ncount=0\n[applications]\nfile1=GOOD.DAT\n", kNoFiles},
        {"[Files]\ncount=-3\n[applications]\nfile1=GOOD.DAT\n", kNoFiles},
        {"[Files]\ncount=5000\n[applications]\nfile1=GOOD.DAT\n", kNoFiles},
        {"[Files]\ncount=65537\n[applications]\nfile1=GOOD.DAT\n", kNoFiles},  // not 1 in 16 bits
        {"[Files]\ncount=-65535\n[applications]\nfile1=GOOD.DAT\n", kNoFiles},
        {"[Files]\ncount=1000\n[applications]\nfile1=GOOD.DAT\n", kNoFiles},
        {"[Files]\ncount=18446744073709551617\n[applications]\nfile1=GOOD.DAT\n", kNoFiles},
        {"[applications]\nfile1=GOOD.DAT\n", kNoFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        std::string exe = MakeDisk(std::string("[default.install]\ndir=C:\\DEST\n") + c.files, {{"GOOD.DAT", "good"}});
        WriteFile(root.File("EVIL.DAT"), "evil");
        ASSERT_EQ(Run("wait 100\nkey ENTER\nwait 100\ndump end.json\nkey ENTER\n", exe), 1) << stderrText;
        EXPECT_EQ(Message("end.json"), c.message);
        EXPECT_TRUE(Written().empty()) << "nothing copied";
        EXPECT_TRUE(fs::exists(root.File("drive_c/DEST")));
        EXPECT_EQ(ReadFile(root.File("disk/GOOD.DAT")), "good");
    }
}

// The disk as the destination, by its own name or through links to its
// folder or to one of its files: refused before any file is emptied.
TEST_F(Installer, TheDiskItselfIsRefusedAsTheDestination) {
    std::string exe = MakeDisk("[Files]\ncount=2\n[applications]\nfile1=GOOD.DAT\nfile2=OTHER.DAT\n",
                               {{"GOOD.DAT", "good"}, {"OTHER.DAT", "other"}});
    auto dos = [](std::string host) {
        for (char& ch : host)
            if (ch == '/') ch = '\\';
        return "z:" + host;
    };
    fs::create_directories(root.File("drive_c"));
    fs::create_directory_symlink(root.File("disk"), root.File("drive_c/LINK"));
    fs::create_directory_symlink(root.File("disk"), root.File("via"));
    // A folder of its own whose second file is the disk's, hard-linked.
    fs::create_directories(root.File("drive_c/HARD"));
    fs::create_hard_link(root.File("disk/OTHER.DAT"), root.File("drive_c/HARD/OTHER.DAT"));
    // Folders whose first file is the disk's second one: copying the first
    // would empty the second before its turn.
    fs::create_directories(root.File("drive_c/CROSS"));
    fs::create_symlink(root.File("disk/OTHER.DAT"), root.File("drive_c/CROSS/GOOD.DAT"));
    fs::create_directories(root.File("drive_c/CROSSH"));
    fs::create_hard_link(root.File("disk/OTHER.DAT"), root.File("drive_c/CROSSH/GOOD.DAT"));
    // One whose second file is the disk's description file.
    fs::create_directories(root.File("drive_c/INF"));
    fs::create_symlink(root.File("disk/SETUP.INF"), root.File("drive_c/INF/OTHER.DAT"));
    const std::string inf = ReadFile(root.File("disk/SETUP.INF"));
    for (std::string t : std::vector<std::string>{"a:\\", "a:", "a:\\.", dos(root.File("disk")), "c:\\link",
                                                  dos(root.File("via")), "c:\\hard", "c:\\cross", "c:\\crossh",
                                                  "c:\\inf"}) {
        SCOPED_TRACE(t);
        ASSERT_EQ(Run("wait 100\ntype " + t + "\nkey ENTER\nwait 100\ndump end.json\nkey ENTER\n", exe), 1);
        EXPECT_EQ(Message("end.json"), "The directory is the setup disk itself. Choose another one.");
        EXPECT_EQ(ReadFile(root.File("disk/GOOD.DAT")), "good") << "the source is whole";
        EXPECT_EQ(ReadFile(root.File("disk/OTHER.DAT")), "other");
        EXPECT_FALSE(fs::exists(root.File("drive_c/HARD/GOOD.DAT"))) << "nothing copied before the refusal";
        EXPECT_FALSE(fs::exists(root.File("drive_c/CROSS/OTHER.DAT")));
        EXPECT_EQ(ReadFile(root.File("disk/SETUP.INF")), inf);
    }
}

// A file missing from the disk, one that cannot be read: the disk's
// warning, never "installed"; what was copied stays.
TEST_F(Installer, AFailedOpenOrReadOfTheDiskEndsTheCopy) {
    const std::string inf = "[default.install]\ndir=C:\\DEST\n[Files]\ncount=2\n[applications]\nfile1=FIRST.DAT\nfile2=SECOND.DAT\n";

    std::string exe = MakeDisk(inf, {{"FIRST.DAT", "first"}});
    ASSERT_EQ(Run(Answer("", true), exe), 1);
    EXPECT_EQ(Message("end.json"), kCannotCopy);
    EXPECT_EQ(Written(), (std::set<std::string>{"drive_c/DEST/FIRST.DAT"}));
    EXPECT_TRUE(DesktopFiles().empty());

    // A file whose reading fails: the process's own memory, read from 0.
    fs::remove_all(root.File("drive_c"));
    fs::create_symlink("/proc/self/mem", root.File("disk/SECOND.DAT"));
    ASSERT_EQ(Run(Answer("", true), exe), 1);
    EXPECT_EQ(Message("end.json"), kCannotCopy);
    EXPECT_TRUE(DesktopFiles().empty());
}

// A destination that cannot take a copy: the disk is not blamed, the
// message names the file that could not be written, never "installed".
TEST_F(Installer, AFailedWriteNamesTheDestination) {
    const std::string inf = "[default.install]\ndir=C:\\DEST\n[Files]\ncount=2\n[applications]\nfile1=FIRST.DAT\nfile2=SECOND.DAT\n";
    const std::string big(200000, 'x');
    const std::string exe = MakeDisk(inf, {{"FIRST.DAT", "first"}, {"SECOND.DAT", big}});
    const std::string second = root.File("drive_c/DEST/SECOND.DAT");
    const std::string message = "Unable to write C:\\DEST\\SECOND.DAT. The destination may be full, read-only or in use.";
    struct Case {
        const char* what;
        std::function<void()> prepare;  // the destination made unable to take SECOND.DAT
        std::vector<std::string> args;  // the installer run through a shell, when given
    };
    int running = -1;
    const Case cases[] = {
        // Files may grow no larger than 64 blocks of 512 bytes: the second
        // block of the big file is written short.
        {"a full disk", [] {}, {"-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\"", exe}},
        // The installed player still running: its program cannot be replaced.
        {"a program in use", [&] {
             fs::create_directories(root.File("drive_c/DEST"));
             fs::copy_file("/bin/sleep", second);
             running = host_tests::StartApp(root, {"60"}, {}, second, "sleep.txt");
             usleep(100000);
         }, {}},
        {"a directory in the way", [&] { fs::create_directories(second); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root.File("drive_c"));
        c.prepare();
        ASSERT_EQ(Run(Answer("", true), exe, {}, c.args, c.args.empty() ? "" : "/bin/sh"), 1) << stderrText;
        EXPECT_EQ(Message("end.json"), message);
        EXPECT_EQ(ReadFile(root.File("drive_c/DEST/FIRST.DAT")), "first");
        EXPECT_EQ(ReadFile(root.File("disk/SECOND.DAT")), big) << "the disk is whole";
        EXPECT_TRUE(DesktopFiles().empty());
        if (running > 0) {
            kill(running, SIGKILL);
            host_tests::WaitApp(running);
            running = -1;
        }
    }
}

// Program Manager refusing the group (its menu files cannot be written):
// reported in place of the success.
TEST_F(Installer, ARefusedGroupIsReportedInsteadOfTheSuccess) {
    WriteFile(root.File("not-a-dir"), "");
    data = root.File("not-a-dir");
    ASSERT_EQ(Run(Answer("", true)), 1) << stderrText;
    EXPECT_EQ(Message("end.json"), "Tamboro was copied, but Program Manager could not make its group.");
    EXPECT_TRUE(fs::exists(root.File("drive_c/TAMBORO/TAMBORO.EXE")));
}

TEST_F(Installer, ASecondInstallerSaysTheFirstIsRunning) {
    // The first waits in its dialog, in real time, for ever.
    int first = host_tests::StartApp(root, {}, {{"TAMBORO_HOST", "headless"}}, kBuiltDisk + "/SETUP.EXE", "first.txt");
    for (int i = 0; i < 400 && !fs::exists(root.File("locks/SETUP.EXE.lock")); ++i) usleep(10000);
    usleep(100000);
    ASSERT_EQ(Run("wait 100\ndump second.json\nkey ENTER\n"), 0) << stderrText;
    EXPECT_EQ(Message("second.json"), "Setup is already running.");
    EXPECT_FALSE(Dialog(Dump("second.json")));
    kill(first, SIGKILL);
    host_tests::WaitApp(first);
}

// The pids of the processes running `exe` (the installed player).
std::vector<pid_t> Running(const std::string& exe) {
    std::vector<pid_t> out;
    for (auto& e : fs::directory_iterator("/proc")) {
        std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        fs::path target = fs::read_symlink(e.path() / "exe", ec);
        if (!ec && target == exe) out.push_back(pid_t(std::stol(name)));
    }
    return out;
}

std::string EnvironmentOf(pid_t pid, const std::string& key) {
    std::string all = ReadFile("/proc/" + std::to_string(pid) + "/environ");
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        std::string kv = all.substr(at, end - at);
        if (kv.compare(0, key.size() + 1, key + "=") == 0) return kv.substr(key.size() + 1);
        at = end + 1;
    }
    return "(unset)";
}

// Every entry the installer reports as made starts the installed player,
// whatever the prefix and the destination hold. The entry is started the
// way a desktop starts it, by the desktop's own library (GLib, through
// `gio launch`), and the process that runs is looked at while it runs: its
// executable, its prefix and its directory. It waits meanwhile to write its
// device log into a pipe.
TEST_F(Installer, EveryMenuEntryMadeStartsTheInstalledPlayer) {
    if (std::system("command -v gio >/dev/null 2>&1") != 0) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    struct Case {
        const char* prefix;  // the prefix's folder name, host bytes
        const char* typed;   // the destination as typed (UTF-8, typed as ANSI)
        const char* folder;  // the destination's folder under the prefix, host bytes
        bool entry;          // whether an entry can be made
    } cases[] = {
        {"plain", "c:\\music\\cdplayer", "drive_c/MUSIC/CDPLAYER", true},
        {"pre=fix", "c:\\a=b", "drive_c/A=B", true},
        {"100% sure", "c:\\100%", "drive_c/100%", true},
        {"say \"hi\" it's $HOME `x` back\\slash", "c:\\it's", "drive_c/IT'S", true},
        {"pr\xC3\xA9" "fix", "c:\\caf\xC3\xA9", "drive_c/CAF\xC3\x89", true},   // UTF-8 both; typed in lower case
        {"na\xC3\xAFve", "c:\\\xC5\x93uvre\xE2\x82\xAC", "drive_c/\xC5\x92UVRE\xE2\x82\xAC", true},  // 1252's own letters
        {"pr\xE9" "fix", "c:\\tamboro", "drive_c/TAMBORO", false},  // a Latin-1 byte no entry can carry
    };
    const std::string built = ReadFile(kBuiltDisk + "/TAMBORO.EXE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::string prefix = root.File(c.prefix);
        fs::remove_all(data);
        fs::remove_all(config);
        ASSERT_EQ(Run(Answer(c.typed, true), kBuiltDisk + "/SETUP.EXE", {{"TAMBORO_ROOT", prefix}}), 1) << stderrText;
        const std::string folder = prefix + "/" + c.folder;
        EXPECT_TRUE(ReadFile(folder + "/TAMBORO.EXE") == built) << "copied byte for byte";
        const std::string entryFile = data + "/applications/tamboro-tamboro--tamboro.desktop";
        if (!c.entry) {
            EXPECT_EQ(Message("end.json"), "Tamboro was copied, but Program Manager could not make its group.");
            EXPECT_TRUE(DesktopFiles().empty()) << "a refused item leaves nothing behind";
            continue;
        }
        ASSERT_EQ(Message("end.json"), kInstalled);
        int rc = std::system(("desktop-file-validate '" + entryFile + "' >/dev/null").c_str());
        EXPECT_EQ(rc, 0) << ReadFile(entryFile);

        // The player runs headless in real time until it is told to end,
        // so that the running process can be looked at.
        const std::string devlog = root.File("devlog.txt");
        fs::remove(devlog);
        pid_t launcher = fork();
        if (launcher == 0) {
            unsetenv("TAMBORO_ROOT");
            unsetenv("TAMBORO_SCRIPT");
            setenv("TAMBORO_HOST", "headless", 1);
            setenv("TAMBORO_CDROM", "demo", 1);
            setenv("TAMBORO_DEVLOG", devlog.c_str(), 1);
            execlp("gio", "gio", "launch", entryFile.c_str(), (char*)nullptr);
            _exit(127);
        }
        EXPECT_EQ(host_tests::WaitApp(launcher), 0);
        const std::string exe = fs::canonical(folder + "/TAMBORO.EXE").string();
        std::vector<pid_t> players;
        for (int i = 0; i < 500 && players.empty(); ++i) {
            players = Running(exe);
            if (players.empty()) usleep(20000);
        }
        EXPECT_EQ(players.size(), 1u) << "the installed player is running\n" << ReadFile(entryFile);
        for (pid_t p : players) {
            EXPECT_EQ(EnvironmentOf(p, "TAMBORO_ROOT"), prefix);
            std::error_code ec;
            EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(p) + "/cwd", ec).string(), fs::canonical(folder).string());
        }
        // It came up: it opened its drive.
        bool opened = false;
        for (int i = 0; i < 500 && !opened && !players.empty(); ++i) {
            opened = ReadFile(devlog).find("OPEN TYPE=cdaudio") != std::string::npos;
            if (!opened) usleep(20000);
        }
        EXPECT_TRUE(opened) << "the player came up";
        EXPECT_TRUE(fs::exists(prefix + "/locks/TAMBORO.EXE.lock")) << "in the prefix the entry names";
        // The end of a session ends it.
        for (pid_t p : players) kill(p, SIGTERM);
        for (int i = 0; i < 500 && !Running(exe).empty(); ++i) usleep(20000);
        EXPECT_TRUE(Running(exe).empty()) << "the player ended at SIGTERM";
    }
}

}  // namespace
