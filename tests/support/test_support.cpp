/*
 * Gives tests a throwaway directory, whole-file reading and writing, and a place for screenshots.
 * The directory's path goes into the environment on construction, so code reading TAMBORO_ROOT
 * must run after that; destruction deletes the whole tree.
 */
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempRoot::TempRoot() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tamboro-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    setenv("TAMBORO_ROOT", path_.c_str(), 1);
}

TempRoot::~TempRoot() {
    // With an error code, a failed removal is ignored instead of thrown from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string ScreenshotPath(const std::string& name) {
    const std::string dir = TAMBORO_SCREENS_DIR;  // the build tree's test-screens/
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

}  // namespace testing_support
