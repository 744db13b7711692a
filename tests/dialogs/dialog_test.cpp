// The dialog manager: layout from the font's base units, the first focus,
// Tab order, the default button and Enter, Escape and Close, radio groups
// and arrows, access letters, clicks through frames, modality (the owner,
// no owner, nested dialogs, system-modal dialogs), and the item helpers.
#include "dialogs.h"

using namespace dialogs_test;

namespace {

int clicks = 0;       // WM_LBUTTONDOWN seen by the windows of the DRIVER class
int timerTicks = 0;

void CountTicks(HWND, UINT, UINT, DWORD) { ++timerTicks; }

// The snapshot taken at each "wait 100", as the id of the focused control.
std::vector<int> FocusTrail() {
    std::vector<int> ids;
    for (const auto& s : T().snapshots) ids.push_back(FocusId(s));
    return ids;
}

// Starts the next dialog with a fresh trace, `init` run on it once
// WM_INITDIALOG is handled.
void AtInit(std::function<void(HWND)> init) {
    T() = Trace{};
    Hook() = [init](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        if (m != WM_INITDIALOG) return -1;
        BOOL r = BaseDialogProc(d, m, w, l);
        init(d);
        return r;
    };
}

bool Checked(const std::vector<json_lite::Value>& dump, int id) {
    const json_lite::Value* c = Control(dump, id);
    return c && (*c)["checked"].b;
}

}  // namespace

TEST_F(DialogTest, LayoutFollowsTheDialogFontsBaseUnits) {
    HWND owner = MakeOwner(20, 20, 600, 440);
    HWND d = CreateDialog(HINSTANCE(1), "TESTDLG", owner, TestDialogProc);
    ASSERT_TRUE(d);
    // DejaVu Sans bold for "MS Sans Serif" 8 points: 8 x 13 base units.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(d, &unit);
    EXPECT_EQ(unit.right, 8);
    EXPECT_EQ(unit.bottom, 13);

    RECT client;
    GetClientRect(d, &client);
    RECT want{0, 0, 220, 152};
    MapDialogRect(d, &want);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);

    // A control at (40, 6) 80 x 12 units, in the dialog's client area.
    RECT r;
    GetWindowRect(GetDlgItem(d, ID_NAME), &r);
    POINT o{0, 0};
    ClientToScreen(d, &o);
    RECT at{40, 6, 80, 12};  // position, and size mapped as a size
    MapDialogRect(d, &at);
    EXPECT_EQ(r.left - o.x, at.left);
    EXPECT_EQ(r.top - o.y, at.top);
    EXPECT_EQ(r.right - r.left, at.right);
    EXPECT_EQ(r.bottom - r.top, at.bottom);

    // An icon static takes its icon's size.
    GetWindowRect(GetDlgItem(d, ID_ICON), &r);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 32);

    // Without a position the dialog is centred over its owner.
    RECT dr, orr;
    GetWindowRect(d, &dr);
    GetWindowRect(owner, &orr);
    EXPECT_NEAR((dr.left + dr.right) / 2, (orr.left + orr.right) / 2, 1);
    EXPECT_NEAR((dr.top + dr.bottom) / 2, (orr.top + orr.bottom) / 2, 1);
    EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
    EXPECT_EQ(GetWindowLong(d, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, WS_EX_DLGMODALFRAME);
}

