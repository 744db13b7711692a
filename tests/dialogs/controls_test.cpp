// The controls on their own, in a modeless test dialog fed by the plain
// message loop: edit boxes (limits, upper case, scrolling or not, read-only,
// selection, the editing keys, notifications), list boxes (the selection
// through insertions and deletions, notifications, mouse, keys and wheel,
// scroll bars), push buttons and check boxes under the mouse.
#include "dialogs.h"

using namespace dialogs_test;

namespace {

// Drives the edit boxes, list, buttons and statics of one test dialog and checks both their state
// and the notification codes the dialog receives. SetUp opens the dialog and then empties the
// trace, so CodesOf() reports what happened since the start of the test. The trace keeps growing
// within a test, and later checks count the earlier codes too. Script input goes through Run,
// while direct messages stand for the program's own calls.
class ControlsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        owner = MakeOwner(10, 10, 620, 460);
        dialog = CreateDialog(HINSTANCE(1), "TESTDLG", owner, TestDialogProc);
        ShowWindow(dialog, SW_SHOW);
        plat::host::RunUntilIdle();
        // Drops the notifications of opening the dialog, such as the focus arriving at the first
        // edit box. The tests compare whole code sequences, and these would stand in front of
        // them.
        T() = Trace{};
    }
    HWND Item(int id) { return GetDlgItem(dialog, id); }
    std::string Text(int id) {
        char buffer[256];
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    // EM_GETSEL packs the start into the low word and the end into the high word. Equal values
    // mean a bare caret with nothing selected.
    std::pair<int, int> Selection(int id) {
        DWORD sel = (DWORD)SendDlgItemMessage(dialog, id, EM_GETSEL, 0, 0);
        return {LOWORD(sel), HIWORD(sel)};
    }
    // Takes a new snapshot at each call, so the point fits the present layout.
    std::string Centre(int id) { return CentreOf(Snapshot(), id); }
    // A point inside control `id`, `dx`, `dy` from its top left corner.
    std::string At(int id, int dx, int dy) {
        // Measured from the window's corner, border included, and given in screen coordinates as
        // the script commands expect.
        RECT r;
        GetWindowRect(Item(id), &r);
        return std::to_string(r.left + dx) + " " + std::to_string(r.top + dy);
    }
    int ListCount() { return (int)SendDlgItemMessage(dialog, ID_LIST, LB_GETCOUNT, 0, 0); }
    // With nothing selected LB_GETCURSEL returns LB_ERR, which is the -1 the tests compare with.
    int ListSel() { return (int)SendDlgItemMessage(dialog, ID_LIST, LB_GETCURSEL, 0, 0); }

    HWND owner;
    HWND dialog;
};

}  // namespace

TEST_F(ControlsTest, TypingStopsAtTheLimitAndEveryChangeSendsUpdateThenChange) {
    SetFocus(Item(ID_NAME));
    Run("type abcdefghij");
    EXPECT_EQ(Text(ID_NAME), "abcdefgh");
    std::vector<int> want;
    // The box takes 8 characters: each accepted one sends a pair, 16 codes in all, and the refused
    // i and j send one EN_MAXTEXT each. No focus code comes first, because this box already has
    // the focus when the dialog opens.
    for (int i = 0; i < 8; ++i) want.insert(want.end(), {EN_UPDATE, EN_CHANGE});
    want.insert(want.end(), {EN_MAXTEXT, EN_MAXTEXT});
    std::vector<int> codes = CodesOf(ID_NAME);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes, want);
    // A raised limit lets the text grow; the text scrolls with the caret.
    SendDlgItemMessage(dialog, ID_NAME, EM_LIMITTEXT, 40, 0);
    // Eight characters and 26 more make 34, under the new limit of 40. The refused i and j are not
    // kept anywhere, so k follows h.
    Run("type klmnopqrstuvwxyz0123456789");
    EXPECT_EQ(Text(ID_NAME), "abcdefghklmnopqrstuvwxyz0123456789");
}

