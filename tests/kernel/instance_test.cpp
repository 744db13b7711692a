// The previous-instance lock between processes, WinExec of built-in and
// host programs, and the version and module services.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "kernel_test.h"

namespace kernel_test {
namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Runs `body` in a child process and returns its exit code.
template <class F>
int InChild(F body) {
    // The child leaves through _exit, so it runs no destructors or exit handlers and cannot tear
    // down the fixture's files that the parent is still using.
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which no real exit code (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(KernelTest, ASecondProcessOfTheSameProgramSeesAPreviousInstance) {
    EXPECT_FALSE(plat::AcquireInstanceLock("TAMBORO.EXE"));
    EXPECT_FALSE(plat::AcquireInstanceLock("TAMBORO.EXE"));  // still this process's own
    // The child is forked while this process holds the lock, so it must see a previous instance
    // and exit with 1.
    EXPECT_EQ(InChild([] { return plat::AcquireInstanceLock("TAMBORO.EXE") ? 1 : 0; }), 1);
    EXPECT_EQ(InChild([] { return plat::AcquireInstanceLock("SETUP.EXE") ? 1 : 0; }), 0);
    // The child that held SETUP.EXE has ended, and its lock with it.
    EXPECT_FALSE(plat::AcquireInstanceLock("SETUP.EXE"));
    // Needs the lock just taken above by the parent; the lower-case name must still collide with
    // it.
    EXPECT_EQ(InChild([] { return plat::AcquireInstanceLock("setup.exe") ? 1 : 0; }), 1);
}

TEST_F(KernelTest, WinExecStartsABuiltinProgramByItsName) {
    // Static, so the lambda can reach it without a capture.
    static std::vector<std::string> started;
    plat::RegisterBuiltinProgram("PROGMAN.EXE", [](const char* args) {
        started.push_back(args);
        return true;
    });
    // Registered without an extension but started below as "broken.exe"; its false return makes
    // WinExec give 0, while results above 31 mean success.
    plat::RegisterBuiltinProgram("BROKEN", [](const char*) { return false; });
    EXPECT_GT(WinExec("progman", SW_SHOWNORMAL), 31u);
    EXPECT_GT(WinExec("PROGMAN.EXE /a  b", SW_SHOWNORMAL), 31u);
    EXPECT_GT(WinExec("C:\\WINDOWS\\ProgMan.exe", SW_SHOWNORMAL), 31u);
    // Only the one space after the program name is dropped: "/a  b" keeps both inner spaces.
    EXPECT_EQ(started, (std::vector<std::string>{"", "/a  b", ""}));
    EXPECT_EQ(WinExec("broken.exe", SW_SHOWNORMAL), 0u);
}

TEST_F(KernelTest, WinExecOfAMissingProgramReportsTheDosError) {
    EXPECT_EQ(WinExec("NOSUCHPROGRAM", SW_SHOWNORMAL), 2u);
    EXPECT_EQ(WinExec("C:\\WINDOWS\\NOSUCH.EXE", SW_SHOWNORMAL), 2u);
    // Here the directory itself is missing, hence 3 (path not found) instead of 2 (file not
    // found).
    EXPECT_EQ(WinExec("C:\\NODIR\\NOSUCH.EXE", SW_SHOWNORMAL), 3u);
    EXPECT_EQ(WinExec("", SW_SHOWNORMAL), 2u);
    WriteFile(root.File("drive_c/DATA.EXE"), "not a program");
    EXPECT_EQ(WinExec("C:\\DATA.EXE", SW_SHOWNORMAL), 11u);
}

TEST_F(KernelTest, WinExecStartsAHostProgramWithItsArgumentsUntouchedByAShell) {
    const std::string out = root.File("drive_c/args.txt");
    const std::string script = root.File("drive_c/BIN/echoargs");
    // The output is written under a temporary name and then renamed, so the polling loop below
    // cannot read it half written.
    WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out + ".tmp\"\nmv \"" +
                          out + ".tmp\" \"" + out + "\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // A shell would split at the semicolon, expand $HOME, run the backticks and strip the quotes.
    // The path also differs from the script's in case and by its .EXE.
    UINT r = WinExec("c:\\bin\\ECHOARGS.EXE a;b $HOME `x` 'q'", SW_SHOWNORMAL);
    ASSERT_GT(r, 31u);
    // The program runs on its own; wait for what it writes (bounded, so a
    // broken start fails instead of hanging).
    for (int i = 0; i < 1000 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(out), "a;b\n$HOME\n`x`\n'q'\n");
}

TEST_F(KernelTest, VersionAndModule) {
    DWORD v = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(v)), 3);
    EXPECT_EQ(HIBYTE(LOWORD(v)), 10);
    char name[144];
    int n = GetModuleFileName(HINSTANCE(), name, sizeof name);
    ASSERT_GT(n, 3);
    EXPECT_EQ(std::string(name).substr(1, 2), ":\\");
    // "TEST_KERNEL" is 11 characters, so the module name must end without an extension, unlike
    // ProgramName below.
    EXPECT_EQ(std::string(name).substr(static_cast<size_t>(n) - 11), "TEST_KERNEL");
    EXPECT_EQ(plat::ProgramName(), "TEST_KERNEL.EXE");
    EXPECT_EQ(plat::HostPath(name), plat::ExecutableDir() + "/test_kernel");
    EXPECT_TRUE(GetModuleHandle(nullptr));
    EXPECT_TRUE(GetModuleHandle("test_kernel"));
    EXPECT_FALSE(GetModuleHandle("OTHER.EXE"));
    FARPROC p = reinterpret_cast<FARPROC>(&GetVersion);
    EXPECT_EQ(MakeProcInstance(p, HINSTANCE()), p);
}

}  // namespace
}  // namespace kernel_test
