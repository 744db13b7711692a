// The fixture of the dialog tests: a test dialog with every control kind,
// an owner window that opens it modally when asked, and what the dialog
// procedure saw (commands with the focus at that moment, and snapshots of
// the window dump taken on a timer tick, "wait 100", and when the dialog
// ends).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "json_lite.h"
#include "host/host.h"
#include "test_support.h"
#include "window_test.h"
#include "user/user.h"

namespace dialogs_test {

// Control ids of the test dialog "TESTDLG" (template order = tab order).
enum {
    ID_NAMELABEL = 101,
    ID_NAME = 102,      // edit, auto-scrolling, limit 8 (set at WM_INITDIALOG)
    ID_PATHLABEL = 103,
    ID_PATH = 104,      // edit, upper case, no auto-scroll
    ID_FIXED = 105,     // edit, read-only, "fixed"
    ID_MODE = 106,      // group box
    ID_FIRST = 107,     // radio buttons 107..109, one group
    ID_SECOND = 108,
    ID_THIRD = 109,
    ID_LOUD = 110,      // check box
    ID_LIST = 111,      // list box, 12 items, selection 3
    ID_BAR = 112,       // scroll bar
    ID_ICON = 113,
    ID_RULE = 114,
    ID_GREYFRAME = 115,
    ID_WHITEFRAME = 116,
    ID_CENTRED = 117,
    ID_BUTTONFRAME = 121,  // black frame, disabled, over the push buttons
    ID_APPLY = 120,
};

// The test dialog: every control kind the programs' dialogs use.
inline void DeclareTestDialog() {
    static const char* const iconRows[] = {
        "................................", "................................",
        "..........############..........", "........################........",
        "......####################......", ".....######################.....",
        "....########################....", "...##########################...",
        "...##########################...", "..############################..",
        "..#############..#############..", "..############....############..",
        "..###########......###########..", "..###########......###########..",
        "..############....############..", "..#############..#############..",
        "..############################..", "..############################..",
        "...##########################...", "...##########################...",
        "....########################....", ".....######################.....",
        "......####################......", "........################........",
        "..........############..........", "................................",
        "................................", "................................",
        "................................", "................................",
        "................................", "................................",
    };
    static const ResPaletteEntry palette[] = {{'#', RGB(0, 0, 160)}};
    static const ResPicture icon = {32, 32, iconRows, palette, 1};
    AddIconResource("TESTICON", icon);
    static const ResDialogItem items[] = {
        {ID_NAMELABEL, "static", SS_LEFT, 6, 8, 30, 8, "&Name:"},
        {ID_NAME, "edit", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 6, 80, 12, ""},
        {ID_PATHLABEL, "static", SS_LEFT, 6, 24, 30, 8, "&Path:"},
        {ID_PATH, "edit", WS_BORDER | WS_TABSTOP | ES_UPPERCASE, 40, 22, 80, 12, ""},
        {ID_FIXED, "edit", WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 40, 38, 80, 12, "fixed"},
        {ID_MODE, "button", BS_GROUPBOX | WS_GROUP, 126, 2, 88, 46, "Mode"},
        {ID_FIRST, "button", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 132, 12, 70, 10, "&First"},
        {ID_SECOND, "button", BS_AUTORADIOBUTTON, 132, 23, 70, 10, "&Second"},
        {ID_THIRD, "button", BS_AUTORADIOBUTTON, 132, 34, 70, 10, "T&hird"},
        {ID_LOUD, "button", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 132, 52, 70, 10, "&Loud"},
        {ID_LIST, "listbox",
         LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_TABSTOP, 6, 56, 114, 60, ""},
        {ID_BAR, "scrollbar", SBS_VERT | WS_TABSTOP, 126, 66, 10, 40, ""},
        {ID_ICON, "static", SS_ICON, 146, 68, 18, 20, "TESTICON"},
        {ID_RULE, "static", SS_BLACKFRAME, 0, 122, 220, 1, ""},
        {ID_GREYFRAME, "static", SS_GRAYFRAME, 142, 64, 26, 28, ""},
        {ID_WHITEFRAME, "static", SS_WHITEFRAME, 174, 64, 40, 28, ""},
        {ID_CENTRED, "static", SS_CENTER, 140, 98, 76, 16, "Centred text on two lines"},
        {ID_BUTTONFRAME, "static", SS_BLACKFRAME | WS_DISABLED, 2, 126, 216, 22, ""},
        {IDOK, "button", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 10, 130, 60, 14, "OK"},
        {IDCANCEL, "button", BS_PUSHBUTTON | WS_TABSTOP, 80, 130, 60, 14, "Cancel"},
        {ID_APPLY, "button", BS_PUSHBUTTON | WS_TABSTOP, 150, 130, 60, 14, "&Apply"},
    };
    static const ResDialog dialog = {"Test Dialog", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     "MS Sans Serif", 8, 0, 0, 220, 152, items, std::size(items)};
    AddDialogResource("TESTDLG", dialog);
}

constexpr int kTimerSnapshot = 7;
constexpr UINT kOpenDialog = WM_USER + 500;

struct Command {
    int id;
    int code;
    int focusId;  // the control that had the focus when it came
};

struct Trace {
    std::vector<Command> commands;
    std::vector<std::vector<json_lite::Value>> snapshots;  // the dump, each time
    std::vector<UINT> messages;                            // every message the procedure saw
};

inline Trace& T() {
    static Trace t;
    return t;
}

// What a test adds to the dialog procedure: return -1 to let it go on.
inline std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>& Hook() {
    static std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> hook;
    return hook;
}

inline std::vector<json_lite::Value> Snapshot() {
    return json_lite::ParseLines(plat::user::DumpWindows());
}

// The dumped window of the control `id` inside the (first) dialog.
inline const json_lite::Value* Control(const std::vector<json_lite::Value>& dump, int id) {
    int dialog = 0;
    for (const auto& w : dump)
        if (w["class"].s == "#32770") {
            dialog = w["hwnd"].Int();
            break;
        }
    for (const auto& w : dump)
        if (w["parent"].Int() == dialog && w["id"].Int() == (id & 0xFFFF)) return &w;
    return nullptr;
}

inline int FocusId(const std::vector<json_lite::Value>& dump) {
    for (const auto& w : dump)
        if (w["focus"].b) return w["id"].Int();
    return 0;
}

// What the test dialog does without a hook (hooks call it to go on).
inline BOOL BaseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG: {
            SendDlgItemMessage(dialog, ID_NAME, EM_LIMITTEXT, 8, 0);
            for (int i = 1; i <= 12; ++i) {
                std::string t = "Track " + std::to_string(i);
                SendDlgItemMessage(dialog, ID_LIST, LB_ADDSTRING, 0, FarPtr(t.c_str()));
            }
            SendDlgItemMessage(dialog, ID_LIST, LB_SETCURSEL, 3, 0);
            SetScrollRange(GetDlgItem(dialog, ID_BAR), SB_CTL, 1, 30, FALSE);
            SetTimer(dialog, kTimerSnapshot, 100, nullptr);
            return TRUE;
        }
        case WM_TIMER:
            if (wParam == kTimerSnapshot) T().snapshots.push_back(Snapshot());
            return TRUE;
        case WM_COMMAND: {
            HWND focus = GetFocus();
            T().commands.push_back(Command{(int)wParam, (int)HIWORD(lParam), focus ? GetDlgCtrlID(focus) : 0});
            if (wParam == IDOK || wParam == IDCANCEL) {
                T().snapshots.push_back(Snapshot());
                EndDialog(dialog, (int)wParam);
            }
            return TRUE;
        }
    }
    return FALSE;
}

