// Private-profile files written and read through the interface: round
// trips, lists, deletions, the file form on disk, the cache against other
// writers, and a writer killed in the middle of a write.
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "kernel_test.h"

namespace kernel_test {
namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

struct RoundTrip {
    const char* section;
    const char* key;
    std::string written;
    std::string read;
};

TEST_F(KernelTest, WrittenValuesAreReadBackFromCacheAndFromDisk) {
    const std::vector<RoundTrip> cases = {
        {"OPTIONS", "usescreen", "1", "1"},
        {"OPTIONS", "x", "-20", "-20"},
        {"123456", "name", "Abbey Road", "Abbey Road"},
        {"123456", " 1", "Come Together", "Come Together"},
        {"123456", "10", "Track ten", "Track ten"},
        {"123456", "catogory", "", ""},
        {"123456", "program", "0512", "0512"},
        {"123456", "author", "  padded  ", "padded"},
        {"123456", "location", "a=b;c [d]", "a=b;c [d]"},
        {"123456", "99", "two\r\nlines", "two  lines"},
        {"987", "name", std::string(1000, 'x'), std::string(1000, 'x')},
        {"987", "name", "replaced", "replaced"},  // a second write replaces the first
    };
    for (const auto& c : cases) ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.written.c_str(), "tamboro.ini"));

    auto check = [&](const char* when) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const auto& c = cases[i];
            if (i + 1 < cases.size() && std::string(cases[i + 1].section) == c.section &&
                std::string(cases[i + 1].key) == c.key)
                continue;  // replaced by the next case
            EXPECT_EQ(Get(c.section, c.key, "missing", "tamboro.ini", 2000), c.read) << when << " " << c.key;
        }
        EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "usescreen", 7, "tamboro.ini"), 1u) << when;
        EXPECT_EQ(static_cast<int16_t>(GetPrivateProfileInt("OPTIONS", "x", 0, "tamboro.ini")), -20) << when;
        EXPECT_EQ(Get("123456", "1", "missing"), "Come Together") << when;  // blanks around a key are no part of it
        EXPECT_EQ(Get("123456", "NAME"), "Abbey Road") << when;
    };
    check("cached");
    ASSERT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini"));  // forget the cache
    check("from disk");

    // The file's form: CR LF lines, headers at the start of their line, keys as written.
    std::string text = ReadFile(WinFile("tamboro.ini"));
    EXPECT_EQ(text.substr(0, 11), "[OPTIONS]\r\n");
    EXPECT_NE(text.find("\r\n[123456]\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n 1=Come Together\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n[987]\r\nname=replaced\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') { EXPECT_EQ(text[i - 1], '\r') << "bare LF at " << i; }
    }
}

TEST_F(KernelTest, WritesKeepTheRestOfAHandWrittenFileAsItWas) {
    WriteFile(WinFile("tamboro.ini"),
              "; kept comment\r\n[OPTIONS]\r\nusescreen=0\r\nodd line\r\n\r\n[42]\r\nName = Old\r\n\r\n");
    ASSERT_TRUE(WritePrivateProfileString("options", "USESCREEN", "1", "tamboro.ini"));
    ASSERT_TRUE(WritePrivateProfileString("42", "name", "New", "tamboro.ini"));
    ASSERT_TRUE(WritePrivateProfileString("42", "author", "Someone", "tamboro.ini"));
    ASSERT_TRUE(WritePrivateProfileString("7", "name", "Fresh", "tamboro.ini"));
    EXPECT_EQ(ReadFile(WinFile("tamboro.ini")),
              "; kept comment\r\n[OPTIONS]\r\nusescreen=1\r\nodd line\r\n\r\n[42]\r\nName =New\r\n"
              "author=Someone\r\n\r\n[7]\r\nname=Fresh\r\n");
}

TEST_F(KernelTest, KeysDifferingOnlyInCaseAreOneKeyFoundAsFirstWritten) {
    ASSERT_TRUE(WritePrivateProfileString("Disc", "Name", "one", "tamboro.ini"));
    ASSERT_TRUE(WritePrivateProfileString("DISC", "NAME", "two", "tamboro.ini"));
    EXPECT_EQ(Get("disc", "name"), "two");
    EXPECT_EQ(ReadFile(WinFile("tamboro.ini")), "[Disc]\r\nName=two\r\n");
}

