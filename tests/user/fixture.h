// A window of a test class on the headless host, recording its messages.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "user/user.h"
#include "test_support.h"
#include "window_test.h"

namespace user_test {

using testing_support::Hook;
using testing_support::kPass;
using testing_support::Log;
using testing_support::Seen;

// Records, asks the hook, and paints the client area yellow.
inline LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    LRESULT r;
    // The hook comes first, so its answer can replace even the painting below.
    if (testing_support::RecordAndAsk(h, m, w, l, &r)) return r;
    if (m == WM_PAINT) return testing_support::PaintClient(h, RGB(255, 255, 0));
    return DefWindowProc(h, m, w, l);
}

inline int Count(UINT message, HWND h = HWND()) {
    int n = 0;
    // A null h counts the message for every window.
    for (auto& s : Log())
        if (s.message == message && (!h || s.hwnd == h)) ++n;
    return n;
}

class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::StartWithClass("RECORDER", RecordingProc, COLOR_WINDOW);
        // The log and the hook are statics shared by all tests in the process, so each test starts
        // by emptying both.
        Log().clear();
        Hook() = nullptr;
    }
    void TearDown() override {
        // Dropped before the windows go: destroying them sends messages through RecordingProc,
        // which would still call the test's hook.
        Hook() = nullptr;
        for (HWND w : plat::user::TopLevelWindows()) DestroyWindow(w);
    }
    HWND MakeTop(int x = 100, int y = 80, int w = 200, int h = 150,
                 DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) {
        return testing_support::ShowTop("RECORDER", "Test", style, x, y, w, h);
    }
    void Run(const std::string& script) { testing_support::RunScript(script); }
    // As a member it exists before SetUp starts the host and is removed only after TearDown.
    testing_support::TempRoot root;
};

}  // namespace user_test
