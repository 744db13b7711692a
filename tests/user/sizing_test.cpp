// Maximising and restoring, and sizing a window with a sizing frame: by
// its border and corners, and from the window menu's Size with the arrow
// keys; the window's own limits (WM_GETMINMAXINFO).
#include "fixture.h"

using namespace user_test;

namespace {

// The overlapped window of these tests: (100, 80) to (400, 280), a sizing
// frame of 4 pixels, caption boxes at the right end of the caption.
constexpr RECT kNormal{100, 80, 400, 280};
constexpr RECT kScreenFull{-4, -4, 644, 484};  // the borders just off the 640 x 480 screen

std::string RectText(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

RECT WindowRect(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
}

#define EXPECT_RECT(actual, expected) EXPECT_EQ(RectText(actual), RectText(expected))

class SizingTest : public UserTest {
protected:
    HWND MakeOverlapped() {
        HWND w = MakeTop(kNormal.left, kNormal.top, kNormal.right - kNormal.left, kNormal.bottom - kNormal.top,
                         WS_OVERLAPPEDWINDOW);
        plat::host::RunUntilIdle();
        return w;
    }
    // The last WM_SIZE the window got.
    Seen LastSize() {
        Seen last{};
        for (const Seen& s : Log())
            if (s.message == WM_SIZE) last = s;
        return last;
    }
};

}  // namespace

// Every way to maximise, with every way back.
TEST_F(SizingTest, MaximiseAndRestoreByTheMenuTheBoxTheCaptionAndShowWindow) {
    struct Way {
        const char* name;
        std::string script;  // empty: ShowWindow
    };
    const Way maximise[] = {
        {"the menu", "key alt+SPACE\nkey X"},
        {"the maximise box", "click 387 93"},
        {"a double click on the caption", "click 250 90\nclick 250 90"},
        {"ShowWindow", ""},
    };
    const Way restore[] = {
        {"the menu", "key alt+SPACE\nkey R"},
        {"the restore box", "click 631 9"},
        {"a double click on the caption", "click 300 9\nclick 300 9"},
        {"ShowWindow", ""},
    };
    HWND w = MakeOverlapped();
    // One way, with a fresh log; `show` is the ShowWindow command it stands for.
    auto take = [&](const Way& way, int show) {
        Log().clear();
        if (way.script.empty()) ShowWindow(w, show);
        else Run("wait 1000\n" + way.script);
        plat::host::RunUntilIdle();
    };
    for (const Way& up : maximise) {
        for (const Way& down : restore) {
            SCOPED_TRACE(std::string(up.name) + ", then " + down.name);
            take(up, SW_SHOWMAXIMIZED);
            EXPECT_TRUE(IsZoomed(w));
            EXPECT_RECT(WindowRect(w), kScreenFull);
            EXPECT_EQ(LastSize().wParam, SIZE_MAXIMIZED);
            EXPECT_EQ(LOWORD(LastSize().lParam), 640) << "the client as wide as the screen";
            EXPECT_EQ(GetActiveWindow(), w);

            take(down, SW_RESTORE);
            EXPECT_FALSE(IsZoomed(w));
            EXPECT_RECT(WindowRect(w), kNormal);
            EXPECT_EQ(LastSize().wParam, SIZE_RESTORED);
        }
    }
}

// What a maximised window offers and refuses, and an icon that comes back
// maximised.
TEST_F(SizingTest, AMaximisedWindowNeitherMovesNorSizesAndComesBackFromItsIconMaximised) {
    HWND w = MakeOverlapped();
    ShowWindow(w, SW_SHOWMAXIMIZED);
    plat::host::RunUntilIdle();
    plat::host::Screenshot(testing_support::ScreenshotPath("window_maximised.png"));
    HMENU sys = GetSystemMenu(w, FALSE);
    auto grayed = [&](UINT cmd) { return (GetMenuState(sys, cmd, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    Run("key alt+SPACE\nkey ESCAPE");
    struct {
        UINT cmd;
        bool grayed;
    } offered[] = {{SC_RESTORE, false}, {SC_MOVE, true},  {SC_SIZE, true},    {SC_MINIMIZE, false},
                   {SC_MAXIMIZE, true}, {SC_CLOSE, false}, {SC_TASKLIST, true}};
    for (const auto& o : offered) EXPECT_EQ(grayed(o.cmd), o.grayed) << std::hex << o.cmd;
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(642, 200)), HTBORDER) << "no sizing border";
    Run("down 300 9\nmove 250 100\nup 250 100");
    EXPECT_RECT(WindowRect(w), kScreenFull) << "the caption does not drag it";
    SendMessage(w, WM_SYSCOMMAND, SC_SIZE, 0);
    EXPECT_RECT(WindowRect(w), kScreenFull);

    // Minimised and restored: maximised again; then restored: normal.
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    Run("key alt+SPACE\nkey ESCAPE");
    EXPECT_FALSE(grayed(SC_RESTORE));
    EXPECT_FALSE(grayed(SC_MAXIMIZE));
    Run("key alt+SPACE\nkey R");
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_RECT(WindowRect(w), kScreenFull);
    ShowWindow(w, SW_RESTORE);
    EXPECT_RECT(WindowRect(w), kNormal);

    // From the icon straight to maximised, and back to the normal place.
    ShowWindow(w, SW_MINIMIZE);
    Run("key alt+SPACE\nkey X");
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_RECT(WindowRect(w), kScreenFull);
    ShowWindow(w, SW_RESTORE);
    EXPECT_RECT(WindowRect(w), kNormal);
}

// The border and its corners: what each point of the frame is, and where
// a drag from it by (20, 30) puts the window.
TEST_F(SizingTest, EachBorderAndCornerSizesTheWindow) {
    struct Case {
        const char* name;
        int x, y;
        LRESULT hit;
        RECT after;
    } cases[] = {
        {"left", 101, 180, HTLEFT, {120, 80, 400, 280}},
        {"right", 398, 180, HTRIGHT, {100, 80, 420, 280}},
        {"top", 250, 81, HTTOP, {100, 110, 400, 280}},
        {"bottom", 250, 278, HTBOTTOM, {100, 80, 400, 310}},
        {"top left", 101, 81, HTTOPLEFT, {120, 110, 400, 280}},
        {"top right", 398, 81, HTTOPRIGHT, {100, 110, 420, 280}},
        {"bottom left", 101, 278, HTBOTTOMLEFT, {120, 80, 400, 310}},
        {"bottom right", 398, 278, HTBOTTOMRIGHT, {100, 80, 420, 310}},
        {"left border near the top", 101, 95, HTTOPLEFT, {120, 110, 400, 280}},
        {"bottom border near the right", 385, 278, HTBOTTOMRIGHT, {100, 80, 420, 310}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = MakeOverlapped();
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit);
        Log().clear();
        std::string from = std::to_string(c.x) + " " + std::to_string(c.y);
        std::string to = std::to_string(c.x + 20) + " " + std::to_string(c.y + 30);
        Run("down " + from + "\nmove " + std::to_string(c.x + 10) + " " + std::to_string(c.y + 10) + "\nmove " + to +
            "\nup " + to);
        EXPECT_RECT(WindowRect(w), c.after);
        EXPECT_EQ(LastSize().wParam, SIZE_RESTORED);
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(LOWORD(LastSize().lParam), client.right) << "WM_SIZE has the new client size";
        DestroyWindow(w);
    }
    // The inside of the caption is still the caption, the client the client.
    HWND w = MakeOverlapped();
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(250, 90)), HTCAPTION);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(250, 180)), HTCLIENT);
    // Escape during a drag puts the window back; a window too small for
    // its caption's boxes is not made.
    Run("down 398 180\nmove 450 200\nkey ESCAPE\nup 450 200");
    EXPECT_RECT(WindowRect(w), kNormal);
    Run("wait 1000\ndown 398 180\nmove 20 180\nup 20 180");
    RECT small = WindowRect(w);
    EXPECT_EQ(small.left, 100);
    EXPECT_GE(small.right - small.left, 8 + 4 * 20) << "room for the caption's boxes";
    EXPECT_LT(small.right - small.left, 150);

    // A window without a sizing frame (the player's) has only a border.
    HWND fixed = MakeTop(100, 300, 200, 100, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(SendMessage(fixed, WM_NCHITTEST, 0, MAKELPARAM(100, 350)), HTBORDER);
    EXPECT_EQ(SendMessage(fixed, WM_NCHITTEST, 0, MAKELPARAM(299, 399)), HTBORDER);
}

