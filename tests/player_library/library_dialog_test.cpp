// The Library dialog: which sections of the settings file it lists (a
// table of files, headers across the 1024-byte read border, lists past 10,
// 20 and 30 entries), Remove with OK, Escape and Cancel, View, one dialog
// at a time, a file that is missing and memory that runs out.
#include "library_fixture.h"

#include "kernel/kernel.h"
#include "library/library_dialog.h"
#include "library/track_names_dialog.h"

namespace library_test {
namespace {

const std::string kLibrary = "Library";
const std::string kNames = "CD-Track Names";
const std::string kDisc = face_test::Tracks(3);

class LibraryDialogTest : public LibraryTest {
protected:
    // Opens the library with L; `inside` runs while it is open.
    void WithLibrary(const std::function<void()>& inside, const std::string& close = "") {
        WithKey("L", [&] {
            ASSERT_TRUE(IsOpen(kLibrary));
            inside();
        }, close);
        EXPECT_FALSE(IsOpen(kLibrary));
    }
    // The list box exists only while the dialog is open, so its entries are copied out before
    // Cancel closes it.
    std::vector<std::string> Listed() {
        std::vector<std::string> items;
        WithLibrary([&] {
            items = Items(kLibrary, IDC_LIBRARY_LIST);
            ClickId(kLibrary, IDC_LIBRARY_CANCEL);
        });
        return items;
    }
};

// `n` disc sections "[1000]" ... named "Disc 0" ..., each with a track name.
std::string Sections(int n, int first = 1000) {
    // The entry at list index i has the header first + i, so index 19 is "[1019]" named "Disc 19".
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "[" + std::to_string(first + i) + "]\r\nname=Disc " + std::to_string(i) + "\r\n 1=One\r\n";
    return text;
}
// The listing expected for Sections(n), in the same order.
std::vector<std::string> Names(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("Disc " + std::to_string(i));
    return out;
}

// A file whose header "[777]" has its "[" at byte `at`.
std::string HeaderAt(size_t at, const std::string& tail = "]\r\nname=Across\r\n") {
    // The opening text is 13 bytes long. For `at` 1024 the loop adds 1009 y's up to 1022 bytes, CR
    // LF takes 1022 and 1023, and the bracket lands on 1024, the first byte of the second block.
    // `at` must be at least 15; below that the bracket comes too late, and below 2 the unsigned
    // subtraction wraps round.
    std::string text = "[OPTIONS]\r\nx=";
    while (text.size() < at - 2) text += 'y';
    text += "\r\n";
    // A `tail` without "]" leaves the header unclosed.
    return text + "[777" + tail;
}

struct ScanCase {
    const char* name;
    std::string file;
    std::vector<std::string> listed;
};
// googletest prints a failing parameter with this; without it the message would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& o, const ScanCase& c) { return o << c.name; }

// A section without a name key is still listed, as "Untitled". A header counts when its bracket
// starts the line, it is closed, and it holds plain digits: "[12345]" passes, while a dash,
// letters, blanks, twelve digits or nothing at all do not. HeaderAt(1025) puts CR at 1023 and LF
// at 1024, so the line end itself is split; HeaderAt(1021) leaves "[77" in the first block and
// "7]" in the second.
const std::vector<ScanCase> kScans = {
    {"OptionsThenThreeDiscs",
     "[OPTIONS]\r\nexclude=0\r\n[111]\r\nname=First\r\n[222]\r\n 1=x\r\n[333]\r\nname=Third\r\n",
     {"First", "Untitled", "Third"}},
    {"ADiscBeforeTheOptions", "[111]\r\nname=First\r\n[OPTIONS]\r\nx=1\r\n[222]\r\nname=Second\r\n",
     {"First", "Second"}},
    {"OnlyIdentifiersAreDiscs",
     "[OPTIONS]\r\n[1-2345]\r\nname=Dash\r\n[abc]\r\nname=Letters\r\n[ 12 ]\r\nname=Blanks\r\n"
     "[12345]\r\nname=Real\r\n[123456789012]\r\nname=TooLong\r\n[]\r\nname=Empty\r\n",
     {"Real"}},
    {"ABracketInsideALine", "[OPTIONS]\r\nkey=[999]\r\n [888]\r\n[555]\r\nname=Five\r\n", {"Five"}},
    {"LineFeedsOnly", "[OPTIONS]\n[111]\nname=One\n[222]\nname=Two\n", {"One", "Two"}},
    {"AHeaderCutOffAtTheEnd", "[OPTIONS]\r\n[111]\r\nname=One\r\n[444", {"One"}},
    {"AHeaderWithoutItsBracket", "[OPTIONS]\r\n[111\r\n[222]\r\nname=Two\r\n", {"Two"}},
    {"BracketFirstInTheSecondBlock", HeaderAt(1024), {"Across"}},
    {"BracketLastInTheFirstBlock", HeaderAt(1023), {"Across"}},
    {"LineEndAcrossTheBorder", HeaderAt(1025), {"Across"}},
    {"ClosingBracketInTheSecondBlock", HeaderAt(1021), {"Across"}},
    {"NotAHeaderAfterTheBorder", HeaderAt(1024, "\r\n") + "[778]\r\nname=After\r\n", {"After"}},
    {"TenSections", "[OPTIONS]\r\n" + Sections(10), Names(10)},
    {"ElevenSections", "[OPTIONS]\r\n" + Sections(11), Names(11)},
    {"TwentyFiveSections", "[OPTIONS]\r\n" + Sections(25), Names(25)},
    {"ThirtyOneSections", "[OPTIONS]\r\n" + Sections(31), Names(31)},
    {"NoSections", "", {}},
};

class LibraryScanTest : public LibraryDialogTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(LibraryScanTest, ListsEveryDiscSectionByNameInFileOrder) {
    const ScanCase& c = GetParam();
    Start(kDisc);
    // Written after the player has started: the library reads the file when it opens, so no
    // restart is needed.
    WriteIni(c.file);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(Ini(), c.file) << "listing writes nothing";
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Library, LibraryScanTest, ::testing::ValuesIn(kScans),
                         [](const auto& info) { return std::string(info.param.name); });

// "[1-111]" is not a disc header, so list entries 0, 1 and 2 are 111, 222 and 333. It also ends in
// the number of a real disc, which shows that deleting 111 matches the whole header.
const std::string kThreeDiscs =
    "[OPTIONS]\r\nexclude=0\r\n[111]\r\nname=First\r\n 1=A\r\n[1-111]\r\nname=Dash\r\n[222]\r\n"
    "name=Second\r\n[333]\r\nname=Third\r\n";

TEST_F(LibraryDialogTest, RemoveThenEscapeDeletesTheSectionsAndCancelDeletesNothing) {
    Start(kDisc);
    WriteIni(kThreeDiscs);
    WithLibrary([&] {
        ClickItem(kLibrary, IDC_LIBRARY_LIST, 0);
        ClickId(kLibrary, IDC_LIBRARY_REMOVE);
        ClickId(kLibrary, IDC_LIBRARY_REMOVE);  // twice marks it once
        EXPECT_EQ(Items(kLibrary, IDC_LIBRARY_LIST), (std::vector<std::string>{"Deleted", "Second", "Third"}));
        // The selection stays on the marked entry, which is why the second Remove did not reach
        // "Second".
        EXPECT_EQ(Selection(kLibrary, IDC_LIBRARY_LIST), 0);
        ClickId(kLibrary, IDC_LIBRARY_CANCEL);
    });
    EXPECT_EQ(Ini(), kThreeDiscs);

    WithLibrary([&] {
        ClickItem(kLibrary, IDC_LIBRARY_LIST, 2);
        ClickId(kLibrary, IDC_LIBRARY_REMOVE);
        EXPECT_EQ(Items(kLibrary, IDC_LIBRARY_LIST), (std::vector<std::string>{"First", "Second", "Deleted"}));
        // Here the last entry was removed, and nothing is left selected.
        EXPECT_EQ(Selection(kLibrary, IDC_LIBRARY_LIST), -1);
        // Without a selection View and Remove do nothing.
        ClickId(kLibrary, IDC_LIBRARY_REMOVE);
        ClickId(kLibrary, IDC_LIBRARY_VIEW);
        EXPECT_FALSE(IsOpen(kNames));
        ClickItem(kLibrary, IDC_LIBRARY_LIST, 0);
        ClickId(kLibrary, IDC_LIBRARY_REMOVE);
    }, "key ESCAPE");
    // Escape stores like OK. Each deleted section goes with all its keys, up to the next header.
    EXPECT_EQ(Ini(), "[OPTIONS]\r\nexclude=0\r\n[1-111]\r\nname=Dash\r\n[222]\r\nname=Second\r\n");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Second"}));
}

TEST_F(LibraryDialogTest, OkAndCloseDeleteTheRemovedDiscs) {
    Start(kDisc);
    for (const char* close : {"OK", "key alt+F4"}) {
        // The round before deleted "[222]", so the file is written afresh.
        WriteIni(kThreeDiscs);
        WithLibrary([&] {
            ClickItem(kLibrary, IDC_LIBRARY_LIST, 1);
            ClickId(kLibrary, IDC_LIBRARY_REMOVE);
            // OK is a click and belongs inside; Alt+F4 is a key and goes to the dialog's own loop
            // as the closing script line.
            if (std::string(close) == "OK") ClickId(kLibrary, IDC_LIBRARY_OK);
        }, std::string(close) == "OK" ? "" : close);
        EXPECT_EQ(Ini(), "[OPTIONS]\r\nexclude=0\r\n[111]\r\nname=First\r\n 1=A\r\n[1-111]\r\nname=Dash\r\n"
                         "[333]\r\nname=Third\r\n")
            << close;
    }
}

TEST_F(LibraryDialogTest, ViewShowsADiscReadOnlyAndNoSecondDialogOpens) {
    Start(kDisc);
    // The category is stored under the key spelled "catogory", and the view must find it there.
    // Track 3 is missing, so the track list ends after 2 and "Four" is not shown.
    WriteIni("[OPTIONS]\r\n[111]\r\nname=Shown\r\nauthor=Someone\r\ncatogory=Jazz\r\nlocation=Shelf\r\n"
             " 1=One\r\n 2=Two\r\n 4=Four\r\n[222]\r\nname=Other\r\n 1=###\r\n 2=Two\r\n");
    const std::string stored = Ini();
    WithLibrary([&] {
        ClickItem(kLibrary, IDC_LIBRARY_LIST, 0);
        ClickId(kLibrary, IDC_LIBRARY_REMOVE);  // View still shows what the file holds
        ClickItem(kLibrary, IDC_LIBRARY_LIST, 0);
        WhileClicked(kLibrary, IDC_LIBRARY_VIEW, [&] {
            ASSERT_TRUE(IsOpen(kNames));
            // 0 means the window exists and has no owner; OwnerOf gives -1 when it finds no
            // window.
            EXPECT_EQ(OwnerOf(kNames), 0);
            EXPECT_EQ(Text(kNames, IDC_NAMES_DISCNAME), "Shown");
            EXPECT_EQ(Text(kNames, IDC_NAMES_AUTHOR), "Someone");
            EXPECT_EQ(Text(kNames, IDC_NAMES_CATEGORY), "Jazz");
            EXPECT_EQ(Text(kNames, IDC_NAMES_LOCATION), "Shelf");
            EXPECT_EQ(Items(kNames, IDC_NAMES_TRACKS), (std::vector<std::string>{"( 1) - One", "( 2) - Two"}));
            EXPECT_FALSE(Enabled(kNames, IDC_NAMES_EDIT));
            EXPECT_FALSE(Enabled(kNames, IDC_NAMES_PROGRAM));
            TypeInto(kNames, IDC_NAMES_DISCNAME, "Typed");
            EXPECT_EQ(Text(kNames, IDC_NAMES_DISCNAME), "Shown") << "read-only";
            DoubleClickItem(kNames, IDC_NAMES_TRACKS, 0);
            EXPECT_FALSE(IsOpen("Track Name"));
            // The main window stays usable, and refuses a second Track
            // Names dialog and a second library.
            EXPECT_TRUE(IsWindowEnabled(mainWindow));
            // Sent directly, because a refused command returns 0; the counts below confirm that no
            // second window appeared.
            EXPECT_EQ(SendMessage(mainWindow, CMD_TRACKNAMES, 0, 0), 0);
            EXPECT_EQ(SendMessage(mainWindow, CMD_LIBRARY, 0, 0), 0);
            EXPECT_EQ(OpenCount(kNames), 1);
            EXPECT_EQ(OpenCount(kLibrary), 1);
            ClickId(kNames, IDC_NAMES_OK);
        });
        // The mark from Remove outlives the View, and Cancel below then drops it, so the file
        // stays as stored.
        EXPECT_EQ(Items(kLibrary, IDC_LIBRARY_LIST), (std::vector<std::string>{"Deleted", "Other"}));
        // A stored name "###" ends the list.
        ClickItem(kLibrary, IDC_LIBRARY_LIST, 1);
        WhileClicked(kLibrary, IDC_LIBRARY_VIEW, [&] {
            EXPECT_EQ(Items(kNames, IDC_NAMES_TRACKS), std::vector<std::string>{});
            ClickId(kNames, IDC_NAMES_CANCEL);
        });
        ClickId(kLibrary, IDC_LIBRARY_CANCEL);
    });
    EXPECT_EQ(Ini(), stored) << "nothing written";
    // The Track Names dialog opens again afterwards.
    WithKey("K", [&] {
        EXPECT_TRUE(IsOpen(kNames));
        ClickId(kNames, IDC_NAMES_CANCEL);
    });
}

TEST_F(LibraryDialogTest, TheLibraryHasNoOwnerAndTheDiscPollRuns) {
    Start(kDisc);
    WriteIni(kThreeDiscs);
    WithLibrary([&] {
        EXPECT_EQ(OwnerOf(kLibrary), 0);
        EXPECT_TRUE(IsWindowEnabled(mainWindow));
        EXPECT_EQ(SendMessage(mainWindow, CMD_LIBRARY, 0, 0), 0) << "a second library is refused";
        EXPECT_EQ(Items(kLibrary, IDC_LIBRARY_LIST).size(), 3u);
        // The library is still open during these three seconds, so the poll has to notice the
        // empty drive from within the dialog's loop.
        Do("eject\nwait 3000\n");
        EXPECT_EQ(S().discLoaded, 0);
        // The list still works with the disc gone.
        ClickItem(kLibrary, IDC_LIBRARY_LIST, 1);
        ClickId(kLibrary, IDC_LIBRARY_REMOVE);
        ClickId(kLibrary, IDC_LIBRARY_OK);
    });
    EXPECT_EQ(Ini().find("[222]"), std::string::npos);
}

TEST_F(LibraryDialogTest, AMissingFileWarnsAndListsNothing) {
    Start(kDisc);
    bool warned = false, listed = false;
    // The warning box comes before the library, so WithLibrary does not fit. At +1 the box is up,
    // ENTER dismisses it, and at +2 the library is open.
    plat::ScheduleAt(plat::Now() + 1, [&] {
        // The dump is JSON, so the quotes in the message appear there with backslashes.
        warned = plat::user::DumpWindows().find("Unable to open the \\\"tamboro.ini\\\" file.") !=
                 std::string::npos;
    });
    plat::ScheduleAt(plat::Now() + 2, [&] {
        listed = IsOpen(kLibrary);
        EXPECT_EQ(Items(kLibrary, IDC_LIBRARY_LIST), std::vector<std::string>{});
        ClickId(kLibrary, IDC_LIBRARY_OK);
    });
    Do("key L\nwait 1\nkey ENTER\nwait 1\n");
    EXPECT_TRUE(warned);
    EXPECT_TRUE(listed);
    EXPECT_EQ(Ini(), "");
}

TEST_F(LibraryDialogTest, AfterMemoryRunsOutOnlyTheEntriesReadAreListed) {
    Start(kDisc);
    WriteIni("[OPTIONS]\r\n" + Sections(25));
    // The blocks grow at 10 and at 20 entries; the second growth fails.
    int grows = 0;
    // Refuses requests of exactly 30 * 14 = 420 bytes, the growth from 20 to 30 entries; the
    // growth to 20 asks for 280 and passes. The increment sits after the &&, so `grows` counts
    // refusals alone.
    plat::SetAllocFailHook([&](DWORD bytes, UINT) { return bytes == 30 * 14 && ++grows > 0; });
    bool warned = false;
    std::vector<std::string> items;
    plat::ScheduleAt(plat::Now() + 1, [&] {
        warned = plat::user::DumpWindows().find("Unable to allocate needed memory.") != std::string::npos;
    });
    plat::ScheduleAt(plat::Now() + 2, [&] {
        items = Items(kLibrary, IDC_LIBRARY_LIST);
        // The last of the 20 entries that were read, "[1019]".
        ClickItem(kLibrary, IDC_LIBRARY_LIST, 19);
        ClickId(kLibrary, IDC_LIBRARY_REMOVE);
        ClickId(kLibrary, IDC_LIBRARY_OK);
    });
    Do("key L\nwait 1\nkey ENTER\nwait 1\n");
    // The hook refers to the local `grows` and would also spoil the full scan at the end, so it is
    // taken out first.
    plat::SetAllocFailHook(nullptr);
    EXPECT_TRUE(warned);
    EXPECT_EQ(grows, 1);
    EXPECT_EQ(items, Names(20));
    EXPECT_EQ(Ini().find("[1019]"), std::string::npos);
    // The first section past the cut was not listed, and storing must leave it in the file.
    EXPECT_NE(Ini().find("[1020]"), std::string::npos);
    std::vector<std::string> rest = Names(25);
    // 24 names remain: all 25 without "Disc 19".
    rest.erase(rest.begin() + 19);
    EXPECT_EQ(Listed(), rest) << "the next scan reads them all";
}

}  // namespace
}  // namespace library_test