TEST_F(KernelTest, ListsOfKeysAndSectionsEndInADoubleZeroAndTruncateAsTheInterfaceDoes) {
    WriteFile(WinFile("tamboro.ini"),
              "[OPTIONS]\r\nx=1\r\n[111]\r\nname=a\r\n 1=b\r\n;note=c\r\nNAME=dup\r\n[222]\r\n[options]\r\ny=2\r\n");
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    int n = GetPrivateProfileString("111", nullptr, "", buf, sizeof buf, "tamboro.ini");
    EXPECT_EQ(n, 7);  // "name\0" "1\0"
    EXPECT_EQ(List(buf, n), (std::vector<std::string>{"name", "1"}));
    EXPECT_EQ(buf[n], 0);

    n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "tamboro.ini");
    EXPECT_EQ(List(buf, n), (std::vector<std::string>{"OPTIONS", "111", "222"}));
    EXPECT_EQ(n, 16);
    EXPECT_EQ(buf[n], 0);

    std::memset(buf, 'x', sizeof buf);
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, 12, "tamboro.ini");
    EXPECT_EQ(n, 10);
    EXPECT_EQ(std::string(buf, 12), std::string("OPTIONS\0" "11\0\0", 12));
    EXPECT_EQ(buf[12], 'x');  // nothing beyond the buffer

    n = GetPrivateProfileString("222", nullptr, "", buf, sizeof buf, "tamboro.ini");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(buf[0], 0);
    n = GetPrivateProfileString("missing", nullptr, "", buf, sizeof buf, "tamboro.ini");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(buf[0], 0);
}

TEST_F(KernelTest, DeletingKeysAndSections) {
    WriteFile(WinFile("tamboro.ini"),
              "[OPTIONS]\r\nx=1\r\n\r\n[111]\r\nname=a\r\nprogram=0512\r\nPROGRAM=dup\r\n\r\n[222]\r\nname=b\r\n[111]\r\nname=again\r\n");
    ASSERT_TRUE(WritePrivateProfileString("111", "program", nullptr, "tamboro.ini"));
    EXPECT_EQ(Get("111", "program", "none"), "none");
    EXPECT_EQ(Get("111", "name"), "a");
    ASSERT_TRUE(WritePrivateProfileString("111", nullptr, nullptr, "tamboro.ini"));  // every copy goes
    EXPECT_EQ(Get("111", "name", "Untitled"), "Untitled");
    EXPECT_EQ(Get("222", "name"), "b");
    EXPECT_EQ(ReadFile(WinFile("tamboro.ini")), "[OPTIONS]\r\nx=1\r\n\r\n[222]\r\nname=b\r\n");

    // Deleting what is not there writes nothing, and creates no file.
    ASSERT_TRUE(WritePrivateProfileString("333", nullptr, nullptr, "other.ini"));
    ASSERT_TRUE(WritePrivateProfileString("333", "k", nullptr, "other.ini"));
    EXPECT_FALSE(std::filesystem::exists(WinFile("other.ini")));
}

TEST_F(KernelTest, NamesThatWouldBreakTheFileAreRefused) {
    EXPECT_FALSE(WritePrivateProfileString("a]b", "k", "v", "tamboro.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s\r\n[x", "k", "v", "tamboro.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k=1", "v", "tamboro.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "  ", "v", "tamboro.ini"));
    EXPECT_FALSE(std::filesystem::exists(WinFile("tamboro.ini")));
}

TEST_F(KernelTest, FileNamesBareInTheWindowsDirectoryOrAsDosPaths) {
    // A bare name is the Windows directory's file, found whatever its case.
    WriteFile(WinFile("TAMBORO.INI"), "[OPTIONS]\r\nminiwindow=1\r\n");
    EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "miniwindow", 0, "tamboro.ini"), 1u);
    ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "exclude", "1", "tamboro.ini"));
    EXPECT_FALSE(std::filesystem::exists(WinFile("tamboro.ini")));
    EXPECT_NE(ReadFile(WinFile("TAMBORO.INI")).find("exclude=1"), std::string::npos);

    // A DOS path names its own file.
    WriteFile(root.File("drive_c/SETUP/SETUP.INF"), "[title]\r\ncaption=Tamboro Setup\r\n");
    EXPECT_EQ(Get("title", "caption", "Setup", "C:\\setup\\setup.inf"), "Tamboro Setup");
    EXPECT_EQ(Get("title", "caption", "Setup", "C:\\nowhere\\setup.inf"), "Setup");
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", "C:\\nowhere\\setup.inf"));

    // WIN.INI through the profile functions without a file name.
    ASSERT_TRUE(WriteProfileString("windows", "device", "none"));
    char buf[32];
    EXPECT_EQ(GetProfileString("Windows", "Device", "", buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "none");
    EXPECT_EQ(GetProfileInt("windows", "missing", 9), 9u);
    EXPECT_EQ(ReadFile(WinFile("WIN.INI")), "[windows]\r\ndevice=none\r\n");
}

