// A session bus of a test's own: dbus-daemon started for one test, at the
// address given (a unix:path=...) or one it chooses, ended with the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testing_support {

// Its address, or empty when no bus could start.
class PrivateBus {
public:
    // At `address` (a unix:path=...), else where the daemon chooses.
    explicit PrivateBus(const std::string& address = "") {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);  // its notes on limits
            const std::string at = "--address=" + address;
            if (address.empty())
                execlp("dbus-daemon", "dbus-daemon", "--session", "--print-address", "--nofork", (char*)nullptr);
            else
                execlp("dbus-daemon", "dbus-daemon", "--session", at.c_str(), "--print-address", "--nofork", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char ch;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n') address_ += ch;
        close(fds[0]);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace testing_support