TEST_F(ControlsTest, SetTextNotifiesAndUpperCaseEditsConvertEverything) {
    SetDlgItemText(dialog, ID_PATH, "c:\\tambor");
    EXPECT_EQ(Text(ID_PATH), "C:\\TAMBOR");
    // Compared before SetFocus, which would add a focus code to the sequence.
    EXPECT_EQ(CodesOf(ID_PATH), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    SetFocus(Item(ID_PATH));
    // END puts the caret behind the text, so the typing is appended: 9 characters and 4 more make
    // 13.
    Run("key END\ntype \\new");
    EXPECT_EQ(Text(ID_PATH), "C:\\TAMBOR\\NEW");
    EXPECT_EQ(GetWindowTextLength(Item(ID_PATH)), 13);
}

TEST_F(ControlsTest, WithoutAutoScrollTheTextCannotGrowWiderThanTheBox) {
    SetFocus(Item(ID_PATH));
    Run("type wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww");
    std::string text = Text(ID_PATH);
    EXPECT_LT(text.size(), 40u);
    EXPECT_GT(text.size(), 5u);
    // The last characters were refused for want of width, and that is reported with the same code
    // as a full length limit.
    EXPECT_EQ(CodesOf(ID_PATH).back(), EN_MAXTEXT);
    // What was typed fits the box.
    HDC dc = GetDC(Item(ID_PATH));
    // The control's own font has to be selected first; the default font of the DC would give
    // another width. The text was read back from the control, so the capitals it really shows are
    // measured.
    SelectObject(dc, (HFONT)(int)SendMessage(Item(ID_PATH), WM_GETFONT, 0, 0));
    SIZE sz;
    GetTextExtentPoint(dc, text.c_str(), (int)text.size(), &sz);
    ReleaseDC(Item(ID_PATH), dc);
    RECT client;
    GetClientRect(Item(ID_PATH), &client);
    EXPECT_LE(sz.cx, client.right);
}

TEST_F(ControlsTest, ReadOnlyEditsKeepTheirTextUntilMadeWritable) {
    SetFocus(Item(ID_FIXED));
    Run("type xy\nkey BACK\nkey HOME\nkey DELETE");
    EXPECT_EQ(Text(ID_FIXED), "fixed");
    // Refused typing and deleting must send no update, change or limit code; the focus arriving is
    // the one code allowed.
    for (int code : CodesOf(ID_FIXED)) EXPECT_TRUE(code == EN_SETFOCUS) << code;
    // The caret still moves and selects.
    Run("key HOME\nkey shift+RIGHT\nkey shift+RIGHT");
    EXPECT_EQ(Selection(ID_FIXED), (std::pair<int, int>{0, 2}));
    SendDlgItemMessage(dialog, ID_FIXED, EM_SETREADONLY, FALSE, 0);
    // The two selected characters are replaced by the typed one: "fi" becomes "F" and "xed" stays.
    Run("type F");
    EXPECT_EQ(Text(ID_FIXED), "Fxed");
}

TEST_F(ControlsTest, EditingKeysAndSelections) {
    // The 11 characters of "hello world" would not fit the limit of 8 this box starts with.
    SendDlgItemMessage(dialog, ID_NAME, EM_LIMITTEXT, 30, 0);
    SetFocus(Item(ID_NAME));
    // The cases are steps of one session, each starting from the text and selection the step
    // before left behind, so their order matters. In the fourth, Ctrl+Right jumps to the next word
    // at 5 and Shift+End selects up to 8; the fifth then types over that "wor".
    struct Case {
        const char* keys;
        const char* text;
        std::pair<int, int> sel;
    } cases[] = {
        {"type hello world", "hello world", {11, 11}},
        {"key BACK\nkey BACK", "hello wor", {9, 9}},
        {"key HOME\nkey DELETE", "ello wor", {0, 0}},
        {"key ctrl+RIGHT\nkey shift+END", "ello wor", {5, 8}},
        {"type ld", "ello ld", {7, 7}},
        {"key shift+HOME\ntype H", "H", {1, 1}},
        {"key LEFT\nkey RIGHT\nkey RIGHT", "H", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Run(c.keys);
        EXPECT_EQ(Text(ID_NAME), c.text);
        EXPECT_EQ(Selection(ID_NAME), c.sel);
    }
    // EM_SETSEL, with -1 for the end; typing replaces the selection.
    SetDlgItemText(dialog, ID_NAME, "abcdef");
    // Start and end travel in the two words of lParam. The -1 becomes the high word and stands for
    // the end of the text, here 6.
    SendDlgItemMessage(dialog, ID_NAME, EM_SETSEL, 0, MAKELPARAM(2, -1));
    EXPECT_EQ(Selection(ID_NAME), (std::pair<int, int>{2, 6}));
    Run("type Z");
    EXPECT_EQ(Text(ID_NAME), "abZ");
    SendDlgItemMessage(dialog, ID_NAME, EM_SETSEL, 0, MAKELPARAM(0, 1));
    // Replaces the selected "a" just as typing would, giving "xybZ".
    SendDlgItemMessage(dialog, ID_NAME, EM_REPLACESEL, 0, FarPtr("xy"));
    EXPECT_EQ(Text(ID_NAME), "xybZ");
    // A click puts the caret between characters; a drag selects.
    SetDlgItemText(dialog, ID_NAME, "mmmmmmmm");
    // Three pixels in is still nearer the front of the first wide letter than its end, so the
    // caret goes before it.
    Run("click " + At(ID_NAME, 3, 8));
    EXPECT_EQ(Selection(ID_NAME), (std::pair<int, int>{0, 0}));
    RECT r;
    GetClientRect(Item(ID_NAME), &r);
    // The drag runs from the front of the text nearly to the right edge, which must take in all
    // eight letters.
    Run("down " + At(ID_NAME, 3, 8) + "\nmove " + At(ID_NAME, r.right - 2, 8) + "\nup " + At(ID_NAME, r.right - 2, 8));
    EXPECT_EQ(Selection(ID_NAME), (std::pair<int, int>{0, 8}));
}

TEST_F(ControlsTest, FocusNotificationsOfEditsAndLists) {
    // The test relies on the dialog giving its first focus to this box; the codes below start from
    // there.
    ASSERT_EQ(GetFocus(), Item(ID_NAME));
    SetFocus(Item(ID_LIST));
    SetFocus(Item(ID_PATH));
    // One code here shows that the EN_SETFOCUS of the opening was dropped by SetUp.
    EXPECT_EQ(CodesOf(ID_NAME), (std::vector<int>{EN_KILLFOCUS}));
    EXPECT_EQ(CodesOf(ID_LIST), (std::vector<int>{LBN_SETFOCUS, LBN_KILLFOCUS}));
    EXPECT_EQ(CodesOf(ID_PATH), (std::vector<int>{EN_SETFOCUS}));
}

TEST_F(ControlsTest, TheListSelectionFollowsInsertionsAndDeletions) {
    HWND list = Item(ID_LIST);
    ASSERT_EQ(ListCount(), 12);
    ASSERT_EQ(ListSel(), 3);
    // Each row works on the list the row before it left. Inserting and adding return the new
    // item's index, while deleting returns the number of items left: the first deletion takes 15
    // items to 14 and moves the selection from 4 to 3.
    struct Case {
        UINT message;
        int index;
        const char* text;
        LRESULT result;
        int sel;
        int count;
    } cases[] = {
        {LB_INSERTSTRING, 0, "Intro", 0, 4, 13},         // before the selection: it moves down
        {LB_INSERTSTRING, 10, "Middle", 10, 4, 14},      // after it: it stays
        {LB_INSERTSTRING, -1, "Last", 14, 4, 15},        // -1 appends
        {LB_INSERTSTRING, 99, "Nowhere", LB_ERR, 4, 15},
        {LB_DELETESTRING, 0, nullptr, 14, 3, 14},        // before it: it moves up
        {LB_DELETESTRING, 5, nullptr, 13, 3, 13},        // after it: it stays
        {LB_DELETESTRING, 3, nullptr, 12, -1, 12},       // the selected item: no selection
        {LB_DELETESTRING, 12, nullptr, LB_ERR, -1, 12},
        {LB_SETCURSEL, 11, nullptr, 11, 11, 12},
        {LB_SETCURSEL, (int)(WORD)-1, nullptr, LB_ERR, -1, 12},  // -1 removes the selection
        {LB_SETCURSEL, 12, nullptr, LB_ERR, -1, 12},
        {LB_ADDSTRING, 0, "Added", 12, -1, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " " + std::to_string(c.index));
        // Rows without a text pass 0 in lParam. The index is widened to WPARAM, so -1 keeps its
        // meaning of "at the end".
        LRESULT r = SendMessage(list, c.message, (WPARAM)c.index, c.text ? FarPtr(c.text) : 0);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(ListSel(), c.sel);
        EXPECT_EQ(ListCount(), c.count);
    }
    char text[64];
    // The return value is the length of the text copied, without the terminator. Index 12 is the
    // last of the 13 items, and 13 below is the first one out of range.
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 12, FarPtr(text)), 5);
    EXPECT_STREQ(text, "Added");
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 0, 0), 7);  // "Track 1"
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 13, FarPtr(text)), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 13, 0), LB_ERR);
    // Selects an item first, so that the -1 below shows that emptying the list also drops the
    // selection.
    SendMessage(list, LB_SETCURSEL, 2, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(ListCount(), 0);
    EXPECT_EQ(ListSel(), -1);
    // The program's own changes send no notifications.
    EXPECT_TRUE(CodesOf(ID_LIST).empty());
}

