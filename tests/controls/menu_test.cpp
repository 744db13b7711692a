// Menus: the window menu and its standard items, popups inserted into it and
// chosen by mouse and by keys, WM_MENUSELECT and WM_INITMENUPOPUP, grayed
// items, the menu functions, declared menus, TrackPopupMenu, and how an open
// menu looks.
#include <iostream>
#include <iterator>

#include "controls.h"
#include "gdi/gdi.h"

using namespace controls_test;

namespace {

// The player's way: a popup inserted into the window menu at position 6.
HMENU InsertPlayPopup(HWND w) {
    // Passing FALSE yields the window's own menu copy, the same handle at each call until it is
    // reverted, so the insertion below changes what this window shows later.
    HMENU sys = GetSystemMenu(w, FALSE);
    HMENU play = CreatePopupMenu();
    AppendMenu(play, MF_STRING, 101, "&Play\t     P");
    AppendMenu(play, MF_STRING, 102, "Pa&use\t     U");
    AppendMenu(play, MF_STRING, 109, "Pr&evious Track\t     E");
    AppendMenu(play, MF_STRING | MF_CHECKED, 125, "&Mini Window\t     M");
    AppendMenu(play, MF_SEPARATOR, 0, nullptr);
    AppendMenu(play, MF_STRING, 113, "E&xit\t     X");
    // The standard items take positions 0 to 8, with a separator at 5 and Close at 6, so the popup
    // lands between them and Close moves to 7. With MF_POPUP the id argument carries the popup's
    // handle. From here on the window menu owns the popup and destroys it along with itself.
    InsertMenu(sys, 6, MF_BYPOSITION | MF_POPUP, (UINT)play.v, "CD Pla&y");
    return play;
}

// Gives a screen point 12 pixels in from the window's top left corner, as the "x y" text a script
// line takes. A window at 60, 40 gives "72 52". The rectangle is read at the call, so build the
// script after any move of the window.
std::string BoxPoint(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return std::to_string(r.left + 12) + " " + std::to_string(r.top + 12);
}

// The open menu level (a window of the menu class) showing `items` items.
const json_lite::Value* MenuWindow(const std::vector<json_lite::Value>& dump, size_t items) {
    // Every open level has the same class, so the item count tells them apart: the window menu
    // with the inserted popup has 10 items, the popup itself 6. The result points into dump, which
    // must outlive it.
    for (const auto& w : dump)
        if (w["class"].s == "#32768" && w["popup"].a.size() == items) return &w;
    return nullptr;
}

// A single click on the window-menu box, long enough after the last one
// not to make a double click.
std::string ClickBox(HWND w) { return "wait 1000\nclick " + BoxPoint(w); }

// Collects the logged messages of one kind. For WM_SYSCOMMAND it drops SC_MOUSEMENU and
// SC_KEYMENU, which only open a menu, so that what remains is what was chosen. The low four bits
// of wParam are masked off because the system uses them itself. Other messages pass unfiltered.
std::vector<Seen> Commands(UINT message = WM_SYSCOMMAND) {
    std::vector<Seen> r;
    for (const Seen& s : Only(message))
        if (message != WM_SYSCOMMAND || ((s.wParam & 0xFFF0) != SC_MOUSEMENU && (s.wParam & 0xFFF0) != SC_KEYMENU))
            r.push_back(s);
    return r;
}

}  // namespace

