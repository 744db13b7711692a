// Menus driven by the user: every key over an open popup and over the
// window menu, the menu key (Alt alone, F10), and TrackPopupMenu's flags
// (where the popup goes, which button chooses).
#include <iterator>
#include <sstream>

#include "controls.h"

using namespace controls_test;

namespace {

// One case: the keys pressed once the menu is open (script key names,
// spaces between), the command they choose (0: none) and whether a menu
// is still open afterwards.
struct KeyCase {
    const char* keys;
    UINT chosen;
    bool stillOpen;
};

std::ostream& operator<<(std::ostream& o, const KeyCase& c) { return o << '"' << c.keys << '"'; }

std::string KeyLines(const char* keys) {
    std::istringstream in(keys);
    std::string k, out;
    while (in >> k) out += "key " + k + "\n";
    return out;
}

// The commands chosen: WM_COMMAND or WM_SYSCOMMAND, leaving out the ones
// that only open the window menu.
std::vector<UINT> Chosen(UINT message) {
    std::vector<UINT> r;
    for (const Seen& s : Only(message)) {
        UINT c = message == WM_SYSCOMMAND ? (s.wParam & 0xFFF0) : s.wParam;
        if (message == WM_SYSCOMMAND && (c == SC_KEYMENU || c == SC_MOUSEMENU)) continue;
        r.push_back(s.wParam);
    }
    return r;
}

// Checks what a case's keys did: the command chosen (WM_COMMAND or
// WM_SYSCOMMAND), whether a menu was still open when the dump was taken
// after the keys, and that none is left once the script's Escapes ran.
void ExpectKeyCase(const KeyCase& c, UINT message, bool openAtDump) {
    std::vector<UINT> chosen = Chosen(message);
    if (c.chosen) EXPECT_EQ(chosen, std::vector<UINT>{c.chosen});
    else EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(openAtDump, c.stillOpen);
    ASSERT_FALSE(FindWindow("#32768", nullptr));
}

// The open menu level with the most items' selection, or -2 when no menu is open.
int OpenSelection(const std::vector<json_lite::Value>& dump, size_t items) {
    for (const auto& w : dump)
        if (w["class"].s == "#32768" && w["popup"].a.size() == items) return (int)w["sel"].Int();
    return -2;
}

}  // namespace

// A popup from TrackPopupMenu opens with nothing selected; its last item
// opens a cascade.
TEST_F(ControlsTest, EachKeyOverAPopupMenu) {
    MakeTop(100, 80, 360, 260);
    HMENU more = CreatePopupMenu();
    AppendMenu(more, MF_STRING, 50, "&Deep");
    AppendMenu(more, MF_STRING, 51, "D&eeper");
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 40, "&Open");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 41, "&Save");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 42, "Show &Time");
    AppendMenu(menu, MF_STRING, 43, "E&xit");
    AppendMenu(menu, MF_POPUP, (UINT)more.v, "&More");
    Hook() = [&](HWND h, UINT m, WPARAM, LPARAM l) -> LRESULT {
        if (m == WM_RBUTTONUP) {
            POINT p = MAKEPOINT(l);
            ClientToScreen(h, &p);
            TrackPopupMenu(menu, TPM_RIGHTBUTTON, p.x, p.y, 0, h, nullptr);
            return 0;
        }
        return kPass;
    };
    const KeyCase cases[] = {
        {"DOWN ENTER", 40, false},
        {"UP UP ENTER", 43, false},
        {"HOME ENTER", 40, false},
        {"END UP ENTER", 43, false},
        {"END HOME ENTER", 40, false},
        {"HOME UP UP ENTER", 43, false},        // Up from the first item wraps
        {"END DOWN ENTER", 40, false},          // Down from the last item wraps
        {"HOME DOWN ENTER", 0, true},           // the grayed item: rests there, chooses nothing
        {"HOME DOWN DOWN ENTER", 42, false},    // the separator is skipped
        {"END ENTER ENTER", 50, false},         // Enter on a popup opens it on its first item
        {"END RIGHT END ENTER", 51, false},     // Home and End act in the deepest level
        {"END RIGHT END HOME ENTER", 50, false},
        {"END RIGHT LEFT UP ENTER", 43, false}, // Left closes the cascade
        {"END RIGHT ESCAPE UP ENTER", 43, false},
        {"T", 42, false},
        {"M E", 51, false},
        {"ENTER", 0, true},                     // nothing selected yet
        {"ESCAPE", 0, false},
        {"ALT", 0, false},
        {"F10", 0, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c);
        Log().clear();
        Run("rclick 200 200\n" + KeyLines(c.keys) + DumpLine() + "\nkey ESCAPE\nkey ESCAPE");
        ASSERT_NO_FATAL_FAILURE(ExpectKeyCase(c, WM_COMMAND, FindClass(ReadDump(), "#32768") != nullptr));
    }
    DestroyMenu(menu);
}

