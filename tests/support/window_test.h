// Pieces of the window tests' fixtures: a test window class on the headless
// host whose procedure records every message and lets the test answer some,
// plain painting, and host scripts that fail the test with their error.
// Header only; the groups' own fixtures are built from these.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace testing_support {

// One message a test window got.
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

// The messages of one kind in the log, in order.
inline std::vector<Seen> Only(UINT message) {
    std::vector<Seen> r;
    for (const Seen& s : Log())
        if (s.message == message) r.push_back(s);
    return r;
}

// What a test window does beyond recording, per test; a hook answers kPass
// to let the message go on.
constexpr LRESULT kPass = -12345;
using WindowHook = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
inline WindowHook& Hook() {
    static WindowHook hook;
    return hook;
}

// Records the message and asks the hook: true, with its answer in
// `*result`, when the hook handled it.
inline bool RecordAndAsk(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* result) {
    Log().push_back({h, m, w, l});
    if (!Hook()) return false;
    *result = Hook()(h, m, w, l);
    return *result != kPass;
}

// WM_PAINT that covers the client area in one colour.
inline LRESULT PaintClient(HWND h, COLORREF color) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
}

// Starts the headless host and registers the test's window class, its
// background a system colour.
inline void StartWithClass(const char* name, WNDPROC proc, int backgroundColor) {
    plat::host::StartHeadless();
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = HBRUSH(backgroundColor + 1);
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

// A top-level window of `cls`, shown.
inline HWND ShowTop(const char* cls, const char* title, DWORD style, int x, int y, int w, int h) {
    HWND hwnd = CreateWindow(cls, title, style, x, y, w, h, HWND(), HMENU(), HINSTANCE(1), nullptr);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Runs a host script; a failing line fails the test with the script's error.
inline void RunScript(const std::string& script) {
    std::string error;
    ASSERT_EQ(plat::host::RunScript(script, &error), 0) << error;
}

}  // namespace testing_support
