// The scroll-bar control: what clicks, drags, held buttons and keys send to
// the parent (WM_HSCROLL / WM_VSCROLL, code in wParam, position and bar in
// lParam), range and position, and how the bar looks.
#include <algorithm>

#include "controls.h"
#include "gdi/gdi.h"

using namespace controls_test;

namespace {

// Plays scripted mouse and key input on two real scroll bars and checks the scroll messages their
// parent gets. Each test acts through Run, then Scrolls() filters the shared message log down to
// the scroll messages and unpacks them, and Codes() keeps just their codes. The log grows across
// runs, so a test that wants a fresh count clears it first. The drawn state is checked separately,
// by reading pixels from the screen or a screenshot.
struct Scroll {
    UINT message;
    UINT code;
    int pos;
    HWND bar;
};

// The position is the low word of lParam, read as signed 16 bits so that a negative one would keep
// its sign, and the high word is the bar's handle. Messages of other kinds are skipped, so indexes
// into the result count scroll messages alone.
std::vector<Scroll> Scrolls() {
    std::vector<Scroll> r;
    for (const Seen& s : Log())
        if (s.message == WM_HSCROLL || s.message == WM_VSCROLL)
            r.push_back({s.message, s.wParam, (int16_t)LOWORD(s.lParam), HWND(HIWORD(s.lParam))});
    return r;
}

// Drops message, position and bar, which suits tests that compare a whole sequence of codes from
// one bar.
std::vector<UINT> Codes() {
    std::vector<UINT> r;
    for (const Scroll& s : Scrolls()) r.push_back(s.code);
    return r;
}

// Both bars start from known values: the horizontal one runs 0 to 100 and stands at 50, the
// vertical one runs 0 to 10 and stands at 0. The pixel and position numbers in the tests depend on
// these sizes and ranges.
class ScrollBarTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        parent = MakeTop(100, 80, 360, 260);
        // 200 by 17: arrow boxes of 17, a thumb of 17 travelling 151 pixels.
        horz = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200, 17, parent, HMENU(1),
                            HINSTANCE(1), nullptr);
        vert = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 250, 10, 17, 150, parent, HMENU(2),
                            HINSTANCE(1), nullptr);
        SetScrollRange(horz, SB_CTL, 0, 100, FALSE);
        SetScrollPos(horz, SB_CTL, 50, FALSE);
        SetScrollRange(vert, SB_CTL, 0, 10, FALSE);
        // Lets the bars paint with the values just set without redraw, since ThumbOnScreen reads
        // real pixels. The log is cleared afterwards, so messages from creation don't reach the
        // first check.
        plat::host::RunUntilIdle();
        Log().clear();
    }
    // A point of a bar, in the bar's own coordinates, as a script argument.
    std::string On(HWND bar, int x, int y) {
        // The point need not lie inside the bar: the drags below pass x 400 or y 60 to leave it
        // while the button is held.
        POINT p{x, y};
        ClientToScreen(bar, &p);
        return At(p.x, p.y);
    }
    // Where the horizontal bar's thumb starts as the screen shows it (its
    // white edge), or -1 when it shows none.
    int ThumbOnScreen() {
        POINT o{0, 0};
        ClientToScreen(horz, &o);
        uint32_t white = plat::gdi::ToPixel(GetSysColor(COLOR_BTNHIGHLIGHT));
        // The scan covers the track between the arrow boxes, 17 to 182, so their own white edges
        // don't count. The thumb's black edge comes one pixel before the white one, hence x - 1:
        // position 0 gives 16, and position 100 gives 16 + 151 = 167.
        for (int x = 17; x < 183; ++x)
            if (plat::host::ScreenPixel(o.x + x, o.y + 1) == white) return x - 1;
        return -1;
    }
    HWND parent, horz, vert;
};

}  // namespace

