// Runs the built test program as a separate process with a script, the way
// a user or CI would, and collects what it leaves behind.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "json_lite.h"
#include "test_support.h"

namespace host_tests {

struct AppRun {
    int exitCode = -1;      // the process's exit code (-1: killed by a signal)
    std::string stderrText;
};

// Extra environment for a run, NAME=VALUE.
using Env = std::vector<std::pair<std::string, std::string>>;

// Writes `script` to <root>/script.txt and runs the test program in <root>
// with TAMBORO_SCRIPT pointing at it (no script when empty).
AppRun RunApp(const testing_support::TempRoot& root, const std::string& script,
              const std::vector<std::string>& args = {}, const Env& env = {});

// Starts the program in the background (for a second copy, or the SDL
// host); returns its process id. `program` empty means the test program.
// Its standard error goes to <root>/`errorFile`.
int StartApp(const testing_support::TempRoot& root, const std::vector<std::string>& argv,
             const Env& env, const std::string& program = "",
             const std::string& errorFile = "stderr.txt");
// Waits for a background process; its exit code, or -1 when a signal
// ended it.
int WaitApp(int pid);

// The window of the dump whose class is `cls` (the first one), or nullptr.
const json_lite::Value* FindWindow(const std::vector<json_lite::Value>& dump,
                                   const std::string& cls);
std::vector<json_lite::Value> ReadDump(const std::string& path);

// A test case's name made from a script line: its letters and digits, each
// run of anything else one underscore.
std::string Name(const std::string& text);

extern const char* const kTestApp;

}  // namespace host_tests
