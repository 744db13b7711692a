// The paths the device log and the audio file go to, checked at start:
// each case in a child process of its own (a refused setting ends the
// process with code 2), unprivileged where the case is about permissions.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "kernel_test.h"
#include "profile_child.h"

namespace kernel_test {
namespace {

struct ChildEnd {
    int status = -1;  // as waitpid gives it; -1 (not an exit) when no child ran
    std::string err;  // what it wrote on stderr
};

// Runs `checks` in a child process, as kUser when `unprivileged` (exit code
// 4: the privileges could not be dropped), and ends it with code 0.
ChildEnd InCheckingChild(bool unprivileged, const std::function<void()>& checks) {
    ChildEnd end;
    int err[2];
    if (pipe(err) != 0) return end;
    pid_t child = fork();
    if (child == 0) {
        dup2(err[1], 2);
        if (unprivileged &&
            (setgroups(0, nullptr) != 0 || setresgid(kUser, kUser, kUser) != 0 || setresuid(kUser, kUser, kUser) != 0))
            _exit(4);
        checks();
        _exit(0);
    }
    close(err[1]);
    end.err = Drain(err[0]);
    waitpid(child, &end.status, 0);
    return end;
}

TEST_F(KernelTest, OutputPathsAreCheckedAtStartAndLeftAsTheyAre) {
    struct OutputCase {
        const char* what;
        std::string path;    // ROOT/ stands for the prefix
        bool unprivileged;   // checked as kUser
        const char* refusal; // what the message says after the path, or null when it is taken
    };
    const std::string dir = root.File("out");
    std::filesystem::create_directories(dir + "/sub");
    std::filesystem::create_directories(dir + "/closed");
    testing_support::WriteFile(dir + "/mine.log", "kept");
    testing_support::WriteFile(dir + "/theirs.log", "kept");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0666), 0);
    // Links to files not there yet: the file is made where the link points.
    std::filesystem::create_symlink("later.log", dir + "/to-later.log");
    std::filesystem::create_symlink("none/later.log", dir + "/to-nowhere.log");
    for (const std::string& d : {root.path(), dir}) ASSERT_EQ(chown(d.c_str(), kUser, kUser), 0);
    ASSERT_EQ(chown((dir + "/mine.log").c_str(), kUser, kUser), 0);
    ASSERT_EQ(chmod((dir + "/theirs.log").c_str(), 0644), 0);  // root's
    ASSERT_EQ(chmod((dir + "/closed").c_str(), 0755), 0);       // root's
    const std::vector<OutputCase> cases = {
        {"a file of one's own", dir + "/mine.log", true, nullptr},
        {"a file to be made", dir + "/new.wav", true, nullptr},
        {"a file that may not be written", dir + "/theirs.log", true, " cannot be written (Permission denied)"},
        {"in a directory that may not be written", dir + "/closed/new.log", true,
         " cannot be made (Permission denied)"},
        {"in a directory that does not exist", dir + "/none/new.log", false, " cannot be made (No such file or directory)"},
        {"a link to a file to be made", dir + "/to-later.log", false, nullptr},
        {"a link into a directory that does not exist", dir + "/to-nowhere.log", false,
         " cannot be made (No such file or directory)"},
        {"a directory", dir + "/sub", false, " is a directory"},
        {"a pipe", dir + "/fifo", false, " is a pipe"},
        {"a device that is always full", "/dev/full", false, " is a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("TAMBORO_DEVLOG", c.path.c_str(), 1);
        const auto [status, message] =
            InCheckingChild(c.unprivileged, [] { plat::CheckOutputSetting("TAMBORO_DEVLOG"); });
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_NE(WEXITSTATUS(status), 4) << "cannot drop privileges";
        if (c.refusal) {
            EXPECT_EQ(WEXITSTATUS(status), 2);
            EXPECT_NE(message.find("TAMBORO_DEVLOG: " + c.path + c.refusal +
                                   "; it must be a regular file, or one that can be made"),
                      std::string::npos)
                << message;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0) << message;
        }
    }
    unsetenv("TAMBORO_DEVLOG");
    // Nothing was made or changed.
    EXPECT_FALSE(std::filesystem::exists(dir + "/new.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/later.log"));
    EXPECT_EQ(testing_support::ReadFile(dir + "/mine.log"), "kept");
    EXPECT_EQ(testing_support::ReadFile(dir + "/theirs.log"), "kept");
}


// The device log and the audio file in one file would spoil each other:
// the second of them is refused, however the path names it (a file there
// or to be made, another spelling, a link).
TEST_F(KernelTest, TheDeviceLogAndTheAudioFileAreNeverOneFile) {
    const std::string dir = root.File("out");
    std::filesystem::create_directories(dir + "/sub");
    testing_support::WriteFile(dir + "/there.log", "kept");
    std::filesystem::create_symlink("there.log", dir + "/link.wav");
    std::filesystem::create_symlink("later.log", dir + "/to-later.wav");
    struct SameCase {
        const char* what;
        std::string log, audio;
        bool refused;
    };
    const std::vector<SameCase> cases = {
        {"the same path", dir + "/there.log", dir + "/there.log", true},
        {"another spelling", dir + "/there.log", dir + "/sub/../there.log", true},
        {"a link to it", dir + "/there.log", dir + "/link.wav", true},
        {"a file to be made, and a link to it", dir + "/later.log", dir + "/to-later.wav", true},
        {"two files", dir + "/there.log", dir + "/played.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("TAMBORO_DEVLOG", c.log.c_str(), 1);
        setenv("TAMBORO_AUDIO", c.audio.c_str(), 1);
        const auto [status, message] = InCheckingChild(false, [] {
            plat::CheckOutputSetting("TAMBORO_DEVLOG");
            plat::CheckOutputSetting("TAMBORO_AUDIO");
        });
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.refused ? 2 : 0) << message;
        if (c.refused) {
            EXPECT_NE(message.find("TAMBORO_AUDIO: " + c.audio + " is the file of TAMBORO_DEVLOG too"),
                      std::string::npos)
                << message;
        }
    }
    unsetenv("TAMBORO_DEVLOG");
    unsetenv("TAMBORO_AUDIO");
    EXPECT_EQ(testing_support::ReadFile(dir + "/there.log"), "kept");
}

}  // namespace
}  // namespace kernel_test
