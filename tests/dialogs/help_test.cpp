// WinHelp and the help viewer: the player's help file opened at its
// contents, links, Back, Contents and the browse buttons, scrolling,
// closing, a missing file, and the file format's context numbers and
// keywords.
#include "dialogs.h"
#include "kernel/kernel.h"

using namespace dialogs_test;

namespace {

// Helpers that read the help viewer through the window dump. Topic() takes a fresh dump and keeps
// it in `page`; LinkTo() and the tests' link checks read that kept copy, so Topic() has to run
// after each page change and before the next LinkTo(). Button() asks the live windows instead and
// needs no dump.
class HelpTest : public DialogTest {
protected:
    // The pointer leads into `dump` itself, so it lasts only as long as that vector is left
    // unchanged.
    const json_lite::Value* Page(const std::vector<json_lite::Value>& dump) {
        for (const auto& w : dump)
            if (w["class"].s == "TamboroHelpPage") return &w;
        return nullptr;
    }
    std::string Topic() {
        auto dump = Snapshot();
        page = dump;
        // Looked up in the member, not the local dump, as later calls do. An empty result means
        // that no help page is in the dump.
        const json_lite::Value* p = Page(page);
        return p ? (*p)["topic"].s : "";
    }
    // The centre of the first link leading to `to`, from the last Topic().
    std::string LinkTo(const std::string& to) {
        const json_lite::Value* p = Page(page);
        if (!p) return "0 0";
        for (const auto& l : (*p)["links"].a)
            if (l["to"].s == to) {
                // The dump gives left, top, right, bottom; a link from 10 to 31 across is clicked
                // at x = (10 + 31) / 2 = 20.
                const auto& r = l["rect"];
                return std::to_string((r[0].Int() + r[2].Int()) / 2) + " " + std::to_string((r[1].Int() + r[3].Int()) / 2);
            }
        return "0 0";
    }
    // The centre of a viewer button on the screen. Index 0 is Contents, 1 Back, 2 << and 3 >>, and
    // the control ids run one higher, 1 to 4.
    std::string Button(int index) {
        HWND frame = FindWindow("MS_WINHELP", nullptr);
        HWND b = GetDlgItem(frame, index + 1);
        RECT r;
        GetWindowRect(b, &r);
        return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    }
    std::vector<json_lite::Value> page;
};

}  // namespace

TEST_F(HelpTest, ThePlayersHelpOpensAtItsContentsAndFollowsLinks) {
    HWND owner = MakeOwner(10, 10, 300, 200);
    EXPECT_TRUE(WinHelp(owner, "TAMBORO.HLP", HELP_CONTENTS, 0));
    plat::host::RunUntilIdle();
    HWND frame = FindWindow("MS_WINHELP", nullptr);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_EQ(GetActiveWindow(), frame);
    char title[64];
    GetWindowText(frame, title, sizeof title);
    EXPECT_STREQ(title, "Tamboro Help");
    EXPECT_EQ(Topic(), "CONTENTS");
    ASSERT_GE((*Page(page))["links"].a.size(), 10u) << "the contents page lists the subjects";
    plat::host::Screenshot(testing_support::ScreenshotPath("help_contents.png"));

    // A link leads to its topic; Back returns; >> and << browse; Contents.
    Run("click " + LinkTo("VOLUME"));
    EXPECT_EQ(Topic(), "VOLUME");
    Run("click " + Button(1));  // Back
    EXPECT_EQ(Topic(), "CONTENTS");
    Run("click " + Button(3));  // >>
    EXPECT_EQ(Topic(), "FACE");
    // Both positions are worked out before the script starts, which suits buttons but not a link
    // on a page still to come.
    Run("click " + Button(3) + "\nclick " + Button(2));  // >> then <<
    EXPECT_EQ(Topic(), "FACE");
    // The link is sought in the FACE page that the Topic() just above stored.
    Run("click " + LinkTo("GRID"));
    EXPECT_EQ(Topic(), "GRID");
    Run("click " + Button(0));  // Contents
    EXPECT_EQ(Topic(), "CONTENTS");
    // The keyboard: Tab marks a link, Enter follows it, Alt+B goes back.
    Run("key TAB\nkey ENTER");
    EXPECT_EQ(Topic(), "FACE");
    Run("key alt+B");
    EXPECT_EQ(Topic(), "CONTENTS");

    // Asking again brings the same viewer back to the contents.
    Run("click " + LinkTo("LIBRARY"));
    EXPECT_TRUE(WinHelp(owner, "TAMBORO.HLP", HELP_CONTENTS, 0));
    EXPECT_EQ(FindWindow("MS_WINHELP", nullptr), frame);
    EXPECT_EQ(Topic(), "CONTENTS");
    // HELP_QUIT closes it; so does the window menu.
    EXPECT_TRUE(WinHelp(owner, "TAMBORO.HLP", HELP_QUIT, 0));
    // No idle run comes between, so the window has to be gone when WinHelp returns.
    EXPECT_FALSE(FindWindow("MS_WINHELP", nullptr));
    WinHelp(owner, "TAMBORO.HLP", HELP_CONTENTS, 0);
    Run("key alt+F4");
    EXPECT_FALSE(FindWindow("MS_WINHELP", nullptr));
}

