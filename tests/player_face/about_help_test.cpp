// The About dialog and the help from the face: the A key, the "&A" button
// and the Help popup's item all open About, even with no disc, and each way
// of closing it ends it; H opens the help viewer at its contents.
#include "face_fixture.h"

#include "user/user.h"

using namespace face_test;

namespace {

class AboutHelpTest : public FaceTest {
protected:
    // The dump of the windows while the dialog is open, taken by a script
    // line that runs inside the dialog's modal loop.
    std::string OpenAndClose(const std::string& open, const std::string& close) {
        const std::string dump = root.File("open.json");
        Do(open + "\ndump " + dump + "\n" + close + "\n");
        return testing_support::ReadFile(dump);
    }
};

struct Way {
    const char* name;
    const char* open;  // script lines; "@19" clicks face control 19
};

}  // namespace

TEST_F(AboutHelpTest, EveryWayOpensAboutWithoutADiscAndEveryWayClosesIt) {
    Start("", 1);  // warning 3: no disc
    const Way opens[] = {{"letter", "key A"}, {"button", "@19"}, {"menu", "key alt+SPACE\nkey H\nkey A"}};
    const char* closes[] = {"key ESCAPE", "key ENTER", "key alt+SPACE\nkey C"};
    for (const Way& way : opens) {
        for (const char* close : closes) {
            std::string open = way.open;
            if (open == "@19") {
                POINT c = Centre(19);
                open = "click " + At(c.x, c.y);
            }
            std::string dump = OpenAndClose(open, close);
            EXPECT_NE(dump.find("\"text\":\"CD PLAYER\""), std::string::npos) << way.name << " / " << close;
            EXPECT_NE(dump.find("\"text\":\"Version 1.1  Tamboro\""), std::string::npos) << way.name;
            // Closed again, and the main window usable.
            EXPECT_EQ(plat::user::DumpWindows().find("CD PLAYER"), std::string::npos) << way.name << " / " << close;
            EXPECT_TRUE(IsWindowEnabled(mainWindow));
            EXPECT_EQ(focusedControl, 19) << way.name;
        }
    }
}

TEST_F(AboutHelpTest, TheHelpKeyOpensTheHelpAtItsContents) {
    Start(Tracks(3));
    Key("H");
    std::string dump = plat::user::DumpWindows();
    EXPECT_NE(dump.find("\"text\":\"Tamboro Help\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"topic\":\"CONTENTS\""), std::string::npos) << dump;
    EXPECT_EQ(focusedControl, 18);
}
