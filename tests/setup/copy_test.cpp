// The copy panel and the copy, in the test process on the headless host:
// the panel's pixels at both screen sizes, the paths and the bar as the
// copy draws them, dates kept, an existing copy replaced, an empty list of
// bytes, and a failed read leaving the empty panel for a repaint.
#include <sys/stat.h>

#include "kernel/kernel.h"
#include "setup_fixture.h"

using namespace setup_test;
using testing_support::ReadFile;

namespace {

constexpr uint32_t kGrey = 0xC0C0C0, kWhite = 0xFFFFFF, kBlack = 0x000000, kBlue = 0x0000FF, kGreen = 0x00FF00;

struct Panel {
    int w, h;
    RECT panel, bar;
};
const Panel kPanels[] = {
    {640, 480, {96, 168, 544, 312}, {106, 269, 534, 298}},
    {800, 600, {120, 210, 680, 390}, {130, 347, 670, 376}},
};

int Count(const RECT& r, uint32_t color) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += ClientPixel(x, y) == color;
    return n;
}

// The rightmost x in `r` holding `color`, or -1.
int Rightmost(const RECT& r, uint32_t color) {
    for (int x = r.right - 1; x >= r.left; --x)
        for (int y = r.top; y < r.bottom; ++y)
            if (ClientPixel(x, y) == color) return x;
    return -1;
}

class CopyPanel : public SetupTest, public ::testing::WithParamInterface<Panel> {};

TEST_P(CopyPanel, IsDrawnWhereTheScreenSizeSays) {
    const Panel& p = GetParam();
    Open(p.w, p.h);
    DrawPanel();
    const RECT& r = p.panel;
    EXPECT_EQ(ClientPixel(r.left, r.top + 30), kBlack) << "outline";
    EXPECT_EQ(ClientPixel(r.right - 1, r.top + 30), kBlack);
    EXPECT_EQ(ClientPixel(r.right, r.top + 30), 0x000080u) << "the window past the panel";
    EXPECT_EQ(ClientPixel(r.left + 8, r.top + 40), kGrey);
    EXPECT_GT(Count(RECT{r.left + 7, r.top + 17, r.left + 80, r.top + 32}, kBlack), 20) << "Copying From :";
    EXPECT_GT(Count(RECT{r.left + 7, r.top + 67, r.left + 80, r.top + 82}, kBlack), 20) << "Copying To :";
    // The etched rule, white under black, from left + 3 to right - 4.
    for (int x : {int(r.left + 3), int(r.right - 4)}) {
        EXPECT_EQ(ClientPixel(x, r.bottom - 56), kWhite) << x;
        EXPECT_EQ(ClientPixel(x, r.bottom - 57), kBlack) << x;
    }
    EXPECT_NE(ClientPixel(r.right - 3, r.bottom - 56), kWhite) << "the rule ends before right - 3";
    // The empty bar, sunken and white; the installer's white line up the
    // right edge reaches the row under the top edge.
    const RECT& b = p.bar;
    EXPECT_EQ(ClientPixel((b.left + b.right) / 2, (b.top + b.bottom) / 2), kWhite);
    EXPECT_EQ(ClientPixel(b.left, b.top + 5), kBlack);
    EXPECT_EQ(ClientPixel(b.right - 1, b.top + 1), kWhite);
    EXPECT_EQ(ClientPixel(b.right - 1, b.top), kBlack);
    EXPECT_EQ(ClientPixel(b.right, b.top + 5), kGrey) << "the bar ends at right - 1";
}

