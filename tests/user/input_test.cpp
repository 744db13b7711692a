// Mouse and keyboard input: coordinates, capture, keys and characters,
// focus, disabled windows, double clicks.
#include "fixture.h"
#include "user/user.h"

using namespace user_test;

TEST_F(UserTest, ClicksArriveInClientCoordinatesAndCaptureKeepsTheMouse) {
    HWND w = MakeTop(100, 80, 200, 150);
    // The client area starts at (101, 100), inside the border and caption of a window at (100,
    // 80), so this click lands on client point (10, 20).
    Run("click 111 120");
    ASSERT_EQ(Count(WM_LBUTTONDOWN, w), 1);
    for (auto& s : Log())
        if (s.message == WM_LBUTTONDOWN) {
            EXPECT_EQ(LOWORD(s.lParam), 10);
            EXPECT_EQ(HIWORD(s.lParam), 20);
            EXPECT_TRUE(s.wParam & MK_LBUTTON);
        }
    Log().clear();
    SetCapture(w);
    // This point is left of and above the window, so only the capture can bring the move to it.
    Run("move 20 30");
    ASSERT_EQ(Count(WM_MOUSEMOVE, w), 1);
    for (auto& s : Log())
        if (s.message == WM_MOUSEMOVE) {
            // Client coordinates are negative here: 20 - 101 is -81, which LOWORD alone would give
            // as 65455. The cast restores the sign.
            EXPECT_EQ((int16_t)LOWORD(s.lParam), 20 - 101);
            EXPECT_EQ((int16_t)HIWORD(s.lParam), 30 - 100);
        }
    ReleaseCapture();
    Log().clear();
    // The same move without the capture must not reach the window.
    Run("move 20 30");
    EXPECT_EQ(Count(WM_MOUSEMOVE, w), 0);
}

// 0 until a Tab arrives, then 1 if Shift was down with it and -1 if not. It is noted inside the
// hook because the script has released Shift by the time Run returns.
static int shiftDuringTab = 0;
static LRESULT KeyHook(HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_KEYDOWN && w == VK_TAB) shiftDuringTab = GetKeyState(VK_SHIFT) < 0 ? 1 : -1;
    return kPass;
}

TEST_F(UserTest, KeysGoToTheFocusWithCharactersAndModifiers) {
    HWND w = MakeTop();
    Hook() = KeyHook;
    // Lets the messages from showing the window arrive now, so that clearing the log leaves just
    // the script's keys.
    plat::host::RunUntilIdle();
    EXPECT_EQ(GetFocus(), w);
    Log().clear();
    Run("type aB\nkey shift+TAB\nkey alt+SPACE\nkey ESCAPE");
    std::vector<std::pair<UINT, WPARAM>> got;
    for (auto& s : Log())
        if (s.message == WM_KEYDOWN || s.message == WM_CHAR || s.message == WM_SYSKEYDOWN || s.message == WM_SYSCHAR)
            got.push_back({s.message, s.wParam});
    // Stops the test here if the log is too short for the indexes below.
    ASSERT_GE(got.size(), 5u);
    // Key messages carry the virtual key, which is 'A' for a typed lowercase a; the case shows
    // only in WM_CHAR. Entry 2, between the two letters, is left unchecked.
    EXPECT_EQ(got[0], (std::pair<UINT, WPARAM>{WM_KEYDOWN, 'A'}));
    EXPECT_EQ(got[1], (std::pair<UINT, WPARAM>{WM_CHAR, 'a'}));
    EXPECT_EQ(got[3], (std::pair<UINT, WPARAM>{WM_KEYDOWN, 'B'}));
    EXPECT_EQ(got[4], (std::pair<UINT, WPARAM>{WM_CHAR, 'B'}));
    EXPECT_EQ(shiftDuringTab, 1);
    // Alt+Space has to arrive as a system character; its place in the sequence doesn't matter.
    bool sysSpace = false;
    for (auto& g : got)
        if (g.first == WM_SYSCHAR && g.second == ' ') sysSpace = true;
    EXPECT_TRUE(sysSpace);
    // Shift must not stay down once the script is over.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(UserTest, FocusMovesWithKillAndSetFocusAndDisabledWindowsTakeNoClicks) {
    HWND w = MakeTop(100, 80, 200, 150);
    HWND child = CreateWindow("RECORDER", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, w, HMENU(3), HINSTANCE(1), nullptr);
    plat::host::RunUntilIdle();
    Log().clear();
    SetFocus(child);
    EXPECT_EQ(Count(WM_KILLFOCUS, w), 1);
    EXPECT_EQ(Count(WM_SETFOCUS, child), 1);
    EnableWindow(w, FALSE);
    // Disabling the parent takes the focus from its child too, leaving no window with it.
    EXPECT_EQ(GetFocus(), HWND());
    // Compared as a difference, since beeps may have been counted before.
    int beeps = plat::user::BeepCount();
    Log().clear();
    // Client point (49, 50), just below the child, which covers rows 0 to 49. The click is
    // therefore the parent's own, as the last check confirms once the parent is enabled.
    Run("click 150 150");
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(plat::user::BeepCount(), beeps + 1);
    EnableWindow(w, TRUE);
    Run("click 150 150");
    EXPECT_EQ(Count(WM_LBUTTONDOWN, w), 1);
}