// The window menu of an overlapped window opens (Alt+Space) on its first
// item, Restore, which is grayed while the window is neither minimised nor
// maximised. The owner takes the commands without carrying them out.
TEST_F(ControlsTest, EachKeyOverTheWindowMenu) {
    HWND w = MakeTop();
    Hook() = [&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
        if (m == WM_SYSCOMMAND && (wp & 0xFFF0) != SC_KEYMENU && (wp & 0xFFF0) != SC_MOUSEMENU) return 0;
        return kPass;
    };
    const KeyCase cases[] = {
        {"ENTER", 0, true},
        {"END ENTER", 0, true},  // Switch To, offered grayed: there is no task list
        {"DOWN ENTER", SC_MOVE, false},
        {"DOWN DOWN HOME DOWN ENTER", SC_MOVE, false},
        {"END UP ENTER", SC_CLOSE, false},
        {"END DOWN DOWN ENTER", SC_MOVE, false},
        {"UP UP ENTER", SC_CLOSE, false},
        {"HOME DOWN DOWN ENTER", SC_SIZE, false},
        {"END HOME DOWN DOWN DOWN ENTER", SC_MINIMIZE, false},
        {"N", SC_MINIMIZE, false},
        {"C", SC_CLOSE, false},
        {"RIGHT LEFT DOWN ENTER", SC_MOVE, false},  // no cascade: both leave the menu as it is
        {"ESCAPE", 0, false},
        {"ALT", 0, false},
        {"F10", 0, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c);
        Log().clear();
        Run("key alt+SPACE\n" + KeyLines(c.keys) + DumpLine() + "\nkey ESCAPE");
        ASSERT_NO_FATAL_FAILURE(ExpectKeyCase(c, WM_SYSCOMMAND, FindClass(ReadDump(), "#32768") != nullptr));
        ASSERT_TRUE(IsWindow(w));
    }
}

// Alt pressed and released alone, or F10, is the menu key: the window menu
// opens on its first item, and the same key closes it again. Alt used with
// another key or a click is not the menu key.
TEST_F(ControlsTest, TheMenuKeyOpensTheWindowMenu) {
    HWND w = MakeTop();
    RECT wr;
    GetWindowRect(w, &wr);
    std::string inside = At(wr.left + 100, wr.top + 100);
    struct Case {
        const char* script;
        bool opens;
    } cases[] = {
        {"key ALT", true},
        {"key F10", true},
        {"keydown ALT\nkeyup ALT", true},
        {"keydown F10\nkeyup F10", true},
        {"key alt+X", false},
        {"keydown ALT\nkey SHIFT\nkeyup ALT", false},
        {nullptr, false},  // Alt held over a click: filled in below
        {"key alt+F10", false},
    };
    std::string altClick = "keydown ALT\nclick " + inside + "\nkeyup ALT";
    cases[6].script = altClick.c_str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Log().clear();
        Run(std::string(c.script) + "\n" + DumpLine() + "\nkey ESCAPE");
        auto dump = ReadDump();
        int sel = OpenSelection(dump, 9);
        if (c.opens) {
            EXPECT_EQ(sel, 0) << "open on its first item";
            auto menus = Only(WM_SYSCOMMAND);
            ASSERT_FALSE(menus.empty());
            EXPECT_EQ(menus[0].wParam & 0xFFF0, SC_KEYMENU);
            EXPECT_EQ(menus[0].lParam, 0);
        } else {
            EXPECT_EQ(sel, -2) << "no menu";
        }
        ASSERT_FALSE(FindWindow("#32768", nullptr));
    }
    // The whole way by the keyboard: Alt, Down, Enter moves the window.
    Log().clear();
    Run("key ALT\nkey DOWN\nkey ENTER\nkey RIGHT\nkey ENTER");
    RECT moved;
    GetWindowRect(w, &moved);
    EXPECT_EQ(moved.left, wr.left + 8);
    // Alt twice: opened and closed, and the second release opens nothing.
    Run("key ALT\nkey ALT\n" + DumpLine() + "\nkey ESCAPE");
    EXPECT_FALSE(FindClass(ReadDump(), "#32768"));

    // Alt+Tab: Alt went down, the desktop took the keyboard (the Tab was
    // its own), and Alt's release is not the menu key.
    Run("keydown ALT");
    plat::user::DeactivateApp();
    Run("keyup ALT\n" + DumpLine());
    EXPECT_FALSE(FindClass(ReadDump(), "#32768"));
    plat::user::ActivateFromDesktop(w);

    // A window without a window menu has nothing to open.
    HWND plain = MakeTop(100, 300, 200, 100, WS_POPUP | WS_CAPTION);
    SetActiveWindow(plain);
    Log().clear();
    Run("key ALT\n" + DumpLine() + "\nkey ESCAPE");
    EXPECT_FALSE(FindClass(ReadDump(), "#32768"));
}