TEST_F(DialogTest, MissingTemplatesFailAndEndDialogDuringInitEndsAtOnce) {
    HWND owner = MakeOwner();
    EXPECT_EQ(DialogBox(HINSTANCE(1), "NOSUCHDIALOG", owner, TestDialogProc), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    Hook() = [](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
        if (m == WM_INITDIALOG) {
            EndDialog(d, 42);
            return TRUE;
        }
        return -1;
    };
    EXPECT_EQ(DialogBox(HINSTANCE(1), "TESTDLG", owner, TestDialogProc), 42);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(FindWindow("#32770", nullptr));
}

TEST_F(DialogTest, FocusStartsOnTheFirstTabStopAndTabWalksTheTabStops) {
    HWND owner = MakeOwner();
    std::string script = "wait 100\n";
    for (int i = 0; i < 10; ++i) script += "key TAB\nwait 100\n";
    script += "key shift+TAB\nwait 100\nkey shift+TAB\nwait 100\nkey ESCAPE";
    EXPECT_EQ(RunDialog(owner, owner, script), IDCANCEL);
    // Statics, the group box and the radio buttons without WS_TABSTOP are
    // passed over; disabled controls too.
    std::vector<int> want = {ID_NAME, ID_PATH, ID_FIXED, ID_FIRST, ID_LOUD, ID_LIST, ID_BAR,
                             IDOK, IDCANCEL, ID_APPLY, ID_NAME, ID_APPLY, IDCANCEL};
    std::vector<int> got = FocusTrail();
    got.resize(want.size());
    EXPECT_EQ(got, want);
}

TEST_F(DialogTest, InitDialogReturningFalseKeepsTheFocusItChose) {
    HWND owner = MakeOwner();
    Hook() = [](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
        if (m == WM_INITDIALOG) {
            BaseDialogProc(d, m, 0, 0);
            SetFocus(GetDlgItem(d, ID_LIST));
            return FALSE;
        }
        return -1;
    };
    EXPECT_EQ(RunDialog(owner, owner, "wait 100\nkey ESCAPE"), IDCANCEL);
    ASSERT_FALSE(T().snapshots.empty());
    EXPECT_EQ(FocusId(T().snapshots[0]), ID_LIST);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonWhichFollowsTheFocusedPushButton) {
    HWND owner = MakeOwner();
    struct Case {
        const char* script;
        int result;
        std::vector<int> commands;  // ids of the BN_CLICKED commands, in order
    } cases[] = {
        {"key ENTER", IDOK, {IDOK}},
        {"key TAB\nkey TAB\nkey ENTER", IDOK, {IDOK}},  // from the edits and the read-only edit
        {"key shift+TAB\nkey shift+TAB\nkey ENTER", IDCANCEL, {IDCANCEL}},
        {"key shift+TAB\nkey ENTER\nkey ESCAPE", IDCANCEL, {ID_APPLY, IDCANCEL}},
        {"key shift+TAB\nkey SPACE\nkey ESCAPE", IDCANCEL, {ID_APPLY, IDCANCEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        T() = Trace{};
        EXPECT_EQ(RunDialog(owner, owner, c.script), c.result);
        std::vector<int> ids;
        for (const Command& cmd : T().commands)
            if (cmd.code == BN_CLICKED) ids.push_back(cmd.id);
        EXPECT_EQ(ids, c.commands);
    }

    // The thick border moves to a focused push button and back.
    T() = Trace{};
    RunDialog(owner, owner, "wait 100\nkey shift+TAB\nkey shift+TAB\nwait 100\nkey TAB\nkey TAB\nwait 100\nkey ESCAPE");
    ASSERT_GE(T().snapshots.size(), 3u);
    auto isDefault = [](const std::vector<json_lite::Value>& s, int id) { return (*Control(s, id))["default"].b; };
    EXPECT_TRUE(isDefault(T().snapshots[0], IDOK));
    EXPECT_FALSE(isDefault(T().snapshots[0], IDCANCEL));
    EXPECT_TRUE(isDefault(T().snapshots[1], IDCANCEL));
    EXPECT_FALSE(isDefault(T().snapshots[1], IDOK));
    EXPECT_TRUE(isDefault(T().snapshots[2], IDOK)) << "focus back on an edit: the template's default";
}

TEST_F(DialogTest, EscapeAndTheWindowMenusCloseSendTheCancelCommand) {
    HWND owner = MakeOwner();
    for (const char* script : {"key ESCAPE", "key alt+F4", "key alt+SPACE\nkey C"}) {
        SCOPED_TRACE(script);
        T() = Trace{};
        EXPECT_EQ(RunDialog(owner, owner, script), IDCANCEL);
        ASSERT_FALSE(T().commands.empty());
        EXPECT_EQ(T().commands.back().id, IDCANCEL);
        EXPECT_EQ(T().commands.back().code, BN_CLICKED);
    }
    // A disabled Cancel button refuses the cancel command.
    Hook() = [](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
        if (m == WM_INITDIALOG) {
            BaseDialogProc(d, m, 0, 0);
            EnableWindow(GetDlgItem(d, IDCANCEL), FALSE);
            return TRUE;
        }
        return -1;
    };
    T() = Trace{};
    int beeps = plat::user::BeepCount();
    EXPECT_EQ(RunDialog(owner, owner, "key ESCAPE\nkey ENTER"), IDOK);
    EXPECT_EQ(plat::user::BeepCount(), beeps + 1);
}

TEST_F(DialogTest, RadioButtonsOfAGroupFollowTheArrowsAndClicks) {
    HWND owner = MakeOwner();
    auto preview = Preview(owner);
    std::string script = "key TAB\nkey TAB\nkey TAB\nwait 100\n"  // on First, nothing checked
                         "key DOWN\nwait 100\n"                     // Second
                         "key DOWN\nwait 100\n"                     // Third
                         "key DOWN\nwait 100\n"                     // wraps to First
                         "key UP\nwait 100\n"                       // back to Third
                         "click " + CentreOf(preview, ID_SECOND) + "\nwait 100\n"
                         "key ESCAPE";
    RunDialog(owner, owner, script);
    const auto& s = T().snapshots;
    ASSERT_GE(s.size(), 6u);
    struct Want {
        int focus;
        bool first, second, third;
    } want[] = {{ID_FIRST, false, false, false}, {ID_SECOND, false, true, false},
                {ID_THIRD, false, false, true},  {ID_FIRST, true, false, false},
                {ID_THIRD, false, false, true},  {ID_SECOND, false, true, false}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FocusId(s[i]), want[i].focus);
        EXPECT_EQ(Checked(s[i], ID_FIRST), want[i].first);
        EXPECT_EQ(Checked(s[i], ID_SECOND), want[i].second);
        EXPECT_EQ(Checked(s[i], ID_THIRD), want[i].third);
    }
    // The clicks, arrows and the automatic radio buttons told the dialog.
    EXPECT_EQ(CodesOf(ID_SECOND), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
    // The check box is in a group of its own: the radio buttons never touched it.
    EXPECT_FALSE(Checked(s.back(), ID_LOUD));
}

// The arrows move only among the group's controls that can take the focus:
// labels, group boxes, frames and pictures are passed over (they would
// hold the focus without showing it).
TEST_F(DialogTest, TheArrowsPassOverTheControlsThatCannotTakeTheFocus) {
    HWND owner = MakeOwner();
    // From the check box back (Up) and on (Down) in its group: the list and
    // the bar take the arrows themselves, so they are disabled where the
    // arrow would otherwise stop in them.
    const std::string keys = "key TAB\nkey TAB\nkey TAB\nkey TAB\nwait 100\n";
    struct Case {
        const char* name;
        std::vector<int> disabled;  // at WM_INITDIALOG
        std::string script;
        std::vector<int> trail;
    } cases[] = {
        {"back over the frames, the picture and the text to the bar", {},
         keys + "key UP\nwait 100\n", {ID_LOUD, ID_BAR}},
        {"back over all of them and the disabled ones: none left, the focus stays",
         {ID_LIST, ID_BAR}, keys + "key UP\nwait 100\nkey DOWN\nwait 100\n", {ID_LOUD, ID_LOUD, ID_LOUD}},
        {"on, past the disabled list, to the bar", {ID_LIST}, keys + "key DOWN\nwait 100\n",
         {ID_LOUD, ID_BAR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtInit([&c](HWND d) {
            for (int id : c.disabled) EnableWindow(GetDlgItem(d, id), FALSE);
        });
        RunDialog(owner, owner, c.script + "key ESCAPE");
        std::vector<int> got = FocusTrail();
        got.resize(c.trail.size());
        EXPECT_EQ(got, c.trail);
    }
}

TEST_F(DialogTest, TabAndShiftTabReachARadioGroupAtItsCheckedButton) {
    HWND owner = MakeOwner();
    auto preview = Preview(owner);
    // From the edit before the group into it, on to the check box after it,
    // back into the group and out before it.
    const std::string around = "key TAB\nkey TAB\nwait 100\n"  // Fixed
                               "key TAB\nwait 100\n"            // into the group
                               "key TAB\nwait 100\n"            // Loud
                               "key shift+TAB\nwait 100\n"      // back into the group
                               "key shift+TAB\nwait 100\n";     // Fixed
    auto disable = [](int id) { return [id](HWND d) { EnableWindow(GetDlgItem(d, id), FALSE); }; };
    auto radio = [](int id) { return [id](HWND d) { CheckRadioButton(d, ID_FIRST, ID_THIRD, id); }; };
    struct Case {
        const char* name;
        std::vector<std::function<void(HWND)>> init;  // at WM_INITDIALOG
        std::string script;
        std::vector<int> trail;
    } cases[] = {
        {"none checked: the tab stop", {}, around, {ID_FIXED, ID_FIRST, ID_LOUD, ID_FIRST, ID_FIXED}},
        {"first, CheckRadioButton", {radio(ID_FIRST)}, around, {ID_FIXED, ID_FIRST, ID_LOUD, ID_FIRST, ID_FIXED}},
        {"second, CheckRadioButton", {radio(ID_SECOND)}, around,
         {ID_FIXED, ID_SECOND, ID_LOUD, ID_SECOND, ID_FIXED}},
        {"third, CheckRadioButton", {radio(ID_THIRD)}, around, {ID_FIXED, ID_THIRD, ID_LOUD, ID_THIRD, ID_FIXED}},
        {"second, CheckDlgButton", {[](HWND d) { CheckDlgButton(d, ID_SECOND, 1); }}, around,
         {ID_FIXED, ID_SECOND, ID_LOUD, ID_SECOND, ID_FIXED}},
        {"third, BM_SETCHECK", {[](HWND d) { SendDlgItemMessage(d, ID_THIRD, BM_SETCHECK, 1, 0); }}, around,
         {ID_FIXED, ID_THIRD, ID_LOUD, ID_THIRD, ID_FIXED}},
        {"the checked second disabled: the tab stop", {radio(ID_SECOND), disable(ID_SECOND)}, around,
         {ID_FIXED, ID_FIRST, ID_LOUD, ID_FIRST, ID_FIXED}},
        {"the checked first, the tab stop, disabled: the first usable", {radio(ID_FIRST), disable(ID_FIRST)},
         around, {ID_FIXED, ID_SECOND, ID_LOUD, ID_SECOND, ID_FIXED}},
        {"third, clicked", {},
         "click " + CentreOf(preview, ID_THIRD) + "\nwait 100\n"
         "key TAB\nwait 100\nkey shift+TAB\nwait 100\nkey shift+TAB\nwait 100\nkey TAB\nwait 100\n",
         {ID_THIRD, ID_LOUD, ID_THIRD, ID_FIXED, ID_THIRD}},
        {"second, by the arrows", {},
         "key TAB\nkey TAB\nkey TAB\nkey DOWN\nwait 100\n"
         "key TAB\nwait 100\nkey shift+TAB\nwait 100\nkey shift+TAB\nwait 100\nkey TAB\nwait 100\n",
         {ID_SECOND, ID_LOUD, ID_SECOND, ID_FIXED, ID_SECOND}},
        {"checked while the dialog runs, after the group was left", {radio(ID_FIRST)},
         "key TAB\nkey TAB\nkey TAB\nkey TAB\nwait 100\n"  // Loud, past First
         "key alt+H\nwait 100\n"                              // Third, by its access letter
         "key TAB\nwait 100\nkey shift+TAB\nwait 100\n",
         {ID_LOUD, ID_THIRD, ID_LOUD, ID_THIRD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtInit([&c](HWND d) {
            for (const auto& f : c.init) f(d);
        });
        RunDialog(owner, owner, c.script + "key ESCAPE");
        std::vector<int> got = FocusTrail();
        got.resize(c.trail.size());
        EXPECT_EQ(got, c.trail);
    }
}

TEST_F(DialogTest, CheckRadioButtonAndTheButtonHelpers) {
    HWND owner = MakeOwner();
    HWND d = CreateDialog(HINSTANCE(1), "TESTDLG", owner, TestDialogProc);
    CheckRadioButton(d, ID_FIRST, ID_THIRD, ID_THIRD);
    EXPECT_EQ(IsDlgButtonChecked(d, ID_FIRST), 0u);
    EXPECT_EQ(IsDlgButtonChecked(d, ID_THIRD), 1u);
    CheckRadioButton(d, ID_FIRST, ID_THIRD, ID_FIRST);
    EXPECT_EQ(IsDlgButtonChecked(d, ID_FIRST), 1u);
    EXPECT_EQ(IsDlgButtonChecked(d, ID_THIRD), 0u);
    CheckDlgButton(d, ID_LOUD, 1);
    EXPECT_EQ(IsDlgButtonChecked(d, ID_LOUD), 1u);
    EXPECT_EQ(SendDlgItemMessage(d, ID_LOUD, BM_GETCHECK, 0, 0), 1);
    // Setting states by program sends no notification.
    EXPECT_TRUE(CodesOf(ID_LOUD).empty());
    EXPECT_EQ(IsDlgButtonChecked(d, 999), 0u);
    EXPECT_EQ(SendDlgItemMessage(d, 999, BM_GETCHECK, 0, 0), 0);
}

TEST_F(DialogTest, AccessLettersPressButtonsAndFocusTheControlAfterALabel) {
    HWND owner = MakeOwner();
    std::string script =
        "key alt+L\nwait 100\n"      // the check box: checked and focused
        "type a\nwait 100\n"         // on a button, a plain letter works too: Apply
        "key alt+P\nwait 100\n"      // the label "&Path:" gives the focus to its edit
        "type ab\nwait 100\n"        // ...where letters are typed, not access letters
        "key alt+S\nwait 100\n"      // a radio button: checked and focused
        "key alt+N\nwait 100\n"      // "&Name:"
        "key ESCAPE";
    RunDialog(owner, owner, script);
    const auto& s = T().snapshots;
    ASSERT_GE(s.size(), 6u);
    EXPECT_EQ(FocusId(s[0]), ID_LOUD);
    EXPECT_TRUE(Checked(s[0], ID_LOUD));
    EXPECT_EQ(FocusId(s[1]), ID_LOUD) << "a push button's letter does not move the focus";
    EXPECT_EQ(CodesOf(ID_APPLY), std::vector<int>{BN_CLICKED});
    EXPECT_EQ(FocusId(s[2]), ID_PATH);
    EXPECT_EQ((*Control(s[3], ID_PATH))["text"].s, "AB");
    EXPECT_EQ(FocusId(s[4]), ID_SECOND);
    EXPECT_TRUE(Checked(s[4], ID_SECOND));
    EXPECT_EQ(FocusId(s[5]), ID_NAME);
}

TEST_F(DialogTest, ClicksPassThroughFramesAndGroupBoxesToTheControlsBeneath) {
    HWND owner = MakeOwner();
    auto preview = Preview(owner);
    // The group box lies over the radio buttons and the disabled frame over
    // the push buttons (both come first in the template, so lie above).
    std::string script = "click " + CentreOf(preview, ID_THIRD) + "\nwait 100\n" +
                         "click " + CentreOf(preview, ID_APPLY) + "\n" +
                         "click " + CentreOf(preview, IDOK);
    EXPECT_EQ(RunDialog(owner, owner, script), IDOK);
    ASSERT_FALSE(T().snapshots.empty());
    EXPECT_TRUE(Checked(T().snapshots[0], ID_THIRD));
    EXPECT_EQ(FocusId(T().snapshots[0]), ID_THIRD);
    EXPECT_EQ(CodesOf(ID_APPLY), std::vector<int>{BN_CLICKED});
}

namespace {

LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_LBUTTONDOWN) ++clicks;
    return DriverProc(h, m, w, l);
}

}  // namespace

TEST_F(DialogTest, AnOwnerIsDisabledWhileItsDialogRunsAndOtherWindowsKeepWorking) {
    WNDCLASS wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "COUNTER";
    RegisterClass(&wc);
    HWND owner = MakeOwner(10, 10, 300, 200, "Owner");
    HWND other = CreateWindow("COUNTER", "Other", WS_OVERLAPPEDWINDOW, 0, 330, 300, 150, HWND(), HMENU(),
                              HINSTANCE(1), nullptr);
    ShowWindow(other, SW_SHOW);
    SetActiveWindow(owner);
    plat::host::RunUntilIdle();
    // Where to click to come back to the dialog: its caption.
    auto captionOf = [&](HWND dialogOwner) {
        for (const auto& w : Preview(dialogOwner))
            if (w["class"].s == "#32770") {
                const auto& r = w["rect"];
                return std::to_string((r[0].Int() + r[2].Int()) / 2) + " " + std::to_string(r[1].Int() + 12);
            }
        return std::string("0 0");
    };
    std::string caption = captionOf(owner);
    SetTimer(HWND(), 0, 250, CountTicks);

    // With an owner: the owner is disabled, the other window takes clicks,
    // timers run, and the dialog is there until it ends.
    timerTicks = 0;
    clicks = 0;
    std::string script = "wait 100\nwait 1000\nclick 100 420\nwait 100\nclick " + caption +
                         "\nkey ESCAPE";
    EXPECT_EQ(RunDialog(owner, owner, script), IDCANCEL);
    EXPECT_GE(timerTicks, 4) << "timers run while the dialog is open";
    EXPECT_EQ(clicks, 1) << "the other window took its click";
    ASSERT_GE(T().snapshots.size(), 3u);
    auto enabledOf = [](const std::vector<json_lite::Value>& dump, HWND h) {
        for (const auto& w : dump)
            if (w["hwnd"].Int() == (int)h.v) return w["enabled"].b;
        return true;
    };
    EXPECT_FALSE(enabledOf(T().snapshots[0], owner));
    EXPECT_TRUE(enabledOf(T().snapshots[0], other));
    EXPECT_FALSE(enabledOf(T().snapshots.back(), owner));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner) << "the owner is active again";

    // Without an owner every window stays usable: the owner takes a click
    // while the dialog is open.
    T() = Trace{};
    clicks = 0;
    HWND counted = CreateWindow("COUNTER", "Main", WS_OVERLAPPEDWINDOW, 330, 330, 300, 150, HWND(), HMENU(),
                                HINSTANCE(1), nullptr);
    ShowWindow(counted, SW_SHOW);
    plat::host::RunUntilIdle();
    caption = captionOf(HWND());
    script = "wait 100\nclick 400 420\nwait 100\nclick " + caption + "\nkey ESCAPE";
    EXPECT_EQ(RunDialog(owner, HWND(), script), IDCANCEL);
    EXPECT_EQ(clicks, 1);
    ASSERT_GE(T().snapshots.size(), 2u);
    EXPECT_TRUE(enabledOf(T().snapshots[0], owner));
    EXPECT_TRUE(enabledOf(T().snapshots[0], counted));
    bool dialogThere = false;
    for (const auto& w : T().snapshots[1]) dialogThere |= w["class"].s == "#32770";
    EXPECT_TRUE(dialogThere) << "the dialog stays open while another window is used";
}

TEST_F(DialogTest, NestedDialogsRunInsideEachOtherAndReturnInTurn) {
    HWND owner = MakeOwner();
    static int innerResult = 0;
    static bool outerDisabledDuringInner = false;
    Hook() = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        if (m == WM_COMMAND && w == ID_APPLY) {
            BaseDialogProc(d, m, w, l);
            Hook() = [](HWND inner, UINT im, WPARAM iw, LPARAM il) -> BOOL {
                if (im == WM_TIMER && iw == kTimerSnapshot)
                    outerDisabledDuringInner = !IsWindowEnabled(GetWindow(inner, GW_OWNER));
                (void)il;
                return -1;
            };
            innerResult = DialogBox(HINSTANCE(1), "TESTDLG", d, TestDialogProc);
            Hook() = nullptr;
            return TRUE;
        }
        return -1;
    };
    // Apply opens the same dialog again over the first; Escape ends the
    // inner one, then the outer one.
    EXPECT_EQ(RunDialog(owner, owner, "key shift+TAB\nkey ENTER\nwait 100\nkey ESCAPE\nwait 100\nkey ESCAPE"),
              IDCANCEL);
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_TRUE(outerDisabledDuringInner);
    EXPECT_EQ(CodesOf(IDCANCEL).size(), 2u);
    EXPECT_FALSE(FindWindow("#32770", nullptr));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// A dialog ended while a dialog it opened without an owner still runs
// (its modal loop waits under the nested one): it leaves the screen and
// gives its owner back at once, and returns its result when the nested one
// has ended.
TEST_F(DialogTest, ADialogEndedUnderANestedOneLeavesTheScreenAtOnce) {
    HWND owner = MakeOwner();
    static HWND outer;
    static bool ended = false, visibleAfterEnd = true, ownerEnabledAfterEnd = false;
    Hook() = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        if (m == WM_COMMAND && w == ID_APPLY) {
            BaseDialogProc(d, m, w, l);
            outer = d;
            Hook() = [](HWND, UINT im, WPARAM iw, LPARAM) -> BOOL {
                if (im == WM_TIMER && iw == kTimerSnapshot && !ended) {
                    ended = true;
                    EndDialog(outer, 77);
                    visibleAfterEnd = IsWindowVisible(outer);
                    ownerEnabledAfterEnd = IsWindowEnabled(GetWindow(outer, GW_OWNER));
                }
                return -1;
            };
            DialogBox(HINSTANCE(1), "TESTDLG", HWND(), TestDialogProc);
            Hook() = nullptr;
            return TRUE;
        }
        return -1;
    };
    EXPECT_EQ(RunDialog(owner, owner, "key shift+TAB\nkey ENTER\nwait 100\nkey ESCAPE"), 77);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(visibleAfterEnd);
    EXPECT_TRUE(ownerEnabledAfterEnd);
    EXPECT_FALSE(FindWindow("#32770", nullptr));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, ASystemModalDialogKeepsTheMouseFromEveryOtherWindow) {
    static const ResDialogItem items[] = {
        {IDOK, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 10, 50, 14, "OK"},
    };
    static const ResDialog sys = {"System", DS_MODALFRAME | DS_SYSMODAL | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  "MS Sans Serif", 8, 0, 0, 80, 40, items, std::size(items)};
    AddDialogResource("SYSDLG", sys);
    WNDCLASS wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "COUNTER";
    RegisterClass(&wc);
    HWND owner = MakeOwner(10, 10, 200, 150);
    HWND other = CreateWindow("COUNTER", "Other", WS_OVERLAPPEDWINDOW, 330, 260, 300, 200, HWND(), HMENU(),
                              HINSTANCE(1), nullptr);
    ShowWindow(other, SW_SHOW);
    plat::host::RunUntilIdle();
    clicks = 0;
    int beeps = plat::user::BeepCount();
    EXPECT_EQ(RunDialog(owner, HWND(), "click 500 400\nkey ENTER", "SYSDLG"), IDOK);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(plat::user::BeepCount(), beeps + 1);
    EXPECT_FALSE(GetSysModalWindow());
    Run("click 500 400");
    EXPECT_EQ(clicks, 1) << "afterwards the other window takes clicks again";
}

TEST_F(DialogTest, ItemIntegersAndTexts) {
    HWND owner = MakeOwner();
    HWND d = CreateDialog(HINSTANCE(1), "TESTDLG", owner, TestDialogProc);
    SendDlgItemMessage(d, ID_NAME, EM_LIMITTEXT, 20, 0);
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } cases[] = {
        {"12", FALSE, 12, TRUE},         {" 30 ", FALSE, 30, TRUE},    {"-5", TRUE, (UINT)-5, TRUE},
        {"-5", FALSE, 0, FALSE},         {"65535", FALSE, 65535, TRUE}, {"65536", FALSE, 0, FALSE},
        {"32768", TRUE, 0, FALSE},       {"-32768", TRUE, (UINT)-32768, TRUE},
        {"", FALSE, 0, FALSE},           {"1x", FALSE, 0, FALSE},       {"x1", FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetDlgItemText(d, ID_NAME, c.text);
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(d, ID_NAME, &ok, c.isSigned), c.value);
        EXPECT_EQ(ok, c.translated);
    }
    SetDlgItemInt(d, ID_NAME, 25, FALSE);
    char text[16];
    EXPECT_EQ(GetDlgItemText(d, ID_NAME, text, sizeof text), 2);
    EXPECT_STREQ(text, "25");
    SetDlgItemInt(d, ID_NAME, (UINT)-7, TRUE);
    GetDlgItemText(d, ID_NAME, text, sizeof text);
    EXPECT_STREQ(text, "-7");
    EXPECT_EQ(GetDlgItemText(d, ID_NAME, text, 2), 1) << "cut to the buffer";
    EXPECT_STREQ(text, "-");
    EXPECT_EQ(GetDlgItemText(d, 999, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(DialogTest, TheWindowDumpShowsChecksListsAndTheDefaultButton) {
    HWND owner = MakeOwner();
    HWND d = CreateDialog(HINSTANCE(1), "TESTDLG", owner, TestDialogProc);
    CheckDlgButton(d, ID_LOUD, 1);
    ShowWindow(d, SW_SHOW);
    plat::host::RunUntilIdle();
    std::string file = root.File("dialog.json");
    Run("dump " + file);
    auto dump = json_lite::ParseLines(testing_support::ReadFile(file));
    const json_lite::Value* dialog = nullptr;
    for (const auto& w : dump)
        if (w["class"].s == "#32770") dialog = &w;
    ASSERT_TRUE(dialog);
    EXPECT_EQ((*dialog)["text"].s, "Test Dialog");
    EXPECT_EQ((*dialog)["owner"].Int(), (int)owner.v);
    EXPECT_TRUE((*Control(dump, ID_LOUD))["checked"].b);
    EXPECT_FALSE((*Control(dump, ID_FIRST))["checked"].b);
    const json_lite::Value& list = *Control(dump, ID_LIST);
    ASSERT_EQ(list["items"].a.size(), 12u);
    EXPECT_EQ(list["items"][0].s, "Track 1");
    EXPECT_EQ(list["sel"].Int(), 3);
    EXPECT_TRUE((*Control(dump, IDOK))["default"].b);
    EXPECT_EQ((*Control(dump, ID_FIXED))["text"].s, "fixed");
    EXPECT_EQ((*Control(dump, ID_NAME))["focus"].b, true);
    EXPECT_EQ((*Control(dump, ID_BUTTONFRAME))["enabled"].b, false);
    EXPECT_EQ((*Control(dump, ID_BAR))["range"][1].Int(), 30);
}
