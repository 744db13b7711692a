// The names a disc carries (its CD-TEXT, a cue sheet's TITLE and PERFORMER
// lines): shown for a disc whose names the settings file does not hold, in the
// programs' code page, cleaned and cut; never written until the user
// stores them; once the file holds names for the disc, they win.
#include "library_fixture.h"

#include <mmsystem.h>

#include "library/disc_records.h"
#include "library/options_dialog.h"
#include "library/program_editor.h"
#include "library/track_names_dialog.h"
#include "playback/disc_state.h"

namespace library_test {
namespace {

const std::string kNames = "CD-Track Names";
const std::string kName = "Track Name";
constexpr int kTrackFrames = 150;  // 2 s a track, three tracks

class DiscTextTest : public LibraryTest {
protected:
    // disc.bin: three silent tracks laid end to end.
    void WriteBin() {
        testing_support::WriteFile(root.File("disc.bin"), std::string(3 * kTrackFrames * 2352, '\0'));
    }
    // A cue sheet over disc.bin: `head` before the first TRACK line, then
    // each track's TITLE line (none where empty).
    std::string Cue(const std::string& head, const std::vector<std::string>& titles) {
        std::string cue = head + "FILE \"disc.bin\" BINARY\r\n";
        for (int n = 1; n <= 3; ++n) {
            char line[64];
            std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\r\n", n);
            cue += line;
            if (n <= (int)titles.size() && !titles[n - 1].empty()) cue += "    TITLE " + titles[n - 1] + "\r\n";
            std::snprintf(line, sizeof line, "    INDEX 01 00:%02d:00\r\n", 2 * (n - 1));
            cue += line;
        }
        return cue;
    }
    std::string StartWith(const std::string& file, const std::string& text, const std::string& kind = "image:") {
        WriteBin();
        const std::string path = root.File(file);
        testing_support::WriteFile(path, text);
        StartOn(kind + path);
        return path;
    }
    std::string Track(int n) const {
        char text[sizeof(TrackRecord)];
        TrackRecordText(n, text, sizeof text);
        return text + TRACK_PREFIX_LENGTH;
    }
    std::string Section() const { return std::string("[") + S().discId + "]"; }
};

// Every kind of image that carries names, each read the way the drive
// reads it: a cue sheet (the loader's own reading), a cdrdao TOC file and
// a cue sheet opened through the real drive's path (both by libcdio).
struct Source {
    const char* name;
    const char* file;
    const char* kind;
    const char* text;
};
const Source kSources[] = {
    {"CueSheet", "disc.cue", "image:",
     "PERFORMER \"Miles Davis\"\r\nTITLE \"Kind of Blue\"\r\nFILE \"disc.bin\" BINARY\r\n"
     "  TRACK 01 AUDIO\r\n    TITLE \"So What\"\r\n    INDEX 01 00:00:00\r\n"
     "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n"
     "  TRACK 03 AUDIO\r\n    TITLE \"Blue in Green\"\r\n    INDEX 01 00:04:00\r\n"},
    {"TocFile", "disc.toc", "image:",
     "CD_DA\n"
     "CD_TEXT {\n  LANGUAGE_MAP { 0 : EN }\n  LANGUAGE 0 {\n    TITLE \"Kind of Blue\"\n"
     "    PERFORMER \"Miles Davis\"\n  }\n}\n"
     "TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"So What\"\n  }\n}\nFILE \"disc.bin\" 0 00:02:00\n"
     "TRACK AUDIO\nFILE \"disc.bin\" 00:02:00 00:02:00\n"
     "TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Blue in Green\"\n  }\n}\n"
     "FILE \"disc.bin\" 00:04:00 00:02:00\n"},
    {"CueThroughTheDrive", "disc.cue", "device:",
     "PERFORMER \"Miles Davis\"\r\nTITLE \"Kind of Blue\"\r\nFILE \"disc.bin\" BINARY\r\n"
     "  TRACK 01 AUDIO\r\n    TITLE \"So What\"\r\n    INDEX 01 00:00:00\r\n"
     "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n"
     "  TRACK 03 AUDIO\r\n    TITLE \"Blue in Green\"\r\n    INDEX 01 00:04:00\r\n"},
};

class CarriedNames : public DiscTextTest, public ::testing::WithParamInterface<Source> {};

TEST_P(CarriedNames, ShowOnTheFaceAndInTheDialogAndAreWrittenOnlyWhenStored) {
    const Source& source = GetParam();
    StartWith(source.file, source.text, source.kind);
    ASSERT_EQ(S().trackCount, 3);
    EXPECT_STREQ(S().discName, "Kind of Blue");
    EXPECT_STREQ(S().discAuthor, "Miles Davis");
    EXPECT_EQ(Track(1), "So What");
    EXPECT_EQ(Track(2), "");
    EXPECT_EQ(Track(3), "Blue in Green");
    EXPECT_EQ(Ini().find(Section()), std::string::npos) << Ini();

    // The dialog shows them as names read from the file; a change stores
    // the whole disc, the carried names with it.
    WithKey("K", [&] {
        ASSERT_TRUE(IsOpen(kNames));
        EXPECT_EQ(Text(kNames, IDC_NAMES_DISCNAME), "Kind of Blue");
        EXPECT_EQ(Text(kNames, IDC_NAMES_AUTHOR), "Miles Davis");
        EXPECT_EQ(Items(kNames, IDC_NAMES_TRACKS),
                  (std::vector<std::string>{"( 1) - So What", "( 2) - ", "( 3) - Blue in Green"}));
        ClickItem(kNames, IDC_NAMES_TRACKS, 1);
        WhileClicked(kNames, IDC_NAMES_EDIT, [&] {
            ASSERT_TRUE(IsOpen(kName));
            TypeInto(kName, IDC_TRACKNAME_EDIT, "Freddie Freeloader");
            ClickId(kName, IDC_TRACKNAME_OK);
        });
        ClickId(kNames, IDC_NAMES_OK);
    });
    EXPECT_EQ(Ini(), CrLf({Section(), "author=Miles Davis", "name=Kind of Blue", " 1=So What",
                           " 2=Freddie Freeloader", " 3=Blue in Green"}));
}

INSTANTIATE_TEST_SUITE_P(Images, CarriedNames, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscTextTest, ASectionOfTheFileWinsAndCancelGoesBackToTheCarriedNames) {
    StartWith("disc.cue", Cue("TITLE \"Carried\"\r\nPERFORMER \"Someone\"\r\n", {"\"One\"", "\"Two\""}));
    ASSERT_STREQ(S().discName, "Carried");

    // A section holding a name, even one that names no track, wins over the disc.
    WriteIni("[" + std::string(S().discId) + "]\r\nname=Mine\r\n");
    FreeDiscRecords();
    LoadDiscRecords(mainWindow);
    EXPECT_STREQ(S().discName, "Mine");
    EXPECT_STREQ(S().discAuthor, "");
    EXPECT_EQ(Track(1), "");

    // Without it, an edit cancelled brings back what the disc carries.
    WriteIni("");
    FreeDiscRecords();
    LoadDiscRecords(mainWindow);
    WithKey("K", [&] {
        ClickItem(kNames, IDC_NAMES_TRACKS, 0);
        WhileClicked(kNames, IDC_NAMES_EDIT, [&] {
            TypeInto(kName, IDC_TRACKNAME_EDIT, "Changed");
            ClickId(kName, IDC_TRACKNAME_OK);
        });
        ClickId(kNames, IDC_NAMES_CANCEL);
    });
    EXPECT_EQ(Track(1), "One");
    EXPECT_STREQ(S().discName, "Carried");
    EXPECT_EQ(Ini(), "");
}

// The file takes over a disc's names once the user stored names (the names
// dialog's OK always writes `name`). A section that other stores made (a
// program, the options, the volume settings) leaves the names the disc
// carries in force, also across the reload that playing the new program
// brings; the names are not written for it.
TEST_F(DiscTextTest, ASectionWithoutANameLeavesTheCarriedNames) {
    StartWith("disc.cue", Cue("TITLE \"Carried\"\r\nPERFORMER \"Someone\"\r\n", {"\"One\"", "\"Two\""}));
    ASSERT_STREQ(S().discName, "Carried");
    const std::string editor = "CD Program", options = "Options";
    WithKey("G", [&] {
        ClickId(editor, IDC_PROGRAM_ADD);
        ClickId(editor, IDC_PROGRAM_OK);
    });
    WithKey("O", [&] {
        ClickId(options, IDC_OPT_PLAYPROGRAM);
        ClickId(options, IDC_OPT_OK);
    });
    ASSERT_NE(Ini().find("program=01"), std::string::npos) << Ini();
    EXPECT_EQ(Ini().find("name="), std::string::npos) << Ini();
    EXPECT_STREQ(S().discName, "Carried");
    EXPECT_STREQ(S().discAuthor, "Someone");
    EXPECT_EQ(Track(1), "One");
    EXPECT_EQ(Track(2), "Two");

    // Sections as those stores leave them, and the one key that hands the
    // names to the file.
    const std::string id = S().discId;
    const struct {
        std::string keys;
        const char* name;
        const char* track1;
    } sections[] = {
        {"setlocal=1\r\nvolleft=5\r\nvolright=5\r\n", "Carried", "One"},
        {"startup=0\r\nrepeat=1\r\nscantime=5\r\n", "Carried", "One"},
        {"author=Hand\r\n 1=Hand One\r\n", "Carried", "One"},
        {"name=Stored\r\n", "Stored", ""},
        {"name=\r\n 1=Unread\r\n", "", ""},
    };
    for (const auto& c : sections) {
        WriteIni("[" + id + "]\r\n" + c.keys);
        FreeDiscRecords();
        LoadDiscRecords(mainWindow);
        EXPECT_STREQ(S().discName, c.name) << c.keys;
        EXPECT_EQ(Track(1), c.track1) << c.keys;
    }
}

// Sheets as people (and hostile people) write them: the texts arrive in
// the programs' code page, cleaned of control characters and cut to what
// the player keeps.
struct Encoded {
    const char* name;
    std::string title;    // as the sheet writes it (quoted or not)
    std::string shown;    // discName, in 1252
};
const Encoded kEncodings[] = {
    {"Utf8", "\"Caf\xC3\xA9 \xE2\x82\xAC\"", "Caf\xE9 \x80"},
    {"Latin1", "\"Caf\xE9\"", "Caf\xE9"},
    {"NotIn1252", "\"\xE6\x97\xA5\xE6\x9C\xAC x\"", "?? x"},
    {"InvalidUtf8IsLatin1", "\"A\xC3(\"", "A\xC3("},
    {"ControlCharacters", "\"A\x01\x1B[2JB\tC\"", "A[2JB C"},
    {"Unquoted", "Plain words", "Plain words"},
    {"Huge", "\"" + std::string(100000, 'x') + "\"", std::string(DISC_TEXT_MAX, 'x')},
    {"OnlyBlanks", "\"   \"", "Untitled"},
};

class SheetEncodings : public DiscTextTest, public ::testing::WithParamInterface<Encoded> {};

TEST_P(SheetEncodings, ArriveInTheCodePageCleanedAndCut) {
    const Encoded& e = GetParam();
    StartWith("disc.cue", Cue("TITLE " + e.title + "\r\n", {e.title}));
    ASSERT_EQ(S().trackCount, 3);
    EXPECT_EQ(std::string(S().discName), e.shown);
    const std::string track = e.shown == "Untitled" ? "" : e.shown;
    EXPECT_EQ(Track(1), track);
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetEncodings, ::testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscTextTest, ADiscThatCarriesNothingIsUntitledAndTheDeviceAnswersWhatItCan) {
    StartWith("disc.cue", Cue("", {}));
    EXPECT_STREQ(S().discName, "Untitled");
    EXPECT_EQ(Track(1), "");

    // The device's answers: a track the disc lacks, a buffer too small
    // (the text cut), flags that do not go together.
    char text[4] = "";
    MCI_CDA_INFO_PARMS info{0, text, sizeof text, 9};
    EXPECT_EQ(mciSendCommand(deviceId, MCI_INFO, MCI_CDA_INFO_TITLE | MCI_TRACK, (DWORD_PTR)&info),
              (DWORD)MCIERR_OUTOFRANGE);
    EXPECT_EQ(mciSendCommand(deviceId, MCI_INFO, MCI_CDA_INFO_PERFORMER | MCI_TRACK, (DWORD_PTR)&info),
              (DWORD)MCIERR_FLAGS_NOT_COMPATIBLE);
    EXPECT_EQ(mciSendCommand(deviceId, MCI_INFO, 0, (DWORD_PTR)&info), (DWORD)MCIERR_UNSUPPORTED_FUNCTION);
}

TEST_F(DiscTextTest, ATextLongerThanTheBufferIsCutAndSaidSo) {
    StartWith("disc.cue", Cue("TITLE \"Kind of Blue\"\r\n", {}));
    char text[5] = "";
    MCI_CDA_INFO_PARMS info{0, text, sizeof text, 0};
    EXPECT_EQ(mciSendCommand(deviceId, MCI_INFO, MCI_CDA_INFO_TITLE, (DWORD_PTR)&info),
              (DWORD)MCIERR_PARAM_OVERFLOW);
    EXPECT_STREQ(text, "Kind");
    const auto lines = LogLines({"INFO TITLE ->"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "INFO TITLE -> 268");
}

}  // namespace
}  // namespace library_test
