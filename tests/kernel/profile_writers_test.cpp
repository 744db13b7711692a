// The settings file under writers that meet: two processes writing at
// once, writers killed mid-way and what was done to the file after them,
// a disk that fills up, and symbolic links.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "kernel_test.h"
#include "profile_child.h"

namespace kernel_test {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Makes the prefix kUser's, with the Windows directory root's (not
// writable by kUser, so that kUser's writes rewrite the file in place).
void InPlaceOnly(const testing_support::TempRoot& root, const std::string& file) {
    for (const std::string& d : {root.path(), root.File("drive_c")}) ASSERT_EQ(chown(d.c_str(), kUser, kUser), 0);
    ASSERT_EQ(chmod(plat::WindowsDirHost().c_str(), 0755), 0);
    ASSERT_EQ(chown(file.c_str(), kUser, kUser), 0);
}

// The journals in the prefix.
std::vector<std::string> Journals(const testing_support::TempRoot& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root.File(".profile-journal"), ec)) out.push_back(e.path().filename());
    return out;
}

// ---- Two writers at once ----------------------------------------------------------

// Two processes write 200 keys each into one file at the same time; every
// write that returned TRUE is in the file at the end.
TEST_F(KernelTest, TwoWritersAtOnceLoseNoAcknowledgedWrite) {
    struct WritersCase {
        const char* what;
        unsigned unprivileged;  // a bit per writer run as kUser (the Windows directory root's)
        mode_t dirMode;     // the Windows directory's mode then
        bool ownPrefixes;   // each writer a prefix of its own, the file named by its host path
    };
    const std::vector<WritersCase> cases = {
        {"through temporary files", 0, 0755, false},
        {"rewritten in place", 3, 0755, false},
        {"in a directory that can be written but not read", 3, 0733, false},
        {"one of them able to read the directory, one not", 2, 0733, false},
        {"from two prefixes sharing nothing", 0, 0755, true},
    };
    constexpr int kWrites = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WinFile("tamboro.ini");
        WriteFile(path, "[OPTIONS]\r\nx=1\r\n\r\n[123]\r\nname=Kept\r\n");
        if (c.unprivileged != 0) InPlaceOnly(root, path);
        ASSERT_EQ(chmod(plat::WindowsDirHost().c_str(), c.dirMode), 0);
        // The file as the programs name it: a bare name, or drive Z:.
        const std::string name = c.ownPrefixes ? "Z:" + path : "tamboro.ini";
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<std::pair<pid_t, int>> writers;
        for (int w = 0; w < 2; ++w) {
            int result[2];
            ASSERT_EQ(pipe(result), 0);
            pid_t pid = fork();
            if (pid == 0) {
                close(gate[1]);
                close(result[0]);
                if (c.ownPrefixes) setenv("TAMBORO_ROOT", root.File("other" + std::to_string(w)).c_str(), 1);
                if ((c.unprivileged >> w & 1) && (setgroups(0, nullptr) != 0 || setresgid(kUser, kUser, kUser) != 0 ||
                                  setresuid(kUser, kUser, kUser) != 0))
                    _exit(4);
                char go;
                if (read(gate[0], &go, 1) != 0) _exit(5);  // all start when the gate closes
                std::string acknowledged;
                for (int i = 0; i < kWrites; ++i) {
                    std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
                    std::string value = std::string(static_cast<size_t>(i % 7 + 1), 'v') + std::to_string(i);
                    if (WritePrivateProfileString("keys", key.c_str(), value.c_str(), name.c_str()))
                        acknowledged += key + "=" + value + "\n";
                }
                if (write(result[1], acknowledged.data(), acknowledged.size()) < 0) _exit(3);
                _exit(0);
            }
            close(result[1]);
            writers.emplace_back(pid, result[0]);
        }
        close(gate[0]);
        close(gate[1]);
        std::vector<std::string> acknowledged;
        for (auto [pid, fd] : writers) {
            std::istringstream lines(Drain(fd));
            for (std::string line; std::getline(lines, line);) acknowledged.push_back(line);
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_EQ(acknowledged.size(), 2u * kWrites) << "every write should have been possible";
        // The file's own lines, read apart from the profile functions.
        std::string text = ReadFile(path);
        std::set<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.insert(line.substr(0, line.find('\r')));
        size_t lost = 0;
        for (const auto& a : acknowledged) lost += lines.count(a) == 0;
        EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " acknowledged writes";
        EXPECT_TRUE(lines.count("name=Kept") && lines.count("x=1"));
        EXPECT_TRUE(Journals(root).empty());
        ASSERT_EQ(chmod(plat::WindowsDirHost().c_str(), 0755), 0);
        fs::remove(path);
    }
}