TEST_F(HelpTest, ALongTopicScrollsByKeysBarAndWheel) {
    WinHelp(HWND(), "TAMBORO.HLP", HELP_CONTENTS, 0);
    plat::host::RunUntilIdle();
    HWND frame = FindWindow("MS_WINHELP", nullptr);
    HWND pageWindow = GetDlgItem(frame, 10);
    HWND bar = GetDlgItem(pageWindow, 11);
    ASSERT_TRUE(bar);
    // Called only to fill `page` for LinkTo().
    Topic();
    Run("click " + LinkTo("FACE"));
    int minPos = 0, maxPos = 0;
    GetScrollRange(bar, SB_CTL, &minPos, &maxPos);
    ASSERT_GT(maxPos, 0) << "the topic is longer than the page";
    // Takes a new dump at each call, since link rectangles move with the text; 0 stands for a page
    // without links.
    auto firstLinkTop = [&] {
        Topic();
        const auto& links = (*Page(page))["links"].a;
        return links.empty() ? 0 : links[0]["rect"][1].Int();
    };
    int top = firstLinkTop();
    Run("key NEXT");
    EXPECT_GT(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_LT(firstLinkTop(), top) << "the text moved up";
    Run("key END");
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), maxPos);
    // Back at 0, so the wheel check below starts from a known position.
    Run("key HOME");
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    RECT r;
    GetWindowRect(pageWindow, &r);
    // -120 is one wheel notch towards the user, which scrolls down; the point lies 20 pixels
    // inside the page.
    plat::user::MouseWheel(r.left + 20, r.top + 20, -120);
    plat::host::RunUntilIdle();
    EXPECT_GT(GetScrollPos(bar, SB_CTL), 0);
    plat::host::Screenshot(testing_support::ScreenshotPath("help_topic.png"));
}

TEST_F(HelpTest, AMissingFileShowsAPageSayingSo) {
    // The call reports failure, yet the viewer still opens, on the built-in topic NOFILE.
    EXPECT_FALSE(WinHelp(HWND(), "NOSUCH.HLP", HELP_CONTENTS, 0));
    plat::host::RunUntilIdle();
    EXPECT_TRUE(FindWindow("MS_WINHELP", nullptr));
    EXPECT_EQ(Topic(), "NOFILE");
}

TEST_F(HelpTest, ContextNumbersKeywordsAndTheFormat) {
    std::string file = plat::WindowsDirHost() + "/MINE.HLP";
    // START comes first and so serves as the contents. Its two text lines form one paragraph, and
    // one of its links names a topic the file lacks.
    testing_support::WriteFile(file,
                               "; a comment\n"
                               ".title Mine\n"
                               ".topic START Start here\n"
                               "First line\n"
                               "joined to it. See {the other|OTHER} or {nothing|MISSING}.\n"
                               "\n"
                               "- a bullet\n"
                               "# A heading\n"
                               ".topic OTHER The other page\n"
                               ".keywords second page; elsewhere\n"
                               "Text.\n"
                               ".context 42 OTHER\n");
    // The lower-case name has to find MINE.HLP in the Windows directory.
    EXPECT_TRUE(WinHelp(HWND(), "mine.hlp", HELP_CONTEXT, 42));
    EXPECT_EQ(Topic(), "OTHER");
    EXPECT_TRUE(WinHelp(HWND(), "MINE.HLP", HELP_CONTENTS, 0));
    EXPECT_EQ(Topic(), "START");
    // Refers into `page`, so it is good only until the next Topic() replaces the dump.
    const auto& links = (*Page(page))["links"].a;
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]["text"].s, "the other");
    EXPECT_EQ(links[0]["to"].s, "OTHER");
    // The second of the keywords parted by a semicolon, so the list has to be split.
    EXPECT_TRUE(WinHelp(HWND(), "MINE.HLP", HELP_KEY, (DWORD)FarPtr("elsewhere")));
    EXPECT_EQ(Topic(), "OTHER");
    EXPECT_TRUE(WinHelp(HWND(), "MINE.HLP", HELP_CONTEXT, 7));  // unknown: the contents
    EXPECT_EQ(Topic(), "START");
    // A link to a topic that is not there beeps and stays.
    int beeps = plat::user::BeepCount();
    Run("click " + LinkTo("MISSING"));
    EXPECT_EQ(Topic(), "START");
    EXPECT_EQ(plat::user::BeepCount(), beeps + 1);
}
