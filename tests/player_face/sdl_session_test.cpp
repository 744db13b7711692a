// The end of the built player's session on a real X display: its window
// destroyed by another client, the X server going away, the session
// manager's signal with a dialog open, and a session bus that does not
// answer. Each time the process ends by itself, with the program's own
// close, and the instance lock is free again.
#include "x_desktop_fixture.h"

namespace {

using Session = xdesktop::XDesktop;
using xdesktop::kScale;

// The Play button, in screen pixels of the main window's client area.
constexpr int kPlayX = 38, kPlayY = 219;

TEST_F(Session, AWindowDestroyedFromOutsideOrALostDisplayEndsTheProgramAndFreesTheLock) {
    struct Case {
        const char* what;
        bool killServer;
    };
    for (const Case& c : {Case{"xdotool windowclose", false}, Case{"the X server killed", true}}) {
        SCOPED_TRACE(c.what);
        if (!xserver_) SetUp();  // the previous case took the display away
        StartPlayer();
        ASSERT_FALSE(LockFree());
        ClickClient(main_, kPlayX, kPlayY);
        ASSERT_TRUE(LogHas("PLAY FROM=01:00:00:00"));
        if (c.killServer) {
            kill(xserver_, SIGKILL);
            waitpid(xserver_, nullptr, 0);
            xserver_ = 0;
        } else {
            X("xdotool windowclose " + main_);
        }
        // No wait on a window or a server that is gone: the program's close
        // runs (the drive is closed) and the process ends by itself.
        EXPECT_EQ(WaitExit(10000), 0) << Errors();
        EXPECT_TRUE(LogHas("CLOSE -> 0", 100)) << testing_support::ReadFile(log_);
        EXPECT_TRUE(LockFree());
        if (c.killServer) {
            EXPECT_NE(Errors().find("connection to the X server is lost"), std::string::npos) << Errors();
        }
        if (player_) {  // still running: do not leave it for the next case
            kill(player_, SIGKILL);
            waitpid(player_, nullptr, 0);
            player_ = 0;
        }
        testing_support::WriteFile(log_, "");
    }
}

// A second player says the first is running and waits for its OK with no
// timer at all: the loss of the display ends it too, at once, by itself
// (not by the last resort that ends a program that would not end).
TEST_F(Session, ALostDisplayEndsAProgramThatWaitsOnlyForInput) {
    StartPlayer();
    const pid_t first = player_;
    LaunchPlayer("", {});
    const pid_t second = player_;
    ASSERT_FALSE(WaitWindow("^Error$").empty()) << Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(xserver_, SIGKILL);
    waitpid(xserver_, nullptr, 0);
    xserver_ = 0;
    EXPECT_EQ(WaitExit(5000), 0) << Errors();
    if (player_ == second) {
        kill(second, SIGKILL);
        waitpid(second, nullptr, 0);
    }
    player_ = first;
    EXPECT_EQ(WaitExit(5000), 0);
}

TEST_F(Session, SigtermAndSighupCancelTheOpenDialogAndCloseTheMainWindow) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
        testing_support::WriteFile(log_, "");
        StartPlayer();
        X("xdotool windowfocus --sync " + main_ + " key a");  // About
        ASSERT_FALSE(WaitWindow("^CD PLAYER$").empty());
        // The one signal is enough: the dialog is cancelled, then the main
        // window closes as its own Close would.
        kill(player_, sig);
        EXPECT_EQ(WaitExit(10000), 0) << Errors();
        EXPECT_TRUE(LogHas("CLOSE -> 0", 100)) << testing_support::ReadFile(log_);
        EXPECT_TRUE(LockFree());
        if (player_) {
            kill(player_, SIGKILL);
            waitpid(player_, nullptr, 0);
            player_ = 0;
        }
    }
}

TEST_F(Session, ASessionBusThatDoesNotAnswerHoldsUpNeitherTheWindowNorTheEnd) {
    if (!xdesktop::Have("dbus-daemon")) GTEST_SKIP() << "no dbus-daemon (dbus)";
    // A bus of the test's own, stopped before the player starts: it takes
    // connections and never answers.
    const std::string socket = root_.File("bus");
    pid_t bus = Spawn({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket}, {});
    helpers_.push_back(bus);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(socket); }));
    kill(bus, SIGSTOP);
    StartPlayer("", {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket});
    ASSERT_FALSE(main_.empty()) << Errors();
    ClickClient(main_, kPlayX, kPlayY);
    EXPECT_TRUE(LogHas("PLAY FROM=01:00:00:00")) << testing_support::ReadFile(log_);
    kill(player_, SIGTERM);
    EXPECT_EQ(WaitExit(10000), 0) << Errors();
    EXPECT_TRUE(LockFree());
}

TEST_F(Session, TheVirtualDesktopsWindowClosedByTheWindowManagerClosesTheProgram) {
    if (!xdesktop::Have("wmctrl")) GTEST_SKIP() << "no wmctrl";
    if (!StartWindowManager()) GTEST_SKIP() << "no window manager (openbox)";
    LaunchPlayer("", {"TAMBORO_DESKTOP=virtual", "TAMBORO_SCALE=1"});
    std::string screen = WaitWindow("^Tamboro$");
    ASSERT_FALSE(screen.empty()) << Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // The window manager's close (its close button, the task list's):
    // the request to the program's window, not its destruction.
    X("wmctrl -i -c " + screen);
    EXPECT_EQ(WaitExit(10000), 0) << Errors();
    EXPECT_TRUE(LogHas("CLOSE -> 0", 100));
}

}  // namespace
