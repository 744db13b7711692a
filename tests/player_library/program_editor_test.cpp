// The program editor: where additions go, what is stored and in what form,
// the play order that follows in the device log, what each result makes
// the player do in every state of play, and a disc that goes or changes
// while the editor is open.
#include "library_fixture.h"

#include <cstdlib>
#include <sstream>

#include "library/disc_records.h"
#include "library/program_editor.h"
#include "library/track_names_dialog.h"

namespace library_test {
namespace {

const std::string kEditor = "CD Program";
const std::string kTwelve = face_test::Tracks(12);

class ProgramEditorTest : public LibraryTest {
protected:
    std::string Section() const { return std::string("[") + S().discId + "]"; }

    // Operations, one letter and a number each, separated by blanks:
    // A7 select track 7 and Add Selection, d7 double-click track 7, S2
    // select program entry 2 (zero-based), D Del Selection, x2 double-click
    // program entry 2, P Del Program.
    void Edit(const std::string& operations) {
        std::istringstream in(operations);
        std::string op;
        while (in >> op) {
            const int n = op.size() > 1 ? std::atoi(op.c_str() + 1) : 0;
            switch (op[0]) {
                case 'A':
                    ClickItem(kEditor, IDC_PROGRAM_TRACKS, n - 1);
                    ClickId(kEditor, IDC_PROGRAM_ADD);
                    break;
                case 'd': DoubleClickItem(kEditor, IDC_PROGRAM_TRACKS, n - 1); break;
                case 'S': ClickItem(kEditor, IDC_PROGRAM_ENTRIES, n); break;
                case 'D': ClickId(kEditor, IDC_PROGRAM_DEL); break;
                case 'x': DoubleClickItem(kEditor, IDC_PROGRAM_ENTRIES, n); break;
                case 'P': ClickId(kEditor, IDC_PROGRAM_DELPROGRAM); break;
                default: ADD_FAILURE() << "bad operation " << op;
            }
        }
    }
    // The program list as track numbers.
    std::vector<int> Entries() const {
        std::vector<int> out;
        for (const std::string& e : Items(kEditor, IDC_PROGRAM_ENTRIES)) out.push_back(std::atoi(e.c_str() + 1));
        return out;
    }
    std::vector<int> Program() const {
        std::vector<int> out;
        for (int i = 0; i < S().programCount; ++i) out.push_back(ProgramEntry(i));
        return out;
    }
    // Opens the editor with G, runs `operations`, then closes it with
    // `close` (a script line, or "OK" / "Cancel" for a click).
    void Compose(const std::string& operations, const std::string& close = "OK",
                 std::vector<int>* shown = nullptr) {
        if (close == "OK" || close == "Cancel") {
            WithKey("G", [&] {
                ASSERT_TRUE(IsOpen(kEditor));
                Edit(operations);
                if (shown) *shown = Entries();
                ClickId(kEditor, close == "OK" ? IDC_PROGRAM_OK : IDC_PROGRAM_CANCEL);
            });
        } else {
            WithKey("G", [&] {
                Edit(operations);
                if (shown) *shown = Entries();
            }, close);
        }
        EXPECT_FALSE(IsOpen(kEditor));
    }
    // The plays in the device log from line `from` on, as track numbers.
    std::vector<int> PlayedTracks(size_t from) const {
        std::vector<int> out;
        for (const std::string& l : Plays(from)) {
            const size_t at = l.find("FROM=");
            if (at != std::string::npos) out.push_back(std::atoi(l.c_str() + at + 5));
        }
        return out;
    }
};

// ---- Insertion and storing, as a table -----------------------------------------

struct InsertCase {
    const char* name;
    const char* stored;      // the program key before, "" for none
    const char* operations;
    std::vector<int> shown;  // the program list before OK
    const char* after;       // the program key after OK; nullptr: the key is removed
};
std::ostream& operator<<(std::ostream& o, const InsertCase& c) { return o << c.name; }

const InsertCase kInserts[] = {
    {"FirstThenEachBelowTheFirst", "", "A4 A6 A9", {4, 9, 6}, "040906"},
    {"BelowTheSelectedEntry", "010203", "S1 A7", {1, 2, 7, 3}, "01020703"},
    {"AtTheEnd", "010203", "S2 A7 A8", {1, 2, 3, 8, 7}, "0102030807"},
    {"DoubleClicksAdd", "", "d5 d3 d11", {5, 11, 3}, "051103"},
    {"TwoDigitTracks", "", "A12 A3", {12, 3}, "1203"},
    {"DelSelection", "010203", "S1 D", {1, 3}, "0103"},
    {"DelTheLastKeepsASelection", "010203", "S2 D D", {1}, "01"},
    {"DoubleClickRemoves", "010203", "x0", {2, 3}, "0203"},
    {"RepeatsAllowed", "07", "A7 A7", {7, 7, 7}, "070707"},
    {"DelProgramThenAddStoresTheList", "0102", "P A3", {3}, "03"},
    {"EmptiedIsADeletion", "0102", "D D D", {}, nullptr},
    {"DelProgram", "0102", "P", {}, nullptr},
};

class ProgramInsertTest : public ProgramEditorTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(ProgramInsertTest, StoresTheListInItsOrder) {
    const InsertCase& c = GetParam();
    Start(kTwelve);
    const std::string before = std::string(c.stored).empty() ? "" : std::string("program=") + c.stored;
    Configure(kTwelve, before.empty() ? "" : CrLf({before}));
    std::vector<int> shown;
    Compose(c.operations, "OK", &shown);
    EXPECT_EQ(shown, c.shown);
    if (c.after) {
        EXPECT_EQ(Ini(), CrLf({"[OPTIONS]", Section(), std::string("program=") + c.after}));
        EXPECT_EQ(Program(), c.shown);
        EXPECT_EQ(ProgramEntry(S().programCount), 0);
    } else {
        EXPECT_EQ(Ini(), CrLf({"[OPTIONS]", Section(), "startup=0"}));
        EXPECT_EQ(S().programCount, 0);
        EXPECT_EQ(ProgramEntry(0), 0);
    }
    // What a fresh load of the file reads is what the editor left.
    const std::vector<int> inMemory = Program();
    Reinsert(kTwelve, "again.txt");
    EXPECT_EQ(Program(), inMemory);
}

INSTANTIATE_TEST_SUITE_P(ProgramEditor, ProgramInsertTest, ::testing::ValuesIn(kInserts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramEditorTest, CancelAndUnchangedOkWriteNothingAndEscapeAndCloseStore) {
    Start(kTwelve);
    Configure(kTwelve, CrLf({"program=0102"}));
    const std::string stored = Ini();
    Compose("A5 S0 D P", "Cancel");
    Compose("");
    Compose("", "key ESCAPE");
    EXPECT_EQ(Ini(), stored);
    EXPECT_EQ(Program(), (std::vector<int>{1, 2}));
    Compose("A5", "key ESCAPE");
    EXPECT_EQ(Program(), (std::vector<int>{1, 5, 2}));
    Compose("A6", "key alt+F4");
    EXPECT_EQ(Program(), (std::vector<int>{1, 6, 5, 2}));
    EXPECT_EQ(Ini(), CrLf({"[OPTIONS]", Section(), "program=01060502"}));
}

TEST_F(ProgramEditorTest, NinetyNineEntriesAreTheLimit) {
    Start(kTwelve);
    std::string text;
    for (int i = 0; i < 98; ++i) text += "01";
    Configure(kTwelve, CrLf({"program=" + text}));
    WithKey("G", [&] {
        Edit("A2");
        ASSERT_EQ(Entries().size(), 99u);
        WhileClicked(kEditor, IDC_PROGRAM_ADD, [&] {
            EXPECT_NE(plat::user::DumpWindows().find("Only up to 99 entries allowed."), std::string::npos);
        }, "key ENTER");
        EXPECT_EQ(Entries().size(), 99u);
        ClickId(kEditor, IDC_PROGRAM_OK);
    });
    const size_t at = Ini().find("program=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(Ini().substr(at + 8, 200).find("\r\n"), 198u) << "the stored text is 198 characters";
    EXPECT_EQ(S().programCount, 99);
    EXPECT_EQ(ProgramEntry(1), 2);
    EXPECT_EQ(ProgramEntry(99), 0);
}

TEST_F(ProgramEditorTest, PlayFollowsTheStoredProgram) {
    Start(kTwelve);
    Configure(kTwelve, CrLf({"startup=1"}));
    EXPECT_EQ(Send(CMD_PLAY), 0) << "an empty program has nothing to play";
    Compose("A4 A6 A9");
    const size_t from = LogSize();
    Send(CMD_PLAY);
    Wait(60000);  // three entries of 20 s
    EXPECT_EQ(PlayedTracks(from), (std::vector<int>{4, 9, 6}));
    EXPECT_EQ(S().isPlaying, 0);
}

// ---- The results in each state of play ------------------------------------------

struct ResultCase {
    const char* name;
    const char* setup;       // keys before the editor opens
    bool programOrder;
    const char* operations;  // on the program 05 03 07, track 3 (entry 1) in play
    bool reloads;            // the drive is stopped and the disc loaded again
    bool playsAfter;         // playing after the editor
    int playIndex;           // of track 3 afterwards, when it plays on
    std::vector<int> next;   // the tracks that follow in the device log
};
std::ostream& operator<<(std::ostream& o, const ResultCase& c) { return o << c.name; }

const ResultCase kResults[] = {
    // Kept at another place: play goes on there.
    {"KeptMovesThePlayIndex", "key P\nkey N\n", true, "S0 A9", false, true, 2, {7}},
    // Removed: stop, reload, play from the first entry.
    {"RemovedRestartsTheProgram", "key P\nkey N\n", true, "S1 D", true, true, -1, {5, 7}},
    {"DeletedPlaysTheDiscInTrackOrder", "key P\nkey N\n", true, "P", true, true, -1, {1, 2}},
    // In track order the program is not what plays.
    {"TrackOrderPlaysOn", "key P\nkey N\nkey N\n", false, "S1 D", false, true, 2, {4}},
    // Paused: the paused track is in play too.
    {"PausedAndRemovedStopsTheDrive", "key P\nkey N\nkey U\n", true, "S1 D", true, false, -1, {}},
    {"PausedAndKeptStaysPaused", "key P\nkey N\nkey U\n", true, "S2 A1", false, false, 1, {}},
    {"FastForwardAndRemoved", "key P\nkey N\nkey F\n", true, "S1 D", true, true, -1, {5, 7}},
};

class ProgramResultTest : public ProgramEditorTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ProgramResultTest, TheFaceTheRecordAndTheDriveAgree) {
    const ResultCase& c = GetParam();
    Start(kTwelve);
    Configure(kTwelve, CrLf({c.programOrder ? "startup=1" : "startup=0", "program=050307"}));
    Do(c.setup);
    ASSERT_EQ(S().currentTrack, 3);
    const bool paused = S().transportMode == TRANSPORT_PAUSED;
    const size_t from = LogSize();
    Compose(c.operations);
    const std::vector<std::string> stops = LogLines({"STOP"}, from);
    EXPECT_EQ(!stops.empty(), c.reloads) << "stopped for the reload";
    EXPECT_EQ(S().isPlaying == 1, c.playsAfter);
    if (!c.reloads) {
        EXPECT_EQ(S().currentTrack, 3);
        EXPECT_EQ(S().playIndex, c.playIndex);
        EXPECT_EQ(S().transportMode == TRANSPORT_PAUSED, paused);
    }
    if (!c.playsAfter) {
        if (c.reloads) {
            EXPECT_EQ(S().transportMode, TRANSPORT_NORMAL);
            EXPECT_EQ(S().statusStringId, 11) << "the face says Stopped";
        }
        return;
    }
    EXPECT_EQ(S().statusStringId, 12) << "the face says Playing";
    // What plays next follows the program the editor left.
    const size_t played = LogSize();
    Wait(41000);
    std::vector<int> next = PlayedTracks(played);
    next.resize(std::min(next.size(), c.next.size()));
    if (c.reloads) {
        // The first entry started at the reload already.
        std::vector<int> all = PlayedTracks(from);
        all.resize(std::min(all.size(), c.next.size()));
        EXPECT_EQ(all, c.next);
    } else {
        EXPECT_EQ(next, c.next);
    }
}

INSTANTIATE_TEST_SUITE_P(ProgramEditor, ProgramResultTest, ::testing::ValuesIn(kResults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- No owner, one editor, a disc that goes -------------------------------------

TEST_F(ProgramEditorTest, TheMainWindowStaysUsableAndASecondEditorIsRefused) {
    Start(kTwelve);
    WithKey("G", [&] {
        EXPECT_TRUE(IsWindowEnabled(mainWindow));
        EXPECT_EQ(OwnerOf(kEditor), 0);
        EXPECT_EQ(SendMessage(mainWindow, CMD_PROGRAM, 0, 0), 0) << "refused while one is open";
        // The main window takes keys: play, and the letter of the editor.
        ClickControl(FACE_TITLE + 1);  // the track name panel: no command
        Do("key P\nkey G\nwait 3000\n");
        EXPECT_EQ(S().isPlaying, 1);
        EXPECT_EQ(OpenCount(kEditor), 1);
        // The disc poll goes on: a disc taken out is seen.
        Do("eject\nwait 3000\n");
        EXPECT_EQ(S().discLoaded, 0);
        ClickId(kEditor, IDC_PROGRAM_CANCEL);
    });
    EXPECT_FALSE(IsOpen(kEditor));
    EXPECT_EQ(S().isPlaying, 0);
}

}  // namespace
}  // namespace library_test