TEST_F(ScrollBarTest, ClicksOnArrowsAndPageAreasSendTheirCodesThenEndScroll) {
    // With the horizontal thumb at 92 to 108, x 40 lies before it and x 150 after it. The vertical
    // thumb stands at the top of its track, so there is no page-up area to click there.
    struct Case {
        bool vertical;
        int x, y;
        UINT code;
    } cases[] = {
        {false, 8, 8, SB_LINEUP},    {false, 191, 8, SB_LINEDOWN}, {false, 40, 8, SB_PAGEUP},
        {false, 150, 8, SB_PAGEDOWN}, {true, 8, 5, SB_LINEUP},      {true, 8, 145, SB_LINEDOWN},
        {true, 8, 100, SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        HWND bar = c.vertical ? vert : horz;
        Log().clear();
        Run("click " + On(bar, c.x, c.y));
        auto s = Scrolls();
        // A click is short enough to give one code and no repeat, followed by the end message.
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].message, (UINT)(c.vertical ? WM_VSCROLL : WM_HSCROLL));
        EXPECT_EQ(s[0].code, c.code);
        EXPECT_EQ(s[0].pos, 0) << "the position is only meaningful for the thumb";
        EXPECT_EQ(s[0].bar, bar);
        EXPECT_EQ(s[1].code, (UINT)SB_ENDSCROLL);
    }
    // Nothing in this test answers the messages with SetScrollPos, so the position set in SetUp
    // must still be there after four clicks on this bar.
    EXPECT_EQ(GetScrollPos(horz, SB_CTL), 50) << "the bar never moves itself";
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenSetsThePosition) {
    // The thumb of position 50 starts at 92; grab it 8 pixels in.
    Run("down " + On(horz, 100, 8) + "\nmove " + On(horz, 130, 8) + "\nmove " + On(horz, 131, 8) + "\nmove " +
        On(horz, 160, 30) + "\nmove " + On(horz, 400, 8) + "\nup " + On(horz, 400, 8));
    auto s = Scrolls();
    // At least two tracking messages must come before the final pair; the loop below leaves that
    // pair out with i + 2 < s.size().
    ASSERT_GE(s.size(), 4u);
    std::vector<int> tracked;
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        EXPECT_EQ(s[i].code, (UINT)SB_THUMBTRACK);
        EXPECT_EQ(s[i].bar, horz);
        tracked.push_back(s[i].pos);
    }
    ASSERT_FALSE(tracked.empty());
    // Thirty pixels of the 151 are about 20 of the 100 positions, so the first report is already
    // past 50. The move to y 30 leaves the 17-pixel-high bar, yet tracking must go on without
    // falling back.
    EXPECT_GT(tracked.front(), 50);
    EXPECT_TRUE(std::is_sorted(tracked.begin(), tracked.end()));
    EXPECT_EQ(tracked.back(), 100) << "dragged past the end";
    EXPECT_EQ(s[s.size() - 2].code, (UINT)SB_THUMBPOSITION);
    EXPECT_EQ(s[s.size() - 2].pos, 100);
    EXPECT_EQ(s.back().code, (UINT)SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(horz, SB_CTL), 50) << "the parent sets the position, not the bar";

    // A press on the thumb without a move still ends with its position.
    Log().clear();
    // A press and release in place gives no SB_THUMBTRACK, and the position reported is the
    // unchanged 50.
    Run("click " + On(horz, 100, 8));
    EXPECT_EQ(Codes(), (std::vector<UINT>{SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(Scrolls()[0].pos, 50);
}

TEST_F(ScrollBarTest, HeldArrowsAndPageAreasRepeatInVirtualTime) {
    // First repeat after 400 ms, then every 50 ms: 400, 450, ... 1000.
    Run("down " + On(horz, 191, 8) + "\nwait 300");
    // The press itself sends the first code at once; 300 ms is still short of the first repeat.
    EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEDOWN}));
    Run("wait 700\nup " + On(horz, 191, 8));
    auto codes = Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), (UINT)SB_ENDSCROLL);
    // The log was not cleared between the two runs, so this counts the whole 1000 ms: one code for
    // the press and 13 repeats from 400 to 1000 in steps of 50.
    EXPECT_EQ((int)std::count(codes.begin(), codes.end(), (UINT)SB_LINEDOWN), 14);

    // Off the arrow the repeat pauses.
    Log().clear();
    Run("down " + On(horz, 8, 8) + "\nmove " + On(horz, 60, 60) + "\nwait 1000\nup " + On(horz, 60, 60));
    EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEUP, SB_ENDSCROLL}));

    // A held page area repeats until the thumb, moved by the parent, reaches
    // the pointer: from 50 by 10 to 100, where the thumb covers x 180.
    Hook() = [&](HWND, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
        // Plays the part of a program that answers a page request by moving the thumb. Without it
        // the thumb would stay at 50 and the held button would go on repeating.
        if (m == WM_HSCROLL && wp == SB_PAGEDOWN) {
            HWND bar = HWND(HIWORD(l));
            SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 10, TRUE);
        }
        return kPass;
    };
    Log().clear();
    Run("down " + On(horz, 180, 8) + "\nwait 1000\nup " + On(horz, 180, 8));
    codes = Codes();
    // One code at the press and four repeats take the position through 60, 70, 80, 90 and 100. At
    // 90 the thumb covers about 152 to 168, still short of the pointer at 180; at 100 it covers
    // 167 to 183 and the repeats stop.
    EXPECT_EQ((int)std::count(codes.begin(), codes.end(), (UINT)SB_PAGEDOWN), 5);
    EXPECT_EQ(GetScrollPos(horz, SB_CTL), 100);
    EXPECT_EQ(codes.back(), (UINT)SB_ENDSCROLL);
}

