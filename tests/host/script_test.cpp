// The script engine in the test process: what the program receives for each
// kind of line, the order of timers during a wait, and lines consumed by a
// modal loop that a line opened.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app_runner.h"
#include "gdi/gdi.h"
#include "host/host.h"
#include "kernel/kernel.h"
#include "test_support.h"

using host_tests::Name;

namespace {

// Hands script text to RunScript and compares what a window received with what each line should
// cause. Recorder, the window procedure, appends input and timer messages to the global g_events,
// which SetUp empties once the new window has settled, so a test sees only what its own script
// produced. Keys flattens that log to text for the table of key lines; the other tests read the
// events, their times or the message box's result directly.
struct Event {
    UINT message;
    unsigned value;  // the key, the character, the timer id
    DWORD time;
    bool operator==(const Event& o) const { return message == o.message && value == o.value; }
};
std::vector<Event> g_events;
int g_boxResult = -1;

// Answering 0 without DefWindowProc keeps default handling out of the log: for alt+F4 the window
// records keys 18 and 115, and the system key never turns into a close command. Key, character and
// timer id all arrive in wParam, so one branch serves them.
LRESULT Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
        case WM_CHAR: case WM_SYSCHAR: case WM_TIMER:
            g_events.push_back({message, unsigned(wParam), GetTickCount()});
            return 0;
        // The press is logged before the box opens, because MessageBox runs its own message loop
        // and returns only when the box closes. Script lines after the click are consumed inside
        // that loop.
        case WM_LBUTTONDOWN:
            g_events.push_back({message, 0, GetTickCount()});
            g_boxResult = MessageBox(hwnd, "Question", "Box", MB_YESNO);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::host::StartHeadless();
        WNDCLASS wc{};
        wc.lpfnWndProc = Recorder;
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "Recorder";
        ASSERT_TRUE(RegisterClass(&wc));
        hwnd_ = CreateWindow("Recorder", "Recorder", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 10, 10,
                             300, 200, HWND(), HMENU(), HINSTANCE(), nullptr);
        ASSERT_TRUE(hwnd_);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        SetFocus(hwnd_);
        // Messages left over from creating and focusing the window are handled first and the log
        // is cleared after, so neither they nor an earlier test's events are counted.
        plat::host::RunUntilIdle();
        g_events.clear();
    }
    HWND hwnd_;
    testing_support::TempRoot root_;
};

// Keys as (message kind, value) pairs, without telling WM_KEYDOWN from
// WM_SYSKEYDOWN (Alt decides that, which is USER's business).
std::string Keys() {
    // The table compares whole strings, so events are joined by single spaces with none at the
    // ends. Messages for 65, 97 and 65 give "down:65 char:97 up:65"; a timer or mouse press would
    // show as "other" and fail the match.
    std::string out;
    for (const Event& e : g_events) {
        const char* kind = (e.message == WM_KEYDOWN || e.message == WM_SYSKEYDOWN) ? "down"
                           : (e.message == WM_KEYUP || e.message == WM_SYSKEYUP)   ? "up"
                           : (e.message == WM_CHAR || e.message == WM_SYSCHAR)     ? "char"
                                                                                   : "other";
        if (!out.empty()) out += ' ';
        out += std::string(kind) + ":" + std::to_string(e.value);
    }
    return out;
}

struct KeyCase {
    const char* line;
    const char* events;
};

}  // namespace

class KeyLineTest : public ScriptTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyLineTest, SendsTheKeysAndCharacters) {
    ASSERT_EQ(plat::host::RunScript(GetParam().line), 0);
    EXPECT_EQ(Keys(), GetParam().events) << GetParam().line;
}

// VK: shift 16, ctrl 17, alt 18, tab 9, enter 13, escape 27, F4 115,
// left 37; 'A' 65, '1' 49, US ',' 188.
INSTANTIATE_TEST_SUITE_P(
    Lines, KeyLineTest,
    ::testing::Values(
        KeyCase{"key a", "down:65 char:97 up:65"},
        KeyCase{"key A", "down:65 char:97 up:65"},
        KeyCase{"key ENTER", "down:13 char:13 up:13"},
        KeyCase{"key escape", "down:27 char:27 up:27"},
        KeyCase{"key LEFT", "down:37 up:37"},
        KeyCase{"key F4", "down:115 up:115"},
        KeyCase{"key shift+TAB", "down:16 down:9 char:9 up:9 up:16"},
        KeyCase{"key shift+a", "down:16 down:65 char:65 up:65 up:16"},
        KeyCase{"key ctrl+C", "down:17 down:67 char:3 up:67 up:17"},
        KeyCase{"keydown alt+F4", "down:18 down:115"},
        KeyCase{"keydown SHIFT\nkeyup SHIFT", "down:16 up:16"},
        KeyCase{"type aB1", "down:65 char:97 up:65 down:16 down:66 char:66 up:66 up:16 down:49 char:49 up:49"},
        KeyCase{"type !,", "down:16 down:49 char:33 up:49 up:16 down:188 char:44 up:188"},
        KeyCase{"type a b", "down:65 char:97 up:65 down:32 char:32 up:32 down:66 char:98 up:66"}),
    [](const auto& info) { return Name(info.param.line) + "_" + std::to_string(info.index); });

