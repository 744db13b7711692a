// A window of a test class on the headless host, recording its messages.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "test_support.h"

namespace user_test {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

// What a window procedure does beyond recording, per test.
inline LRESULT (*&Hook())(HWND, UINT, WPARAM, LPARAM) {
    static LRESULT (*hook)(HWND, UINT, WPARAM, LPARAM) = nullptr;
    return hook;
}

inline LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Log().push_back({h, m, w, l});
    if (Hook()) {
        LRESULT r = Hook()(h, m, w, l);
        if (r != -12345) return r;
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(RGB(255, 255, 0));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

inline int Count(UINT message, HWND h = HWND()) {
    int n = 0;
    for (auto& s : Log())
        if (s.message == message && (!h || s.hwnd == h)) ++n;
    return n;
}

class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::host::StartHeadless();
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "RECORDER";
        RegisterClass(&wc);
        Log().clear();
        Hook() = nullptr;
    }
    HWND MakeTop(int x = 100, int y = 80, int w = 200, int h = 150,
                 DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) {
        HWND hwnd = CreateWindow("RECORDER", "Test", style, x, y, w, h, HWND(), HMENU(), HINSTANCE(1), nullptr);
        ShowWindow(hwnd, SW_SHOW);
        return hwnd;
    }
    void Run(const std::string& script) {
        std::string error;
        ASSERT_EQ(plat::host::RunScript(script, &error), 0) << error;
    }
    testing_support::TempRoot root;
};

}  // namespace user_test