TEST_F(ControlsTest, WindowMenuHasTheStandardItemsAndRevertsToThem) {
    HWND w = MakeTop();
    // Taken before the first GetSystemMenu call, because that call is what creates the window's
    // copy. The copy and the inserted popup then make the count before + 2.
    int before = plat::user::LiveMenuCount();
    HMENU sys = GetSystemMenu(w, FALSE);
    ASSERT_TRUE(sys);
    EXPECT_EQ(GetSystemMenu(w, FALSE), sys) << "made once";
    // The items in order of position. A null text marks a separator, for which only the
    // MF_SEPARATOR state is checked.
    struct {
        UINT id;
        const char* text;
    } expected[] = {{SC_RESTORE, "&Restore"},
                    {SC_MOVE, "&Move"},
                    {SC_SIZE, "&Size"},
                    {SC_MINIMIZE, "Mi&nimize"},
                    {SC_MAXIMIZE, "Ma&ximize"},
                    {0, nullptr},
                    {SC_CLOSE, "&Close\tAlt+F4"},
                    {0, nullptr},
                    {SC_TASKLIST, "S&witch To...\tCtrl+Esc"}};
    ASSERT_EQ(GetMenuItemCount(sys), (int)std::size(expected));
    for (int i = 0; i < (int)std::size(expected); ++i) {
        SCOPED_TRACE(i);
        if (!expected[i].text) {
            EXPECT_TRUE(GetMenuState(sys, i, MF_BYPOSITION) & MF_SEPARATOR);
            continue;
        }
        EXPECT_EQ(GetMenuItemID(sys, i), expected[i].id);
        char text[64];
        // The returned length leaves out the terminating zero but counts the ampersand and the
        // tab, since the text comes back as it was stored.
        EXPECT_EQ(GetMenuString(sys, i, text, sizeof text, MF_BYPOSITION), (int)strlen(expected[i].text));
        EXPECT_STREQ(text, expected[i].text);
    }
    HMENU play = InsertPlayPopup(w);
    EXPECT_EQ(GetSubMenu(sys, 6), play);
    // A popup item has no command id, so the answer is -1. Close, formerly at position 6, now
    // answers at 7.
    EXPECT_EQ(GetMenuItemID(sys, 6), (UINT)-1);
    EXPECT_EQ(GetMenuItemID(sys, 7), (UINT)SC_CLOSE);
    EXPECT_EQ(plat::user::LiveMenuCount(), before + 2);

    // Reverting destroys the copy and the popups inserted into it.
    GetSystemMenu(w, TRUE);
    EXPECT_FALSE(IsMenu(sys));
    EXPECT_FALSE(IsMenu(play));
    EXPECT_EQ(plat::user::LiveMenuCount(), before);
    // Reverting left the window without a copy, so this call makes another: 9 items again instead
    // of 10.
    HMENU fresh = GetSystemMenu(w, FALSE);
    EXPECT_EQ(GetMenuItemCount(fresh), 9);
    // The window owns its menu copy, so destroying the window must free it and bring the count
    // back to the start.
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(fresh));
    EXPECT_EQ(plat::user::LiveMenuCount(), before);
}