struct BadCase {
    const char* script;
    const char* message;
};
class BadScriptTest : public ScriptTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadScriptTest, Returns3WithTheLineAndNothingRuns) {
    std::string error;
    EXPECT_EQ(plat::host::RunScript(GetParam().script, &error), 3);
    EXPECT_EQ(error, GetParam().message);
    // Two cases begin with a valid "key a", so an engine that ran lines as it read them would
    // leave events here.
    EXPECT_TRUE(g_events.empty()) << "the script is checked before anything runs";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScriptTest,
    ::testing::Values(
        BadCase{"key a\njump 1 2", "script line 2: jump 1 2: unknown command 'jump'"},
        BadCase{"key a\n# note\n  wait -5", "script line 3: wait -5: bad number '-5'"},
        BadCase{"wait", "script line 1: wait: missing milliseconds"},
        BadCase{"click 1 x", "script line 1: click 1 x: bad number 'x'"},
        BadCase{"rclick 1", "script line 1: rclick 1: missing coordinates X Y"},
        BadCase{"eject now", "script line 1: eject now: too many arguments"},
        BadCase{"key F13", "script line 1: key F13: unknown key 'F13'"},
        BadCase{"key meta+A", "script line 1: key meta+A: unknown modifier 'meta'"},
        BadCase{"type", "script line 1: type: missing text to type"},
        BadCase{"dump   # only a comment", "script line 1: dump   # only a comment: missing file name"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ScriptTest, WaitRunsTimersInTimeOrderAtTheirDueTimes) {
    uint32_t start = GetTickCount();
    // Within a wait of 100, periods of 30 and 70 come due at 30, 60 and 90 and at 70; the next
    // turns, 120 and 140, lie past the end. Since 70 belongs between 60 and 90, running all of one
    // timer before the other would fail.
    SetTimer(hwnd_, 1, 30, nullptr);
    SetTimer(hwnd_, 2, 70, nullptr);
    ASSERT_EQ(plat::host::RunScript("wait 100\n"), 0);
    // An exact match, not a lower bound: the clock must advance by the wait's length and nothing
    // else.
    EXPECT_EQ(GetTickCount() - start, 100u);
    std::vector<std::pair<unsigned, DWORD>> fired;
    for (const Event& e : g_events) fired.push_back({e.value, e.time - start});
    std::vector<std::pair<unsigned, DWORD>> want = {{1, 30}, {1, 60}, {2, 70}, {1, 90}};
    EXPECT_EQ(fired, want);

    // Input lines do not move the clock.
    ASSERT_EQ(plat::host::RunScript("key a\nmove 5 5\n"), 0);
    EXPECT_EQ(GetTickCount() - start, 100u);
}

TEST_F(ScriptTest, AModalLoopOpenedByALineTakesTheNextLines) {
    POINT p{50, 50};
    // The click line takes screen coordinates, so the client point has to be converted first.
    ClientToScreen(hwnd_, &p);
    std::string click = "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    std::string shot = root_.File("box.png");
    // The message box is up while the following lines run: they show it
    // and choose its second button with the keyboard.
    ASSERT_EQ(plat::host::RunScript(click + "shot " + shot + "\nkey TAB\nkey SPACE\nkey a\n"), 0);
    // TAB moves from Yes to No and SPACE presses it, so IDNO shows that both keys reached the box.
    EXPECT_EQ(g_boxResult, IDNO);
    // The last line went to the window once the box had closed.
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.back().message, WM_KEYUP);
    EXPECT_EQ(g_events.back().value, unsigned('A'));
    plat::gdi::Surface s;
    ASSERT_TRUE(plat::host::ReadPng(shot, &s));
    EXPECT_EQ(s.width, 640);
}

TEST_F(ScriptTest, TheProgramsEndSkipsTheRestOfTheScript) {
    // The quit is posted before the script starts, so "key a" must not be delivered. RunScript
    // still returns 0; the program's own code, 4, comes from ProgramEnded.
    PostQuitMessage(4);
    ASSERT_EQ(plat::host::RunScript("key a\n"), 0);
    int code = 0;
    EXPECT_TRUE(plat::host::ProgramEnded(&code));
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(g_events.empty());
}