TEST_F(ControlsTest, TheUserSelectsWithTheMouseKeysAndLettersAndTheParentHears) {
    HWND list = Item(ID_LIST);
    int h = (int)SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(h, 0);
    // Aims at the middle of a row, one and a half row heights down, which works while the list is
    // scrolled to its top.
    Run("click " + At(ID_LIST, 20, h * 1 + h / 2));  // the second row
    EXPECT_EQ(ListSel(), 1);
    EXPECT_EQ(GetFocus(), list);
    Run("key DOWN\nkey DOWN");
    EXPECT_EQ(ListSel(), 3);
    Run("key END");
    EXPECT_EQ(ListSel(), 11);
    EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0) << "the list scrolled to show the selection";
    Run("key HOME");
    EXPECT_EQ(ListSel(), 0);
    Run("key HOME");  // no change: no notification
    // The search starts after the selected item, so it finds item 1 although item 0 starts with T
    // as well.
    Run("type T");    // the next item starting with T
    EXPECT_EQ(ListSel(), 1);
    Run("wait 600\nclick " + At(ID_LIST, 20, h / 2) + "\nclick " + At(ID_LIST, 20, h / 2));
    EXPECT_EQ(ListSel(), 0);
    std::vector<int> codes;
    for (int c : CodesOf(ID_LIST))
        if (c == LBN_SELCHANGE || c == LBN_DBLCLK) codes.push_back(c);
    // Seven changes: the first click, two DOWN, END, HOME, the letter and the later click on the
    // top row. The second HOME adds none, and the second click on the same row comes as a double
    // click without another change.
    EXPECT_EQ(codes, (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE,
                                       LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_DBLCLK}));
}

