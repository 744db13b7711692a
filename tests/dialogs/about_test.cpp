// The player's About dialog, opened as the command handler opens it (the
// "ABOUT" template of the player's resources, the main window as owner):
// what it shows, and that OK, Enter, Space, Escape and the window menu's
// Close each end it with 1.
#include <ctl3d.h>

#include "dialogs.h"
#include "gdi/gdi.h"
#include "volume/about.h"

using namespace dialogs_test;

namespace {

// Opens the About dialog over an owner window and drives it by script. Open() runs it modally and
// returns its result, so each script must end with something that closes the dialog. A test that
// looks at the dialog puts DumpLine() before that closing key and calls ReadDump() after Open()
// has returned. The last test creates the dialog modeless instead, so that it can query the live
// window.
class AboutTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        owner = MakeOwner(60, 60, 493, 257, "Tamboro");
    }
    int Open(const std::string& script) { return RunDialog(owner, owner, script, ABOUT_TEMPLATE, AboutDialog); }
    std::string DumpLine() { return "dump " + root.File("about.json"); }
    std::vector<json_lite::Value> ReadDump() {
        return json_lite::ParseLines(testing_support::ReadFile(root.File("about.json")));
    }
    HWND owner;
};

}  // namespace

TEST_F(AboutTest, ShowsTheVersionBetweenTwoIconsWithTheFocusOnOk) {
    // The dump is written while the dialog is up, before Escape closes it, so the checks below
    // describe the open dialog.
    EXPECT_EQ(Open(DumpLine() + "\nkey ESCAPE"), 1);
    auto dump = ReadDump();
    const json_lite::Value* dialog = nullptr;
    // The pointer leads into dump, which therefore has to stay unchanged while dialog is in use.
    for (const auto& w : dump)
        if (w["class"].s == "#32770") dialog = &w;
    ASSERT_TRUE(dialog);
    EXPECT_EQ((*dialog)["text"].s, "CD PLAYER");
    EXPECT_EQ((*dialog)["owner"].Int(), (int)owner.v);
    const json_lite::Value& ok = *Control(dump, IDC_ABOUT_OK);
    EXPECT_EQ(ok["text"].s, "OK");
    EXPECT_TRUE(ok["focus"].b);
    EXPECT_TRUE(ok["default"].b);
    EXPECT_EQ((*Control(dump, IDC_ABOUT_VERSION))["text"].s, "Version 1.1  Tamboro");
    const auto& left = (*Control(dump, IDC_ABOUT_ICON_LEFT))["rect"];
    const auto& right = (*Control(dump, IDC_ABOUT_ICON_RIGHT))["rect"];
    const auto& version = (*Control(dump, IDC_ABOUT_VERSION))["rect"];
    EXPECT_EQ(left[2].Int() - left[0].Int(), 32);
    EXPECT_LT(left[2].Int(), version[0].Int());
    EXPECT_GT(right[0].Int(), version[2].Int());
    EXPECT_EQ(left[1].Int(), right[1].Int());
    // The rule above the button runs across the whole dialog.
    const auto& rule = (*Control(dump, IDC_ABOUT_RULE))["rect"];
    const auto& client = (*dialog)["client"];
    EXPECT_EQ(rule[0].Int(), client[0].Int());
    // The right end may fall up to 8 pixels short of the client edge, while the left end must
    // match exactly.
    EXPECT_GE(rule[2].Int(), client[2].Int() - 8);
    EXPECT_LT(rule[3].Int(), ok["rect"][1].Int());
    // Starts as true so that a dump without the owner fails the check below.
    bool ownerEnabled = true;
    for (const auto& w : dump)
        if (w["hwnd"].Int() == (int)owner.v) ownerEnabled = w["enabled"].b;
    EXPECT_FALSE(ownerEnabled) << "the main window is disabled while About is open";
}

TEST_F(AboutTest, EveryWayOutEndsItWithOne) {
    // Where the OK button is, from a first opening.
    Open(DumpLine() + "\nkey ESCAPE");
    auto dump = ReadDump();
    const auto& r = (*Control(dump, IDC_ABOUT_OK))["rect"];
    // The middle of the button in screen pixels, written as the click command takes it. It holds
    // for the later openings because the owner stays where it is.
    std::string ok = std::to_string((r[0].Int() + r[2].Int()) / 2) + " " + std::to_string((r[1].Int() + r[3].Int()) / 2);
    // Counted after one complete opening, so that anything created once at first use and then kept
    // is already in the numbers. Six more openings must leave both counts as they were.
    const int objects = plat::gdi::LiveObjectCount(), dcs = plat::gdi::LiveDCCount();
    // The last script opens the window menu with Alt+Space and picks Close by its letter.
    for (const std::string& script : {std::string("click ") + ok, std::string("key ENTER"), std::string("key SPACE"),
                                      std::string("key ESCAPE"), std::string("key alt+F4"),
                                      std::string("key alt+SPACE\nkey C")}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(Open(script), 1);
        // The window must be gone and the owner enabled again after each round, or the next
        // opening would start from a different state.
        EXPECT_FALSE(FindWindow("#32770", nullptr));
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects) << "the dialog's font and brushes are gone";
    EXPECT_EQ(plat::gdi::LiveDCCount(), dcs);
}

TEST_F(AboutTest, ScreenshotWithTheThreeDimensionalLook) {
    // Registration and automatic subclassing come before CreateDialog, so that they are in force
    // while the dialog and its controls are created. The dialog is destroyed before the library is
    // unregistered.
    Ctl3dRegister(HINSTANCE(1));
    Ctl3dAutoSubclass(HINSTANCE(1));
    HWND d = CreateDialog(HINSTANCE(1), ABOUT_TEMPLATE, owner, AboutDialog);
    ASSERT_TRUE(d);
    ShowWindow(d, SW_SHOW);
    // Finishes the painting before the screen is captured.
    plat::host::RunUntilIdle();
    EXPECT_TRUE(SendDlgItemMessage(d, IDC_ABOUT_ICON_LEFT, STM_GETICON, 0, 0)) << "icon 124 is loaded";
    plat::host::Screenshot(testing_support::ScreenshotPath("about_3d.png"));
    DestroyWindow(d);
    Ctl3dUnregister(HINSTANCE(1));
}
