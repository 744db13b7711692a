// The Track Names dialog for the loaded disc: what it stores and in what
// form, what it leaves alone, what the face shows afterwards, and a disc
// that goes or changes while it is open.
#include "library_fixture.h"

#include "library/disc_records.h"
#include "library/track_names_dialog.h"
#include "shell/face_control_table.h"

namespace library_test {
namespace {

// The dialog captions, passed as the first argument to the fixture's calls to say which dialog is
// meant; both dialogs are up together in the Cancel test.
const std::string kNames = "CD-Track Names";
const std::string kName = "Track Name";
// Start and Reinsert get this same disc, so names stored earlier are found again after a reinsert.
const std::string kThree = face_test::Tracks(3);

class TrackNamesTest : public LibraryTest {
protected:
    // Built from the id of the disc in the player at the time of the call, so call it after Start.
    std::string Section() const { return std::string("[") + S().discId + "]"; }


    // Leaves out the control's outer two pixels on every side: left 10 and right 50 give 12 and
    // 48. The comparisons then see the text area and not the edge.
    RECT Inside(int face) const {
        const FaceControl& p = faceControls[face];
        return RECT{p.left + 2, p.top + 2, p.right - 2, p.bottom - 2};
    }
};

TEST_F(TrackNamesTest, OkStoresEveryTextAndTrackNameAndTheFaceShowsThemAtOnce) {
    Start(kThree);
    Send(CMD_PLAY);
    Wait(2000);
    // Both blocks must be taken before the dialog opens, as the later checks need the face without
    // names.
    const std::vector<uint32_t> untitled = Block(Inside(FACE_TITLE));
    const std::vector<uint32_t> unnamed = Block(Inside(FACE_TRACKNAME));
    WithKey("K", [&] {
        ASSERT_TRUE(IsOpen(kNames));
        EXPECT_EQ(Items(kNames, IDC_NAMES_TRACKS),
                  (std::vector<std::string>{"( 1) - ", "( 2) - ", "( 3) - "}));
        EXPECT_EQ(Text(kNames, IDC_NAMES_DISCNAME), "Untitled");
        TypeInto(kNames, IDC_NAMES_AUTHOR, "  Miles  ");
        // Only the first twelve characters are stored, spaces counted: "Jazz and mor".
        TypeInto(kNames, IDC_NAMES_CATEGORY, "Jazz and more than twelve");
        TypeInto(kNames, IDC_NAMES_LOCATION, "Shelf 2");
        TypeInto(kNames, IDC_NAMES_DISCNAME, " Kind ");
        // Rows count from 0, so this is track 1. Row 1 stays unnamed to show that its line is
        // still written, as " 2=".
        Rename(0, "So What");
        Rename(2, "Blue in Green  ");  // track names keep their spaces
        EXPECT_EQ(Items(kNames, IDC_NAMES_TRACKS),
                  (std::vector<std::string>{"( 1) - So What", "( 2) - ", "( 3) - Blue in Green  "}));
        ClickId(kNames, IDC_NAMES_OK);
    });
    EXPECT_FALSE(IsOpen(kNames));
    // Compared byte for byte, so key spelling, order and the space before one-digit track numbers
    // all matter.
    EXPECT_EQ(Ini(), CrLf({Section(), "author=Miles", "catogory=Jazz and mor", "location=Shelf 2",
                           "name=Kind", " 1=So What", " 2=", " 3=Blue in Green  "}));
    EXPECT_STREQ(S().discName, "Kind");
    EXPECT_STREQ(S().discAuthor, "Miles");
    // The title and the playing track's name changed on the face at once,
    // and show what a fresh load of the file shows.
    const std::vector<uint32_t> title = Block(Inside(FACE_TITLE));
    const std::vector<uint32_t> trackName = Block(Inside(FACE_TRACKNAME));
    EXPECT_NE(title, untitled);
    EXPECT_NE(trackName, unnamed);
    EXPECT_EQ(S().isPlaying, 1) << "play goes on";
    Send(CMD_STOP);
    // Loads the names from the file again; the stop, play and same wait around it bring the face
    // back to a comparable state.
    Reinsert(kThree, "again.txt");
    Send(CMD_PLAY);
    Wait(2000);
    WithKey("K", [&] { ClickId(kNames, IDC_NAMES_CANCEL); });  // the focus ring as before
    EXPECT_EQ(Block(Inside(FACE_TITLE)), title);
    EXPECT_EQ(Block(Inside(FACE_TRACKNAME)), trackName);
}

TEST_F(TrackNamesTest, EscapeAndCloseStoreLikeOkAndNoChangeWritesNothing) {
    Start(kThree);
    const char* closes[] = {"key ESCAPE", "key alt+F4", "key ENTER"};
    int i = 0;
    for (const char* close : closes) {
        // Each round types a new name, "Disc 1" to "Disc 3", so text stored by an earlier key
        // can't satisfy the check.
        WithKey("K", [&] { TypeInto(kNames, IDC_NAMES_DISCNAME, "Disc " + std::to_string(++i)); },
                close);
        EXPECT_FALSE(IsOpen(kNames)) << close;
        EXPECT_NE(Ini().find("name=Disc " + std::to_string(i) + "\r\n"), std::string::npos) << close;
    }
    const std::string stored = Ini();
    // With the file gone, any write at all would show up as a non-empty Ini().
    std::remove(IniPath().c_str());
    WithKey("K", [] {}, "key ESCAPE");
    WithKey("K", [&] { ClickId(kNames, IDC_NAMES_OK); });
    WithKey("K", [&] { ClickId(kNames, IDC_NAMES_CANCEL); });
    EXPECT_EQ(Ini(), "") << "opening and closing without a change writes nothing";
    EXPECT_STREQ(S().discName, "Disc 3");
}

TEST_F(TrackNamesTest, ClearedTextsAreClearedInTheFileAndAnEmptyNameIsUntitled) {
    Start(kThree);
    Configure(kThree, CrLf({"name=Old", "author=Someone", "catogory=Rock", "location=Attic",
                            " 1=One", " 2=Two", " 3=Three"}));
    WithKey("K", [&] {
        EXPECT_EQ(Text(kNames, IDC_NAMES_AUTHOR), "Someone");
        TypeInto(kNames, IDC_NAMES_AUTHOR, "");
        // Blanks alone count as empty, so this key goes just as the author's does.
        TypeInto(kNames, IDC_NAMES_CATEGORY, "   ");
        TypeInto(kNames, IDC_NAMES_LOCATION, "");
        TypeInto(kNames, IDC_NAMES_DISCNAME, "    ");
        ClickId(kNames, IDC_NAMES_OK);
    });
    // Cleared texts lose their whole line instead of staying as "author=", while the track names
    // are untouched.
    EXPECT_EQ(Ini(), CrLf({"[OPTIONS]", Section(), "name=Untitled", " 1=One", " 2=Two", " 3=Three"}));
    Reinsert(kThree, "again.txt");
    EXPECT_STREQ(S().discAuthor, "");
    EXPECT_STREQ(S().discCategory, "");
    EXPECT_STREQ(S().discLocation, "");
    EXPECT_STREQ(S().discName, "Untitled");
}

TEST_F(TrackNamesTest, CancelUndoesTrackNameEditsAndTrailingSpacesAloneAreNoChange) {
    Start(kThree);
    // Track 2 has no line on purpose; the last check depends on it.
    Configure(kThree, CrLf({"name=Disc", " 1=One", " 3=Three"}));
    const std::string stored = Ini();
    WithKey("K", [&] {
        // Trailing spaces are kept only when the rest of the name differs, as with "Blue in Green
        // " in the first test.
        Rename(0, "One   ");  // only trailing spaces: the list stays
        EXPECT_EQ(Items(kNames, IDC_NAMES_TRACKS)[0], "( 1) - One");
        Rename(1, "Two");
        EXPECT_EQ(Items(kNames, IDC_NAMES_TRACKS)[1], "( 2) - Two");
        // Editing a name and cancelling the Track Name dialog keeps it.
        ClickItem(kNames, IDC_NAMES_TRACKS, 2);
        WhileClicked(kNames, IDC_NAMES_EDIT, [&] {
            EXPECT_EQ(Text(kName, IDC_TRACKNAME_EDIT), "Three");
            TypeInto(kName, IDC_TRACKNAME_EDIT, "Changed");
            ClickId(kName, IDC_TRACKNAME_CANCEL);
        });
        EXPECT_EQ(Items(kNames, IDC_NAMES_TRACKS)[2], "( 3) - Three");
        ClickId(kNames, IDC_NAMES_CANCEL);
    });
    EXPECT_EQ(Ini(), stored);
    // Checks the records in memory as well as the file. Tracks count from 1 here, unlike the
    // list's rows.
    char record[64];
    TrackRecordText(1, record, sizeof record);
    EXPECT_STREQ(record, "( 1) - One");
    TrackRecordText(2, record, sizeof record);
    EXPECT_STREQ(record, "( 2) - ") << "a track never stored gets an empty name back";
}

TEST_F(TrackNamesTest, TheMiniLayoutOpensItWithItsButtonAndKeepsItsFace) {
    Start(kThree);
    Key("M");
    ASSERT_EQ(S().miniLayout, 1);
    const std::string button = "click " + At(347, 36);  // the mini layout's last button
    const RECT client = ClientRect();
    // An open and cancel before the capture, so both pictures follow a closed dialog and differ
    // only by what OK painted.
    WhileOpen(button, [&] { ClickId(kNames, IDC_NAMES_CANCEL); });
    const std::vector<uint32_t> face = Block(client);
    WhileOpen(button, [&] {
        ASSERT_TRUE(IsOpen(kNames));
        TypeInto(kNames, IDC_NAMES_DISCNAME, "Mini");
        ClickId(kNames, IDC_NAMES_OK);
    });
    EXPECT_STREQ(S().discName, "Mini");
    EXPECT_EQ(Block(client), face) << "no full-layout title painted over the mini face";
}

}  // namespace
}  // namespace library_test