// TrackPopupMenu's flags: the alignment puts the popup's left edge, centre
// or right edge at x; the left button always chooses, the right one only
// with TPM_RIGHTBUTTON (else it leaves the menu open).
TEST_F(ControlsTest, EachFlagOfTrackPopupMenu) {
    MakeTop(100, 80, 400, 300);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 60, "&First item");
    AppendMenu(menu, MF_STRING, 61, "&Second item");
    UINT flags = 0;
    bool onPress = false;  // opened while the button is down, as on WM_RBUTTONDOWN
    Hook() = [&](HWND h, UINT m, WPARAM, LPARAM l) -> LRESULT {
        if (m == (onPress ? WM_RBUTTONDOWN : WM_RBUTTONUP)) {
            POINT p = MAKEPOINT(l);
            ClientToScreen(h, &p);
            TrackPopupMenu(menu, flags, p.x, p.y, 0, h, nullptr);
            return 0;
        }
        return kPass;
    };
    // Where it opens.
    std::string second;  // the second item's centre when left-aligned
    struct Place {
        UINT flags;
        int edge;  // 0 left, 1 centre, 2 right at x
    } places[] = {{TPM_LEFTALIGN, 0}, {TPM_CENTERALIGN, 1}, {TPM_RIGHTALIGN, 2}, {TPM_RIGHTALIGN | TPM_RIGHTBUTTON, 2}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.flags);
        flags = p.flags;
        Run("rclick 300 200\n" + DumpLine() + "\nkey ESCAPE");  // closed before the script ends
        auto dump = ReadDump();
        const json_lite::Value* popup = FindClass(dump, "#32768");
        ASSERT_TRUE(popup);
        int l = (*popup)["rect"][0].Int(), r = (*popup)["rect"][2].Int();
        int width = r - l;
        if (p.edge == 0) second = Centre((*popup)["itemRects"][1]);
        EXPECT_GT(width, 40);
        EXPECT_EQ((*popup)["rect"][1].Int(), 200);
        int atX[] = {l, l + width / 2, r};
        EXPECT_EQ(atX[p.edge], 300);
    }
    // Which button chooses: a click on the second item with either button,
    // and a drag with the right button held from where the popup opened.
    struct Button {
        UINT flags;
        bool onPress;
        const char* script;
        bool chosen;
    } buttons[] = {
        {TPM_LEFTBUTTON, false, "click", true},
        {TPM_RIGHTBUTTON, false, "click", true},
        {TPM_LEFTBUTTON, false, "rclick", false},
        {TPM_RIGHTBUTTON, false, "rclick", true},
        {TPM_LEFTBUTTON, true, "rup", false},
        {TPM_RIGHTBUTTON, true, "rup", true},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(std::string(b.script) + (b.flags ? " TPM_RIGHTBUTTON" : " TPM_LEFTBUTTON") +
                     (b.onPress ? " opened on the press" : ""));
        flags = b.flags;
        onPress = b.onPress;
        Log().clear();
        std::string open = onPress ? "rdown 300 200\nmove " + second + "\n" : "rclick 300 200\n";
        Run(open + b.script + " " + second + "\n" + DumpLine() + "\nkey ESCAPE");
        if (b.chosen) {
            EXPECT_EQ(Chosen(WM_COMMAND), std::vector<UINT>{61});
            EXPECT_FALSE(FindClass(ReadDump(), "#32768"));
        } else {
            EXPECT_TRUE(Chosen(WM_COMMAND).empty());
            EXPECT_TRUE(FindClass(ReadDump(), "#32768")) << "still open";
        }
        ASSERT_FALSE(FindWindow("#32768", nullptr));
    }
    // A right click away from the menu closes it whatever the flags say.
    flags = TPM_LEFTBUTTON;
    onPress = false;
    Log().clear();
    Run("rclick 300 200\nrclick 600 450");
    EXPECT_FALSE(FindWindow("#32768", nullptr));
    EXPECT_TRUE(Chosen(WM_COMMAND).empty());
    DestroyMenu(menu);
}
