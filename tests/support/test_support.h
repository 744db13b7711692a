// Shared helpers for the tests.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// A fresh prefix for one test: TAMBORO_ROOT points at a new temporary
// directory for the life of the object (removed afterwards).
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    const std::string& path() const { return path_; }
    std::string File(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
// Where a test may leave screenshots for people to look at: build/test-screens/
// (the headless demonstration has build/screens/ to itself).
std::string ScreenshotPath(const std::string& name);

}  // namespace testing_support
