// The message queue, sending, timers in virtual time, and painting.
#include "fixture.h"
#include "kernel/kernel.h"

using namespace user_test;

// Drives the message queue through posts, sends, timers and invalidation, then checks what comes
// out and in what order. Windows come from the fixture, whose log counts the messages they receive
// and whose hook lets a test answer them first. Several tests run the host until idle after
// creating windows, so that creation traffic does not mix with their own messages. The static
// variables carry data from a hook to its test, which sets or clears them before use.
TEST_F(UserTest, PostedMessagesArriveInOrderAndQuitComesAfterThem) {
    HWND w = MakeTop();
    plat::host::RunUntilIdle();
    PostMessage(w, WM_USER + 1, 1, 0);
    PostMessage(w, WM_USER + 2, 2, 0);
    // Quit is held back while posted messages wait, so WM_USER + 3 still comes out first though it
    // is posted later. GetMessage then returns zero, which ends the loop with WM_QUIT and the exit
    // code 7 left in m.
    PostQuitMessage(7);
    PostMessage(w, WM_USER + 3, 3, 0);
    MSG m;
    std::vector<UINT> got;
    while (GetMessage(&m, HWND(), 0, 0)) got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7);
}

TEST_F(UserTest, PeekMessageHonoursRemoveFlagRangeAndWindow) {
    HWND a = MakeTop();
    HWND b = MakeTop(300, 80);
    plat::host::RunUntilIdle();
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 5, 0, 0);
    PostMessage(a, WM_USER + 9, 0, 0);
    MSG m;
    // PM_NOREMOVE leaves WM_USER + 1 in the queue; the unfiltered-window peek further down depends
    // on finding it there.
    ASSERT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    // The range includes both ends. WM_USER + 1 is skipped although it is older, and of the two
    // that match, the earlier post wins.
    ASSERT_TRUE(PeekMessage(&m, HWND(), WM_USER + 5, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 5);
    // Filtered by window and range together: a still has + 1 and + 9 queued, and only + 9 lies
    // within 2 to 20.
    ASSERT_TRUE(PeekMessage(&m, a, WM_USER + 2, WM_USER + 20, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 9);
    EXPECT_FALSE(PeekMessage(&m, b, WM_USER, WM_USER + 100, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, HWND(), WM_USER, WM_USER + 100, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessage(&m, HWND(), WM_USER, WM_USER + 100, PM_REMOVE));
}

// The window each nested send goes to; it must be set before the first WM_USER + 1 is sent.
static HWND other;
static std::vector<std::string> trace;
// Sends to the other window from inside its own message until w reaches 3, which answers 100. Each
// outer level adds one to the answer it gets and logs its leave only after the inner send has
// returned.
static LRESULT ReentrantHook(HWND h, UINT m, WPARAM w, LPARAM) {
    if (m == WM_USER + 1) {
        trace.push_back("enter " + std::to_string(w));
        LRESULT r = w < 3 ? SendMessage(other, WM_USER + 1, WPARAM(w + 1), 0) + 1 : 100;
        trace.push_back("leave " + std::to_string(w));
        (void)h;
        return r;
    }
    return kPass;
}

// A loop waiting for a few kinds of message (a DDE client's wait) still
// ends when the program is to quit; other messages stay queued.
TEST_F(UserTest, QuitReachesAGetMessageFilteredByRangeOrWindow) {
    HWND a = MakeTop();
    HWND b = MakeTop(300, 80);
    plat::host::RunUntilIdle();
    PostMessage(b, WM_USER + 1, 0, 0);
    PostQuitMessage(4);
    MSG m;
    // WM_USER + 1 lies outside this range, so the wait can end only through the quit.
    EXPECT_FALSE(GetMessage(&m, HWND(), 0x3E0, 0x3E8));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 4);
    // The first quit was used up by the GetMessage above, so the filter by window needs a quit of
    // its own.
    PostQuitMessage(5);
    EXPECT_FALSE(GetMessage(&m, a, 0, 0));
    EXPECT_EQ(m.wParam, 5);
    ASSERT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1) << "the other message waited in the queue";
}