TEST_F(ControlsTest, ListsScrollByBarWheelAndKeysAndShowBarsOnlyWhenNeeded) {
    HWND list = Item(ID_LIST);
    // The bars are child windows of the list, so those in use are found by walking its children
    // and keeping the visible ones. It is called again after the content changes, since a
    // different bar may then show.
    auto bars = [&] {
        std::vector<HWND> shown;
        for (HWND c = GetWindow(list, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c)) shown.push_back(c);
        return shown;
    };
    // Twelve short items: only the vertical bar.
    ASSERT_EQ(bars().size(), 1u);
    HWND vbar = bars()[0];
    RECT br, lr;
    GetWindowRect(vbar, &br);
    GetWindowRect(list, &lr);
    EXPECT_EQ(br.right, lr.right) << "the bar lies over the list's border";
    int maxTop = 0, minTop = 0;
    GetScrollRange(vbar, SB_CTL, &minTop, &maxTop);
    EXPECT_GT(maxTop, 0);
    // The bar's lower arrow scrolls a row; the wheel three a notch.
    Run("click " + std::to_string((br.left + br.right) / 2) + " " + std::to_string(br.bottom - 4));
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(vbar, SB_CTL), 1);
    SetFocus(list);
    // The wheel is fed in directly, not by a script, so the loop has to run before the result
    // shows. One notch down takes the top row from 1 to 4, or to the last possible top row if that
    // comes sooner.
    plat::user::MouseWheel(lr.left + 5, lr.top + 5, -120);
    plat::host::RunUntilIdle();
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), std::min(4, maxTop));
    // Two notches up ask for six rows, more than there are above, so the list stops at the top.
    plat::user::MouseWheel(lr.left + 5, lr.top + 5, 240);
    plat::host::RunUntilIdle();
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
    // A long item brings the horizontal bar; few items take the vertical away.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    SendMessage(list, LB_ADDSTRING, 0, FarPtr("A very long track name that does not fit in the list"));
    ASSERT_EQ(bars().size(), 1u);
    HWND hbar = bars()[0];
    GetWindowRect(hbar, &br);
    EXPECT_GT(br.right - br.left, br.bottom - br.top) << "horizontal";
    int hmax = 0, hmin = 0;
    GetScrollRange(hbar, SB_CTL, &hmin, &hmax);
    EXPECT_GT(hmax, 0);
    EXPECT_TRUE(CodesOf(ID_LIST).size() <= 2u);
}