inline BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    T().messages.push_back(message);
    if (Hook()) {
        BOOL r = Hook()(dialog, message, wParam, lParam);
        if (r != -1) return r;
    }
    return BaseDialogProc(dialog, message, wParam, lParam);
}

// The commands of one control, with their notification codes in order.
inline std::vector<int> CodesOf(int id) {
    std::vector<int> codes;
    for (const Command& c : T().commands)
        if (c.id == id) codes.push_back(c.code);
    return codes;
}

struct OpenRequest {
    const char* name = "TESTDLG";
    HWND owner;
    DLGPROC proc = TestDialogProc;
    int result = -100;
    bool done = false;
};

inline OpenRequest& Request() {
    static OpenRequest r;
    return r;
}

inline LRESULT DriverProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kOpenDialog) {
        OpenRequest& r = Request();
        r.result = DialogBox(HINSTANCE(1), r.name, r.owner, r.proc);
        r.done = true;
        return 0;
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::StartWithClass("DRIVER", DriverProc, COLOR_APPWORKSPACE);
        plat::user::RegisterDialogClasses();
        T() = Trace{};
        Hook() = nullptr;
        Request() = OpenRequest{};
        DeclareTestDialog();
    }
    void TearDown() override {
        Hook() = nullptr;
        plat::user::SetAutoSubclass3D(false);
        for (HWND w : plat::user::TopLevelWindows()) DestroyWindow(w);
    }

    HWND MakeOwner(int x = 20, int y = 20, int w = 300, int h = 200, const char* title = "Owner") {
        HWND hwnd = testing_support::ShowTop("DRIVER", title, WS_OVERLAPPEDWINDOW, x, y, w, h);
        plat::host::RunUntilIdle();
        return hwnd;
    }
    void Run(const std::string& script) { testing_support::RunScript(script); }
    // Opens the dialog modally from `driver`'s window procedure, then runs
    // `script` (which must end the dialog); returns the dialog's result.
    int RunDialog(HWND driver, HWND owner, const std::string& script, const char* name = "TESTDLG",
                  DLGPROC proc = TestDialogProc) {
        Request() = OpenRequest{};
        Request().name = name;
        Request().owner = owner;
        Request().proc = proc;
        PostMessage(driver, kOpenDialog, 0, 0);
        Run(script);
        EXPECT_TRUE(Request().done) << "the dialog is still open";
        return Request().result;
    }
    // How the test dialog lies when opened for `owner`: made modeless at
    // the same place, dumped and destroyed again.
    std::vector<json_lite::Value> Preview(HWND owner) {
        HWND d = CreateDialog(HINSTANCE(1), "TESTDLG", owner, TestDialogProc);
        ShowWindow(d, SW_SHOW);
        plat::host::RunUntilIdle();
        std::vector<json_lite::Value> dump = Snapshot();
        DestroyWindow(d);
        plat::host::RunUntilIdle();
        T() = Trace{};
        return dump;
    }
    // Where to click for control `id` in a dump: its centre on the screen.
    static std::string CentreOf(const std::vector<json_lite::Value>& dump, int id) {
        const json_lite::Value* c = Control(dump, id);
        if (!c) return "0 0";
        const auto& r = (*c)["rect"];
        return std::to_string((r[0].Int() + r[2].Int()) / 2) + " " + std::to_string((r[1].Int() + r[3].Int()) / 2);
    }

    testing_support::TempRoot root;
};

}  // namespace dialogs_test