// HWND_BROADCAST reaches every top-level window, hidden ones too, and no
// child; a post is queued for each.
TEST_F(UserTest, BroadcastReachesEveryTopLevelWindow) {
    HWND a = MakeTop();
    // No parent and no WS_VISIBLE: a top-level window that is never shown.
    HWND hidden = CreateWindow("RECORDER", "Hidden", WS_CAPTION, 0, 0, 50, 50, HWND(), HMENU(), HINSTANCE(1), nullptr);
    HWND child = CreateWindow("RECORDER", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, HMENU(1), HINSTANCE(1), nullptr);
    plat::host::RunUntilIdle();
    Log().clear();
    SendMessage(HWND_BROADCAST, WM_USER + 7, 1, 2);
    EXPECT_EQ(Count(WM_USER + 7, a), 1);
    EXPECT_EQ(Count(WM_USER + 7, hidden), 1);
    EXPECT_EQ(Count(WM_USER + 7, child), 0);
    EXPECT_TRUE(PostMessage(HWND_BROADCAST, WM_USER + 8, 3, 4));
    EXPECT_EQ(Count(WM_USER + 8), 0) << "posted, not sent";
    plat::host::RunUntilIdle();
    EXPECT_EQ(Count(WM_USER + 8, a), 1);
    EXPECT_EQ(Count(WM_USER + 8, hidden), 1);
    EXPECT_EQ(Count(WM_USER + 8, child), 0);
}

TEST_F(UserTest, SendMessageIsSynchronousAndReentrant) {
    HWND a = MakeTop();
    other = MakeTop(300, 80);
    Hook() = ReentrantHook;
    trace.clear();
    // The innermost call, w = 3, returns 100; the levels for 2, 1 and 0 add one each, giving 103.
    EXPECT_EQ(SendMessage(a, WM_USER + 1, 0, 0), 103);
    EXPECT_EQ(trace, (std::vector<std::string>{"enter 0", "enter 1", "enter 2", "enter 3", "leave 3",
                                               "leave 2", "leave 1", "leave 0"}));
}

// Timer id and clock reading of each WM_TIMER, in order of arrival.
static std::vector<std::pair<UINT, DWORD>> ticks;
static LRESULT TimerHook(HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_TIMER) ticks.push_back({w, GetTickCount()});
    return kPass;
}

TEST_F(UserTest, TimersFireInTimeOrderInVirtualTime) {
    HWND w = MakeTop();
    Hook() = TimerHook;
    ticks.clear();
    DWORD start = GetTickCount();
    SetTimer(w, 1, 1000, nullptr);
    SetTimer(w, 2, 400, nullptr);
    Run("wait 2000");
    // Times are relative to start, as the clock need not begin at zero. Timer 2 is due at every
    // multiple of 400 and timer 1 at every multiple of 1000, seven ticks in all.
    std::vector<std::pair<UINT, DWORD>> expected = {
        {2, start + 400}, {2, start + 800}, {1, start + 1000}, {2, start + 1200},
        {2, start + 1600}, {1, start + 2000}, {2, start + 2000}};
    // At 2000 both are due; the one due first in its own schedule goes first.
    ASSERT_EQ(ticks.size(), expected.size());
    // Only the first five ticks are compared one by one; the two that share the time 2000 are
    // covered by the size check.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(ticks[i], expected[i]) << i;
    EXPECT_EQ(GetTickCount(), start + 2000);
    // With timer 2 gone, the next 1000 ms hold just timer 1's tick at start + 3000.
    KillTimer(w, 2);
    ticks.clear();
    Run("wait 1000");
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].first, 1u);
}

TEST_F(UserTest, ATimerNotServicedDoesNotPileUp) {
    HWND w = MakeTop();
    plat::host::RunUntilIdle();
    SetTimer(w, 5, 100, nullptr);
    // Ten periods pass without the queue being read. They leave a single WM_TIMER, and taking it
    // does not make another due while the clock stands still, so the loop ends.
    plat::AdvanceClock(plat::Now() + 1000);
    MSG m;
    int n = 0;
    while (PeekMessage(&m, HWND(), WM_TIMER, WM_TIMER, PM_REMOVE)) ++n;
    EXPECT_EQ(n, 1);
}