// Another program changes the file between two reads: the next read sees it.
TEST_F(KernelTest, ChangesByAnotherWriterAreSeenAtTheNextRead) {
    const std::string path = WinFile("tamboro.ini");
    WriteFile(path, "[S]\r\nk=aaa\r\n");
    EXPECT_EQ(Get("S", "k"), "aaa");
    WriteFile(path, "[S]\r\nk=bbb\r\n");  // same size, same inode, at once
    EXPECT_EQ(Get("S", "k"), "bbb");

    // A file at rest for long (its time well in the past) is trusted from
    // its stat alone; a later change moves that and is seen.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    EXPECT_EQ(Get("S", "k"), "bbb");
    EXPECT_EQ(Get("S", "k"), "bbb");
    WriteFile(path, "[S]\r\nk=ccc\r\n");
    EXPECT_EQ(Get("S", "k"), "ccc");

    // Replaced by a rename, as our own writer does it.
    WriteFile(path + ".new", "[S]\r\nk=renamed\r\n");
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    EXPECT_EQ(Get("S", "k"), "renamed");

    // Written by another process with the profile functions, after this
    // one has written and cached the file itself.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "mine", "tamboro.ini"));
    EXPECT_EQ(Get("S", "k"), "mine");
    pid_t child = fork();
    if (child == 0) _exit(WritePrivateProfileString("S", "k", "theirs", "tamboro.ini") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Get("S", "k"), "theirs");

    // And removed: every read gives its default again.
    std::filesystem::remove(path);
    EXPECT_EQ(Get("S", "k", "gone"), "gone");
}

// A writer killed at any moment leaves a complete file: the old one or the
// new one.
TEST_F(KernelTest, AWriterKilledMidWriteLeavesACompleteFile) {
    // A large file, so that each write takes a while.
    std::string big = "[OPTIONS]\r\nx=1\r\n";
    for (int s = 0; s < 3000; ++s) {
        big += "[" + std::to_string(100000 + s) + "]\r\nname=Disc " + std::to_string(s) + "\r\n";
        for (int t = 1; t <= 12; ++t) big += (t < 10 ? " " : "") + std::to_string(t) + "=Track name number " + std::to_string(t) + "\r\n";
    }
    big += "[last]\r\nv=start\r\n";
    const std::string path = WinFile("tamboro.ini");
    WriteFile(path, big);
    const std::string a(300, 'a'), b(5000, 'b');

    for (int round = 0; round < 12; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // One whole write first, then writes back to back until killed.
            WritePrivateProfileString("last", "v", a.c_str(), "tamboro.ini");
            char one = 1;
            if (write(ready[1], &one, 1) != 1) _exit(1);
            for (unsigned i = 0;; ++i) WritePrivateProfileString("last", "v", (i % 2 ? a : b).c_str(), "tamboro.ini");
        }
        close(ready[1]);
        char one;
        ASSERT_EQ(read(ready[0], &one, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 5));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        // The settings file, and any temporary file left beside it, is whole.
        for (const auto& entry : std::filesystem::directory_iterator(plat::WindowsDirHost())) {
            std::string text = ReadFile(entry.path().string());
            ASSERT_GE(text.size(), big.size() - 20) << "round " << round << " " << entry.path();
            EXPECT_EQ(text.substr(0, big.size() - 20), big.substr(0, big.size() - 20)) << "round " << round;
            EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "round " << round;
            if (entry.path().filename() != "tamboro.ini") std::filesystem::remove(entry.path());
        }
        std::string v = Get("last", "v", "missing", "tamboro.ini", 6000);
        EXPECT_TRUE(v == a || v == b) << "round " << round << ": " << v.size() << " bytes";
        EXPECT_EQ(Get("102999", "12", "missing"), "Track name number 12") << "round " << round;
    }
}

}  // namespace
}  // namespace kernel_test