TEST_F(ScrollBarTest, KeysScrollAFocusedBar) {
    struct Case {
        const char* key;
        UINT code;
    } cases[] = {{"LEFT", SB_LINEUP},   {"UP", SB_LINEUP},     {"RIGHT", SB_LINEDOWN}, {"DOWN", SB_LINEDOWN},
                 {"PRIOR", SB_PAGEUP},  {"NEXT", SB_PAGEDOWN}, {"HOME", SB_TOP},       {"END", SB_BOTTOM}};
    // Both bars take all eight keys: LEFT and UP mean the same on either, whichever way the bar
    // runs.
    for (HWND bar : {horz, vert}) {
        SetFocus(bar);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            Log().clear();
            Run(std::string("key ") + c.key);
            auto s = Scrolls();
            ASSERT_EQ(s.size(), 2u);
            EXPECT_EQ(s[0].message, (UINT)(bar == vert ? WM_VSCROLL : WM_HSCROLL));
            EXPECT_EQ(s[0].code, c.code);
            EXPECT_EQ(s[0].bar, bar);
            EXPECT_EQ(s[1].code, (UINT)SB_ENDSCROLL) << "on the key's release";
        }
    }
    Log().clear();
    // A key the bar has no use for sends nothing, not even SB_ENDSCROLL.
    Run("key ENTER");
    EXPECT_TRUE(Scrolls().empty());
}