// Size from the window menu: the first arrow picks a border, the next
// ones move it 8 pixels a press; an arrow across adds a corner's other
// border; Enter keeps, Escape puts back.
TEST_F(SizingTest, SizeFromTheWindowMenuFollowsTheArrowKeys) {
    struct Case {
        const char* keys;
        RECT after;
    } cases[] = {
        {"RIGHT RIGHT RIGHT ENTER", {100, 80, 416, 280}},
        {"LEFT LEFT ENTER", {92, 80, 400, 280}},
        {"LEFT RIGHT RIGHT ENTER", {116, 80, 400, 280}},  // the left border picked, moved right
        {"UP UP DOWN DOWN DOWN ENTER", {100, 96, 400, 280}},
        {"DOWN DOWN RIGHT RIGHT ENTER", {100, 80, 408, 288}},
        {"RIGHT RIGHT RIGHT ESCAPE", kNormal},
        {"ENTER", kNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        HWND w = MakeOverlapped();
        std::string script = "key alt+SPACE\nkey S";
        std::string keys = c.keys;
        for (size_t at = 0; at < keys.size();) {
            size_t end = keys.find(' ', at);
            if (end == std::string::npos) end = keys.size();
            script += "\nkey " + keys.substr(at, end - at);
            at = end + 1;
        }
        Run(script);
        EXPECT_RECT(WindowRect(w), c.after);
        DestroyWindow(w);
    }
}

// A window that answers WM_GETMINMAXINFO sets where it maximises and how
// small and big it may be sized.
TEST_F(SizingTest, TheWindowsOwnLimitsHold) {
    Hook() = [](HWND, UINT m, WPARAM, LPARAM l) -> LRESULT {
        if (m != WM_GETMINMAXINFO) return kPass;
        MINMAXINFO* mm = FarPtrTo<MINMAXINFO>(l);
        mm->ptMaxPosition = POINT{10, 20};
        mm->ptMaxSize = POINT{400, 300};
        mm->ptMinTrackSize = POINT{250, 150};
        mm->ptMaxTrackSize = POINT{350, 260};
        return 0;
    };
    HWND w = MakeOverlapped();
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_RECT(WindowRect(w), (RECT{10, 20, 410, 320}));
    ShowWindow(w, SW_RESTORE);
    Run("down 398 180\nmove 100 180\nup 100 180");
    EXPECT_RECT(WindowRect(w), (RECT{100, 80, 350, 280}));
    Run("wait 1000\ndown 348 278\nmove 600 470\nup 600 470");
    EXPECT_RECT(WindowRect(w), (RECT{100, 80, 450, 340}));
}