INSTANTIATE_TEST_SUITE_P(Screens, CopyPanel, ::testing::ValuesIn(kPanels),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

class Copy : public SetupTest {};

TEST_F(Copy, CopiesWithDatesAndDrawsPathsAndTheFullBar) {
    Open();
    std::string big(100000, 'b');
    Disk({{"LONGNAME.DAT", big}, {"B.D", "tiny"}});
    SetDate(root.File("drive_c/DISK/LONGNAME.DAT"));
    SetDate(root.File("drive_c/DISK/B.D"));
    testing_support::WriteFile(root.File("drive_c/DEST/B.D"), "an older and longer copy");
    DrawPanel();
    RunWith([] { EXPECT_EQ(CopyFiles(), 1); });
    EXPECT_EQ(copyPanelShown, 0);

    EXPECT_EQ(ReadFile(root.File("drive_c/DEST/LONGNAME.DAT")), big);
    EXPECT_EQ(ReadFile(root.File("drive_c/DEST/B.D")), "tiny") << "replaced, not appended to";
    struct stat a, b;
    for (const char* name : {"LONGNAME.DAT", "B.D"}) {
        stat(root.File(std::string("drive_c/DISK/") + name).c_str(), &a);
        stat(root.File(std::string("drive_c/DEST/") + name).c_str(), &b);
        EXPECT_EQ(a.st_mtime, b.st_mtime) << name;
    }

    // The second file's paths, in blue; nothing left of the first file's
    // longer ones.
    const RECT& r = kPanels[0].panel;
    RECT fromRow{r.left + 7, r.top + 17, r.right - 3, r.top + 32};
    RECT toRow{r.left + 7, r.top + 67, r.right - 3, r.top + 82};
    EXPECT_GT(Count(fromRow, kBlue), 30);
    EXPECT_GT(Count(toRow, kBlue), 30);
    int shortEnd = Rightmost(fromRow, kBlue);

    // The bar: filled to one pixel beyond its right edge, 100 in green.
    const RECT& bar = kPanels[0].bar;
    int mid = (bar.top + bar.bottom) / 2;
    EXPECT_EQ(ClientPixel(bar.left + 10, mid), kGrey);
    EXPECT_EQ(ClientPixel(bar.right - 10, mid), kGrey);
    EXPECT_EQ(ClientPixel(bar.right, mid), kBlack) << "the fill's edge past the bar";
    EXPECT_GT(Count(bar, kGreen), 20);
    int green = Rightmost(bar, kGreen), greenLeft = bar.right;
    for (int x = bar.left; x < bar.right && greenLeft == bar.right; ++x)
        for (int y = bar.top; y < bar.bottom; ++y)
            if (ClientPixel(x, y) == kGreen) greenLeft = x;
    EXPECT_NEAR((greenLeft + green) / 2, (bar.left + bar.right) / 2, 3) << "centred";

    // The same copy of the long name alone reaches further right.
    Disk({{"LONGNAME.DAT", big}});
    DrawPanel();
    RunWith([] { EXPECT_EQ(CopyFiles(), 1); });
    EXPECT_GT(Rightmost(fromRow, kBlue), shortEnd + 20);
}

TEST_F(Copy, EmptyFilesFillTheBarToOneHundred) {
    Open();
    Disk({{"EMPTY1.DAT", ""}, {"EMPTY2.DAT", ""}});
    DrawPanel();
    RunWith([] { EXPECT_EQ(CopyFiles(), 1); });
    const RECT& bar = kPanels[0].bar;
    EXPECT_EQ(ClientPixel(bar.right - 10, (bar.top + bar.bottom) / 2), kGrey);
    EXPECT_GT(Count(bar, kGreen), 20);
    EXPECT_TRUE(std::filesystem::exists(root.File("drive_c/DEST/EMPTY2.DAT")));
}

// A failed read is the warning, and the panel stays to be painted again
// empty while the box is up.
TEST_F(Copy, AFailedReadIsReportedAndThePanelStays) {
    Open();
    Disk({{"A.DAT", std::string(70000, 'a')}});
    int reads = 0;
    plat::SetFileReadHook([&](HFILE) { return ++reads == 2; });
    DrawPanel();
    RunWith(
        [] {
            EXPECT_EQ(CopyFiles(), 0);
            EXPECT_EQ(copyPanelShown, 1);
        },
        "wait 10\ndump " + root.File("warning.json") + "\nkey ENTER\n");
    plat::SetFileReadHook(nullptr);
    std::string dump = ReadFile(root.File("warning.json"));
    EXPECT_NE(dump.find("\"message\":\"Unable to open file in setup disk.\""), std::string::npos) << dump;
    InvalidateRect(setupWindow, nullptr, TRUE);
    plat::host::RunUntilIdle();
    const RECT& bar = kPanels[0].bar;
    EXPECT_EQ(ClientPixel(bar.left + 10, (bar.top + bar.bottom) / 2), kWhite) << "the empty bar again";
    EXPECT_EQ(ClientPixel(kPanels[0].panel.left + 8, kPanels[0].panel.top + 40), kGrey);
}

// Every missing level is made; the current directory stays where it was,
// so a relative path is made where it says.
TEST_F(Copy, MakeDirectoriesMakesEveryLevelAndLeavesTheCurrentDirectory) {
    Open();
    std::filesystem::create_directories(root.File("drive_c/BASE"));
    ASSERT_EQ(_chdir("C:\\BASE"), 0);
    char before[128], after[128];
    _getcwd(before, sizeof before);
    struct Case {
        const char* path;
        int result;
        const char* made;
    } cases[] = {
        {"C:\\ONE\\TWO\\THREE\\", 1, "drive_c/ONE/TWO/THREE"},
        {"C:\\ONE\\TWO", 1, "drive_c/ONE/TWO"},
        {"C:\\D1\\\\D2\\\\", 1, "drive_c/D1/D2"},
        {"REL\\SUB\\", 1, "drive_c/BASE/REL/SUB"},
        {"\\ROOTED\\X", 1, "drive_c/ROOTED/X"},
        {"C:\\", 1, "drive_c"},
        {"Q:\\NODRIVE\\", 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeDirectories(c.path), c.result) << c.path;
        if (c.made) {
            EXPECT_TRUE(std::filesystem::is_directory(root.File(c.made))) << c.path;
        }
        _getcwd(after, sizeof after);
        EXPECT_STREQ(after, before) << c.path;
    }
    testing_support::WriteFile(root.File("drive_c/AFILE"), "x");
    EXPECT_EQ(MakeDirectories("C:\\AFILE\\SUB\\"), 0) << "a file in the way";
}

// The dialog's check box shows its whole text (its square, the gap, the
// text in the dialog's font) and stays clear of Continue.
TEST_F(Copy, TheCheckBoxShowsItsWholeText) {
    Open();
    HWND dialog = CreateDialog(appInstance, STARTUP_TEMPLATE, setupWindow, StartupDialog);
    ASSERT_TRUE(dialog);
    HWND box = GetDlgItem(dialog, IDC_CREATE_GROUP);
    RECT client, boxRect, continueRect;
    GetClientRect(box, &client);
    GetWindowRect(box, &boxRect);
    GetWindowRect(GetDlgItem(dialog, IDC_CONTINUE), &continueRect);
    char text[64];
    GetWindowText(box, text, sizeof text);
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, HFONT((uint16_t)SendMessage(box, WM_GETFONT, 0, 0)));
    int width = LOWORD(GetTextExtent(dc, text, (int)std::strlen(text)));
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    EXPECT_STREQ(text, "Create Progman Group");
    EXPECT_LE(13 + 4 + width, client.right) << "the square, the gap and the text";
    EXPECT_LE(boxRect.right, continueRect.left);
    DestroyWindow(dialog);
}

