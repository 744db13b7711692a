// Shared by the kernel tests: a fresh prefix per test and short readers.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "test_support.h"

namespace kernel_test {

class KernelTest : public ::testing::Test {
protected:
    testing_support::TempRoot root;

    // The host path of a file in the Windows directory.
    std::string WinFile(const std::string& name) { return plat::WindowsDirHost() + "/" + name; }

    static std::string Get(const char* section, const char* key, const char* def = "",
                           const char* file = "tamboro.ini", int size = 256) {
        std::vector<char> buf(static_cast<size_t>(size) + 1, '\x7f');
        int n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
        EXPECT_EQ(n, static_cast<int>(std::string(buf.data()).size())) << section << "/" << key;
        return std::string(buf.data());
    }

    // A zero-separated list as its names.
    static std::vector<std::string> List(const char* buf, int n) {
        std::vector<std::string> out;
        int i = 0;
        while (i < n && buf[i]) {
            out.emplace_back(buf + i);
            i += static_cast<int>(out.back().size()) + 1;
        }
        return out;
    }
};

}  // namespace kernel_test
