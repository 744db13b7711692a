// Creation and destruction, geometry, subclassing, minimising, moving and closing.
#include "fixture.h"

using namespace user_test;

// Follows windows from creation to destruction, checking the messages they get, their rectangles
// and sometimes the pixels on the screen. A hook can answer a message before the fixture's default
// handling, as here, where -1 from WM_CREATE refuses a window by its name; kPass leaves the
// message alone. Tests clear the log just before the step they examine, so earlier messages do not
// count. Mouse and key scripts use screen coordinates, and so depend on the exact position given
// to each window.
static LRESULT RefuseCreate(HWND, UINT m, WPARAM, LPARAM l) {
    if (m == WM_CREATE) {
        auto* cs = FarPtrTo<CREATESTRUCT>(l);
        return (cs && cs->lpszName && std::string(cs->lpszName) == "refuse") ? -1 : 0;
    }
    return kPass;
}

TEST_F(UserTest, CreationCarriesTheCreateRecordAndCanBeRefused) {
    Hook() = RefuseCreate;
    HWND ok = CreateWindow("RECORDER", "fine", WS_CAPTION, 10, 20, 100, 60, HWND(), HMENU(),
                           HINSTANCE(1), nullptr);
    ASSERT_TRUE(IsWindow(ok));
    // The log's front is the very first message the window received, ahead of WM_CREATE.
    EXPECT_EQ(Log().front().message, WM_NCCREATE);
    char text[32];
    EXPECT_EQ(GetWindowText(ok, text, sizeof text), 4);
    EXPECT_STREQ(text, "fine");
    EXPECT_EQ(GetWindowText(ok, text, 3), 2);  // truncated, terminated
    EXPECT_STREQ(text, "fi");
    // The name makes the hook return -1, so CreateWindow gives a null handle. An unknown class
    // name ends the same way.
    HWND refused = CreateWindow("RECORDER", "refuse", WS_CAPTION, 10, 20, 100, 60, HWND(), HMENU(),
                                HINSTANCE(1), nullptr);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(CreateWindow("NOSUCHCLASS", "", 0, 0, 0, 1, 1, HWND(), HMENU(), HINSTANCE(1), nullptr));
}

TEST_F(UserTest, DestroyGoesToTheParentFirstThenItsChildren) {
    HWND parent = MakeTop();
    HWND a = CreateWindow("RECORDER", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, HMENU(1), HINSTANCE(1), nullptr);
    HWND b = CreateWindow("RECORDER", "", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, parent, HMENU(2), HINSTANCE(1), nullptr);
    Log().clear();
    DestroyWindow(parent);
    std::vector<std::pair<HWND, UINT>> order;
    for (auto& s : Log())
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.push_back({s.hwnd, s.message});
    // WM_DESTROY reaches the parent while its children still exist. Each child then gets both of
    // its messages before the next child's turn, in order of creation, and the parent's
    // WM_NCDESTROY closes the sequence.
    std::vector<std::pair<HWND, UINT>> expected = {{parent, WM_DESTROY}, {a, WM_DESTROY},
                                                   {a, WM_NCDESTROY},     {b, WM_DESTROY},
                                                   {b, WM_NCDESTROY},     {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(a) || IsWindow(b) || IsWindow(parent));
}

TEST_F(UserTest, AdjustWindowRectGivesTheClientSizeAsked) {
    for (DWORD style : {DWORD(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), DWORD(WS_POPUP | WS_BORDER),
                        DWORD(WS_POPUP | WS_CAPTION)}) {
        // The client size wanted. AdjustWindowRect moves the edges outwards, so left and top may
        // turn negative and the window's size has to be taken as a difference.
        RECT r{0, 0, 493, 237};
        AdjustWindowRect(&r, style, FALSE);
        HWND w = CreateWindow("RECORDER", "x", style, 1, 1, r.right - r.left, r.bottom - r.top,
                              HWND(), HMENU(), HINSTANCE(1), nullptr);
        RECT c;
        GetClientRect(w, &c);
        EXPECT_EQ(c.right, 493) << style;
        EXPECT_EQ(c.bottom, 237) << style;
        DestroyWindow(w);
    }
    // Client heights expected elsewhere in these tests count on this caption height.
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
}

TEST_F(UserTest, MovingAndSizingReportThePositionRecordThenSizeAndMove) {
    HWND w = MakeTop(10, 10, 200, 100);
    plat::host::RunUntilIdle();
    Log().clear();
    MoveWindow(w, 50, 60, 300, 120, TRUE);
    const WINDOWPOS* pos = nullptr;
    // Positions in the log plus one, so that zero means the message was not seen.
    size_t changed = 0, size = 0, move = 0;
    for (size_t i = 0; i < Log().size(); ++i) {
        auto& s = Log()[i];
        if (s.message == WM_WINDOWPOSCHANGED) {
            changed = i + 1;
            pos = FarPtrTo<const WINDOWPOS>(s.lParam);
        }
        if (s.message == WM_SIZE) {
            size = i + 1;
            // The client size, not the window's: 300 less two borders is 298, and 120 less the
            // caption of 20 and one border is 99.
            EXPECT_EQ(LOWORD(s.lParam), 298);
            EXPECT_EQ(HIWORD(s.lParam), 99);
        }
        if (s.message == WM_MOVE) move = i + 1;
    }
    ASSERT_TRUE(changed && size && move);
    EXPECT_LT(changed, size);
    EXPECT_LT(size, move);
    (void)pos;  // valid only during the message
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 50);
    // Top 60 plus height 120.
    EXPECT_EQ(r.bottom, 180);
}