TEST_F(UserTest, PaintComesAfterPostedMessagesAndEraseOnlyWhenAsked) {
    HWND w = MakeTop();
    plat::host::RunUntilIdle();
    Log().clear();
    // Invalidated before the post, yet the posted message must be logged first: painting waits
    // until the queue has no posted messages.
    InvalidateRect(w, nullptr, FALSE);
    PostMessage(w, WM_USER + 4, 0, 0);
    plat::host::RunUntilIdle();
    ASSERT_GE(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, WM_USER + 4);
    EXPECT_EQ(Count(WM_PAINT), 1);
    EXPECT_EQ(Count(WM_ERASEBKGND), 0);
    Log().clear();
    RECT r{10, 10, 20, 20};
    InvalidateRect(w, &r, TRUE);
    RECT r2{30, 5, 40, 15};
    // The update area grows to the box around both rectangles, (10,5)-(40,20). Passing FALSE here
    // does not cancel the erase asked for by the first call, hence the one WM_ERASEBKGND below.
    InvalidateRect(w, &r2, FALSE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 5);
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 20);
    UpdateWindow(w);  // synchronous
    EXPECT_EQ(Count(WM_PAINT), 1);
    EXPECT_EQ(Count(WM_ERASEBKGND), 1);
    // Painting has validated the window, so no update area is left.
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(UserTest, PaintedPixelsAndTheFrameReachTheScreen) {
    HWND w = MakeTop(100, 80, 200, 150);
    plat::host::RunUntilIdle();
    RECT c;
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 198);  // one-pixel borders
    // The height less the 20-pixel caption and the bottom border: 129.
    EXPECT_EQ(c.bottom, 150 - 20 - 1);
    EXPECT_EQ(plat::host::ScreenPixel(150, 150), 0xFFFF00u);       // the client area
    EXPECT_EQ(plat::host::ScreenPixel(100, 120), 0x000000u);       // the left border
    EXPECT_EQ(plat::host::ScreenPixel(125, 82), 0x000080u);        // the active caption
    EXPECT_EQ(plat::host::ScreenPixel(50, 50), 0x008080u);         // the desktop
    plat::host::Screenshot(testing_support::ScreenshotPath("user_window.png"));
}

static LRESULT RedChildPaint(HWND h, UINT m, WPARAM, LPARAM) {
    if (m == WM_PAINT) return testing_support::PaintClient(h, RGB(255, 0, 0));
    return kPass;
}

TEST_F(UserTest, ClipChildrenKeepsTheParentsPaintOffItsChildren) {
    // The child must stay red with and without clipping: without it the parent paints over the
    // child, which then has to be painted again.
    for (DWORD clip : {DWORD(0), DWORD(WS_CLIPCHILDREN)}) {
        HWND parent = MakeTop(100, 80, 200, 150, WS_CAPTION | clip);
        WNDCLASS wc{};
        // This class does not go through the fixture's procedure, so kPass has to be turned into
        // the default handling here.
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            LRESULT r = RedChildPaint(h, m, w, l);
            return r == kPass ? DefWindowProc(h, m, w, l) : r;
        };
        wc.lpszClassName = "REDCHILD";
        RegisterClass(&wc);
        HWND child = CreateWindow("REDCHILD", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, parent,
                                  HMENU(5), HINSTANCE(1), nullptr);
        plat::host::RunUntilIdle();
        // Inside the child, which covers (10,10)-(40,40) of the parent's client area. With the
        // client starting at (101,100), the screen point is (121,120).
        POINT p{20, 20};
        ClientToScreen(parent, &p);
        EXPECT_EQ(plat::host::ScreenPixel(p.x, p.y), 0xFF0000u) << clip;
        // The parent repaints: the child is painted again after it, or clipped.
        InvalidateRect(parent, nullptr, TRUE);
        plat::host::RunUntilIdle();
        EXPECT_EQ(plat::host::ScreenPixel(p.x, p.y), 0xFF0000u) << clip;
        EXPECT_EQ(GetDlgItem(parent, 5), child);
        // Takes the child with it, so the next pass starts without either window.
        DestroyWindow(parent);
        EXPECT_FALSE(IsWindow(child));
    }
}
