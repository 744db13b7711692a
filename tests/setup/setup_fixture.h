// The installer's code in the test process: its state set as the entry
// point sets it, its main window on the headless host (or the SDL host),
// a disk and a destination on drive C: of a temporary prefix.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <sys/time.h>

#include <ctime>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "setup.h"
#include "test_support.h"
#include "window_test.h"

namespace setup_test {

// Runs `body` as a message of the program's own, then the script: lines
// left over when a message box of `body` waits are given to it.
inline std::function<void()>& Body() {
    static std::function<void()> body;
    return body;
}
inline LRESULT CALLBACK DriverProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER && Body()) {
        auto b = Body();
        b();
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Pixels of the screen at the main window's client point.
inline uint32_t ClientPixel(int x, int y) {
    POINT p{x, y};
    ClientToScreen(setupWindow, &p);
    return plat::host::ScreenPixel(p.x, p.y);
}

class SetupTest : public ::testing::Test {
protected:
    // The main window as the entry point makes it, on a host already set up.
    void OpenWindow() {
        appInstance = HINSTANCE(1);
        screenWidth = GetSystemMetrics(SM_CXSCREEN);
        screenHeight = GetSystemMetrics(SM_CYSCREEN);
        WNDCLASS wc{};
        wc.style = CS_BYTEALIGNWINDOW;
        wc.lpfnWndProc = SetupWndProc;
        wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 128));
        wc.lpszClassName = "TAMBOROSETUP";
        RegisterClass(&wc);
        setupWindow = CreateWindow("TAMBOROSETUP", "Setup", WS_CAPTION | WS_CLIPCHILDREN, 0, 0, screenWidth,
                                   screenHeight, HWND(), HMENU(), appInstance, nullptr);
        WNDCLASS dc{};
        dc.lpfnWndProc = DriverProc;
        dc.lpszClassName = "SETUPDRIVER";
        RegisterClass(&dc);
        driver = CreateWindow("SETUPDRIVER", "", 0, 0, 0, 0, 0, HWND(), HMENU(), appInstance, nullptr);
        plat::host::RunUntilIdle();
    }
    void Open(int width = 640, int height = 480) {
        plat::host::StartHeadless(width, height);
        OpenWindow();
    }

    // A disk at C:\DISK\ with its description file, the destination C:\DEST\.
    void Disk(const std::vector<std::pair<std::string, std::string>>& files) {
        std::string inf = "[Files]\ncount=" + std::to_string(files.size()) + "\n[applications]\n";
        for (size_t i = 0; i < files.size(); ++i) {
            inf += "file" + std::to_string(i + 1) + "=" + files[i].first + "\n";
            testing_support::WriteFile(root.File("drive_c/DISK/" + files[i].first), files[i].second);
        }
        testing_support::WriteFile(root.File("drive_c/DISK/SETUP.INF"), inf);
        std::filesystem::create_directories(root.File("drive_c/DEST"));
        std::strcpy(descriptionPath, "C:\\DISK\\SETUP.INF");
        std::strcpy(sourceDir, "C:\\DISK\\");
        std::strcpy(destDir, "C:\\DEST\\");
    }

    void DrawPanel() {
        copyPanelShown = 1;
        HDC dc = GetDC(setupWindow);
        DrawCopyPanel(dc);
        ReleaseDC(setupWindow, dc);
    }

    // `body` runs inside the program's message handling; `script` answers
    // the boxes it opens.
    void RunWith(std::function<void()> body, const std::string& script = "") {
        Body() = std::move(body);
        PostMessage(driver, WM_USER, 0, 0);
        testing_support::RunScript(script.empty() ? "wait 1\n" : script);
        Body() = nullptr;
    }

    // A fixed local date for a file: 3 February 2001, 04:05:06.
    static void SetDate(const std::string& path) {
        struct tm tm{};
        tm.tm_year = 101;
        tm.tm_mon = 1;
        tm.tm_mday = 3;
        tm.tm_hour = 4;
        tm.tm_min = 5;
        tm.tm_sec = 6;
        tm.tm_isdst = -1;
        struct timeval tv[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
        utimes(path.c_str(), tv);
    }

    testing_support::TempRoot root;
    HWND driver;
};

}  // namespace setup_test
