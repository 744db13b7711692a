// DOS paths on the host: drive letters, case-insensitive components, the
// current directory, and the DOS directory services.
#include <unistd.h>

#include <filesystem>

#include "kernel_test.h"

namespace kernel_test {
namespace {

using testing_support::WriteFile;

struct PathCase {
    const char* dos;
    std::string host;  // "$C/" is the prefix's drive_c/, "" no host path
};

TEST_F(KernelTest, DosPathsMapToHostFilesWhateverTheirCase) {
    WriteFile(root.File("drive_c/Games/Tamboro.ini"), "x");
    WriteFile(root.File("drive_c/Games/Sub Dir/a.txt"), "x");
    const std::string c = root.path() + "/drive_c/";
    const std::vector<PathCase> cases = {
        {"C:\\WINDOWS\\TAMBORO.INI", c + "WINDOWS/TAMBORO.INI"},  // nothing there: kept as written
        {"c:\\GAMES\\tamboro.INI", c + "Games/Tamboro.ini"},
        {"C:/games/TAMBORO.ini", c + "Games/Tamboro.ini"},
        {"C:\\games\\sub dir\\A.TXT", c + "Games/Sub Dir/a.txt"},
        {"C:\\games\\new\\file.txt", c + "Games/new/file.txt"},
        {"C:\\.\\Games\\.\\", c + "Games"},
        {"C:\\a\\..\\..\\..\\Games", c + "Games"},  // never above the drive's root
        {"C:\\\\Games\\\\Tamboro.ini", c + "Games/Tamboro.ini"},
        {"C:\\", c.substr(0, c.size() - 1)},
        {"Z:\\ETC\\PASSWD", "/etc/passwd"},
        {"Z:\\", "/"},
        {"B:\\FILE", ""},
        {"Q:FILE", ""},
    };
    for (const auto& pc : cases) EXPECT_EQ(plat::HostPath(pc.dos), pc.host) << pc.dos;

    EXPECT_EQ(plat::DosPath(c + "WINDOWS"), "C:\\WINDOWS");
    EXPECT_EQ(plat::DosPath(c + "Games/Tamboro.ini"), "C:\\Games\\Tamboro.ini");
    EXPECT_EQ(plat::DosPath(c), "C:\\");
    EXPECT_EQ(plat::DosPath("/etc/passwd"), "Z:\\etc\\passwd");
    EXPECT_EQ(plat::DosPath(plat::ExecutableDir() + "/x.inf"), "A:\\x.inf");
    EXPECT_EQ(plat::HostPath("A:\\x.inf"), plat::ExecutableDir() + "/x.inf");
}

// The programs' names are ANSI (code page 1252), the host's UTF-8: each
// way converted, matched without case in the code page, and a host name
// the code page cannot show (or that is no UTF-8) given to the program as
// bytes that lead back to it.
TEST_F(KernelTest, NamesAreAnsiInTheProgramsAndUtf8OnTheHost) {
    const std::string c = root.path() + "/drive_c/";
    WriteFile(c + "Caf\xC3\xA9/N\xC3\xB6" "el.txt", "x");   // Café/Nöel.txt
    WriteFile(c + "\xE6\x97\xA5\xE6\x9C\xAC/a.txt", "x");   // 日本/a.txt
    WriteFile(c + "raw\xE9/b.txt", "x");                     // a Latin-1 byte, no UTF-8
    struct Case {
        const char* dos;   // ANSI
        std::string host;  // what it reaches
    } cases[] = {
        {"C:\\CAF\xC9\\N\xD6" "EL.TXT", c + "Caf\xC3\xA9/N\xC3\xB6" "el.txt"},
        {"C:\\caf\xE9\\n\xF6" "el.txt", c + "Caf\xC3\xA9/N\xC3\xB6" "el.txt"},
        {"C:\\NEU\\\x80\x9F.TXT", c + "NEU/\xE2\x82\xAC\xC5\xB8.TXT"},  // €Ÿ, to be made
        {"C:\\\xE6\x97\xA5\xE6\x9C\xAC\\A.TXT", c + "\xE6\x97\xA5\xE6\x9C\xAC/a.txt"},
        {"C:\\RAW\xE9\\B.TXT", c + "raw\xE9/b.txt"},
    };
    for (const Case& k : cases) EXPECT_EQ(plat::HostPath(k.dos), k.host) << k.dos;
    for (const std::string& host : {c + "Caf\xC3\xA9/N\xC3\xB6" "el.txt", c + "\xE6\x97\xA5\xE6\x9C\xAC/a.txt",
                                    c + "raw\xE9/b.txt"})
        EXPECT_EQ(plat::HostPath(plat::DosPath(host).c_str()), host) << host;
    EXPECT_EQ(plat::DosPath(c + "Caf\xC3\xA9/N\xC3\xB6" "el.txt"), "C:\\Caf\xE9\\N\xF6" "el.txt");

    // Made through DOS names, the host's names are UTF-8.
    ASSERT_EQ(_mkdir("C:\\\xC9T\xC9"), 0);  // ÉTÉ
    EXPECT_TRUE(std::filesystem::is_directory(c + "\xC3\x89T\xC3\x89"));
    HFILE f = _lcreat("C:\\\xC9T\xC9\\\x8C" "UVRE.TXT", 0);  // Œ
    ASSERT_NE(f, HFILE_ERROR);
    _lclose(f);
    EXPECT_TRUE(std::filesystem::exists(c + "\xC3\x89T\xC3\x89/\xC5\x92UVRE.TXT"));
    OFSTRUCT of{};
    ASSERT_NE(OpenFile("c:\\\xE9t\xE9\\\x9Cuvre.txt", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\\xC9T\xC9\\\x8CUVRE.TXT");
}

TEST_F(KernelTest, RelativePathsFollowTheCurrentDirectoryOfEachDrive) {
    WriteFile(root.File("drive_c/Games/Sub/f.txt"), "x");
    const std::string c = root.path() + "/drive_c/";
    ASSERT_EQ(_chdir("c:\\games\\"), 0);  // a trailing backslash, as a typed directory has
    EXPECT_EQ(_getdrive(), 3);
    char cwd[144];
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "C:\\Games");  // the spelling that exists
    EXPECT_EQ(plat::HostPath("sub\\F.TXT"), c + "Games/Sub/f.txt");
    EXPECT_EQ(plat::HostPath("..\\x"), c + "x");
    EXPECT_EQ(plat::HostPath("\\x"), c + "x");
    EXPECT_EQ(plat::HostPath("C:sub"), c + "Games/Sub");

    ASSERT_EQ(_chdrive(26), 0);
    EXPECT_EQ(_getdrive(), 26);
    EXPECT_EQ(plat::HostPath("C:sub"), c + "Games/Sub");  // C: keeps its own directory
    ASSERT_EQ(_chdir("\\etc"), 0);
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "Z:\\etc");
    EXPECT_EQ(_getcwd(cwd, 4), nullptr);  // too small

    EXPECT_EQ(_chdrive(2), -1);  // no drive B:
    EXPECT_EQ(_getdrive(), 26);
    EXPECT_EQ(_chdir("C:\\nowhere"), -1);
    EXPECT_EQ(_chdir("C:\\Games\\Sub\\f.txt"), -1);  // not a directory
    ASSERT_EQ(_chdir("C:\\"), 0);
    EXPECT_EQ(_getdrive(), 3);
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "C:\\");
}

TEST_F(KernelTest, DirectoriesAreMadeTestedAndRemovedByDosPath) {
    EXPECT_EQ(_access("C:\\TAMBORO", 0), -1);
    EXPECT_EQ(_mkdir("C:\\TAMBORO"), 0);
    EXPECT_EQ(_mkdir("c:\\tamboro"), -1);  // exists already, in another case
    EXPECT_EQ(_mkdir("C:\\A\\B"), -1);     // parent missing
    EXPECT_EQ(_access("c:\\tamboro", 0), 0);
    EXPECT_EQ(_access("c:\\tamboro", 6), 0);
    EXPECT_TRUE(std::filesystem::is_directory(root.File("drive_c/TAMBORO")));
    EXPECT_EQ(_rmdir("C:\\Tamboro"), 0);
    EXPECT_EQ(_access("C:\\TAMBORO", 0), -1);
    EXPECT_EQ(_rmdir("C:\\"), -1);
}

TEST_F(KernelTest, TheWindowsDirectoryIsCWindows) {
    char buf[144];
    EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    EXPECT_EQ(GetWindowsDirectory(buf, 10), 11u);  // too small: the size needed
    EXPECT_TRUE(std::filesystem::is_directory(root.File("drive_c/WINDOWS")));
    EXPECT_EQ(GetSystemDirectory(buf, sizeof buf), 17u);
    EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(plat::HostPath(buf), root.File("drive_c/WINDOWS/SYSTEM"));
}

}  // namespace
}  // namespace kernel_test
