// Message boxes: the answers of keys and clicks for every button set, the
// default caption, modality (the owner, or everything, disabled while the
// box is open), and how a box looks.
#include "controls.h"
#include "gdi/gdi.h"

using namespace controls_test;

namespace {

struct Request {
    HWND owner;
    const char* text = "Something happened.";
    const char* caption = nullptr;
    UINT type = MB_OK;
    HWND focus = HWND();  // given the focus just before the box opens
};
Request request;
int answer = -1;

// The owner opens the box when it gets the key M, as a program would from
// its own message handling.
void OpenOnM() {
    answer = -1;
    Hook() = [](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
        if (m == WM_KEYDOWN && wp == 'M') {
            if (request.focus) SetFocus(request.focus);
            answer = MessageBox(request.owner, request.text, request.caption, request.type);
            return 0;
        }
        return kPass;
    };
}

}  // namespace

TEST_F(ControlsTest, MessageBoxKeysGiveTheAnswersOfTheirButtons) {
    HWND w = MakeTop();
    struct Case {
        UINT type;
        const char* keys;
        int expected;
    } cases[] = {
        {MB_OK, "key ENTER", IDOK},
        {MB_OK, "key ESCAPE", IDOK},
        {MB_OK, "key SPACE", IDOK},
        {MB_OKCANCEL, "key ENTER", IDOK},
        {MB_OKCANCEL, "key ESCAPE", IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, "key ENTER", IDCANCEL},
        {MB_OKCANCEL, "key alt+F4", IDCANCEL},
        {MB_YESNO, "key ESCAPE\nkey alt+F4\nkey N", IDNO},  // no Cancel: Escape and Close do nothing
        {MB_YESNO, "key y", IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, "key ENTER", IDNO},
        {MB_YESNOCANCEL, "key TAB\nkey TAB\nkey ENTER", IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, "key TAB\nkey ENTER", IDYES},  // Tab wraps
        {MB_ABORTRETRYIGNORE, "key I", IDIGNORE},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, "key shift+TAB\nkey SPACE", IDRETRY},
        {MB_RETRYCANCEL, "key alt+R", IDRETRY},
        {MB_RETRYCANCEL, "key RIGHT\nkey ENTER", IDCANCEL},
    };
    OpenOnM();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        request = Request{w, "Question?", "Test", c.type};
        Run(std::string("key M\n") + c.keys);
        EXPECT_EQ(answer, c.expected);
        EXPECT_FALSE(FindWindow("#32770:MessageBox", nullptr)) << "the box is gone";
    }
}

TEST_F(ControlsTest, MessageBoxDisablesItsOwnerAndShowsItsCaptionTextAndButtons) {
    HWND w = MakeTop();
    HWND other = MakeTop(420, 40, 200, 120, WS_OVERLAPPEDWINDOW, "Other");
    SetActiveWindow(w);
    HWND bar = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 16, w, HMENU(1), HINSTANCE(1), nullptr);
    plat::host::RunUntilIdle();
    OpenOnM();
    request = Request{w, "The disc cannot be played.", nullptr, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, bar};
    Run("key M\n" + DumpLine() + "\nkey ESCAPE");
    EXPECT_EQ(answer, IDCANCEL);
    auto dump = ReadDump();
    const json_lite::Value* box = FindClass(dump, "#32770:MessageBox");
    ASSERT_TRUE(box);
    EXPECT_EQ((*box)["text"].s, "Error") << "the caption of a box given none";
    EXPECT_EQ((*box)["message"].s, "The disc cannot be played.");
    ASSERT_EQ((*box)["buttons"].a.size(), 2u);
    EXPECT_EQ((*box)["buttons"][0].s, "OK");
    EXPECT_EQ((*box)["buttons"][1].s, "Cancel");
    EXPECT_EQ((*box)["default"].s, "Cancel");
    EXPECT_EQ((*box)["owner"].Int(), (int)w.v);
    EXPECT_TRUE((*box)["focus"].b);
    // Centred on the screen.
    int l = (*box)["rect"][0].Int(), r = (*box)["rect"][2].Int();
    int t = (*box)["rect"][1].Int(), b = (*box)["rect"][3].Int();
    EXPECT_NEAR(l + r, 640, 1);
    EXPECT_NEAR(t + b, 480, 1);
    for (const auto& win : dump) {
        if (win["hwnd"].Int() == (int)w.v) { EXPECT_FALSE(win["enabled"].b) << "the owner is disabled"; }
        if (win["hwnd"].Int() == (int)other.v) { EXPECT_TRUE(win["enabled"].b) << "other windows are not"; }
    }
    EXPECT_TRUE(IsWindowEnabled(w)) << "and enabled again after";
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), bar) << "the focus comes back to where it was";

    // Without an owner nothing is disabled; a system-modal box disables all.
    SetFocus(w);
    request = Request{HWND(), "No owner.", "Note", MB_OK};
    Run("key M\n" + DumpLine() + "\nkey ENTER");
    EXPECT_EQ(answer, IDOK);
    for (const auto& win : ReadDump())
        if (win["class"].s == "OWNER") { EXPECT_TRUE(win["enabled"].b); }
    request = Request{HWND(), "Everything waits.", "Note", MB_OK | MB_SYSTEMMODAL};
    Run("key M\n" + DumpLine() + "\nkey ENTER");
    EXPECT_EQ(answer, IDOK);
    for (const auto& win : ReadDump())
        if (win["class"].s == "OWNER") { EXPECT_FALSE(win["enabled"].b); }
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_TRUE(IsWindowEnabled(other));
}

