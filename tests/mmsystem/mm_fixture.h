// The MCI tests' world: a fresh prefix, the headless host on virtual time,
// a hidden window that records every MM_MCINOTIFY with the clock, the
// device log, and small helpers for the MCI calls.
#pragma once

#include <gtest/gtest.h>
#include <mmsystem.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "drives/drive.h"
#include "host/host.h"
#include "kernel/kernel.h"
#include "test_support.h"

namespace mm_test {

struct Notification {
    uint32_t time;
    WPARAM code;
    UINT device;
};

inline std::vector<Notification>& Received() {
    static std::vector<Notification> received;
    return received;
}

inline LRESULT NotifyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == MM_MCINOTIFY) {
        Received().push_back({plat::Now(), w, LOWORD(l)});
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Plays [from, from + frames) on `drive` in real time, running the
// platform's events until the play ends (or 10 s pass); true when it
// ended by reaching its end.
inline bool PlayInRealTime(plat::drives::Drive* drive, uint32_t from, uint32_t frames) {
    bool ended = false, reached = false;
    plat::drives::SetPlayEndHandler([&](bool r) { ended = true, reached = r; });
    EXPECT_TRUE(drive->Play(from, from + frames));
    EXPECT_EQ(drive->CurrentMode(), plat::drives::Mode::Playing);
    for (int i = 0; i < 2000 && !ended; ++i) {
        plat::RunDueEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended) << "the play never ended";
    return reached;
}

class MciTest : public ::testing::Test {
public:
    void SetUp() override {
        setenv("TAMBORO_DEVLOG", root.File("devices.log").c_str(), 1);
        plat::host::StartHeadless();
        WNDCLASS wc{};
        wc.lpfnWndProc = NotifyProc;
        wc.lpszClassName = "MCITEST";
        RegisterClass(&wc);
        window = CreateWindow("MCITEST", "", WS_OVERLAPPED, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(1), nullptr);
        Received().clear();
    }
    void TearDown() override { DestroyWindow(window); }

    // A disc file in the prefix.
    std::string Disc(const std::string& text, const std::string& name = "disc.txt") {
        std::string path = root.File(name);
        testing_support::WriteFile(path, text);
        return path;
    }
    void UseDrive(const std::string& spec) { setenv("TAMBORO_CDROM", spec.c_str(), 1); }

    // Moves the clock to `to`, running every device event and message in
    // time order on the way.
    void AdvanceTo(uint32_t to) {
        Pump();
        for (;;) {
            uint32_t due = plat::NextEventDue();
            if (due > to) break;
            plat::AdvanceClock(due);
            Pump();
        }
        plat::AdvanceClock(to);
        Pump();
    }
    void Pump() {
        for (int i = 0; i < 100; ++i) {
            bool any = plat::RunDueEvents();
            MSG msg;
            while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
                any = true;
                DispatchMessage(&msg);
            }
            if (!any) break;
        }
    }

    UINT Open(DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE, DWORD* result = nullptr) {
        MCI_OPEN_PARMS p{};
        p.lpstrDeviceType = "cdaudio";
        DWORD r = mciSendCommand(0, MCI_OPEN, flags, &p);
        if (result) *result = r;
        return r == 0 ? p.wDeviceID : 0;
    }
    // The answer of a status query, or the error as a negative number.
    // With a track (0 and above) the query carries MCI_TRACK.
    long long Status(DWORD item, int track = -1) {
        MCI_STATUS_PARMS p{};
        p.dwItem = item;
        p.dwTrack = track >= 0 ? static_cast<DWORD>(track) : 0;
        DWORD r = mciSendCommand(device, MCI_STATUS, MCI_STATUS_ITEM | (track >= 0 ? MCI_TRACK : 0), &p);
        return r ? -static_cast<long long>(r) : static_cast<long long>(p.dwReturn);
    }
    DWORD SetFormat(DWORD format) {
        MCI_SET_PARMS p{};
        p.dwTimeFormat = format;
        return mciSendCommand(device, MCI_SET, MCI_SET_TIME_FORMAT, &p);
    }
    DWORD Play(DWORD flags, DWORD from, DWORD to) {
        MCI_PLAY_PARMS p{};
        p.dwCallback = static_cast<DWORD>(static_cast<uint16_t>(window));
        p.dwFrom = from;
        p.dwTo = to;
        return mciSendCommand(device, MCI_PLAY, flags, &p);
    }
    DWORD Simple(UINT command, DWORD flags = 0) {
        MCI_GENERIC_PARMS p{};
        p.dwCallback = static_cast<DWORD>(static_cast<uint16_t>(window));
        return mciSendCommand(device, command, flags, &p);
    }

    std::string Log() { return testing_support::ReadFile(root.File("devices.log")); }
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        std::istringstream in(Log());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    testing_support::TempRoot root;
    HWND window;
    UINT device = 0;
};

}  // namespace mm_test