TEST_F(UserTest, DoubleClicksOnlyForClassesThatAskForThem) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "DBLRECORDER";
    RegisterClass(&wc);
    HWND dbl = CreateWindow("DBLRECORDER", "d", WS_CAPTION, 300, 80, 200, 150, HWND(), HMENU(), HINSTANCE(1), nullptr);
    ShowWindow(dbl, SW_SHOW);
    HWND plain = MakeTop(50, 80, 200, 150);
    // The windows span 50 to 250 and 300 to 500 across, so each click has one clear target. In the
    // second window the clicks give down, double, down: a double click uses up its pair and the
    // third starts anew. The wait keeps the fourth from pairing with the third, making three downs
    // and one double click.
    Run("click 100 150\nclick 100 150\nclick 400 150\nclick 400 150\nclick 400 150\nwait 600\nclick 400 150");
    EXPECT_EQ(Count(WM_LBUTTONDBLCLK, plain), 0);
    EXPECT_EQ(Count(WM_LBUTTONDOWN, plain), 2);
    EXPECT_EQ(Count(WM_LBUTTONDBLCLK, dbl), 1);
    EXPECT_EQ(Count(WM_LBUTTONDOWN, dbl), 3);
}

TEST_F(UserTest, DisablingTheCapturesWindowCancelsItsModeAndLettingThePointerLeaveEndsHover) {
    HWND top = MakeTop();
    HWND child = CreateWindow("RECORDER", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, top, HMENU(7),
                              HINSTANCE(), nullptr);
    // A child holds the capture: disabling its parent cancels its mode.
    SetCapture(child);
    Log().clear();
    // Only the parent is disabled, yet the child must lose the capture, since its input is cut off
    // as well.
    EnableWindow(top, FALSE);
    EXPECT_EQ(Count(WM_CANCELMODE, child), 1);
    EXPECT_EQ(GetCapture(), HWND());
    EnableWindow(top, TRUE);
    // A window without the capture is disabled quietly.
    Log().clear();
    EnableWindow(child, FALSE);
    EXPECT_EQ(Count(WM_CANCELMODE), 0);
    EnableWindow(child, TRUE);

    // The pointer leaving the host's window: the capture's window gets one
    // move to a point off the screen; without a capture nobody hears of it.
    SetCapture(top);
    Log().clear();
    plat::user::MouseLeave();
    plat::host::RunUntilIdle();
    ASSERT_EQ(Count(WM_MOUSEMOVE, top), 1);
    for (auto& s : Log())
        if (s.message == WM_MOUSEMOVE) {
            // The message holds client coordinates, here (-102, -101) for a client area starting
            // at (101, 100), so they are sign-extended and converted back before comparing with
            // the screen point.
            POINT p{(int16_t)LOWORD(s.lParam), (int16_t)HIWORD(s.lParam)};
            ClientToScreen(top, &p);
            EXPECT_EQ(p.x, -1);
            EXPECT_EQ(p.y, -1);
        }
    ReleaseCapture();
    Log().clear();
    plat::user::MouseLeave();
    plat::host::RunUntilIdle();
    // Counted over all windows, so a move sent to the child would fail the test too.
    EXPECT_EQ(Count(WM_MOUSEMOVE), 0);
}