TEST_F(ControlsTest, MessageBoxButtonsAnswerClicksAndFollowThePointer) {
    HWND w = MakeTop();
    OpenOnM();
    request = Request{w, "Play the next disc?", "Tamboro", MB_YESNOCANCEL | MB_ICONQUESTION};
    Run("key M\n" + DumpLine() + "\nkey ESCAPE");
    auto dump = ReadDump();
    const json_lite::Value* box = FindClass(dump, "#32770:MessageBox");
    ASSERT_TRUE(box);
    const json_lite::Value& rects = (*box)["buttonRects"];
    ASSERT_EQ(rects.a.size(), 3u);

    Run("key M\nclick " + Centre(rects[1]));
    EXPECT_EQ(answer, IDNO);

    // Pressed on Yes, released off it: nothing; the pressed look shows only
    // while the pointer is on the button.
    std::string pressed = testing_support::ScreenshotPath("msgbox_pressed.png");
    std::string released = root.File("released.png");
    int bx = rects[0][0].Int(), by = rects[0][1].Int();
    Run("key M\ndown " + Centre(rects[0]) + "\nshot " + pressed + "\nmove 5 5\nshot " + released + "\nup 5 5\n" +
        DumpLine() + "\nclick " + Centre(rects[2]));
    EXPECT_EQ(answer, IDCANCEL);
    plat::gdi::Surface a, b;
    ASSERT_TRUE(plat::host::ReadPng(pressed, &a));
    ASSERT_TRUE(plat::host::ReadPng(released, &b));
    // Raised: a white edge inside the black one; pressed: a shadow there.
    uint32_t white = plat::gdi::ToPixel(GetSysColor(COLOR_BTNHIGHLIGHT));
    uint32_t shadow = plat::gdi::ToPixel(GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(b.At(bx + 2, by + 8), white);
    EXPECT_EQ(a.At(bx + 2, by + 8), shadow);
    box = FindClass(ReadDump(), "#32770:MessageBox");
    ASSERT_TRUE(box) << "still open after the release off the button";
}

TEST_F(ControlsTest, ScreenshotOfAMessageBoxWithTheExclamationIcon) {
    HWND w = MakeTop();
    OpenOnM();
    request = Request{HWND(), "The CD-ROM drive could not be opened. Check that a drive is connected and try again.",
                      nullptr, MB_OK | MB_ICONEXCLAMATION};
    std::string shot = testing_support::ScreenshotPath("msgbox_exclamation.png");
    Run("key M\n" + DumpLine() + "\nshot " + shot + "\nkey ENTER");
    EXPECT_EQ(answer, IDOK);
    auto dump = ReadDump();
    const json_lite::Value* box = FindClass(dump, "#32770:MessageBox");
    ASSERT_TRUE(box);
    plat::gdi::Surface s;
    ASSERT_TRUE(plat::host::ReadPng(shot, &s));
    // The icon stands at the top left of the client area, the text beside it.
    int cl = (*box)["client"][0].Int(), ct = (*box)["client"][1].Int();
    int cr = (*box)["client"][2].Int();
    int iconInk = 0, textInk = 0;
    uint32_t back = plat::gdi::ToPixel(GetSysColor(COLOR_WINDOW));
    for (int y = ct + 16; y < ct + 48; ++y) {
        for (int x = cl + 16; x < cl + 48; ++x) iconInk += s.At(x, y) != back;
        for (int x = cl + 64; x < cr - 16; ++x) textInk += s.At(x, y) != back;
    }
    EXPECT_GT(iconInk, 100);
    EXPECT_GT(textInk, 50);
    EXPECT_LT(cr - cl, 640 * 5 / 8 + 40) << "the long text wraps";
    (void)w;
}

namespace {

// `n` characters of words, as a long message reads.
std::string Words(size_t n) {
    static const char* words[] = {"the", "disc", "in", "drive", "could", "not", "be", "read", "because", "its",
                                  "table", "of", "contents", "is", "damaged;"};
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += std::string(s.empty() ? "" : " ") + words[i % std::size(words)];
    return s.substr(0, n);
}

std::string RectText(const json_lite::Value& r) {
    return "[" + std::to_string(r[0].Int()) + "," + std::to_string(r[1].Int()) + "," + std::to_string(r[2].Int()) +
           "," + std::to_string(r[3].Int()) + "]";
}

bool Inside(const json_lite::Value& inner, const json_lite::Value& outer) {
    return inner[0].Int() >= outer[0].Int() && inner[1].Int() >= outer[1].Int() && inner[2].Int() <= outer[2].Int() &&
           inner[3].Int() <= outer[3].Int();
}

}  // namespace

// However long the text, the box fits the screen with its buttons on it:
// it wraps at five eighths of the screen, grows wider before it is too
// tall, and past what the screen holds the text is cut with an ellipsis.
TEST_F(ControlsTest, MessageBoxSizesOverTextLengths) {
    HWND w = MakeTop();
    OpenOnM();
    const int narrow = 640 * 5 / 8 + 40;  // the widest box of text wrapped at five eighths
    struct Case {
        const char* name;
        std::string text;
        UINT type;
        bool wide;  // wider than a box wrapped at five eighths
        bool cut;   // the box shows less than the text
    } cases[] = {
        {"empty", "", MB_OK, false, false},
        {"a line", Words(40), MB_OK | MB_ICONHAND, false, false},
        {"400", Words(400), MB_OKCANCEL | MB_ICONQUESTION, false, false},
        {"900", Words(900), MB_OK | MB_ICONEXCLAMATION, true, false},
        {"1500", Words(1500), MB_OK, true, false},
        {"3000", Words(3000), MB_YESNOCANCEL | MB_ICONEXCLAMATION, true, true},
        {"20000", Words(20000), MB_ABORTRETRYIGNORE, true, true},
        {"lines", [] { std::string s; for (int i = 0; i < 60; ++i) s += "Line " + std::to_string(i) + "\n"; return s; }(),
         MB_OK, false, true},
        {"one long word", std::string(300, 'W'), MB_OK | MB_ICONHAND, false, false},
        {"a longer word", std::string(5000, 'x'), MB_RETRYCANCEL, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request = Request{w, c.text.c_str(), "Sizes", c.type};
        bool keep = std::string(c.name) == "3000";
        std::string shot = keep ? testing_support::ScreenshotPath("msgbox_long_text.png") : root.File("box.png");
        Run("key M\n" + DumpLine() + "\nshot " + shot + "\nkey ESCAPE\nkey ENTER");
        auto dump = ReadDump();
        const json_lite::Value* box = FindClass(dump, "#32770:MessageBox");
        ASSERT_TRUE(box);
        json_lite::Value screen = json_lite::Parse("[0,0,640,480]");
        const json_lite::Value& rect = (*box)["rect"];
        EXPECT_TRUE(Inside(rect, screen)) << RectText(rect);
        EXPECT_EQ(rect[2].Int() - rect[0].Int() > narrow, c.wide) << RectText(rect);
        const json_lite::Value& buttons = (*box)["buttonRects"];
        ASSERT_FALSE(buttons.a.empty());
        for (const auto& b : buttons.a) EXPECT_TRUE(Inside(b, (*box)["client"])) << RectText(b);
        EXPECT_EQ((*box)["message"].s, c.text) << "the program's text as it gave it";
        std::string shown = box->Has("shown") ? (*box)["shown"].s : c.text;  // left out when all of it shows
        if (c.cut) {
            ASSERT_GT(shown.size(), 3u);
            EXPECT_EQ(shown.substr(shown.size() - 3), "...");
            // Cut at the end of a word, the rest left out.
            if (c.text.find(' ') != std::string::npos) {
                EXPECT_EQ(c.text.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
            }
        } else {
            EXPECT_TRUE(shown.find("...") == std::string::npos) << shown;
        }
        // The first button answers a click: it is within reach.
        Run("key M\nclick " + Centre(buttons[0]));
        int first[] = {IDOK, IDOK, IDOK, IDOK, IDOK, IDYES, IDABORT, IDOK, IDOK, IDRETRY};
        EXPECT_EQ(answer, first[&c - cases]);
    }
}
