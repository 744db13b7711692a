// The dialogs that edit a disc, when the disc changes under them, when
// they meet each other and when the Library removes what they stored:
// what the user did is stored under the disc the dialog was opened for and
// nowhere else, DiscState and the face follow only that disc, Cancel
// undoes everything, and the face shows what the file holds.
#include "library_fixture.h"

#include "library/disc_records.h"
#include "library/library_dialog.h"
#include "library/options_dialog.h"
#include "library/program_editor.h"
#include "library/track_names_dialog.h"
#include "volume/volume_dialog.h"

namespace library_test {
namespace {

const std::string kNames = "CD-Track Names";
const std::string kName = "Track Name";
const std::string kEditor = "CD Program";
const std::string kOptions = "Options";
const std::string kVolume = "Volume Control";
const std::string kLibrary = "Library";
const std::string kThree = face_test::Tracks(3);
const std::string kFive = face_test::Tracks(5);

class DialogDiscTest : public LibraryTest {
protected:
    std::string Section() const { return std::string("[") + S().discId + "]"; }
    std::string Record(int track) const {
        char text[64];
        TrackRecordText(track, text, sizeof text);
        return text;
    }
    std::vector<int> Program() const {
        std::vector<int> out;
        for (int i = 0; i < S().programCount; ++i) out.push_back(ProgramEntry(i));
        return out;
    }
    // Brings the player into a state of play by keys.
    void Reach(const std::string& state) {
        if (state == "playing" || state == "paused") Do("key P\nwait 2000\n");
        if (state == "paused") Do("key U\n");
        if (state == "mini") Do("key M\n");
    }
};

// ---- A disc change while a dialog is open: a table ----------------------

enum class Change { PutBack, Another, TakenOut };

struct DiscChangeCase {
    const char* name;
    const char* dialog;      // K, G, O or V
    const char* state;       // stopped, playing, paused, mini
    Change change;
};
std::ostream& operator<<(std::ostream& o, const DiscChangeCase& c) { return o << c.name; }

class DiscChangeTest : public DialogDiscTest, public ::testing::WithParamInterface<DiscChangeCase> {
protected:
    void Happen(Change c) {
        Do("eject\nwait 3000\n");
        if (c == Change::Another) Insert(kFive, "five.txt");
        if (c == Change::PutBack) Insert(kThree, "again.txt");
        if (c != Change::TakenOut) Wait(3000);
    }
};

TEST_P(DiscChangeTest, OkStoresUnderTheNotedDiscAndOnlyThatDiscFollows) {
    const DiscChangeCase& c = GetParam();
    const std::string d = c.dialog;
    Start(kThree);
    // Each dialog's disc keys before, and its edit.
    const std::vector<std::string> before =
        d == "K" ? std::vector<std::string>{"name=Three"}
        : d == "G" ? std::vector<std::string>{"program=0102"}
                   : std::vector<std::string>{};
    Configure(kThree, CrLf(before));
    const std::string noted = Section();
    Reach(c.state);
    const std::string options = Ini().substr(0, Ini().find(noted));
    WithKey(d, [&] {
        if (d == "K") {
            TypeInto(kNames, IDC_NAMES_DISCNAME, "Edited");
            Rename(0, "First");
        } else if (d == "G") {
            ClickItem(kEditor, IDC_PROGRAM_TRACKS, 2);
            ClickId(kEditor, IDC_PROGRAM_ADD);
        } else if (d == "O") {
            ClickId(kOptions, IDC_OPT_RESTARTATEND);
        } else {
            ClickId(kVolume, IDC_VOL_SETLOCAL);
        }
        Happen(c.change);
        // Edit opens on the dialog's own copy whatever the drive holds.
        if (d == "K") Rename(1, "Second");
        const int ok = d == "K" ? IDC_NAMES_OK : d == "G" ? IDC_PROGRAM_OK
                       : d == "O" ? IDC_OPT_OK : IDC_VOL_OK;
        ClickId(d == "K" ? kNames : d == "G" ? kEditor : d == "O" ? kOptions : kVolume, ok);
    });
    const bool back = c.change == Change::PutBack;
    // The noted disc's section gets the edit, whatever is in the drive; no
    // other section is made.
    std::string expected = options;
    std::vector<std::string> section;
    if (d == "K") section = {"name=Edited", " 1=First", " 2=Second", " 3="};
    if (d == "G") section = {"program=010302"};
    if (d == "O") {
        expected = CrLf({"[OPTIONS]"}) + options.substr(std::string("[OPTIONS]\r\n").size()) +
                   CrLf({"notracks=0", "nomini=0", "exclude=0", "startplay=0", "usescreen=0"});
        section = {"startup=0", "repeat=1", "stopplay=0", "control=0", "scantime=3"};
    }
    if (d == "V") {
        section = {"setlocal=1", "control=0", "volstartup=1", "vollocked=0"};
        if (back) {
            section.push_back("volleft=" + std::to_string(S().volLeft));
            section.push_back("volright=" + std::to_string(S().volRight));
        }
    }
    EXPECT_EQ(Ini(), expected + noted + "\r\n" + CrLf(section));
    // DiscState and the face follow only the noted disc.
    EXPECT_EQ(S().discLoaded, c.change == Change::TakenOut ? 0 : 1);
    if (d == "K") {
        EXPECT_STREQ(S().discName, back ? "Edited" : c.change == Change::Another ? "Untitled" : "");
        EXPECT_EQ(Record(2), back ? "( 2) - Second" : c.change == Change::Another ? "( 2) - " : "");
    }
    if (d == "G") { EXPECT_EQ(Program(), back ? (std::vector<int>{1, 3, 2}) : std::vector<int>{}); }
    if (d == "O") { EXPECT_EQ(S().repeatAtEnd, back ? 1 : 0); }
    if (d == "V") { EXPECT_EQ(S().setLocal, back ? 1 : 0); }
    // And a fresh load of the noted disc reads what the dialog stored.
    Reinsert(kThree, "third.txt");
    if (d == "K") { EXPECT_EQ(Record(1), "( 1) - First"); }
    if (d == "G") { EXPECT_EQ(Program(), (std::vector<int>{1, 3, 2})); }
    if (d == "O") { EXPECT_EQ(S().repeatAtEnd, 1); }
    if (d == "V") { EXPECT_EQ(S().setLocal, 1); }
}

const DiscChangeCase kDiscChanges[] = {
    {"NamesPutBackWhilePlaying", "K", "playing", Change::PutBack},
    {"NamesAnotherDisc", "K", "stopped", Change::Another},
    {"NamesTakenOutInTheMiniLayout", "K", "mini", Change::TakenOut},
    {"ProgramPutBackWhilePaused", "G", "paused", Change::PutBack},
    {"ProgramAnotherDiscWhilePlaying", "G", "playing", Change::Another},
    {"ProgramTakenOut", "G", "stopped", Change::TakenOut},
    {"OptionsPutBackInTheMiniLayout", "O", "mini", Change::PutBack},
    {"OptionsAnotherDiscWhilePlaying", "O", "playing", Change::Another},
    {"OptionsTakenOut", "O", "stopped", Change::TakenOut},
    {"VolumePutBackWhilePlaying", "V", "playing", Change::PutBack},
    {"VolumeAnotherDiscInTheMiniLayout", "V", "mini", Change::Another},
    {"VolumeTakenOut", "V", "stopped", Change::TakenOut},
};
INSTANTIATE_TEST_SUITE_P(Dialogs, DiscChangeTest, ::testing::ValuesIn(kDiscChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The editor is open while Options reloads the same disc (its play mode
// changed): the editor's OK stores and the player follows.
TEST_F(DialogDiscTest, AnEditorOpenAcrossAReloadOfItsDiscStoresAndIsInForce) {
    Start(kThree);
    Configure(kThree, CrLf({"program=0102"}));
    Do("key P\nwait 2000\n");
    const std::string section = Section();
    WithKey("G", [&] {
        ClickItem(kEditor, IDC_PROGRAM_TRACKS, 2);
        ClickId(kEditor, IDC_PROGRAM_ADD);
        // The main window, reached past the editor: Options, "Play CD
        // Program", OK; the disc is loaded again.
        Do("click " + At(200, -8) + "\n");
        WithKey("O", [&] {
            ClickId(kOptions, IDC_OPT_PLAYPROGRAM);
            ClickId(kOptions, IDC_OPT_OK);
        });
        ASSERT_EQ(S().playProgram, 1);
        ClickId(kEditor, IDC_PROGRAM_OK);
    });
    EXPECT_FALSE(IsOpen(kEditor));
    EXPECT_EQ(Program(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(Ini(), CrLf({"[OPTIONS]", "notracks=0", "nomini=0", "exclude=0", "startplay=0",
                           "usescreen=0", section, "program=010302", "startup=1", "repeat=0",
                           "stopplay=0", "control=0", "scantime=3"}));
}

// ---- The Track Names dialog and its Program button -----------------------

struct ProgramButtonCase {
    const char* name;
    const char* state;
    bool editorOpenFirst;  // G before the names dialog: the press is refused
    bool editorDeletes;    // the editor (when it opens) deletes the program: a reload
};
std::ostream& operator<<(std::ostream& o, const ProgramButtonCase& c) { return o << c.name; }

class ProgramButtonTest : public DialogDiscTest,
                          public ::testing::WithParamInterface<ProgramButtonCase> {};

TEST_P(ProgramButtonTest, CancelUndoesEverythingWhateverTheProgramButtonDid) {
    const ProgramButtonCase& c = GetParam();
    Start(kThree);
    Configure(kThree, CrLf({"name=Disc", " 1=One", "startup=1", "program=0102"}));
    Reach(c.state);
    const std::string stored = Ini();
    const auto names = [&] {
        ASSERT_TRUE(IsOpen(kNames));
        TypeInto(kNames, IDC_NAMES_DISCNAME, "Renamed");
        Rename(1, "Two");
        WhileClicked(kNames, IDC_NAMES_PROGRAM, [&] {
            if (c.editorOpenFirst) {
                EXPECT_EQ(OpenCount(kEditor), 1) << "refused: the editor open already";
                return;
            }
            ASSERT_TRUE(IsOpen(kEditor));
            // The editor shows the names as the dialog has them.
            EXPECT_EQ(Items(kEditor, IDC_PROGRAM_TRACKS)[1], "( 2) - Two");
            if (c.editorDeletes) ClickId(kEditor, IDC_PROGRAM_DELPROGRAM);
            ClickId(kEditor, c.editorDeletes ? IDC_PROGRAM_OK : IDC_PROGRAM_CANCEL);
        });
        EXPECT_EQ(Items(kNames, IDC_NAMES_TRACKS)[1], "( 2) - Two") << "nothing dropped";
        ClickId(kNames, IDC_NAMES_CANCEL);
    };
    if (c.editorOpenFirst) {
        WithKey("G", [&] {
            // The face's title (K in the mini layout, past the editor).
            const FaceControl& t = faceControls[FACE_TITLE];
            const std::string open =
                std::string(c.state) == "mini"
                    ? "click " + At(200, -8) + "\nkey K"
                    : "click " + At((t.left + t.right) / 2, (t.top + t.bottom) / 2);
            WhileOpen(open, names);
            ClickId(kEditor, IDC_PROGRAM_CANCEL);
        });
    } else {
        WithKey("K", names);
    }
    EXPECT_FALSE(IsOpen(kNames));
    std::string expected = stored;
    if (c.editorDeletes) {
        expected = CrLf({"[OPTIONS]", Section(), "name=Disc", " 1=One", "startup=0"});
        if (stored.find("miniwindow") != std::string::npos)
            expected = CrLf({"[OPTIONS]", "miniwindow=1", Section(), "name=Disc", " 1=One", "startup=0"});
    }
    EXPECT_EQ(Ini(), expected) << "no name of the cancelled dialog reached the file";
    EXPECT_STREQ(S().discName, "Disc");
    EXPECT_EQ(Record(2), "( 2) - ");
}

const ProgramButtonCase kProgramButtons[] = {
    {"EditorCancelled", "stopped", false, false},
    {"EditorReloadsTheDiscWhilePlaying", "playing", false, true},
    {"EditorReloadsTheDiscWhilePaused", "paused", false, true},
    {"RefusedWithAnEditorOpen", "playing", true, false},
    {"RefusedInTheMiniLayout", "mini", true, false},
};
INSTANTIATE_TEST_SUITE_P(TrackNames, ProgramButtonTest, ::testing::ValuesIn(kProgramButtons),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogDiscTest, OkAfterTheProgramButtonStoresTheNamesOnce) {
    Start(kThree);
    WithKey("K", [&] {
        Rename(0, "First");
        WhileClicked(kNames, IDC_NAMES_PROGRAM, [&] { ClickId(kEditor, IDC_PROGRAM_CANCEL); });
        EXPECT_EQ(Ini(), "") << "nothing before OK";
        ClickId(kNames, IDC_NAMES_OK);
    });
    EXPECT_EQ(Ini(), CrLf({Section(), "name=Untitled", " 1=First", " 2=", " 3="}));
    EXPECT_EQ(Record(1), "( 1) - First");
}

// Escape on the names dialog while its editor is open: the dialog goes at
// once, its owner comes back, and its edits are stored as Escape stores
// them; the face's title opens the names dialog anew at once, with what
// was stored. (The key goes through the editor's own message loop, so it
// stands in the lines that close the editor's visit.)
TEST_F(DialogDiscTest, ANamesDialogEndedWhileItsEditorIsOpenGoesAtOnce) {
    Start(kThree);
    bool checked = false, reopened = false;
    const FaceControl& t = faceControls[FACE_TITLE];
    const std::string title = "click " + At((t.left + t.right) / 2, (t.top + t.bottom) / 2);
    WithKey("K", [&] {
        TypeInto(kNames, IDC_NAMES_DISCNAME, "Gone");
        WhileClicked(kNames, IDC_NAMES_PROGRAM, [&] {
            ASSERT_TRUE(IsOpen(kEditor));
            ClickId(kNames, IDC_NAMES_AUTHOR);  // back to the names dialog, above the editor
            plat::ScheduleAt(plat::Now() + 3, [&] {
                checked = true;
                EXPECT_FALSE(IsOpen(kNames)) << "not left on the screen";
                EXPECT_TRUE(IsOpen(kEditor));
                EXPECT_TRUE(IsWindowEnabled(mainWindow)) << "its owner is back";
                EXPECT_STREQ(S().discName, "Gone");
                WhileOpen(title, [&] {
                    reopened = IsOpen(kNames);
                    if (!reopened) return;
                    EXPECT_EQ(Text(kNames, IDC_NAMES_DISCNAME), "Gone");
                    TypeInto(kNames, IDC_NAMES_LOCATION, "Shelf");
                    ClickId(kNames, IDC_NAMES_OK);
                });
                ClickId(kEditor, IDC_PROGRAM_CANCEL);
            });
        }, "key ESCAPE\nwait 5\n");
    });
    EXPECT_TRUE(checked);
    EXPECT_TRUE(reopened) << "the title opens the names dialog again";
    EXPECT_FALSE(IsOpen(kNames));
    EXPECT_FALSE(IsOpen(kEditor));
    EXPECT_EQ(Ini(), CrLf({Section(), "name=Gone", " 1=", " 2=", " 3=", "location=Shelf"}));
    EXPECT_STREQ(S().discLocation, "Shelf");
}

// ---- The Library and the names stored after a mark -------------------------

enum class AfterMark { Nothing, Named, VolumeStep };

struct LibraryCase {
    const char* name;
    AfterMark after;  // named through its title, or a volume bar stepped, after the mark
    const char* state;
};
std::ostream& operator<<(std::ostream& o, const LibraryCase& c) { return o << c.name; }

class LibraryMarkTest : public DialogDiscTest, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(LibraryMarkTest, TheLatestActionWinsAndTheFaceShowsWhatTheFileHolds) {
    const LibraryCase& c = GetParam();
    Start(kThree);
    Configure(kThree, CrLf({"name=Old", "author=Someone", " 1=One", "setlocal=1"}));
    const bool named = c.after == AfterMark::Named;
    Reach(c.state);
    const std::string section = Section();
    const std::string options = Ini().substr(0, Ini().find(section));
    WithKey("L", [&] {
        ASSERT_TRUE(IsOpen(kLibrary));
        ClickItem(kLibrary, IDC_LIBRARY_LIST, 0);
        ClickId(kLibrary, IDC_LIBRARY_REMOVE);
        if (c.after == AfterMark::VolumeStep) {
            // A step of a bar keeps the levels in the section: no store of
            // the user's, so the removal stands.
            // A page up on the left bar (the levels start at 1), beside the Library.
            Click(faceControls[FACE_VOLLEFTBAR].left + 60, 196);
            ASSERT_NE(Ini().find("volleft="), std::string::npos);
        }
        if (named) {
            // The main window stays usable: its title (K in the mini layout).
            const std::string open = std::string(c.state) == "mini"
                                         ? "click " + At(200, -8) + "\nkey K"
                                         : "click " + At((faceControls[FACE_TITLE].left +
                                                          faceControls[FACE_TITLE].right) / 2,
                                                         (faceControls[FACE_TITLE].top +
                                                          faceControls[FACE_TITLE].bottom) / 2);
            WhileOpen(open, [&] {
                TypeInto(kNames, IDC_NAMES_DISCNAME, "New");
                ClickId(kNames, IDC_NAMES_OK);
            });
        }
        ClickId(kLibrary, IDC_LIBRARY_OK);
    });
    if (named) {
        EXPECT_EQ(Ini(), options + CrLf({section, "name=New", "author=Someone", " 1=One",
                                         "setlocal=1", " 2=", " 3="}));
        EXPECT_STREQ(S().discName, "New");
        EXPECT_EQ(Record(1), "( 1) - One");
    } else {
        EXPECT_EQ(Ini(), options);
        EXPECT_STREQ(S().discName, "Untitled");
        EXPECT_STREQ(S().discAuthor, "");
        EXPECT_EQ(Record(1), "( 1) - ");
    }
    // The title shows what a fresh load of the file shows.
    if (std::string(c.state) != "stopped") return;
    const FaceControl& t = faceControls[FACE_TITLE];
    const RECT title{t.left + 6, t.top + 6, t.right - 6, t.bottom - 6};  // inside the focus mark
    const std::vector<uint32_t> face = Block(title);
    Reinsert(kThree, "again.txt");
    EXPECT_EQ(Block(title), face);
}

const LibraryCase kLibraryCases[] = {
    {"RemovedStopped", AfterMark::Nothing, "stopped"},
    {"RemovedWhilePlaying", AfterMark::Nothing, "playing"},
    {"RemovedAfterAVolumeStep", AfterMark::VolumeStep, "stopped"},
    {"NamedAfterTheMark", AfterMark::Named, "stopped"},
    {"NamedAfterTheMarkWhilePaused", AfterMark::Named, "paused"},
    {"NamedAfterTheMarkInTheMiniLayout", AfterMark::Named, "mini"},
};
INSTANTIATE_TEST_SUITE_P(Library, LibraryMarkTest, ::testing::ValuesIn(kLibraryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace library_test
