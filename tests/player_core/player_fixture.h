// The player on the headless host, with virtual time and the simulated
// drive, driven the way the drive and the user would: its commands are sent
// to its main window, its timers tick as the clock moves, discs go in and
// out. Checks look at DiscState, the device log and the settings file.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "kernel/kernel.h"
#include "playback/disc_state.h"
#include "shell/main_window.h"
#include "shell/player_messages.h"
#include "test_support.h"

namespace player_test {

// A simulated disc: one "track M:S:F" line per length, then extra lines.
inline std::string Disc(const std::vector<std::string>& lengths,
                        const std::vector<std::string>& extra = {}) {
    std::string text;
    for (const auto& l : lengths) text += "track " + l + "\n";
    for (const auto& e : extra) text += e + "\n";
    return text;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A device log line without its clock.
inline std::string WithoutClock(const std::string& line) {
    const size_t space = line.find(' ');
    return space == std::string::npos ? line : line.substr(space + 1);
}

class PlayerTest : public ::testing::Test {
protected:
    testing_support::TempRoot root;

    std::string DiscPath(const std::string& name) const { return root.File(name); }
    std::string LogPath() const { return root.File("devlog.txt"); }
    std::string WindowsDir() const { return root.File("drive_c/WINDOWS"); }

    // The settings file as the player left it (found without regard to case).
    std::string IniPath() const {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(WindowsDir(), ec)) {
            std::string n = e.path().filename().string();
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
            if (n == "tamboro.ini") return e.path().string();
        }
        return WindowsDir() + "/tamboro.ini";
    }
    std::string Ini() const { return testing_support::ReadFile(IniPath()); }
    void WriteIni(const std::string& text) const {
        testing_support::WriteFile(WindowsDir() + "/tamboro.ini", text);
    }

    // Puts `disc` in the drive at start (an empty drive for "").
    void UseDisc(const std::string& disc) {
        if (disc.empty()) {
            setenv("TAMBORO_CDROM", "sim:", 1);
        } else {
            testing_support::WriteFile(DiscPath("disc.txt"), disc);
            setenv("TAMBORO_CDROM", ("sim:" + DiscPath("disc.txt")).c_str(), 1);
        }
        setenv("TAMBORO_DEVLOG", LogPath().c_str(), 1);
        plat::host::StartHeadless(screenSize.cx, screenSize.cy);
    }
    // The headless screen the next Start uses.
    SIZE screenSize{640, 480};

    // Starts the player as its entry point does, up to the message loop.
    // Message boxes that come up are answered as `Boxes` says.
    HWND Start(const std::string& disc, int boxes = 0) {
        UseDisc(disc);
        return Launch(boxes);
    }
    // The same on another drive: `cdrom` as TAMBORO_CDROM takes it.
    HWND StartOn(const std::string& cdrom, int boxes = 0) {
        setenv("TAMBORO_CDROM", cdrom.c_str(), 1);
        setenv("TAMBORO_DEVLOG", LogPath().c_str(), 1);
        plat::host::StartHeadless();
        return Launch(boxes);
    }
    HWND Launch(int boxes) {
        int exitCode = -1;
        HWND window;
        boxTexts_ = Answering(boxes, [&] { window = OpenPlayer(HINSTANCE(1), &exitCode); });
        EXPECT_TRUE(window) << "exit code " << exitCode;
        return window;
    }

    // Sends a player command to the main window and returns its answer.
    // `boxes` message boxes are expected on the way; their texts are kept.
    LRESULT Send(UINT command, int boxes = 0) {
        LRESULT result = -1;
        boxTexts_ = Answering(boxes, [&] { result = SendMessage(mainWindow, command, 0, 0); });
        return result;
    }

    // Moves the clock on by `ms`: timers tick, the drive plays, its
    // notifications arrive.
    void Wait(uint32_t ms, int boxes = 0) {
        boxTexts_ = Script("wait " + std::to_string(ms) + "\n", boxes);
    }
    void Insert(const std::string& disc, const std::string& name = "other.txt") {
        testing_support::WriteFile(DiscPath(name), disc);
        Script("insert " + DiscPath(name) + "\n", 0);
    }
    void Eject() { Script("eject\n", 0); }
    // Takes the disc out and puts `disc` in, with a disc poll after each;
    // `boxes` message boxes are expected at the load.
    void Reinsert(const std::string& disc, const std::string& name = "other.txt", int boxes = 0) {
        Eject();
        Wait(3000);
        Insert(disc, name);
        Wait(3000, boxes);
    }

    // Writes the settings file with `section` as the loaded disc's section
    // (and `options` as OPTIONS), then takes the disc out and puts it back,
    // so that it loads with them.
    void Configure(const std::string& disc, const std::string& section,
                   const std::string& options = "") {
        WriteIni("[OPTIONS]\r\n" + options + "[" + std::string(discState.discId) + "]\r\n" + section);
        Reinsert(disc);
        ASSERT_EQ(discState.discLoaded, 1);
    }

    // What the message boxes of the last step said (one dump each).
    const std::vector<std::string>& BoxDumps() const { return boxTexts_; }
    // Box i (of the last step) showed `text` (as its dump writes it).
    bool BoxSaid(size_t i, const std::string& text) const {
        return i < boxTexts_.size() &&
               boxTexts_[i].find("\"message\":\"" + text) != std::string::npos;
    }

    std::string DevLog() const { return testing_support::ReadFile(LogPath()); }
    // The device log's lines (without the clock) that start with one of
    // `prefixes`, from line `from` on.
    std::vector<std::string> LogLines(const std::vector<std::string>& prefixes, size_t from = 0) const {
        std::vector<std::string> out;
        const auto all = Lines(DevLog());
        for (size_t i = from; i < all.size(); ++i) {
            const std::string l = WithoutClock(all[i]);
            for (const auto& p : prefixes)
                if (l.rfind(p, 0) == 0) {
                    out.push_back(l);
                    break;
                }
        }
        return out;
    }
    size_t LogSize() const { return Lines(DevLog()).size(); }
    std::vector<std::string> Plays(size_t from = 0) const { return LogLines({"PLAY"}, from); }

    const DiscState& S() const { return discState; }

private:
    std::vector<std::string> boxTexts_;

    // Runs `action` where a script is in force, so that each message box it
    // opens is dumped and then answered with Enter by the script.
    std::vector<std::string> Answering(int boxes, const std::function<void()>& action) {
        bool ran = false;
        plat::ScheduleAt(plat::Now(), [&] {
            action();
            ran = true;
        });
        auto texts = Script("", boxes);
        EXPECT_TRUE(ran);
        return texts;
    }

    std::vector<std::string> Script(const std::string& first, int boxes) {
        std::string text = first;
        std::vector<std::string> dumps;
        for (int i = 0; i < boxes; ++i) {
            dumps.push_back(root.File("box" + std::to_string(++boxCounter_) + ".json"));
            text += "dump " + dumps.back() + "\nkey ENTER\n";
        }
        std::string error;
        EXPECT_EQ(plat::host::RunScript(text, &error), 0) << error;
        std::vector<std::string> texts;
        for (const auto& d : dumps) texts.push_back(testing_support::ReadFile(d));
        return texts;
    }
    int boxCounter_ = 0;
};

}  // namespace player_test