TEST_F(ScrollBarTest, PositionsAreClampedAndRedrawnWhenAsked) {
    EXPECT_EQ(ThumbOnScreen(), 92);
    // SetScrollPos returns the position before the call, so the next call, which returns 100, also
    // shows that 500 was stored as 100.
    EXPECT_EQ(SetScrollPos(horz, SB_CTL, 500, FALSE), 50);
    EXPECT_EQ(GetScrollPos(horz, SB_CTL), 100) << "clamped to the range";
    EXPECT_EQ(SetScrollPos(horz, SB_CTL, -5, FALSE), 100);
    EXPECT_EQ(GetScrollPos(horz, SB_CTL), 0);
    // Runs whatever painting is pending, so the old thumb at 92 shows that no repaint was asked
    // for, not that one was still waiting.
    plat::host::RunUntilIdle();
    EXPECT_EQ(ThumbOnScreen(), 92) << "without redraw the screen keeps the old thumb";
    SetScrollPos(horz, SB_CTL, 100, TRUE);
    EXPECT_EQ(ThumbOnScreen(), 167) << "with redraw at once";
    SetScrollPos(horz, SB_CTL, 0, TRUE);
    EXPECT_EQ(ThumbOnScreen(), 16);

    SetScrollRange(horz, SB_CTL, 20, 40, TRUE);
    // The position was 0, below the new minimum, so it is raised to 20.
    EXPECT_EQ(GetScrollPos(horz, SB_CTL), 20) << "the position follows a new range";
    int lo = -1, hi = -1;
    GetScrollRange(horz, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 40);
    Run(DumpLine());
    // Guards the loop: a dump without the bar would otherwise pass with no check made.
    bool found = false;
    for (const auto& w : ReadDump()) {
        if (w["hwnd"].Int() != (int)horz.v) continue;
        found = true;
        EXPECT_EQ(w["class"].s, "scrollbar");
        EXPECT_EQ(w["range"][0].Int(), 20);
        EXPECT_EQ(w["range"][1].Int(), 40);
        EXPECT_EQ(w["pos"].Int(), 20);
    }
    EXPECT_TRUE(found);

    SetScrollRange(horz, SB_CTL, 7, 7, TRUE);
    EXPECT_EQ(ThumbOnScreen(), -1) << "an empty range shows no thumb";
    EXPECT_EQ(GetScrollPos(horz, SB_CTL), 7);
    Log().clear();
    Run("click " + On(horz, 100, 8));
    EXPECT_TRUE(Scrolls().empty()) << "nothing to page without a thumb";

    // Not a scroll bar: nothing happens.
    EXPECT_EQ(SetScrollPos(parent, SB_CTL, 3, TRUE), 0);
    EXPECT_EQ(GetScrollPos(HWND(0x7777), SB_CTL), 0);
}

TEST_F(ScrollBarTest, DisabledArrowsSendNothing) {
    EXPECT_TRUE(EnableScrollBar(horz, SB_CTL, ESB_DISABLE_LTUP));
    // The return value tells whether the state changed, so the same request made twice gives FALSE
    // the second time.
    EXPECT_FALSE(EnableScrollBar(horz, SB_CTL, ESB_DISABLE_LTUP)) << "already so";
    Run("click " + On(horz, 8, 8) + "\nclick " + On(horz, 191, 8));
    // The click on the disabled left arrow leaves no trace at all, and the right arrow still sends
    // its usual pair.
    EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, ScreenshotOfScrollBars) {
    HWND thin = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 60, 120, 10, parent, HMENU(3),
                             HINSTANCE(1), nullptr);
    SetScrollRange(thin, SB_CTL, 0, 25, FALSE);
    SetScrollPos(thin, SB_CTL, 25, FALSE);
    SetScrollPos(vert, SB_CTL, 3, FALSE);
    SetFocus(vert);
    std::string shot = testing_support::ScreenshotPath("scrollbar_bars.png");
    // The shot is taken between press and release because the pressed look lasts just while the
    // arrow is held.
    Run("down " + On(horz, 191, 8) + "\nshot " + shot + "\nup " + On(horz, 191, 8));
    plat::gdi::Surface s;
    ASSERT_TRUE(plat::host::ReadPng(shot, &s));
    // The held right arrow is drawn pressed: its shadow at the top left.
    POINT o{0, 0};
    ClientToScreen(horz, &o);
    // The right arrow box starts at 200 - 17 = 183; one pixel in from its black edge a pressed
    // arrow has shadow where a raised one has white.
    EXPECT_EQ(s.At(o.x + 183 + 1, o.y + 1), plat::gdi::ToPixel(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(s.At(o.x, o.y), 0x000000u) << "the black edge";
}
