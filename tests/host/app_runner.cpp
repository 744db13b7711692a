/*
 * Runs a program as a child process in a temporary root, waits for it under a time limit and
 * returns its exit code and error output. RunApp is the whole path: it writes the script, StartApp
 * builds the environment and forks, and WaitApp collects the child. The error file is read after
 * that, when it is complete. StartApp and WaitApp can also be used apart, to act while the program
 * runs. The other helpers read the dumps and turn text into plain names.
 */
#include "app_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace host_tests {

const char* const kTestApp = TAMBORO_TESTAPP;

namespace {

std::vector<std::string> Environment(const testing_support::TempRoot& root, const Env& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        // The run gets only what the test says about the platform.
        if (s.rfind("TAMBORO_", 0) == 0) continue;
        bool overridden = false;
        // The = belongs to the comparison, so an extra HOME does not drop HOMEPAGE.
        for (auto& [k, v] : extra)
            if (s.rfind(k + "=", 0) == 0) overridden = true;
        if (!overridden) env.push_back(s);
    }
    // The run's prefix, unless the test names one.
    bool ownRoot = false;
    for (auto& [k, v] : extra) ownRoot |= k == "TAMBORO_ROOT";
    if (!ownRoot) env.push_back("TAMBORO_ROOT=" + root.path());
    // An empty value removes an ordinary variable, as its inherited copy was dropped above; a
    // TAMBORO_ one is passed on empty.
    for (auto& [k, v] : extra)
        if (!v.empty() || k.rfind("TAMBORO_", 0) == 0) env.push_back(k + "=" + v);
    return env;
}

// The pointers refer into v, which must outlive them unchanged. The null at the end is what execve
// needs.
std::vector<char*> Pointers(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

int StartApp(const testing_support::TempRoot& root, const std::vector<std::string>& argvIn,
             const Env& extra, const std::string& program, const std::string& errorFile) {
    std::vector<std::string> env = Environment(root, extra);
    std::vector<std::string> argv = argvIn;
    std::string exe = program.empty() ? kTestApp : program;
    argv.insert(argv.begin(), exe);
    std::string errPath = root.File(errorFile);
    pid_t pid = fork();
    if (pid == 0) {
        // _exit leaves without running the exit handlers copied from the test process.
        if (chdir(root.path().c_str()) != 0) _exit(126);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) { dup2(null, 0); dup2(null, 1); }
        auto a = Pointers(argv);
        auto e = Pointers(env);
        execve(exe.c_str(), a.data(), e.data());
        // Reached when execve failed; this one searches PATH for a name without a slash.
        execvpe(exe.c_str(), a.data(), e.data());
        _exit(127);
    }
    return pid;
}

int WaitApp(int pid) {
    // A run that hangs must not hang the test run: it is ended after a
    // generous minute (a failure, not a measurement).
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, so the loop sleeps and asks again.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (std::chrono::steady_clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal, the time limit's SIGKILL included, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

AppRun RunApp(const testing_support::TempRoot& root, const std::string& script,
              const std::vector<std::string>& args, const Env& env) {
    Env all = env;
    if (!script.empty()) {
        testing_support::WriteFile(root.File("script.txt"), script);
        all.emplace_back("TAMBORO_SCRIPT", root.File("script.txt"));
    }
    AppRun run;
    run.exitCode = WaitApp(StartApp(root, args, all));
    run.stderrText = testing_support::ReadFile(root.File("stderr.txt"));
    return run;
}

const json_lite::Value* FindWindow(const std::vector<json_lite::Value>& dump,
                                   const std::string& cls) {
    for (const auto& w : dump)
        if (w.Has("class") && w["class"].s == cls) return &w;
    // A found window points into dump and is valid as long as dump is.
    return nullptr;
}

std::vector<json_lite::Value> ReadDump(const std::string& path) {
    return json_lite::ParseLines(testing_support::ReadFile(path));
}

// "&Play  list!" becomes "Play_list_": a run of other characters gives one underscore, and none at
// the start.
std::string Name(const std::string& text) {
    std::string out;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        else if (!out.empty() && out.back() != '_') out += '_';
    return out;
}

}  // namespace host_tests
