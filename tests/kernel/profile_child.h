// Shared by the settings-file tests that need processes of their own: a
// child process (without /proc, in a mount namespace of its own, as an
// unprivileged user, as asked) that reports what it found wrong.
#pragma once

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "kernel_test.h"

namespace kernel_test {

constexpr uid_t kUser = 40001, kOtherUser = 40002;  // any unused ids will do

struct ChildRun {
    std::string skipped;   // why it could not run, or empty
    std::string failures;  // what the child found wrong, or empty
    std::string err;       // what it wrote on stderr
};

inline std::string Drain(int fd) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

struct ChildOptions {
    bool unprivileged = false;  // run the body as kUser
    bool ownMounts = false;     // in a mount namespace of its own
    bool hideProc = false;      // without /proc (implies ownMounts)
    // Run as root in the child before the body (after the mount namespace
    // is made): "" when done, else why the test cannot run.
    std::function<std::string()> prepare;
};

// Runs `body` in a child process as `options` say. The body returns what
// it found wrong. The child starts with no cached parse.
inline ChildRun InChild(const ChildOptions& options, const std::function<std::string()>& body) {
    int result[2], err[2];
    if (pipe(result) != 0 || pipe(err) != 0) return {"no pipe", "", ""};
    pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        close(err[0]);
        dup2(err[1], 2);
        auto skip = [&](const std::string& why) {
            std::string s = "skip:" + why;
            if (write(result[1], s.data(), s.size()) < 0) _exit(3);
            _exit(0);
        };
        if ((options.ownMounts || options.hideProc) &&
            (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
            skip(std::string("cannot have a mount namespace of its own: ") + std::strerror(errno));
        if (options.hideProc && mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            skip(std::string("cannot hide /proc in a mount namespace: ") + std::strerror(errno));
        if (options.prepare)
            if (std::string why = options.prepare(); !why.empty()) skip(why);
        if (options.unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(kUser, kUser, kUser) != 0 || setresuid(kUser, kUser, kUser) != 0))
            skip(std::string("cannot drop privileges: ") + std::strerror(errno));
        WritePrivateProfileString(nullptr, nullptr, nullptr, "tamboro.ini");
        std::string found = body();
        if (write(result[1], found.data(), found.size()) < 0) _exit(3);
        _exit(0);
    }
    close(result[1]);
    close(err[1]);
    ChildRun run;
    run.failures = Drain(result[0]);
    run.err = Drain(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (run.failures.starts_with("skip:")) run.skipped = run.failures.substr(5), run.failures.clear();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.failures += " child ended badly: " + std::to_string(status);
    return run;
}

inline ChildRun InChild(bool unprivileged, bool hideProc, const std::function<std::string()>& body) {
    ChildOptions o;
    o.unprivileged = unprivileged;
    o.hideProc = hideProc;
    return InChild(o, body);
}

#define EXPECT_CHILD_OK(run)                                 \
    do {                                                     \
        ChildRun r_ = (run);                                 \
        if (!r_.skipped.empty()) GTEST_SKIP() << r_.skipped; \
        EXPECT_EQ(r_.failures, "") << "stderr: " << r_.err;  \
    } while (0)

inline std::string Check(bool ok, const std::string& what) { return ok ? "" : what + "; "; }

inline std::string Value(const char* section, const char* key, const char* file = "tamboro.ini") {
    char buf[256];
    GetPrivateProfileString(section, key, "(none)", buf, sizeof buf, file);
    return buf;
}

}  // namespace kernel_test
