// A second copy of the player, started while one runs, says so and ends
// with 0, leaving the running one alone.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "test_support.h"

namespace {

const std::string kPlayer = std::string(TAMBORO_BUILD_DIR) + "/player/tamboro";

// Starts the player with extra environment; returns its process id.
pid_t Spawn(const testing_support::TempRoot& root, const std::string& script) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TAMBORO_ROOT", root.path().c_str(), 1);
        setenv("TAMBORO_HOST", "headless", 1);
        setenv("TAMBORO_CDROM", "sim:", 1);
        if (script.empty()) unsetenv("TAMBORO_SCRIPT");
        else setenv("TAMBORO_SCRIPT", script.c_str(), 1);
        freopen("/dev/null", "w", stderr);
        execl(kPlayer.c_str(), kPlayer.c_str(), (char*)nullptr);
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Instances, ASecondPlayerSaysItIsAlreadyRunningAndEnds) {
    testing_support::TempRoot root;
    // The first copy runs in real time, with no script, until it is killed.
    pid_t first = Spawn(root, "");
    // Its entry takes the instance lock before anything else: wait until
    // /proc/locks shows it holding the lock file (a probe of our own could
    // take the lock first and spoil the test).
    const std::string lockFile = root.File("locks/TAMBORO.EXE.lock");
    bool held = false;
    for (int i = 0; i < 500 && !held; ++i) {
        struct stat st;
        if (stat(lockFile.c_str(), &st) == 0) {
            std::istringstream locks(testing_support::ReadFile("/proc/locks"));
            std::string line;
            const std::string inode = ":" + std::to_string(st.st_ino);
            while (std::getline(locks, line)) {
                std::istringstream f(line);
                std::string n, kind, advisory, mode, pid, where;
                f >> n >> kind >> advisory >> mode >> pid >> where;
                if (kind == "FLOCK" && pid == std::to_string(first) && where.size() > inode.size() &&
                    where.compare(where.size() - inode.size(), inode.size(), inode) == 0)
                    held = true;
            }
        }
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(held) << "the first copy never took the lock";
    ASSERT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy ended early";

    const std::string script = root.File("second.script");
    const std::string dump = root.File("second.json");
    testing_support::WriteFile(script, "wait 10\ndump " + dump + "\nkey ENTER\nwait 10\n");
    pid_t second = Spawn(root, script);
    EXPECT_EQ(Wait(second), 0);
    std::string boxes = testing_support::ReadFile(dump);
    EXPECT_NE(boxes.find("Tamboro is already running"), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("\"class\":\"TAMBORO\""), std::string::npos) << "no second main window";

    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the running copy is untouched";
    kill(first, SIGKILL);
    Wait(first);
}