TEST_F(ControlsTest, APushButtonClicksOnlyWhenReleasedOverItselfAndSpacePressesIt) {
    RECT r;
    GetWindowRect(Item(ID_APPLY), &r);
    std::string inside = At(ID_APPLY, 10, 6);
    std::string outside = std::to_string(r.right + 30) + " " + std::to_string(r.bottom + 30);
    // Pressed inside and released outside: no click is sent, though the press has already moved
    // the focus.
    Run("down " + inside + "\nmove " + outside + "\nup " + outside);
    EXPECT_TRUE(CodesOf(ID_APPLY).empty());
    EXPECT_EQ(GetFocus(), Item(ID_APPLY)) << "the press took the focus";
    // Leaving and coming back before the release still counts as a click, and as exactly one.
    Run("down " + inside + "\nmove " + outside + "\nmove " + inside + "\nup " + inside);
    EXPECT_EQ(CodesOf(ID_APPLY), std::vector<int>{BN_CLICKED});
    // Works without a new click because the button kept the focus from the first press.
    Run("key SPACE");
    EXPECT_EQ(CodesOf(ID_APPLY).size(), 2u);
    // Disabled, it takes nothing.
    EnableWindow(Item(ID_APPLY), FALSE);
    Run("click " + inside);
    // Still the two codes from before, so the click on the disabled button added none.
    EXPECT_EQ(CodesOf(ID_APPLY).size(), 2u);
}

TEST_F(ControlsTest, CheckBoxesToggleAndDragsOffThemChangeNothing) {
    std::string inside = At(ID_LOUD, 4, 6);
    Run("click " + inside);
    EXPECT_EQ(IsDlgButtonChecked(dialog, ID_LOUD), 1u);
    Run("click " + inside);
    EXPECT_EQ(IsDlgButtonChecked(dialog, ID_LOUD), 0u);
    // The release far from the box leaves both the check mark and the codes as they were.
    Run("down " + inside + "\nmove 5 5\nup 5 5");
    EXPECT_EQ(IsDlgButtonChecked(dialog, ID_LOUD), 0u);
    // Checked before the last press and release, which end over the box.
    EXPECT_EQ(CodesOf(ID_LOUD), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
    // BM_GETSTATE shows the pressed look while the mouse holds it.
    Run("down " + inside);
    // The mouse stays down from one Run to the next, so the state can be asked for in between. The
    // mask picks the pressed bit out of a value that carries the check state too.
    EXPECT_TRUE(SendMessage(Item(ID_LOUD), BM_GETSTATE, 0, 0) & BST_PUSHED);
    Run("up " + inside);
    EXPECT_FALSE(SendMessage(Item(ID_LOUD), BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(ControlsTest, StaticsShowTheirTextAndIcon) {
    SetDlgItemText(dialog, ID_CENTRED, "Changed");
    EXPECT_EQ(Text(ID_CENTRED), "Changed");
    EXPECT_TRUE(SendDlgItemMessage(dialog, ID_ICON, STM_GETICON, 0, 0));
    EXPECT_EQ(SendDlgItemMessage(dialog, ID_CENTRED, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // The new text must be painted before its pixels are read.
    plat::host::RunUntilIdle();
    // The text is drawn centred: ink in the middle of the control, none at its edges.
    RECT r;
    GetWindowRect(Item(ID_CENTRED), &r);
    int ink = 0, edge = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (plat::host::ScreenPixel(x, y) != 0x000000) continue;
            // Black pixels in the outer four columns on either side count as edge, the rest as
            // ink. Text that was not centred could reach those columns, and the ink count guards
            // against a control that drew nothing.
            if (x < r.left + 4 || x >= r.right - 4) ++edge;
            else ++ink;
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(edge, 0);
}