// ---- A writer killed mid-way, and what is done to the file after it -----------------

// A writer rewriting in place killed until it leaves its journal behind;
// then the file is changed by hand (or not); what every later reader sees
// is the file as changed, never the journal over it, and the next write
// keeps the change and leaves no journal.
TEST_F(KernelTest, AKilledWritersJournalHoldsOnlyOverTheFileItWasWrittenOver) {
    std::string big = "[OPTIONS]\r\nx=1\r\n";
    for (int s = 0; s < 3000; ++s)
        big += "[" + std::to_string(100000 + s) + "]\r\nname=Disc " + std::to_string(s) + "\r\n";
    big += "[last]\r\nv=start\r\n";
    const std::string a(300, 'a'), b(90000, 'b');
    const std::string hand = "[OPTIONS]\r\nx=hand\r\n[last]\r\nv=edited\r\n";
    const std::string dir = plat::WindowsDirHost(), path = WinFile("tamboro.ini"), keep = dir + "/keep.ini";
    struct AfterCase {
        const char* what;
        std::function<void()> change;  // by root, after the writer was killed
        bool changed;                  // the reader should see `hand`
    };
    auto replace = [&](const std::string& content) {
        WriteFile(dir + "/new.ini", content);
        ASSERT_EQ(chown((dir + "/new.ini").c_str(), kUser, kUser), 0);
        ASSERT_EQ(rename((dir + "/new.ini").c_str(), path.c_str()), 0);
    };
    const std::vector<AfterCase> cases = {
        {"left as it is", [] {}, false},
        {"edited in place", [&] { WriteFile(path, hand); }, true},
        {"replaced by a rename", [&] { replace(hand); }, true},
        {"its inode back under the name, holding other bytes",
         [&] {
             ASSERT_EQ(link(path.c_str(), keep.c_str()), 0);
             replace("[OPTIONS]\r\nx=between\r\n");
             WriteFile(keep, hand);
             ASSERT_EQ(rename(keep.c_str(), path.c_str()), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, big);
        InPlaceOnly(root, path);
        ChildRun killed = InChild(true, false, [&] {
            std::string f = "no journal was ever left";
            for (int round = 0; round < 200; ++round) {
                pid_t writer = fork();
                if (writer == 0)
                    for (unsigned i = 0;; ++i)
                        WritePrivateProfileString("last", "v", (i % 2 ? a : b).c_str(), "tamboro.ini");
                std::this_thread::sleep_for(std::chrono::milliseconds(5 + round % 7 * 3));
                kill(writer, SIGKILL);
                waitpid(writer, nullptr, 0);
                for (const auto& j : Journals(root))
                    if (!j.ends_with(".new")) return std::string();
            }
            return f;
        });
        if (!killed.skipped.empty()) GTEST_SKIP() << killed.skipped;
        ASSERT_EQ(killed.failures, "") << killed.err;
        c.change();
        ChildRun after = InChild(true, false, [&] {
            char buf[100000];
            GetPrivateProfileString("last", "v", "missing", buf, sizeof buf, "tamboro.ini");
            std::string v = buf, f;
            if (c.changed) {
                f += Check(v == "edited", "v of " + std::to_string(v.size()) + " bytes, not the hand edit");
                f += Check(Value("OPTIONS", "x") == "hand", "x is " + Value("OPTIONS", "x"));
            } else {
                f += Check(v == a || v == b || v == "start", "v of " + std::to_string(v.size()) + " bytes");
                f += Check(Value("102999", "name") == "Disc 2999", "a disc lost");
            }
            f += Check(WritePrivateProfileString("OPTIONS", "y", "2", "tamboro.ini"), "the next write failed");
            return f;
        });
        EXPECT_CHILD_OK(after);
        std::string text = ReadFile(path);
        if (c.changed) EXPECT_TRUE(text == "[OPTIONS]\r\nx=hand\r\ny=2\r\n[last]\r\nv=edited\r\n") << text.substr(0, 200);
        else EXPECT_NE(text.find("[102999]\r\nname=Disc 2999\r\n"), std::string::npos);
        EXPECT_EQ(Journals(root), std::vector<std::string>());
        fs::remove(path);
        fs::remove(keep);
    }
}

// ---- A full disk --------------------------------------------------------------------

// The settings file on a small disk that fills up (its journal on
// another): the in-place rewrite fails, and no reader, in this process or
// another, ever sees the value; the file is as it was.
TEST_F(KernelTest, AnInPlaceRewriteThatDoesNotFitIsNeverSeen) {
    const std::string dir = plat::WindowsDirHost(), path = WinFile("tamboro.ini");
    std::string before = "[OPTIONS]\r\nx=1\r\n";
    for (int s = 0; s < 300; ++s) before += "[" + std::to_string(100000 + s) + "]\r\nname=Disc\r\n";
    ChildOptions o;
    o.ownMounts = true;
    o.unprivileged = true;
    o.prepare = [&]() -> std::string {
        for (const std::string& d : {root.path(), root.File("drive_c")})
            if (chown(d.c_str(), kUser, kUser) != 0) return "cannot give the prefix away";
        if (mount("tamboro-test", dir.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            return std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
        WriteFile(path, before);
        if (chown(path.c_str(), kUser, kUser) != 0) return "cannot give the file away";
        // Fill what is left of the disk.
        int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
        return "";
    };
    ChildRun run = InChild(o, [&] {
        std::string f = Check(Value("OPTIONS", "x") == "1", "x reads " + Value("OPTIONS", "x"));
        const std::string huge(60000, 'h');
        f += Check(!WritePrivateProfileString("OPTIONS", "x", huge.c_str(), "tamboro.ini"), "the write returned TRUE");
        f += Check(Value("OPTIONS", "x") == "1", "this process reads " + Value("OPTIONS", "x").substr(0, 20));
        pid_t reader = fork();
        if (reader == 0) {
            WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini");
            _exit(Value("OPTIONS", "x") == "1" ? 0 : 1);
        }
        int status = 0;
        waitpid(reader, &status, 0);
        f += Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "another process sees another value");
        f += Check(ReadFile(path) == before, "the file on disk changed");
        f += Check(Journals(root).empty(), "a journal was left");
        // A write that fits still works.
        f += Check(WritePrivateProfileString("OPTIONS", "x", "2", "tamboro.ini"), "a small write failed");
        f += Check(Value("OPTIONS", "x") == "2", "after a small write x reads " + Value("OPTIONS", "x"));
        return f;
    });
    EXPECT_CHILD_OK(run);
    EXPECT_NE(run.err.find(path + " was not written: rewriting it in place failed (No space left on device)"),
              std::string::npos)
        << run.err;
}

// ---- Symbolic links --------------------------------------------------------------------

// A link stays a link: the write goes through it, making the file it
// points at where that is missing, or fails saying why.
TEST_F(KernelTest, ASettingsFileThatIsALinkStaysALink) {
    struct LinkCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name in the Windows directory -> target
        const char* existing;  // a file to write first (relative to the Windows directory), or null
        const char* lands;     // where the value lands, or null when the write fails
        const char* message;   // stderr, when it fails
    };
    const std::vector<LinkCase> cases = {
        {"to a file", {{"a.ini", "store/a-real.ini"}}, "store/a-real.ini", "store/a-real.ini", nullptr},
        {"dangling, relative", {{"b.ini", "store/b-real.ini"}}, nullptr, "store/b-real.ini", nullptr},
        {"dangling, absolute, through a second link",
         {{"c.ini", "c-next.ini"}, {"c-next.ini", "@/store/c-real.ini"}}, nullptr, "store/c-real.ini", nullptr},
        {"into a directory that does not exist", {{"d.ini", "nowhere/d-real.ini"}}, nullptr, nullptr,
         "no file can be made in"},
        {"round in a loop", {{"e.ini", "e2.ini"}, {"e2.ini", "e.ini"}}, nullptr, nullptr,
         "it cannot be read (Too many levels of symbolic links)"},
    };
    const std::string dir = plat::WindowsDirHost();
    fs::create_directories(dir + "/store");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [name, target] : c.links) {
            if (target[0] == '@') target = dir + target.substr(1);
            fs::create_symlink(target, dir + "/" + name);
        }
        if (c.existing) WriteFile(dir + "/" + c.existing, "[S]\r\nold=1\r\n");
        const std::string name = c.links[0].first;
        testing::internal::CaptureStderr();
        BOOL ok = WritePrivateProfileString("S", "k", "v", name.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        for (const auto& l : c.links) EXPECT_TRUE(fs::is_symlink(dir + "/" + l.first)) << l.first;
        if (c.lands) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(ReadFile(dir + "/" + c.lands), c.existing ? "[S]\r\nold=1\r\nk=v\r\n" : "[S]\r\nk=v\r\n");
            EXPECT_EQ(Get("S", "k", "", name.c_str()), "v");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(err.find(dir + "/" + name + " was not written: " + c.message), std::string::npos) << err;
        }
    }
}

}  // namespace
}  // namespace kernel_test