// The procedure that Subclass passes every message on to; it must be set before the window gets
// its next message.
static WNDPROC previous;
static int subclassSeen;
// Adds one to the previous procedure's answer for WM_USER + 7, so the result shows that both took
// part; other messages pass through unchanged.
static LRESULT Subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 7) {
        ++subclassSeen;
        return CallWindowProc(previous, h, m, w, l) + 1;
    }
    return CallWindowProc(previous, h, m, w, l);
}
static LRESULT Answer41(HWND, UINT m, WPARAM, LPARAM) { return m == WM_USER + 7 ? 41 : kPass; }

TEST_F(UserTest, SubclassingThroughTheWindowLongChainsToThePreviousProcedure) {
    HWND w = MakeTop();
    Hook() = Answer41;
    // Subclass is in place as soon as this returns, but previous is filled in only by the next
    // line. Nothing that sends the window a message may come between the two.
    LONG old = SetWindowLong(w, GWL_WNDPROC, WndProcToLong(Subclass));
    previous = LongToWndProc(old);
    ASSERT_TRUE(previous);
    EXPECT_EQ(GetWindowLong(w, GWL_WNDPROC), WndProcToLong(Subclass));
    // The previous procedure asks the hook, which answers 41, and Subclass makes it 42.
    EXPECT_EQ(SendMessage(w, WM_USER + 7, 0, 0), 42);
    EXPECT_EQ(subclassSeen, 1);
}

TEST_F(UserTest, MinimisingMakesAPaintedIconAndADoubleClickRestores) {
    HWND w = MakeTop(100, 80, 200, 150);
    plat::host::RunUntilIdle();
    Log().clear();
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    plat::host::RunUntilIdle();
    EXPECT_TRUE(IsIconic(w));
    bool sawMinimized = false;
    for (auto& s : Log())
        if (s.message == WM_SIZE && s.wParam == SIZE_MINIMIZED) sawMinimized = true;
    EXPECT_TRUE(sawMinimized);
    RECT c;
    GetClientRect(w, &c);
    // An icon's client area is 32 by 32, so adding 16 to its corner gives the centre, used for
    // both the pixel and the clicks.
    EXPECT_EQ(c.right, 32);
    EXPECT_EQ(c.bottom, 32);
    RECT r;
    GetWindowRect(w, &r);
    // No class icon: the window paints its own icon area (yellow here).
    EXPECT_EQ(plat::host::ScreenPixel(r.left + 16, r.top + 16), 0xFFFF00u);
    EXPECT_GT(Count(WM_PAINT), 0);
    // Cleared so that a SIZE_RESTORED found below can only come from the double click.
    Log().clear();
    int cx = r.left + 16, cy = r.top + 16;
    // Two clicks on one point with no wait between them make the double click.
    Run("click " + std::to_string(cx) + " " + std::to_string(cy) + "\nclick " + std::to_string(cx) +
        " " + std::to_string(cy));
    EXPECT_FALSE(IsIconic(w));
    bool sawRestored = false;
    for (auto& s : Log())
        if (s.message == WM_SIZE && s.wParam == SIZE_RESTORED) sawRestored = true;
    EXPECT_TRUE(sawRestored);
    GetWindowRect(w, &r);
    // Restoring brings back the place held before minimising, 100 to 300 across, and the client
    // area is painted again.
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(plat::host::ScreenPixel(150, 150), 0xFFFF00u);
}

TEST_F(UserTest, TheCaptionDragsTheWindowAndAltF4ClosesIt) {
    HWND w = MakeTop(100, 80, 200, 150);
    // The press is in the caption, 8 pixels below the top. The pointer travels (50, 42) in all,
    // which takes the corner from (100, 80) to (150, 122).
    Run("down 150 88\nmove 170 100\nmove 200 130\nup 200 130");
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 122);
    Log().clear();
    Run("key alt+F4");
    // WM_CLOSE is not answered by a hook here, so its default handling destroys the window.
    EXPECT_EQ(Count(WM_CLOSE), 1);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(UserTest, TheMinimiseBoxMinimises) {
    // The right edge is at 300, so the click at 290 falls in the last box of the caption.
    HWND w = MakeTop(100, 80, 200, 150);
    plat::host::RunUntilIdle();
    // The box is the caption's right end.
    Run("click 290 88");
    EXPECT_TRUE(IsIconic(w));
}

TEST_F(UserTest, MoveFromTheWindowMenuFollowsTheArrowKeys) {
    HWND w = MakeTop(100, 80, 200, 150);
    // Each arrow press moves the window 8 pixels: two to the right give 100 + 16 = 116, one down
    // gives 80 + 8 = 88. Enter keeps the new place.
    Run("key alt+SPACE\nkey M\nkey RIGHT\nkey RIGHT\nkey DOWN\nkey ENTER");
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 116);
    EXPECT_EQ(r.top, 88);
    // The left arrow would give 108; Escape puts the window back to 116, where this second move
    // began.
    Run("key alt+SPACE\nkey M\nkey LEFT\nkey ESCAPE");
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 116);
}
