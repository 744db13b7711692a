// The fixture of the controls tests: an owner window class that records
// the messages it gets, on the headless host with virtual time.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "json_lite.h"
#include "host/host.h"
#include "test_support.h"
#include "window_test.h"
#include "user/user.h"

namespace controls_test {

using testing_support::Hook;
using testing_support::kPass;
using testing_support::Log;
using testing_support::Only;
using testing_support::Seen;

// Gives the tests an owner window whose messages they can inspect and answer. Each message goes to
// RecordAndAsk first, and DefWindowProc gets it only when that gives no answer. A test makes its
// window with MakeTop, sets Hook if it wants to step in, plays a script with Run, then checks the
// log or the windows read by ReadDump.
inline LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    LRESULT r;
    if (testing_support::RecordAndAsk(h, m, w, l, &r)) return r;
    return DefWindowProc(h, m, w, l);
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::StartWithClass("OWNER", OwnerProc, COLOR_WINDOW);
        Log().clear();
        Hook() = nullptr;
    }
    // The hook goes first: it may refer to locals of the finished test, and destroying windows
    // still sends messages to OwnerProc.
    void TearDown() override {
        Hook() = nullptr;
        for (HWND w : plat::user::TopLevelWindows()) DestroyWindow(w);
    }

    HWND MakeTop(int x = 100, int y = 80, int w = 300, int h = 200, DWORD style = WS_OVERLAPPEDWINDOW,
                 const char* title = "Owner") {
        HWND hwnd = testing_support::ShowTop("OWNER", title, style, x, y, w, h);
        plat::host::RunUntilIdle();
        return hwnd;
    }
    void Run(const std::string& script) { testing_support::RunScript(script); }
    // "dump FILE" as a script line, and the windows it wrote.
    std::string DumpLine() { return "dump " + root.File("dump.json"); }
    // The script must have run DumpLine first.
    std::vector<json_lite::Value> ReadDump() {
        return json_lite::ParseLines(testing_support::ReadFile(root.File("dump.json")));
    }
    static const json_lite::Value* FindClass(const std::vector<json_lite::Value>& dump,
                                             const std::string& cls, size_t nth = 0) {
        // nth drops only on a matching class, so 1 finds the second match. The result points into
        // dump, which must outlive it.
        for (const auto& w : dump)
            if (w["class"].s == cls && nth-- == 0) return &w;
        return nullptr;
    }
    static std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    static std::string Centre(const json_lite::Value& rect) {
        return At((rect[0].Int() + rect[2].Int()) / 2, (rect[1].Int() + rect[3].Int()) / 2);
    }

    testing_support::TempRoot root;
};

}  // namespace controls_test
