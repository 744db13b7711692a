// The built player in the SDL host's native desktop under a virtual X
// server: each of its windows is a window of the X display, driven with
// xdotool as a user's desktop would drive it.
#include "x_desktop_fixture.h"

namespace {

using xdesktop::Have;
using xdesktop::kFrameHeight;
using xdesktop::kFrameWidth;
using xdesktop::kScale;
using NativeDesktop = xdesktop::XDesktop;

TEST_F(NativeDesktop, EachWindowIsADesktopWindowAtTheScaleAndPlayIsClickedThere) {
    StartPlayer();
    auto g = Geometry(main_);
    EXPECT_EQ(g[2], kFrameWidth * kScale);
    EXPECT_EQ(g[3], kFrameHeight * kScale);
    EXPECT_EQ(g[0], 1 * kScale);  // the player's default place, (1, 1)
    EXPECT_EQ(g[1], 1 * kScale);
    ClickClient(main_, 38, 219);  // the Play button
    EXPECT_TRUE(LogHas("PLAY FROM=01:00:00:00")) << testing_support::ReadFile(log_);
}

TEST_F(NativeDesktop, ADialogIsASecondWindowAndTheMainWindowWaitsForIt) {
    StartPlayer();
    X("xdotool windowfocus --sync " + main_ + " key a");  // About
    std::string about = WaitWindow("^CD PLAYER$");  // the About box's caption
    ASSERT_FALSE(about.empty());
    EXPECT_NE(about, main_);
    // The main window is disabled under the dialog: a click on Play does
    // nothing.
    ClickClient(main_, 38, 219);
    EXPECT_FALSE(LogHas("PLAY FROM", 800));
    X("xdotool key --window " + about + " Return");
    for (int i = 0; i < 100 && CountWindows("^CD PLAYER$"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CountWindows("^CD PLAYER$"), 0);
    ClickClient(main_, 38, 219);
    EXPECT_TRUE(LogHas("PLAY FROM=01:00:00:00"));
}

TEST_F(NativeDesktop, AMoveByTheDesktopIsReportedBackAndSaved) {
    StartPlayer("[OPTIONS]\r\nusescreen=1\r\nx=50\r\ny=40\r\n");
    auto g = Geometry(main_);
    EXPECT_EQ(g[0], 50 * kScale);
    EXPECT_EQ(g[1], 40 * kScale);
    X("xdotool windowmove --sync " + main_ + " 400 300");
    std::string ini;
    for (int i = 0; i < 100; ++i) {
        ini = testing_support::ReadFile(root_.File("drive_c/WINDOWS/tamboro.ini"));
        if (ini.find("x=200\r\n") != std::string::npos && ini.find("y=150\r\n") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(ini.find("x=200\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("y=150\r\n"), std::string::npos) << ini;
    // The platform knows the new place: a click where Play now is plays.
    ClickClient(main_, 38, 219);
    EXPECT_TRUE(LogHas("PLAY FROM=01:00:00:00"));
}

TEST_F(NativeDesktop, MinimisingGivesTheDesktopTheIconPicture) {
    StartPlayer();
    std::string before;
    X("xprop -id " + main_ + " _NET_WM_ICON", &before);
    // The minimise box at the caption's right end.
    X("xdotool mousemove --window " + main_ + " " + std::to_string((kFrameWidth - 10) * kScale) + " " +
      std::to_string(10 * kScale) + " click 1");
    std::string icon;
    for (int i = 0; i < 100; ++i) {
        X("xprop -id " + main_ + " _NET_WM_ICON", &icon);
        if (icon.find("Icon (32 x 32)") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(before.find("Icon ("), std::string::npos) << before;
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon;
}

TEST_F(NativeDesktop, AnotherApplicationTakesTheKeyboardMenusCloseAndTheCaptionGoesInactive) {
    if (!Have("import") || !Have("xlogo")) GTEST_SKIP() << "no import (imagemagick) or xlogo (x11-apps)";
    StartPlayer();
    pid_t other = Spawn({"xlogo", "-geometry", "100x100+1100+900"}, {"DISPLAY=" + display_});
    std::string logo = WaitWindow("^xlogo$");
    ASSERT_FALSE(logo.empty());
    const int captionX = 100 * kScale, captionY = 8 * kScale;
    X("xdotool windowfocus --sync " + main_);
    EXPECT_TRUE(Eventually([&] { return WindowPixel(main_, captionX, captionY) == 0x000080; }))
        << WindowPixel(main_, captionX, captionY);
    // The window menu, from the box at the caption's left: a popup window
    // of its own above the player.
    X("xdotool mousemove --window " + main_ + " " + std::to_string(10 * kScale) + " " +
      std::to_string(10 * kScale) + " click 1");
    EXPECT_TRUE(Eventually([&] { return CountPlayerWindows() == 2; })) << CountPlayerWindows();
    // The user turns to the other application: the menu closes and the
    // player's caption says it is no longer active.
    X("xdotool windowfocus --sync " + logo);
    EXPECT_TRUE(Eventually([&] { return CountPlayerWindows() == 1; })) << CountPlayerWindows();
    EXPECT_TRUE(Eventually([&] { return WindowPixel(main_, captionX, captionY) == 0xFFFFFF; }))
        << WindowPixel(main_, captionX, captionY);
    // And back: a click on the player activates it again, and the click is
    // a click (Play).
    ClickClient(main_, 38, 219);
    EXPECT_TRUE(Eventually([&] { return WindowPixel(main_, captionX, captionY) == 0x000080; }));
    EXPECT_TRUE(LogHas("PLAY FROM=01:00:00:00"));
    kill(other, SIGTERM);
    waitpid(other, nullptr, 0);
}

// Motion injected as remote desktops and xdotool inject it (XTEST): the
// caption drag follows the pointer while the button is still down.
TEST_F(NativeDesktop, InjectedMotionDragsTheWindowByItsCaptionBeforeTheRelease) {
    StartPlayer();
    auto g = Geometry(main_);
    const int x = g[0] + 150 * kScale, y = g[1] + 10 * kScale;  // on the caption's text
    X("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
    // Steps of whole screen pixels; each leaves the pointer where it was in
    // the window that followed it.
    for (int step = 1; step <= 4; ++step) {
        X("xdotool mousemove " + std::to_string(x + step * 20 * kScale) + " " + std::to_string(y + step * 10 * kScale));
        EXPECT_TRUE(Eventually([&] {
            auto now = Geometry(main_);
            return now[0] == g[0] + step * 20 * kScale && now[1] == g[1] + step * 10 * kScale;
        })) << "step " << step << ": at " << Geometry(main_)[0] << "," << Geometry(main_)[1];
    }
    X("xdotool mouseup 1");
    // The platform knows the place: Play is clicked where it now shows.
    ClickClient(main_, 38, 219);
    EXPECT_TRUE(LogHas("PLAY FROM=01:00:00:00"));
}

// Hover by injected motion: from grid cell 3 on to cell 4, the tip is
// track 4's (placed under cell 4, where track 3's would not reach).
TEST_F(NativeDesktop, InjectedMotionOverTheGridShowsTheTipOfTheCellUnderThePointer) {
    if (!Have("import")) GTEST_SKIP() << "no import (imagemagick)";
    StartPlayer();
    auto g = Geometry(main_);
    auto at = [&](int x, int y) { return std::to_string(g[0] + x) + " " + std::to_string(g[1] + y); };
    X("xdotool mousemove " + at(147, 198));  // cell 3
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    X("xdotool mousemove " + at(196, 198));  // cell 4
    long right = -1, left = -1;
    EXPECT_TRUE(Eventually([&] {
        plat::gdi::Surface screen;
        if (!Picture("root", &screen, "screen.png")) return false;
        right = long(screen.At(g[0] + 438, g[1] + 235));
        left = long(screen.At(g[0] + 188, g[1] + 235));
        return right == 0xFFFF00 && left != 0xFFFF00;
    })) << std::hex << right << " " << left;
}

// Minimised by its own box or by the window manager, restored by the
// window manager: the window shows again exactly as before.
TEST_F(NativeDesktop, RestoredByTheWindowManagerTheWholeWindowIsPaintedAgain) {
    if (!Have("import") || !Have("wmctrl")) GTEST_SKIP() << "no import (imagemagick) or wmctrl";
    if (!StartWindowManager()) GTEST_SKIP() << "no window manager (openbox)";
    StartPlayer();
    X("xdotool mousemove 1270 1010");  // no hover anywhere
    X("xdotool windowactivate --sync " + main_);
    plat::gdi::Surface before;
    ASSERT_TRUE(Eventually([&] { return Picture(main_, &before, "before.png"); }));
    for (const char* how : {"the minimise box", "the window manager"}) {
        SCOPED_TRACE(how);
        if (how[4] == 'm') {
            X("xdotool mousemove --window " + main_ + " " + std::to_string((kFrameWidth - 10) * kScale) + " " +
              std::to_string(10 * kScale) + " click 1");
            X("xdotool mousemove 1270 1010");
        } else {
            X("xdotool windowminimize --sync " + main_);
        }
        ASSERT_TRUE(Eventually([&] {
            std::string state;
            X("xprop -id " + main_ + " WM_STATE", &state);
            return state.find("Iconic") != std::string::npos;
        }));
        X("wmctrl -i -a " + main_);
        plat::gdi::Surface after;
        int differ = -1;
        EXPECT_TRUE(Eventually([&] {
            if (!Picture(main_, &after, "after.png") || after.width != before.width || after.height != before.height)
                return false;
            differ = 0;
            for (size_t i = 0; i < after.pixels.size(); ++i) differ += after.pixels[i] != before.pixels[i];
            return differ == 0;
        })) << differ << " pixels differ";
    }
}

// The window manager moves the minimised window; restored, it is where
// the desktop put it for everything the platform does.
TEST_F(NativeDesktop, AMoveWhileMinimisedIsWhereTheWindowComesBack) {
    if (!Have("wmctrl")) GTEST_SKIP() << "no wmctrl";
    if (!StartWindowManager()) GTEST_SKIP() << "no window manager (openbox)";
    StartPlayer("[OPTIONS]\r\nusescreen=1\r\nx=50\r\ny=40\r\n");
    X("xdotool windowminimize --sync " + main_);
    X("wmctrl -i -r " + main_ + " -e 0,300,500,-1,-1");
    X("wmctrl -i -a " + main_);
    ASSERT_TRUE(Eventually([&] {
        auto g = Geometry(main_);
        return g[0] == 300 && g[1] == 500;
    })) << Geometry(main_)[0] << "," << Geometry(main_)[1];
    std::string ini;
    EXPECT_TRUE(Eventually([&] {
        ini = testing_support::ReadFile(root_.File("drive_c/WINDOWS/tamboro.ini"));
        return ini.find("x=150\r\n") != std::string::npos && ini.find("y=250\r\n") != std::string::npos;
    })) << ini;
    ClickClient(main_, 38, 219);
    EXPECT_TRUE(LogHas("PLAY FROM=01:00:00:00"));
    // Dragged by its caption from there (the platform's idea of the place
    // is the desktop's).
    X("xdotool mousemove " + std::to_string(300 + 150 * kScale) + " " + std::to_string(500 + 10 * kScale) +
      " mousedown 1 mousemove " + std::to_string(300 + 160 * kScale) + " " + std::to_string(500 + 20 * kScale) +
      " mouseup 1");
    EXPECT_TRUE(Eventually([&] {
        auto g = Geometry(main_);
        return g[0] == 300 + 10 * kScale && g[1] == 500 + 10 * kScale;
    })) << Geometry(main_)[0] << "," << Geometry(main_)[1];
}

// No window manager: when a dialog closes, the main window has the
// keyboard again (the X server itself would give it to nobody).
TEST_F(NativeDesktop, WithoutAWindowManagerTheActivatedWindowTakesTheKeyboard) {
    StartPlayer();
    X("xdotool windowfocus --sync " + main_ + " key a");  // About
    std::string about = WaitWindow("^CD PLAYER$");
    ASSERT_FALSE(about.empty());
    // Keys typed to whatever has the keyboard, as a user types them.
    EXPECT_TRUE(Eventually([&] {
        std::string focus;
        X("xdotool getwindowfocus", &focus);
        return focus.substr(0, focus.find('\n')) == about;
    }));
    X("xdotool key Return");
    ASSERT_TRUE(Eventually([&] { return CountWindows("^CD PLAYER$") == 0; }));
    X("xdotool key a");
    EXPECT_FALSE(WaitWindow("^CD PLAYER$").empty());
}

// No window manager shows an icon: the minimised window is shown as its
// own icon where the platform places icons, and a double-click on it
// brings the window back, whole and answering clicks.
TEST_F(NativeDesktop, WithoutAWindowManagerTheMinimisedWindowIsItsOwnIcon) {
    StartPlayer();
    const auto normal = Geometry(main_);
    X("xdotool mousemove --window " + main_ + " " + std::to_string((kFrameWidth - 10) * kScale) + " " +
      std::to_string(10 * kScale) + " click 1");
    ASSERT_TRUE(Eventually([&] {
        auto g = Geometry(main_);
        return g[2] == 32 * kScale && g[3] == 32 * kScale;
    })) << Geometry(main_)[2] << "x" << Geometry(main_)[3];
    X("xdotool mousemove --window " + main_ + " " + std::to_string(16 * kScale) + " " + std::to_string(16 * kScale) +
      " click --repeat 2 --delay 80 1");
    ASSERT_TRUE(Eventually([&] { return Geometry(main_) == normal; }))
        << Geometry(main_)[0] << "," << Geometry(main_)[1] << " " << Geometry(main_)[2] << "x" << Geometry(main_)[3];
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ClickClient(main_, 38, 219);
    EXPECT_TRUE(LogHas("PLAY FROM=01:00:00:00"));
}

// The virtual X server knows nothing of its size in millimetres; the
// density the user set for the desktop (Xft.dpi, as xrdb sets it) decides
// the scale.
TEST_F(NativeDesktop, TheDesktopsDensitySettingChoosesTheScale) {
    struct Case {
        const char* resources;  // "" for none
        int scale;
    };
    for (const Case& c : {Case{"", 1}, Case{"Xft.dpi:\t192\n", 2}, Case{"Xft.antialias:\t1\nXft.dpi:\t96\n", 1}}) {
        SCOPED_TRACE(c.resources);
        if (*c.resources) {
            X("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER \"$(printf '" + std::string(c.resources) +
              "')\"");
        } else {
            X("xprop -root -remove RESOURCE_MANAGER");
        }
        StartPlayer("", {"TAMBORO_SCALE="});
        auto g = Geometry(main_);
        EXPECT_EQ(g[2], kFrameWidth * c.scale);
        EXPECT_EQ(g[3], kFrameHeight * c.scale);
        kill(player_, SIGTERM);
        waitpid(player_, nullptr, 0);
        player_ = 0;
    }
}

}  // namespace

