// How dialogs look: the plain look, the 3-D look of the controls library
// (registration, auto-subclassing, one dialog, colour changes), by pixels,
// and screenshots of both for people to look at.
#include <ctl3d.h>

#include "dialogs.h"

using namespace dialogs_test;

namespace {

class LookTest : public DialogTest {
protected:
    void TearDown() override {
        Ctl3dUnregister(HINSTANCE(1));
        DialogTest::TearDown();
    }
    HWND Open(HWND owner) {
        HWND d = CreateDialog(HINSTANCE(1), "TESTDLG", owner, TestDialogProc);
        ShowWindow(d, SW_SHOW);
        plat::host::RunUntilIdle();
        return d;
    }
    // A pixel from a control's top left corner (-1: just outside it).
    static uint32_t Pixel(HWND control, int dx, int dy) {
        RECT r;
        GetWindowRect(control, &r);
        return plat::host::ScreenPixel(r.left + dx, r.top + dy);
    }
    // From its bottom right corner (0: its last pixel; -1: just outside).
    static uint32_t PixelBR(HWND control, int dx, int dy) {
        RECT r;
        GetWindowRect(control, &r);
        return plat::host::ScreenPixel(r.right - 1 - dx, r.bottom - 1 - dy);
    }
    // A pixel of the dialog's face: the blank end of the "Name:" label.
    static uint32_t Face(HWND d) { return PixelBR(GetDlgItem(d, ID_NAMELABEL), 1, 1); }
};

}  // namespace

TEST_F(LookTest, RegisteredProgramsGetTheThreeDimensionalLook) {
    HWND owner = MakeOwner(10, 10, 620, 460);
    HWND plain = Open(owner);
    EXPECT_EQ(Face(plain), 0xFFFFFFu) << "the plain dialog face is the window colour";
    HWND edit = GetDlgItem(plain, ID_NAME);
    EXPECT_EQ(Pixel(edit, 0, 0), 0x000000u) << "a plain black border";
    EXPECT_EQ(PixelBR(edit, 0, 0), 0x000000u);
    EXPECT_EQ(Pixel(edit, -1, 0), 0xFFFFFFu) << "nothing around it";
    HWND rule = GetDlgItem(plain, ID_RULE);
    EXPECT_EQ(Pixel(rule, 10, 0), 0x000000u);
    EXPECT_EQ(Pixel(rule, 10, 1), 0x000000u);
    DestroyWindow(plain);

    // Registered, but not auto-subclassed: still plain.
    EXPECT_TRUE(Ctl3dRegister(HINSTANCE(1)));
    HWND d = Open(owner);
    EXPECT_EQ(Face(d), 0xFFFFFFu);
    // One dialog on request.
    EXPECT_TRUE(Ctl3dSubclassDlg(d, CTL3D_ALL));
    plat::host::RunUntilIdle();
    EXPECT_EQ(Face(d), 0xC0C0C0u);
    DestroyWindow(d);

    EXPECT_TRUE(Ctl3dAutoSubclass(HINSTANCE(1)));
    d = Open(owner);
    EXPECT_EQ(Face(d), 0xC0C0C0u) << "a grey face";
    edit = GetDlgItem(d, ID_NAME);
    EXPECT_EQ(Pixel(edit, -1, 4), 0x808080u) << "sunken: a shadow outside the edit's top left";
    EXPECT_EQ(Pixel(edit, 0, 4), 0x000000u) << "and black inside it";
    EXPECT_EQ(PixelBR(edit, 0, 4), 0xC0C0C0u) << "light inside at the bottom right";
    EXPECT_EQ(PixelBR(edit, -1, 4), 0xFFFFFFu) << "and white outside it";
    EXPECT_EQ(Pixel(edit, 4, 4), 0xFFFFFFu) << "a white field";
    rule = GetDlgItem(d, ID_RULE);
    EXPECT_EQ(Pixel(rule, 10, 0), 0x808080u) << "the black frame is an etched rule";
    EXPECT_EQ(Pixel(rule, 10, 1), 0xFFFFFFu);
    HWND loud = GetDlgItem(d, ID_LOUD);
    RECT r;
    GetClientRect(loud, &r);
    int boxTop = (r.bottom - 13) / 2;
    EXPECT_EQ(Pixel(loud, 0, boxTop + 5), 0x808080u) << "a sunken check box";
    EXPECT_EQ(Pixel(loud, 1, boxTop + 5), 0x000000u);
    EXPECT_EQ(Pixel(loud, 6, boxTop + 3), 0xFFFFFFu);

    // Colour changes reach the look through Ctl3dColorChange.
    int index = COLOR_BTNFACE;
    COLORREF old = GetSysColor(index);
    COLORREF sand = RGB(200, 180, 140);
    SetSysColors(1, &index, &sand);
    Ctl3dColorChange();
    plat::host::RunUntilIdle();
    EXPECT_EQ(Face(d), 0xC8B48Cu);
    SetSysColors(1, &index, &old);
    Ctl3dColorChange();
    plat::host::RunUntilIdle();
    EXPECT_EQ(Face(d), 0xC0C0C0u);
    DestroyWindow(d);

    // Unregistered, new dialogs are plain again.
    EXPECT_TRUE(Ctl3dUnregister(HINSTANCE(1)));
    d = Open(owner);
    EXPECT_EQ(Face(d), 0xFFFFFFu);
}

TEST_F(LookTest, ScreenshotsOfTheTestDialog) {
    HWND owner = MakeOwner(10, 10, 620, 460);
    for (bool threeD : {false, true}) {
        plat::user::SetAutoSubclass3D(threeD);
        HWND d = CreateDialog(HINSTANCE(1), "TESTDLG", owner, TestDialogProc);
        CheckDlgButton(d, ID_SECOND, 1);
        CheckDlgButton(d, ID_LOUD, 1);
        SetDlgItemText(d, ID_NAME, "Blue");
        SetDlgItemText(d, ID_PATH, "c:\\tambor");
        EnableWindow(GetDlgItem(d, ID_THIRD), FALSE);
        ShowWindow(d, SW_SHOW);
        SendDlgItemMessage(d, ID_NAME, EM_SETSEL, 0, MAKELPARAM(0, -1));
        plat::host::RunUntilIdle();
        plat::host::Screenshot(testing_support::ScreenshotPath(threeD ? "dialog_3d.png" : "dialog_plain.png"));
        DestroyWindow(d);
    }
}
