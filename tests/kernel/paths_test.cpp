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
