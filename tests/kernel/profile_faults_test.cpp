// The settings file where things go wrong: lists that barely fit, files
// that cannot be read or may not be written, directories that may not be
// written, no /proc, leftovers of killed writers, a byte-order mark, and
// how often a file is read. Permission cases run as an unprivileged user
// (dropped as setpriv does; they say why when they cannot).
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "kernel_test.h"
#include "profile_child.h"

namespace kernel_test {
namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// ---- Lists ---------------------------------------------------------------------

// Every buffer size around every name's end: what fits is the list's
// start, two zeros end the buffer, nothing beyond it is touched.
TEST_F(KernelTest, ListsFitEveryBufferSizeAndNeverWriteBeyondIt) {
    struct ListCase {
        const char* section;  // null: the list of sections
        std::string file;
        std::string whole;  // the whole list, final zero included
    };
    const std::vector<ListCase> cases = {
        {nullptr, "[OPTIONS]\r\n[111]\r\n[2]\r\n[123456789]\r\n", std::string("OPTIONS\0" "111\0" "2\0" "123456789\0\0", 25)},
        {"S", "[S]\r\na=1\r\nlonger=2\r\nb=3\r\n", std::string("a\0longer\0b\0\0", 12)},
        {"S", "[S]\r\nonly=1\r\n", std::string("only\0\0", 6)},
    };
    for (const auto& c : cases) {
        WriteFile(WinFile("tamboro.ini"), c.file);
        WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini");
        const int whole = static_cast<int>(c.whole.size());
        for (int size = 1; size <= whole + 2; ++size) {
            SCOPED_TRACE((c.section ? "keys, size " : "sections, size ") + std::to_string(size));
            std::vector<char> buf(static_cast<size_t>(size) + 32, '\x7f');
            int n = GetPrivateProfileString(c.section, nullptr, "", buf.data(), size, "tamboro.ini");
            EXPECT_EQ(std::string(buf.data() + size, 32), std::string(32, '\x7f')) << "written beyond the buffer";
            if (size >= whole) {
                EXPECT_EQ(n, whole - 1);
                EXPECT_EQ(std::string(buf.data(), static_cast<size_t>(whole)), c.whole);
            } else if (size >= 2) {
                EXPECT_EQ(n, size - 2);
                EXPECT_EQ(std::string(buf.data(), static_cast<size_t>(size - 2)), c.whole.substr(0, static_cast<size_t>(size - 2)));
                EXPECT_EQ(buf[static_cast<size_t>(size) - 2], 0);
                EXPECT_EQ(buf[static_cast<size_t>(size) - 1], 0);
            } else {
                EXPECT_EQ(n, 0);
                EXPECT_EQ(buf[0], 0);
            }
        }
    }
}

// ---- Files that are never replaced, and the message about them --------------------

// Files whose owner, mode or directory stand in the way. Each starts as
// kFile; the child (kUser) writes OPTIONS/x twice.
TEST_F(KernelTest, ProtectedFilesAreKeptAndWritableOnesKeepModeOwnerAndTheirOtherValues) {
    const std::string kFile = "; mine\r\n[OPTIONS]\r\nx=1\r\n\r\n[123]\r\nname=Kept\r\n";
    struct PermCase {
        const char* what;
        mode_t mode;
        uid_t owner;
        bool dirWritable;
        bool written;         // the writes succeed
        const char* message;  // what stderr says once, when they fail
    };
    const std::vector<PermCase> cases = {
        {"a read-only file", 0444, kUser, true, false, "may not be written (Permission denied)"},
        {"a file that cannot be read", 0200, kUser, true, false, "cannot be read (Permission denied)"},
        {"an odd mode", 0640, kUser, true, true, nullptr},
        {"another owner's writable file", 0666, kOtherUser, true, true, nullptr},
        {"a writable file in a directory that is not", 0600, kUser, false, true, nullptr},
        {"another owner's file in a directory that is not writable", 0666, kOtherUser, false, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = plat::WindowsDirHost(), path = WinFile("tamboro.ini");
        std::filesystem::create_directories(dir + "/SYSTEM");
        WriteFile(path, kFile);
        for (const std::string& d : {root.path(), root.File("drive_c"), dir, dir + "/SYSTEM"}) {
            ASSERT_EQ(chown(d.c_str(), kUser, kUser), 0);
            ASSERT_EQ(chmod(d.c_str(), 0755), 0);
        }
        if (!c.dirWritable) {
            ASSERT_EQ(chown(dir.c_str(), 0, 0), 0);
        }
        ASSERT_EQ(chown(path.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);

        ChildRun run = InChild(true, false, [&] {
            std::string f;
            for (const char* v : {"2", "3"}) {
                BOOL ok = WritePrivateProfileString("OPTIONS", "x", v, "tamboro.ini");
                f += Check(ok == (c.written ? TRUE : FALSE), std::string("write ") + v + " gave " + std::to_string(ok));
            }
            if (c.written) {
                f += Check(Value("OPTIONS", "x") == "3", "x reads " + Value("OPTIONS", "x"));
                f += Check(Value("123", "name") == "Kept", "name reads " + Value("123", "name"));
            }
            return f;
        });
        if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
        EXPECT_EQ(run.failures, "") << "stderr: " << run.err;

        struct stat after;
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.owner);
        std::string text = ReadFile(path);
        if (c.written) {
            EXPECT_EQ(text, "; mine\r\n[OPTIONS]\r\nx=3\r\n\r\n[123]\r\nname=Kept\r\n");
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(text, kFile);
            EXPECT_EQ(after.st_ino, before.st_ino);
            // Once, naming the file and why.
            EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(path), run.err.rfind(path)) << run.err;
        }
        // No temporary file and no journal left behind.
        for (const auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_TRUE(e.path().filename() == "tamboro.ini" || e.path().filename() == "SYSTEM") << e.path();
        if (std::filesystem::exists(root.File(".profile-journal"))) {
            EXPECT_TRUE(std::filesystem::is_empty(root.File(".profile-journal")));
        }
        ASSERT_EQ(chown(dir.c_str(), kUser, kUser), 0);
        std::filesystem::remove(path);
    }
}

// Things where a file is expected, and a directory that does not exist:
// the write fails, the thing stays, and stderr says so.
TEST_F(KernelTest, WhatIsNoRegularFileIsNeverReplaced) {
    std::filesystem::create_directories(WinFile("tamboro.ini") + "/inside");
    ChildRun run = InChild(false, false, [&] {
        std::string f;
        f += Check(Value("OPTIONS", "x") == "(none)", "read gave " + Value("OPTIONS", "x"));
        f += Check(!WritePrivateProfileString("OPTIONS", "x", "1", "tamboro.ini"), "directory replaced");
        f += Check(!WritePrivateProfileString("a", "b", "c", "C:\\nowhere\\setup.inf"), "missing directory written");
        return f;
    });
    EXPECT_CHILD_OK(run);
    EXPECT_TRUE(std::filesystem::is_directory(WinFile("tamboro.ini") + "/inside"));
    EXPECT_NE(run.err.find(WinFile("tamboro.ini") + " was not written: it is not a regular file"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("nowhere"), std::string::npos) << run.err;
}

// ---- Without /proc ------------------------------------------------------------------

TEST_F(KernelTest, WritesWorkWithoutProc) {
    WriteFile(WinFile("tamboro.ini"), "[OPTIONS]\r\nx=1\r\n");
    for (const std::string& d : {root.path(), root.File("drive_c"), plat::WindowsDirHost()})
        ASSERT_EQ(chown(d.c_str(), kUser, kUser), 0);
    ASSERT_EQ(chown(WinFile("tamboro.ini").c_str(), kUser, kUser), 0);
    for (bool unprivileged : {false, true}) {
        SCOPED_TRACE(unprivileged ? "unprivileged" : "as started");
        ChildRun run = InChild(unprivileged, true, [&] {
            std::string f = Check(!std::filesystem::exists("/proc/self"), "/proc is still there");
            f += Check(WritePrivateProfileString("OPTIONS", "y", unprivileged ? "2" : "1", "tamboro.ini"), "write failed");
            return f;
        });
        EXPECT_CHILD_OK(run);
        EXPECT_EQ(ReadFile(WinFile("tamboro.ini")), std::string("[OPTIONS]\r\nx=1\r\ny=") + (unprivileged ? "2" : "1") + "\r\n");
        for (const auto& e : std::filesystem::directory_iterator(plat::WindowsDirHost()))
            EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
    }
}

// ---- Killed writers -------------------------------------------------------------------

// Temporary files of writers that were killed go at the next write; those
// of a writer still at work, and other files, stay.
TEST_F(KernelTest, LeftoversOfKilledWritersAreRemoved) {
    const std::string dir = plat::WindowsDirHost();
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t alive = fork();
    if (alive == 0) {
        int fd = open((dir + "/.tamboro.ini." + std::to_string(dead) + ".9").c_str(), O_RDONLY | O_CREAT, 0644);
        flock(fd, LOCK_EX);  // a writer in another pid namespace holds it
        if (write(ready[1], "x", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    const std::string d = std::to_string(dead), a = std::to_string(alive);
    const std::vector<std::pair<std::string, bool>> files = {
        {".tamboro.ini." + d + ".0", false},  {".tamboro.ini." + d + ".17", false},
        {".tamboro.ini." + a + ".0", true},   {".tamboro.ini." + d + ".9", true},
        {".tamboro.ini.bak", true},           {".tamboro.ini." + d + ".x", true},
        {".other.ini." + d + ".0", true},     {"tamboro.ini." + d + ".0", true},
    };
    for (const auto& f : files)
        if (!std::filesystem::exists(dir + "/" + f.first)) WriteFile(dir + "/" + f.first, "[OPTIONS]\r\nx=half");
    ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "x", "1", "tamboro.ini"));
    for (const auto& f : files) EXPECT_EQ(std::filesystem::exists(dir + "/" + f.first), f.second) << f.first;
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
}

// A writer rewriting in place (its directory not writable) killed at any
// moment: every reader through the profile functions gets a whole file.
TEST_F(KernelTest, AnInPlaceWriterKilledMidWriteLeavesWhatReadersSeeWhole) {
    std::string big = "[OPTIONS]\r\nx=1\r\n";
    for (int s = 0; s < 3000; ++s)
        big += "[" + std::to_string(100000 + s) + "]\r\nname=Disc " + std::to_string(s) + "\r\n 1=Track one\r\n";
    big += "[last]\r\nv=start\r\n";
    const std::string dir = plat::WindowsDirHost(), path = WinFile("tamboro.ini");
    WriteFile(path, big);
    for (const std::string& d : {root.path(), root.File("drive_c"), path}) ASSERT_EQ(chown(d.c_str(), kUser, kUser), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);  // root's, not writable by kUser

    ChildRun run = InChild(true, false, [&] {
        const std::string a(300, 'a'), b(90000, 'b');
        std::string f;
        for (int round = 0; round < 10 && f.empty(); ++round) {
            pid_t writer = fork();
            if (writer == 0)
                for (unsigned i = 0;; ++i) WritePrivateProfileString("last", "v", (i % 2 ? a : b).c_str(), "tamboro.ini");
            std::this_thread::sleep_for(std::chrono::milliseconds(3 + round * 4));
            kill(writer, SIGKILL);
            waitpid(writer, nullptr, 0);
            char buf[100000];
            GetPrivateProfileString("last", "v", "missing", buf, sizeof buf, "tamboro.ini");
            std::string v = buf;
            f += Check(v == a || v == b || v == "start", "round " + std::to_string(round) + ": v of " + std::to_string(v.size()));
            f += Check(Value("102999", "name") == "Disc 2999", "round " + std::to_string(round) + ": a disc lost");
        }
        // The next write puts the file itself right.
        f += Check(WritePrivateProfileString("last", "v", "end", "tamboro.ini"), "last write failed");
        return f;
    });
    EXPECT_CHILD_OK(run);
    std::string text = ReadFile(path);
    EXPECT_EQ(text, big.substr(0, big.size() - 9) + "v=end\r\n");
}

// ---- The file's form ------------------------------------------------------------------

TEST_F(KernelTest, AByteOrderMarkIsReadPastAndKept) {
    const std::string bom = "\xEF\xBB\xBF";
    WriteFile(WinFile("tamboro.ini"), bom + "[OPTIONS]\r\nx=1\r\n");
    EXPECT_EQ(Get("OPTIONS", "x"), "1");
    ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "y", "2", "tamboro.ini"));
    ASSERT_TRUE(WritePrivateProfileString("42", "name", "New", "tamboro.ini"));
    EXPECT_EQ(ReadFile(WinFile("tamboro.ini")), bom + "[OPTIONS]\r\nx=1\r\ny=2\r\n\r\n[42]\r\nname=New\r\n");
    char buf[64];
    int n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "tamboro.ini");
    EXPECT_EQ(List(buf, n), (std::vector<std::string>{"OPTIONS", "42"}));
}

// ---- Reading no more than needed -----------------------------------------------------

// A file changed a moment ago is read once more, not at every read while
// it is young; a change is still seen at once.
TEST_F(KernelTest, AFreshlyChangedFileIsNotReadAgainAtEveryCall) {
    const std::string path = WinFile("tamboro.ini");
    WriteFile(path, "[S]\r\nk=aaa\r\n");
    int in = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(in, 0);
    ASSERT_GE(inotify_add_watch(in, plat::WindowsDirHost().c_str(), IN_OPEN | IN_CLOSE), 0);
    // Opens of the settings file, whichever inode it has (with the closes
    // watched too, so that no two events in a row are alike and merged).
    auto opens = [&] {
        int count = 0;
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = read(in, buf, sizeof buf)) > 0) {
            for (char* p = buf; p < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(p);
                if ((ev->mask & IN_OPEN) && ev->len && std::string(ev->name) == "tamboro.ini") ++count;
                p += sizeof(inotify_event) + ev->len;
            }
        }
        return count;
    };
    for (const char* v : {"bbb", "ccc"}) {
        WriteFile(path, std::string("[S]\r\nk=") + v + "\r\n");  // same size, same inode
        opens();
        EXPECT_EQ(Get("S", "k"), v);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // past the file clock's tick
        for (int i = 0; i < 100; ++i) EXPECT_EQ(Get("S", "k"), v);
        EXPECT_LE(opens(), 2) << v;
    }
    // Our own writes likewise.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "own", "tamboro.ini"));
    opens();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Get("S", "k"), "own");
    EXPECT_LE(opens(), 1);
    close(in);
}

}  // namespace
}  // namespace kernel_test