TEST(PlainFileName, AcceptsDosNamesOnly) {
    for (const char* good : {"TAMBORO.EXE", "A", "A.B", "12345678.123", "HELP_1.HLP", "A-B~C.$$$"})
        EXPECT_TRUE(IsPlainFileName(good)) << good;
    for (const char* bad : {"", ".", "..", ".EXE", "A.", "123456789.A", "A.1234", "A.B.C", "..\\X", "A\\B", "A/B",
                            "C:X", "A B", "A*.EXE", "A?", "\x01X"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST(TrimAndDirectories, BlanksGoAndTheDialogRefusesWhatBreaksCommands) {
    struct Case {
        const char* in;
        const char* out;
    } trims[] = {{"  C:\\A  ", "C:\\A"}, {"   ", ""}, {"", ""}, {"\tX\t", "X"}, {"A B", "A B"}};
    for (const Case& c : trims) {
        char buffer[32];
        std::strcpy(buffer, c.in);
        TrimBlanks(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
    EXPECT_TRUE(IsAcceptableDirectory("C:\\TAMBORO\\SUB.1"));
    for (const char* bad : {"C:\\A,B", "C:\\A(", "C:\\A)", "C:\\[A]", "C:\\\"A\"", "C:\\A B", "C:\\A\tB"})
        EXPECT_FALSE(IsAcceptableDirectory(bad)) << bad;
}

}  // namespace
