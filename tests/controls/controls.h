// The fixture of the controls tests: an owner window class that records
// the messages it gets, on the headless host with virtual time.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "../host/json_lite.h"
#include "host/host.h"
#include "test_support.h"
#include "user/user.h"

namespace controls_test {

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

// What the owner does beyond recording; kPass lets the message go on to
// DefWindowProc.
constexpr LRESULT kPass = -12345;
inline std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>& Hook() {
    static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> hook;
    return hook;
}

inline LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Log().push_back({h, m, w, l});
    if (Hook()) {
        LRESULT r = Hook()(h, m, w, l);
        if (r != kPass) return r;
    }
    return DefWindowProc(h, m, w, l);
}

inline std::vector<Seen> Only(UINT message) {
    std::vector<Seen> r;
    for (const Seen& s : Log())
        if (s.message == message) r.push_back(s);
    return r;
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::host::StartHeadless();
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "OWNER";
        RegisterClass(&wc);
        Log().clear();
        Hook() = nullptr;
    }
    void TearDown() override {
        Hook() = nullptr;
        for (HWND w : plat::user::TopLevelWindows()) DestroyWindow(w);
    }

    HWND MakeTop(int x = 100, int y = 80, int w = 300, int h = 200, DWORD style = WS_OVERLAPPEDWINDOW,
                 const char* title = "Owner") {
        HWND hwnd = CreateWindow("OWNER", title, style, x, y, w, h, HWND(), HMENU(), HINSTANCE(1), nullptr);
        ShowWindow(hwnd, SW_SHOW);
        plat::host::RunUntilIdle();
        return hwnd;
    }
    void Run(const std::string& script) {
        std::string error;
        ASSERT_EQ(plat::host::RunScript(script, &error), 0) << error;
    }
    // "dump FILE" as a script line, and the windows it wrote.
    std::string DumpLine() { return "dump " + root.File("dump.json"); }
    std::vector<json_lite::Value> ReadDump() {
        return json_lite::ParseLines(testing_support::ReadFile(root.File("dump.json")));
    }
    static const json_lite::Value* FindClass(const std::vector<json_lite::Value>& dump,
                                             const std::string& cls, size_t nth = 0) {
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