TEST_F(ControlsTest, MenuFunctionsChangeItemsByCommandAndByPosition) {
    int before = plat::user::LiveMenuCount();
    // The finished menu has One, Sub, a separator and Three at positions 0 to 3. Three has both
    // command id 3 and position 3, so both ways of addressing reach the same item below.
    HMENU top = CreateMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 21, "Twenty-one");
    AppendMenu(sub, MF_STRING, 22, "Twenty-two");
    AppendMenu(top, MF_STRING, 1, "&One");
    AppendMenu(top, MF_POPUP, (UINT)sub.v, "&Sub");
    AppendMenu(top, MF_SEPARATOR, 0, nullptr);
    AppendMenu(top, MF_STRING, 3, "&Three");

    // Check and enable return the previous state, by command (also inside
    // popups) and by position; -1 for an item that is not there.
    EXPECT_EQ(CheckMenuItem(top, 22, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    // Each call returns the state from before it, so this one reports the check set by the
    // previous line while removing it.
    EXPECT_EQ(CheckMenuItem(top, 22, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(top, 3, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_TRUE(GetMenuState(top, 3, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(top, 1, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), MF_ENABLED);
    // Position 0 is the item with command id 1. The result holds both flags that the line before
    // had set.
    EXPECT_EQ(EnableMenuItem(top, 0, MF_BYPOSITION | MF_ENABLED), MF_GRAYED | MF_DISABLED);
    // Position 1 of the popup is item 22. Only MF_GRAYED is set, and the next line looks the item
    // up through the top menu to see that the search goes down into popups and that MF_DISABLED
    // was not added.
    EXPECT_EQ(EnableMenuItem(sub, 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(top, 22, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), (UINT)MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(top, 99, MF_BYCOMMAND | MF_CHECKED), -1);
    EXPECT_EQ(EnableMenuItem(top, 9, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(top, 99, MF_BYCOMMAND), (UINT)-1);

    // A popup's state: its item count in the high byte, MF_POPUP in the low.
    UINT state = GetMenuState(top, 1, MF_BYPOSITION);
    // The popup holds items 21 and 22, hence 2. A caller that tests flags on a popup item has to
    // look at the low byte only, or the count would be taken for flags.
    EXPECT_EQ(HIBYTE(state), 2);
    EXPECT_TRUE(LOBYTE(state) & MF_POPUP);

    ModifyMenu(top, 3, MF_BYCOMMAND | MF_STRING, 3, "T&hree changed");
    char text[32];
    GetMenuString(top, 3, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "T&hree changed");
    EXPECT_FALSE(GetMenuState(top, 3, MF_BYCOMMAND) & MF_CHECKED) << "the new flags replace the old";
    // The size includes the terminating zero, so a buffer size of 4 leaves room for three
    // characters, and the return value counts those copied and not the full length.
    EXPECT_EQ(GetMenuString(top, 3, text, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(text, "T&h");

    // By command, the new item goes in front of the one named. Item 3 stood at position 3, so Two
    // takes that position and Three moves to 4.
    EXPECT_TRUE(InsertMenu(top, 3, MF_BYCOMMAND | MF_STRING, 2, "&Two"));
    EXPECT_EQ(GetMenuItemID(top, 3), 2u);
    // Position -1 means the end of the menu.
    EXPECT_TRUE(InsertMenu(top, (UINT)-1, MF_BYPOSITION | MF_STRING, 4, "&Four"));
    EXPECT_EQ(GetMenuItemID(top, GetMenuItemCount(top) - 1), 4u);
    // An unknown command id makes the insertion fail; it does not fall back to appending.
    EXPECT_FALSE(InsertMenu(top, 77, MF_BYCOMMAND | MF_STRING, 5, "Five"));
    // The handle names no live menu, so nothing is added and the menu count below stays at two
    // more than at the start.
    EXPECT_FALSE(AppendMenu(top, MF_POPUP, 0x7777, "No such popup"));

    // RemoveMenu keeps a popup alive, DeleteMenu and DestroyMenu free it.
    EXPECT_EQ(plat::user::LiveMenuCount(), before + 2);
    // The insertions above all went in behind position 1, so this is still the popup. Removing it
    // hands the ownership back to the caller, who may attach it again.
    EXPECT_TRUE(RemoveMenu(top, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    AppendMenu(top, MF_POPUP, (UINT)sub.v, "&Sub again");
    EXPECT_TRUE(DeleteMenu(top, GetMenuItemCount(top) - 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    // Only the top menu is left of the earlier ones, so these two bring the count to before + 3.
    // Attached one inside the other, they show that DestroyMenu works down through all levels.
    HMENU sub2 = CreatePopupMenu();
    HMENU sub3 = CreatePopupMenu();
    AppendMenu(sub2, MF_POPUP, (UINT)sub3.v, "Nested");
    AppendMenu(top, MF_POPUP, (UINT)sub2.v, "Outer");
    EXPECT_EQ(plat::user::LiveMenuCount(), before + 3);
    EXPECT_TRUE(DestroyMenu(top));
    EXPECT_FALSE(IsMenu(sub2));
    EXPECT_FALSE(IsMenu(sub3));
    EXPECT_EQ(plat::user::LiveMenuCount(), before);
    // The handle died with the first call, so a second one must report failure.
    EXPECT_FALSE(DestroyMenu(top));
}

TEST_F(ControlsTest, DeclaredMenusLoadWithTheirLevelsAndDumpAsJson) {
    // The levels are written as one flat list: MF_POPUP opens a level with the items that follow,
    // MF_END marks the last item of a level. Deeper carries both, being the last item of Sub while
    // its own items still follow. Deep then ends both levels, so the separator belongs to the top
    // again. That gives 4, 2 and 1 items.
    static const ResMenuItem declared[] = {
        {MF_STRING, 1, "&One"},
        {MF_POPUP, 0, "&Sub"},
        {MF_STRING, 21, "Say \"hi\"\tCtrl+H"},
        {MF_POPUP | MF_END, 0, "&Deeper"},
        {MF_STRING | MF_GRAYED | MF_END, 221, "Deep"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING | MF_CHECKED | MF_END, 3, "&Three"},
    };
    AddMenuResource("TESTMENU", declared, std::size(declared));
    // The menu was registered in capitals and is asked for in mixed case, so the lookup must
    // ignore case.
    HMENU m = LoadMenu(HINSTANCE(1), "TestMenu");
    ASSERT_TRUE(m);
    ASSERT_EQ(GetMenuItemCount(m), 4);
    HMENU sub = GetSubMenu(m, 1);
    ASSERT_EQ(GetMenuItemCount(sub), 2);
    HMENU deeper = GetSubMenu(sub, 1);
    ASSERT_EQ(GetMenuItemCount(deeper), 1);
    EXPECT_EQ(GetMenuItemID(deeper, 0), 221u);
    EXPECT_TRUE(GetMenuState(m, 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_TRUE(GetMenuState(m, 3, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(LoadMenu(HINSTANCE(1), "NOSUCHMENU"));

    std::string json = plat::user::MenuJson(m);
    // Parsed back instead of compared as text, so the layout of the JSON does not matter. The
    // quotes and the tab in item 21 show that the escaping survives the round trip.
    json_lite::Value v = json_lite::Parse(json);
    ASSERT_EQ(v.a.size(), 4u);
    EXPECT_EQ(v[0]["id"].Int(), 1);
    EXPECT_EQ(v[0]["text"].s, "&One");
    EXPECT_FALSE(v[0]["checked"].b);
    EXPECT_EQ(v[1]["text"].s, "&Sub");
    EXPECT_EQ(v[1]["popup"][0]["text"].s, "Say \"hi\"\tCtrl+H");
    EXPECT_TRUE(v[1]["popup"][1]["popup"][0]["grayed"].b);
    EXPECT_TRUE(v[2]["separator"].b);
    EXPECT_TRUE(v[3]["checked"].b);
    // A loaded menu is attached to no window here, so the test has to free it; its popups go with
    // it.
    DestroyMenu(m);
}

TEST_F(ControlsTest, KeysOpenTheWindowMenuAndChooseAnInsertedPopupsItem) {
    HWND w = MakeTop();
    HMENU sys = GetSystemMenu(w, FALSE);
    HMENU play = InsertPlayPopup(w);
    // Like the player's Control popup: the owner grays an item when the
    // popup is reported selected, before it opens.
    Hook() = [&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
        // For a popup item wParam holds the popup's handle, for other items the command id. The
        // graying stays in the menu, so Pause is still grayed in the later runs of this test.
        if (m == WM_MENUSELECT && wp == play.v) EnableMenuItem(play, 102, MF_BYCOMMAND | MF_GRAYED);
        return kPass;
    };

    // Letters: Y opens "CD Pla&y", P chooses "&Play".
    Run("key alt+SPACE\nkey Y\nkey P");
    auto cmds = Commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, 101);
    EXPECT_EQ(cmds[0].lParam, 0) << "chosen by the keyboard";
    // WM_INITMENU comes once for the whole time the menu is open, while WM_INITMENUPOPUP comes for
    // each level that opens.
    EXPECT_EQ(Only(WM_INITMENU).size(), 1u);
    EXPECT_EQ(Only(WM_INITMENU)[0].wParam, sys.v);
    auto popups = Only(WM_INITMENUPOPUP);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].wParam, sys.v);
    EXPECT_EQ(popups[0].lParam, MAKELPARAM(0, 1)) << "the window menu itself";
    EXPECT_EQ(popups[1].wParam, play.v);
    // The low word is the position of the popup's item in its parent. The high word is 1 only for
    // the window menu itself, so it is 0 here although the popup hangs in that menu.
    EXPECT_EQ(popups[1].lParam, MAKELPARAM(6, 0));
    // WM_MENUSELECT: the popup item names its popup, keyboard selections
    // carry no MF_MOUSESELECT, and the close sends 0xFFFF with no menu.
    bool sawPopup = false, sawPlay = false;
    for (const Seen& s : Only(WM_MENUSELECT)) {
        if (s.wParam == play.v) {
            sawPopup = true;
            // The high word of lParam is the menu that contains the item, the low word its flags.
            EXPECT_EQ(HIWORD(s.lParam), sys.v);
            EXPECT_EQ(LOWORD(s.lParam) & (MF_POPUP | MF_SYSMENU | MF_MOUSESELECT), MF_POPUP | MF_SYSMENU);
        }
        if (s.wParam == 101) {
            sawPlay = true;
            EXPECT_EQ(HIWORD(s.lParam), play.v);
            // MF_SYSMENU stays set for items of a popup inside the window menu. MF_POPUP is absent
            // because this item is a command.
            EXPECT_EQ(LOWORD(s.lParam) & (MF_POPUP | MF_SYSMENU | MF_MOUSESELECT), MF_SYSMENU);
        }
    }
    EXPECT_TRUE(sawPopup);
    EXPECT_TRUE(sawPlay);
    ASSERT_FALSE(Only(WM_MENUSELECT).empty());
    EXPECT_EQ(Only(WM_MENUSELECT).back().wParam, 0);
    EXPECT_EQ(Only(WM_MENUSELECT).back().lParam, MAKELPARAM(0xFFFF, 0));

    // The grayed item's letter chooses nothing; the menu stays open until
    // Escape has closed both levels.
    Log().clear();
    // The dump has to come before the Escapes, as it can only show levels that are still open.
    Run("key alt+SPACE\nkey Y\nkey U\n" + DumpLine() + "\nkey ESCAPE\nkey ESCAPE");
    EXPECT_TRUE(Commands().empty());
    auto dump = ReadDump();
    const json_lite::Value* cascade = MenuWindow(dump, 6);
    ASSERT_TRUE(cascade) << "the popup was still open";
    EXPECT_TRUE((*cascade)["popup"][1]["grayed"].b);
    EXPECT_FALSE(FindWindow("#32768", nullptr)) << "Escape twice closed everything";

    // Arrows: down skips the separator to the popup, Right opens it on its
    // first item, Up from there wraps to the last item, Enter chooses it.
    Log().clear();
    // The menu opens with its first item selected. Five times Down goes through positions 1, 2, 3
    // and 4 and past the separator at 5 to the popup at 6. In the popup, Up goes from position 0
    // to 5, which is Exit, command 113.
    Run("key alt+SPACE\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey RIGHT\nkey UP\nkey ENTER");
    cmds = Commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, 113);
    // And Up from the first item of the window menu wraps to its last,
    // Switch To, which is offered grayed: Enter chooses nothing.
    Log().clear();
    Run("key alt+SPACE\nkey UP\nkey ENTER\nkey ESCAPE");
    EXPECT_TRUE(Commands().empty());
    auto selects = Only(WM_MENUSELECT);
    ASSERT_GE(selects.size(), 2u);
    // The last message is the one for the close, so the last real selection is the one before it.
    EXPECT_EQ(selects[selects.size() - 2].wParam, SC_TASKLIST);
    EXPECT_TRUE(LOWORD(selects[selects.size() - 2].lParam) & MF_GRAYED);
}

TEST_F(ControlsTest, TheMouseOpensTheWindowMenuCascadesAndChooses) {
    HWND w = MakeTop();
    HMENU sys = GetSystemMenu(w, FALSE);
    HMENU play = InsertPlayPopup(w);
    // Where things are: open, point at the popup, look, close.
    Run(ClickBox(w) + "\n" + DumpLine() + "\nkey ESCAPE");
    // Kept in a variable of its own because level0 and items0 point into it and are used to the
    // end of the test.
    auto dump0 = ReadDump();
    const json_lite::Value* level0 = FindClass(dump0, "#32768");
    ASSERT_TRUE(level0);
    RECT wr;
    GetWindowRect(w, &wr);
    EXPECT_EQ((*level0)["rect"][1].Int(), wr.top + 4 + 18) << "below the window-menu box";
    // Indexed by item position, so 6 is the inserted popup. The window does not move, so the
    // places measured here still hold when later scripts open the menu again.
    const json_lite::Value& items0 = (*level0)["itemRects"];
    Run(ClickBox(w) + "\nmove " + Centre(items0[6]) + "\n" + DumpLine() + "\nkey ESCAPE\nkey ESCAPE");
    auto dump = ReadDump();
    const json_lite::Value* level1 = MenuWindow(dump, 6);
    ASSERT_TRUE(level1) << "the popup cascades when the pointer is on its item";
    EXPECT_GE((*level1)["rect"][0].Int(), (*level0)["rect"][2].Int() - 2) << "to the right";
    EXPECT_NEAR((*level1)["rect"][1].Int(), items0[6][1].Int(), 2);
    const json_lite::Value& items1 = (*level1)["itemRects"];

    Log().clear();
    // The pointer first rests on the popup's item, because the second level must be open before
    // its items can be reached.
    Run(ClickBox(w) + "\nmove " + Centre(items0[6]) + "\nmove " + Centre(items1[0]) + "\nclick " +
        Centre(items1[0]));
    auto cmds = Commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, 101);
    // A choice by mouse carries the screen point of the click in lParam, where a choice by key
    // carries 0. For an item reaching from 120 to 220 the expected x is 170.
    POINT at = MAKEPOINT(cmds[0].lParam);
    EXPECT_EQ(at.x, (items1[0][0].Int() + items1[0][2].Int()) / 2) << "the point of the click";
    std::vector<Seen> selects = Only(WM_MENUSELECT);
    ASSERT_GE(selects.size(), 3u);
    // Opened by mouse, the menu starts with nothing selected, so the first report is already the
    // popup's item, unlike an opening by keys.
    EXPECT_EQ(selects[0].wParam, play.v);
    EXPECT_EQ(LOWORD(selects[0].lParam) & (MF_POPUP | MF_SYSMENU | MF_MOUSESELECT),
              MF_POPUP | MF_SYSMENU | MF_MOUSESELECT);
    EXPECT_EQ(HIWORD(selects[0].lParam), sys.v);
    EXPECT_EQ(selects[1].wParam, 101);
    EXPECT_EQ(LOWORD(selects[1].lParam) & (MF_POPUP | MF_SYSMENU | MF_MOUSESELECT), MF_SYSMENU | MF_MOUSESELECT);
    EXPECT_EQ(HIWORD(selects[1].lParam), play.v);
    EXPECT_EQ(selects.back().lParam, MAKELPARAM(0xFFFF, 0));

    // The checked item reports MF_CHECKED; a grayed one cannot be clicked.
    EnableMenuItem(play, 102, MF_BYCOMMAND | MF_GRAYED);
    Log().clear();
    Run(ClickBox(w) + "\nmove " + Centre(items0[6]) + "\nmove " + Centre(items1[3]) + "\nclick " +
        Centre(items1[1]) + "\nkey ESCAPE\nkey ESCAPE");
    EXPECT_TRUE(Commands().empty());
    // Each report of item 125 overwrites the flag, so the last one decides, and it stays false if
    // the item was never reported.
    bool checkedReported = false;
    for (const Seen& s : Only(WM_MENUSELECT))
        if (s.wParam == 125) checkedReported = (LOWORD(s.lParam) & MF_CHECKED) != 0;
    EXPECT_TRUE(checkedReported);

    // A click outside closes every level and reaches nothing else.
    Log().clear();
    Run(ClickBox(w) + "\nmove " + Centre(items0[6]) + "\nclick 380 110");
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(FindWindow("#32768", nullptr));
    EXPECT_TRUE(Only(WM_LBUTTONDOWN).empty()) << "the closing click is not passed on";
    EXPECT_EQ(Only(WM_MENUSELECT).back().lParam, MAKELPARAM(0xFFFF, 0));

    // A double click on the box closes the window.
    Run(ClickBox(w) + "\nclick " + BoxPoint(w));
    // The wait in ClickBox keeps its click apart from earlier ones, while the second click follows
    // at once and completes the double click. The window is gone after this, so it has to be the
    // last step.
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(ControlsTest, WindowMenuGraysWhatDoesNotApplyAndOpensFromTheIcon) {
    // The style has neither a sizing frame nor a maximise box, which is what grays Size and
    // Maximize.
    HWND w = MakeTop(100, 80, 300, 200, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    HMENU sys = GetSystemMenu(w, FALSE);
    // Reads the flags as the last opening of the menu left them, so a script has to open the menu
    // before the expectations look at it.
    auto grayed = [&](UINT cmd) { return (GetMenuState(sys, cmd, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    Run("key alt+SPACE\nkey ESCAPE");
    EXPECT_TRUE(grayed(SC_RESTORE));
    EXPECT_FALSE(grayed(SC_MOVE));
    EXPECT_TRUE(grayed(SC_SIZE)) << "no sizing frame";
    EXPECT_FALSE(grayed(SC_MINIMIZE));
    EXPECT_TRUE(grayed(SC_MAXIMIZE)) << "no maximise box";
    EXPECT_FALSE(grayed(SC_CLOSE));
    // Restore is grayed, so its letter does nothing; N minimises.
    Run("key alt+SPACE\nkey R\nkey N");
    // The rest needs the window as an icon, so there is no point in going on without it.
    ASSERT_TRUE(IsIconic(w));

    RECT icon;
    GetWindowRect(w, &icon);
    Run("key alt+SPACE\n" + DumpLine() + "\nkey ESCAPE");
    auto dump = ReadDump();
    const json_lite::Value* level0 = FindClass(dump, "#32768");
    ASSERT_TRUE(level0);
    // The menu's bottom edge must not lie below the icon's top edge, so the menu opened upwards.
    EXPECT_LE((*level0)["rect"][3].Int(), icon.top) << "above an icon at the bottom of the screen";
    EXPECT_FALSE(grayed(SC_RESTORE));
    EXPECT_TRUE(grayed(SC_MINIMIZE));
    // The same letter that did nothing on the normal window now restores it.
    Run("key alt+SPACE\nkey R");
    EXPECT_FALSE(IsIconic(w));
}

TEST_F(ControlsTest, TrackPopupMenuSendsCommandsAndLooksLikeAMenu) {
    MakeTop(100, 80, 360, 260);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 40, "&Open\tCtrl+O");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 41, "&Save");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_CHECKED, 42, "Show &Time Remaining\tT");
    AppendMenu(menu, MF_STRING, 43, "E&xit");
    // The window is not kept from MakeTop; the hook gets its handle with the message. The menu is
    // captured by reference and must live as long as right clicks can arrive.
    Hook() = [&](HWND h, UINT m, WPARAM, LPARAM l) -> LRESULT {
        if (m == WM_RBUTTONUP) {
            POINT p = MAKEPOINT(l);
            // The mouse message gives client coordinates, but TrackPopupMenu wants screen
            // coordinates.
            ClientToScreen(h, &p);
            TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, h, nullptr);
            return 0;
        }
        return kPass;
    };
    std::string shot = testing_support::ScreenshotPath("menu_popup.png");
    // Down lands on "&Open", then on the grayed "&Save" (the keyboard may
    // rest on it), then skips the separator to the checked item.
    Run("rclick 200 200\nkey DOWN\nkey DOWN\n" + DumpLine() + "\nshot " + shot + "\nkey DOWN\nkey ENTER");
    auto cmds = Commands(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, 42);
    // The closing message is left out because its low word is 0xFFFF, in which every flag is set,
    // MF_SYSMENU included.
    for (const Seen& s : Only(WM_MENUSELECT))
        if (s.wParam != 0) { EXPECT_FALSE(LOWORD(s.lParam) & MF_SYSMENU); }
    auto dump = ReadDump();
    const json_lite::Value* popup = FindClass(dump, "#32768");
    ASSERT_TRUE(popup);
    // With TPM_LEFTALIGN the popup's top left corner sits on the point that was clicked.
    EXPECT_EQ((*popup)["rect"][0].Int(), 200);
    EXPECT_EQ((*popup)["rect"][1].Int(), 200);

    // The look: white, a black edge, the selection in the highlight colour,
    // grayed text in grey, the text after the tab right-aligned.
    plat::gdi::Surface s;
    ASSERT_TRUE(plat::host::ReadPng(shot, &s));
    const json_lite::Value& rects = (*popup)["itemRects"];
    RECT pr{(*popup)["rect"][0].Int(), (*popup)["rect"][1].Int(), (*popup)["rect"][2].Int(),
            (*popup)["rect"][3].Int()};
    EXPECT_EQ(s.At(pr.left, pr.top + 5), 0x000000u);
    EXPECT_EQ(s.At(pr.right - 1, pr.top + 5), 0x000000u);
    // A spot near the right edge and just under the top of the row, clear of the text, shows the
    // background alone. The shot was taken after two Downs, so row 0 is plain and row 1 is
    // selected.
    EXPECT_EQ(s.At(pr.right - 4, rects[0][1].Int() + 2), 0xFFFFFFu);
    EXPECT_EQ(s.At(pr.right - 4, rects[1][1].Int() + 2), plat::gdi::ToPixel(GetSysColor(COLOR_HIGHLIGHT)))
        << "the selected item";
    // Searches the columns from right to left and returns the first that has a pixel other than
    // white, or -1 for a blank row. It only suits rows that are not selected, since the highlight
    // would count as ink.
    auto rightmostInk = [&](int row) {
        const json_lite::Value& r = rects[row];
        for (int x = r[2].Int() - 1; x > r[0].Int(); --x)
            for (int y = r[1].Int(); y < r[3].Int(); ++y)
                if (s.At(x, y) != 0xFFFFFFu) return x;
        return -1;
    };
    int open = rightmostInk(0), time = rightmostInk(3);
    // Rules out a blank row and ink found only in the label at the left, so the comparison below
    // really is between the texts after the tabs. These are "Ctrl+O" and "T", and ending at the
    // same column despite their lengths means they are right-aligned.
    EXPECT_GT(open, pr.left + 40);
    EXPECT_NEAR(open, time, 2) << "the tab column is right-aligned";
    bool grey = false;
    // Row 1 is both grayed and selected, so the gray text is looked for on the highlight
    // background.
    for (int x = rects[1][0].Int(); x < rects[1][2].Int() && !grey; ++x)
        for (int y = rects[1][1].Int(); y < rects[1][3].Int(); ++y)
            if (s.At(x, y) == plat::gdi::ToPixel(GetSysColor(COLOR_GRAYTEXT))) grey = true;
    EXPECT_TRUE(grey) << "grayed text";
    bool check = false;
    // Looks only at the first 14 columns of the row, to find the mark and not the black text to
    // its right.
    for (int x = rects[3][0].Int(); x < rects[3][0].Int() + 14; ++x)
        for (int y = rects[3][1].Int(); y < rects[3][3].Int(); ++y)
            if (s.At(x, y) == 0x000000u) check = true;
    EXPECT_TRUE(check) << "the check mark left of the text";

    // Escape closes it with no command.
    Log().clear();
    Run("rclick 200 200\nkey ESCAPE");
    EXPECT_TRUE(Commands(WM_COMMAND).empty());
    // The popup was never inserted into a window's menu, so no window frees it.
    DestroyMenu(menu);
}

TEST_F(ControlsTest, ScreenshotOfTheWindowMenuWithACascade) {
    HWND w = MakeTop(60, 40, 360, 240);
    InsertPlayPopup(w);
    std::string shot = testing_support::ScreenshotPath("menu_system_cascade.png");
    // The shot is taken while both levels are open; the two Escapes then close one level each.
    Run("key alt+SPACE\nkey Y\nkey DOWN\nshot " + shot + "\nkey ESCAPE\nkey ESCAPE");
    plat::gdi::Surface s;
    ASSERT_TRUE(plat::host::ReadPng(shot, &s));
    // The picture is of the whole screen and not just of the 360 wide window. How the cascade
    // looks is left to whoever views the file.
    EXPECT_EQ(s.width, 640);
}
