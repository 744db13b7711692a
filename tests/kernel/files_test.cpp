// Files by DOS name: OpenFile's search and modes, the _l* calls, and DOS
// file times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>

#include "kernel_test.h"

namespace kernel_test {
namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// A file in the program's directory (the test binary's), removed afterwards.
struct ProgramDirFile {
    std::string name, path;
    ProgramDirFile(const std::string& n, const std::string& content)
        : name(n), path(plat::ExecutableDir() + "/" + n) {
        WriteFile(path, content);
    }
    // This directory lies outside the test's temporary root, so the file has to be removed here or
    // it would stay and be found by later searches.
    ~ProgramDirFile() { std::filesystem::remove(path); }
};

std::string Upper(std::string s) {
    // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
    // char can hold above 127.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Makes a single read of up to 256 bytes, enough for the short contents used here. "<error>" keeps
// a failed read apart from an empty file, which gives "".
std::string ReadHandle(HFILE f) {
    char buf[256];
    UINT n = _lread(f, buf, sizeof buf);
    return n == static_cast<UINT>(HFILE_ERROR) ? "<error>" : std::string(buf, n);
}

TEST_F(KernelTest, OpenFileSearchesTheCurrentThenTheProgramThenTheWindowsDirectory) {
    // The process id keeps test processes running side by side from using the same name in the
    // program's directory, which they may share.
    const std::string name = "kt" + std::to_string(getpid()) + ".inf";
    const std::string upper = Upper(name);
    ASSERT_EQ(_mkdir("C:\\WORK"), 0);
    ASSERT_EQ(_chdir("C:\\WORK"), 0);

    // Copies are added in reverse search order: Windows first, then the program's directory, then
    // the current one. Each new copy has to win over those already there, and the contents tell
    // which was opened.
    WriteFile(WinFile(upper), "windows");
    OFSTRUCT of{};
    HFILE f = OpenFile(name.c_str(), &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(ReadHandle(f), "windows");
    EXPECT_STREQ(of.szPathName, ("C:\\WINDOWS\\" + upper).c_str());
    EXPECT_EQ(of.nErrCode, 0u);
    _lclose(f);

    {
        ProgramDirFile inProgramDir(name, "program");
        f = OpenFile(name.c_str(), &of, OF_READ);
        EXPECT_EQ(ReadHandle(f), "program");
        // The program's directory shows up as drive A:, and the name is reported in upper case.
        EXPECT_STREQ(of.szPathName, ("A:\\" + upper).c_str());
        _lclose(f);

        // Written in lower case on the host and opened in upper case, so this also checks that the
        // lookup ignores case.
        WriteFile(root.File("drive_c/WORK/" + name), "current");
        f = OpenFile(upper.c_str(), &of, OF_READ);
        EXPECT_EQ(ReadHandle(f), "current");
        EXPECT_STREQ(of.szPathName, ("C:\\WORK\\" + upper).c_str());
        _lclose(f);
    }

    // A name with a directory is never searched for.
    EXPECT_EQ(OpenFile(("C:\\OTHER\\" + name).c_str(), &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(OpenFile("nothing.inf", &of, OF_EXIST), HFILE_ERROR);
    // DOS error 2, file not found.
    EXPECT_EQ(of.nErrCode, 2u);
}

TEST_F(KernelTest, OpenFileExistCreateAndDelete) {
    OFSTRUCT of{};
    WriteFile(WinFile("SETUP.INF"), "[Files]\r\ncount=1\r\n");
    HFILE f = OpenFile("setup.inf", &of, OF_EXIST);
    EXPECT_NE(f, HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\SETUP.INF");
    EXPECT_EQ(_lclose(f), HFILE_ERROR);  // OF_EXIST leaves nothing open

    // OF_CREATE makes the file where the name says, or empties it.
    WriteFile(root.File("drive_c/DEST/PLAYER.EXE"), "old contents");
    // The lower-case path must reach the existing PLAYER.EXE. As "new" is shorter than "old
    // contents", a file that was not emptied would still show the old tail when read back below.
    f = OpenFile("C:\\dest\\player.exe", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\DEST\\PLAYER.EXE");
    EXPECT_EQ(_lwrite(f, "new", 3), 3u);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(ReadFile(root.File("drive_c/DEST/PLAYER.EXE")), "new");
    f = OpenFile("C:\\DEST\\fresh.txt", &of, OF_CREATE);
    ASSERT_NE(f, HFILE_ERROR);
    _lclose(f);
    EXPECT_TRUE(std::filesystem::exists(root.File("drive_c/DEST/fresh.txt")));
    // OF_CREATE makes a file but not its directory, and a drive that is not there fails the same
    // way.
    EXPECT_EQ(OpenFile("C:\\NODIR\\x.txt", &of, OF_CREATE | OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(OpenFile("B:\\x.txt", &of, OF_CREATE | OF_WRITE), HFILE_ERROR);

    EXPECT_NE(OpenFile("C:\\DEST\\FRESH.TXT", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_FALSE(std::filesystem::exists(root.File("drive_c/DEST/fresh.txt")));
    EXPECT_EQ(OpenFile("C:\\DEST\\FRESH.TXT", &of, OF_DELETE), HFILE_ERROR);
}

TEST_F(KernelTest, LowLevelFileCallsReadWriteSeekAndTruncate) {
    ASSERT_EQ(_mkdir("C:\\DATA"), 0);
    HFILE f = _lcreat("C:\\DATA\\BLOCKS.BIN", 0);
    ASSERT_NE(f, HFILE_ERROR);
    std::string data(1500, 'q');
    EXPECT_EQ(_lwrite(f, data.data(), 1500), 1500u);
    // A seek returns the new position, so going 0 bytes from the end (origin 2) gives the size.
    // Origin 0 counts from the start.
    EXPECT_EQ(_llseek(f, 0, 2), 1500);
    // The position set here is where the empty write cuts the file: 1500 bytes become 1000.
    EXPECT_EQ(_llseek(f, 1000, 0), 1000);
    EXPECT_EQ(_lwrite(f, "", 0), 0u);  // writing nothing ends the file here
    EXPECT_EQ(_llseek(f, 0, 2), 1000);
    EXPECT_EQ(_lclose(f), 0);

    f = _lopen("c:\\data\\blocks.bin", READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buf[512];
    UINT total = 0, n;
    int reads = 0;
    while ((n = _lread(f, buf, 512)) > 0) {
        total += n;
        ++reads;
    }
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(reads, 2);  // 512 then 488, then 0
    EXPECT_EQ(_lwrite(f, "x", 1), static_cast<UINT>(HFILE_ERROR));  // opened for reading
    EXPECT_EQ(_llseek(f, -1, 0), HFILE_ERROR);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    // Number 1 is normally the process's own standard output, open on the host but not through
    // these calls, so it has to be refused.
    EXPECT_EQ(_lread(1, buf, 1), static_cast<UINT>(HFILE_ERROR));  // not a file of ours
    EXPECT_EQ(_lopen("C:\\DATA\\missing", READ), HFILE_ERROR);
    EXPECT_EQ(_lopen("C:\\DATA", READ), HFILE_ERROR);
}

struct DosTime {
    int year, month, day, hour, minute, second;
};

TEST_F(KernelTest, DosFileTimesRoundTrip) {
    // The seconds are all even because DOS stores them halved; an odd one could not come back
    // unchanged.
    const std::vector<DosTime> cases = {
        {1980, 1, 1, 0, 0, 0},   {1994, 7, 15, 13, 45, 30}, {1999, 12, 31, 23, 59, 58},
        {2024, 2, 29, 12, 34, 56}, {2037, 1, 19, 3, 14, 6},
    };
    HFILE f = _lcreat("C:\\TIMED.TXT", 0);
    ASSERT_NE(f, HFILE_ERROR);
    for (const auto& t : cases) {
        // Date word: years since 1980 from bit 9, month from bit 5, day in the low five bits. 15
        // July 1994 gives 14 << 9 | 7 << 5 | 15 = 0x1CEF.
        unsigned date = static_cast<unsigned>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
        // Time word: hour from bit 11, minute from bit 5, half the seconds below. 13:45:30 gives
        // 13 << 11 | 45 << 5 | 15 = 0x6DAF.
        unsigned time = static_cast<unsigned>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
        ASSERT_EQ(_dos_setftime(f, date, time), 0u);
        unsigned d2 = 0, t2 = 0;
        ASSERT_EQ(_dos_getftime(f, &d2, &t2), 0u);
        EXPECT_EQ(d2, date) << t.year;
        EXPECT_EQ(t2, time) << t.year;
        // The host sees the same local time.
        struct stat st;
        ASSERT_EQ(stat(root.File("drive_c/TIMED.TXT").c_str(), &st), 0);
        struct tm tm;
        localtime_r(&st.st_mtime, &tm);
        EXPECT_EQ(tm.tm_year + 1900, t.year);
        EXPECT_EQ(tm.tm_hour, t.hour);
        EXPECT_EQ(tm.tm_sec, t.second);
    }
    _lclose(f);
    unsigned d, t;
    EXPECT_NE(_dos_getftime(f, &d, &t), 0u);  // closed
}

// Share modes hold for the file itself, whatever path reaches it: a file
// held against writing is not emptied through a link to it or its folder.
TEST_F(KernelTest, ShareModesHoldForTheFileWhateverPathReachesIt) {
    WriteFile(root.File("drive_c/DISK/A.DAT"), "disk");
    std::filesystem::create_directory_symlink(root.File("drive_c/DISK"), root.File("drive_c/LINK"));
    std::filesystem::create_hard_link(root.File("drive_c/DISK/A.DAT"), root.File("drive_c/HARD.DAT"));
    OFSTRUCT held{};
    // This handle reads and denies writing to others while it is open; the table below is tried
    // against it.
    HFILE source = OpenFile("C:\\DISK\\A.DAT", &held, OF_READ | OF_SHARE_DENY_WRITE);
    ASSERT_NE(source, HFILE_ERROR);
    struct Case {
        const char* path;
        UINT style;
        // Writing is refused because the holder denies it, and denying reads is refused because
        // the holder is already reading. Plain reading, or reading while denying writes, agrees
        // with the holder and opens. OTHER.DAT is a different file, so it is not affected.
        bool opens;
    } cases[] = {
        {"C:\\DISK\\A.DAT", OF_CREATE | OF_WRITE, false},
        {"C:\\LINK\\A.DAT", OF_CREATE | OF_WRITE, false},
        {"C:\\HARD.DAT", OF_CREATE | OF_WRITE, false},
        {"C:\\LINK\\A.DAT", OF_WRITE, false},
        {"C:\\HARD.DAT", OF_READ | OF_SHARE_EXCLUSIVE, false},
        {"C:\\HARD.DAT", OF_READ | OF_SHARE_DENY_READ, false},
        {"C:\\LINK\\A.DAT", OF_READ, true},
        {"C:\\HARD.DAT", OF_READ | OF_SHARE_DENY_WRITE, true},
        {"C:\\OTHER.DAT", OF_CREATE | OF_WRITE, true},
    };
    for (const Case& k : cases) {
        OFSTRUCT info{};
        HFILE f = OpenFile(k.path, &info, k.style);
        EXPECT_EQ(f != HFILE_ERROR, k.opens) << k.path << " " << k.style;
        if (f != HFILE_ERROR) _lclose(f);
        else EXPECT_EQ(info.nErrCode, 32u) << "sharing violation: " << k.path;
    }
    // The calls without an OFSTRUCT must respect the same hold, through the folder link and the
    // hard link alike.
    EXPECT_EQ(_lcreat("C:\\LINK\\A.DAT", 0), HFILE_ERROR);
    EXPECT_EQ(_lopen("C:\\HARD.DAT", WRITE), HFILE_ERROR);
    EXPECT_EQ(ReadFile(root.File("drive_c/DISK/A.DAT")), "disk") << "never emptied";
    _lclose(source);
    HFILE again = OpenFile("C:\\LINK\\A.DAT", &held, OF_CREATE | OF_WRITE);
    EXPECT_NE(again, HFILE_ERROR) << "free once the handle is closed";
    _lclose(again);
}

// A file dated in the hour repeated when the clocks go back: its time read
// and given to another file lands on the same moment, either pass.
TEST_F(KernelTest, ATimeInTheRepeatedHourKeepsItsMoment) {
    if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no time zone data (tzdata)";
    const char* was = getenv("TZ");
    // Copied before TZ is changed, since setenv may invalidate the string getenv returned.
    std::string saved = was ? was : "";
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library take up the new TZ before local times are worked out.
    tzset();
    // 29 October 2023, 02:30:00 local time, summer time then standard time;
    // and a plain autumn day.
    for (time_t moment : {time_t(1698539400), time_t(1698543000), time_t(1698543000 + 7 * 86400 + 1)}) {
        SCOPED_TRACE(moment);
        WriteFile(root.File("drive_c/SRC.DAT"), "x");
        // The first entry is the access time, the second the modification time, which is the one
        // compared below.
        struct timespec times[2] = {{moment, 0}, {moment, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, root.File("drive_c/SRC.DAT").c_str(), times, 0), 0);
        HFILE src = _lopen("C:\\SRC.DAT", READ);
        HFILE dst = _lcreat("C:\\DST.DAT", 0);
        unsigned date = 0, time = 0;
        // Both October moments read as 02:30:00, so their date and time words are the same
        // although they lie 3600 seconds apart. The words alone cannot tell the passes apart, and
        // picking the wrong one would miss the bounds below by an hour.
        ASSERT_EQ(_dos_getftime(src, &date, &time), 0u);
        ASSERT_EQ(_dos_setftime(dst, date, time), 0u);
        _lclose(src);
        _lclose(dst);
        struct stat st;
        ASSERT_EQ(stat(root.File("drive_c/DST.DAT").c_str(), &st), 0);
        // The third moment falls on an odd second, so halving drops one second and the copy may be
        // 1 earlier, never later.
        EXPECT_LE(moment - st.st_mtime, 1) << "at most DOS's two seconds";
        EXPECT_GE(moment - st.st_mtime, 0);
    }
    // The environment outlives this test, so TZ is put back, or removed if it was not set, for the
    // tests that follow in the process.
    if (was) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace kernel_test
