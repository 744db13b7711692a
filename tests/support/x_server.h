// Header only: tools looked up on PATH, programs started with their output
// out of the way, and a virtual X server of a test's own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

inline bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts argv[0] (looked up on PATH) with `env` added to this process's
// environment, its input and output on /dev/null; its error output too
// when `quiet`. The child's id.
inline pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, bool quiet = false) {
    pid_t pid = fork();
    if (pid == 0) {
        for (auto& e : env) putenv(e.data());
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        if (quiet) dup2(null, 2);
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    return pid;
}

// Xvfb with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"). The server picks
// a free display itself and says which once it takes connections: tests
// starting X servers at once never race for one, nor talk to another
// test's. Not reset when its last client leaves: what a test sets on the
// root window stays for the next client. False when it did not come up.
inline bool StartXvfb(const std::string& screen, pid_t* server, std::string* display) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    *server = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen, "-nolisten", "tcp",
                     "-noreset"},
                    {});
    close(ready[1]);
    std::string number;
    char c;
    pollfd in{ready[0], POLLIN, 0};
    // Ten seconds at most; an end of file: it failed.
    while (poll(&in, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) {
        kill(*server, SIGKILL);
        waitpid(*server, nullptr, 0);
        *server = 0;
        return false;
    }
    *display = ":" + number;
    return true;
}

}  // namespace testing_support
