// The simulated drive's disc files: fault lines, discs put in and taken
// out, and files that cannot be parsed.
#include "drives/drives.h"
#include "mm_fixture.h"

namespace mm_test {
namespace {

// Feeds the simulated drive small disc files and checks how their fault lines, and discs coming
// and going, show through the MCI calls. Disc() writes the text to a file, which reaches the drive
// either through UseDrive() before the first Open() or through Insert() while the program runs.
// Requests then go through the fixture's helpers, where Status() and Open() report errors in their
// own ways: a negative number from the first, a zero device and a separate result from the second.
constexpr DWORD TMSF(int t, int m, int s, int f = 0) { return MCI_MAKE_TMSF(t, m, s, f); }

TEST_F(MciTest, FailPlayRefusesPlaysStartingInThatTrackOnly) {
    UseDrive("sim:" + Disc("track 1:00:00\ntrack 1:00:00\ntrack 1:00:00\nfail play 2\n"));
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    // MCI_NOTIFY is passed here and on the other refused play below, yet a single notification
    // arrives in the end: a refused request sends none.
    EXPECT_EQ(Play(MCI_FROM | MCI_TO | MCI_NOTIFY, TMSF(2, 0, 0), TMSF(2, 1, 0)), static_cast<DWORD>(MCIERR_HARDWARE));
    // Starting late in track 1 and running into track 2 is allowed.
    EXPECT_EQ(Play(MCI_FROM | MCI_TO | MCI_NOTIFY, TMSF(1, 0, 59), TMSF(2, 0, 1)), 0u);
    // A refused play leaves the play in progress alone.
    EXPECT_EQ(Play(MCI_FROM | MCI_NOTIFY, TMSF(2, 0, 30), 0), static_cast<DWORD>(MCIERR_HARDWARE));
    // The accepted play runs from 0:59 in track 1 to 0:01 in track 2, two seconds in all, so it
    // ends at 2000 ms.
    AdvanceTo(2000);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Received()[0].time, 2000u);
    EXPECT_EQ(Play(MCI_FROM, TMSF(3, 0, 0), 0), 0u);
    EXPECT_EQ(LogLines()[2], "0 PLAY FROM=02:00:00:00 TO=02:01:00:00 NOTIFY -> 262");
}

TEST_F(MciTest, FailStatusPositionFailsOnlyPositionQueries) {
    UseDrive("sim:" + Disc("track 2:00:00\nfail status position\n"));
    device = Open();
    EXPECT_EQ(Status(MCI_STATUS_POSITION), -MCIERR_HARDWARE);
    // The fault covers the start of a given track as well as the current position.
    EXPECT_EQ(Status(MCI_STATUS_POSITION, 1), -MCIERR_HARDWARE);
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), MCI_MAKE_MSF(2, 0, 0));
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 1);
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), TRUE);
    EXPECT_EQ(LogLines()[1], "0 STATUS POSITION -> 262");
}

TEST_F(MciTest, FailLinesForTheOtherRequests) {
    struct Case {
        const char* line;
        UINT command;
    } cases[] = {{"fail stop", MCI_STOP}, {"fail pause", MCI_PAUSE}, {"fail close", MCI_CLOSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        // Each round puts a new disc into the drive while the device stays open, so one identifier
        // serves all the cases.
        ASSERT_TRUE(plat::drives::Insert(Disc(std::string("track 1:00:00\n") + c.line + "\n"), &error)) << error;
        if (!device) device = Open();
        EXPECT_EQ(Simple(c.command), static_cast<DWORD>(MCIERR_HARDWARE));
    }
    ASSERT_TRUE(plat::drives::Insert(Disc("track 1:00:00\nfail set\n"), nullptr));
    // The refused close of the last round left the device open; otherwise this would answer with
    // an invalid identifier.
    EXPECT_EQ(SetFormat(MCI_FORMAT_TMSF), static_cast<DWORD>(MCIERR_HARDWARE));
}

TEST_F(MciTest, FailOpenRefusesTheDevice) {
    UseDrive("sim:" + Disc("track 1:00:00\nfail open\n"));
    DWORD result = 0;
    // Open() returns 0 for a failure, so the error itself has to come back through the second
    // argument.
    EXPECT_EQ(Open(MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE, &result), 0);
    EXPECT_EQ(result, static_cast<DWORD>(MCIERR_HARDWARE));
    EXPECT_EQ(Log(), "0 OPEN TYPE=cdaudio SHAREABLE -> 262\n");
}

TEST_F(MciTest, APlayingDriveIsPlayingWhenOpened) {
    UseDrive("sim:" + Disc("track 1:00:00\ntrack 1:00:00\nplaying\n"));
    AdvanceTo(500);
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
    AdvanceTo(90500);
    // The play counts from 500, when the device was opened, and not from 0: 90 s later it is 30 s
    // into track 2, after the 60 s of track 1.
    EXPECT_EQ(Status(MCI_STATUS_POSITION), TMSF(2, 0, 30));
    EXPECT_EQ(Simple(MCI_STOP), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    // No request asked for a notification, so stopping this play sends none.
    EXPECT_TRUE(Received().empty());
}

TEST_F(MciTest, InsertAndEjectChangeWhatTheDriveHolds) {
    // A drive without a file is an empty drive. It can still be opened, and its mode is then
    // MCI_MODE_OPEN.
    UseDrive("sim:");
    device = Open();
    ASSERT_EQ(device, 1);
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), FALSE);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_OPEN);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), -MCIERR_DEVICE_NOT_READY);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), -MCIERR_DEVICE_NOT_READY);
    EXPECT_EQ(Play(MCI_FROM, 0, 0), static_cast<DWORD>(MCIERR_DEVICE_NOT_READY));

    std::string error;
    // The device is not opened again: the same identifier answers for the new disc.
    ASSERT_TRUE(plat::drives::Insert(Disc("track 1:30:00\ntrack 2:00:00\n"), &error)) << error;
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), TRUE);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 2);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    SetFormat(MCI_FORMAT_TMSF);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), TMSF(1, 0, 0));

    // Taking the disc out under a play ends it with a failure.
    ASSERT_EQ(Play(MCI_FROM | MCI_NOTIFY, TMSF(2, 0, 0), 0), 0u);
    AdvanceTo(1000);
    ASSERT_TRUE(plat::drives::Eject(&error)) << error;
    // The clock stands still after the eject, so the window's message has to be dispatched here
    // before it can be checked.
    Pump();
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].code, MCI_NOTIFY_FAILURE);
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), FALSE);
    EXPECT_EQ(Log().find("1000 NOTIFY FAILURE\n") != std::string::npos, true);

    // The script's lines do the same.
    std::string script = "insert " + Disc("track 0:45:00\n", "other.txt") + "\nwait 100\n";
    ASSERT_EQ(plat::host::RunScript(script, &error), 0) << error;
    // 0:45 tells this disc from the earlier one, whose length was 3:30.
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), MCI_MAKE_MSF(0, 45, 0));
    ASSERT_EQ(plat::host::RunScript("eject\n", &error), 0) << error;
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), FALSE);
}

TEST_F(MciTest, ADiscWithoutTracksIsPresentButHasNothingToPlay) {
    UseDrive("sim:" + Disc("# an empty disc\n"));
    device = Open();
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), TRUE);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 0);
    // The error differs from the MCIERR_DEVICE_NOT_READY of an empty drive, which lets a caller
    // tell the two apart.
    EXPECT_EQ(Status(MCI_STATUS_POSITION), -MCIERR_HARDWARE);
}

TEST_F(MciTest, DiscFilesThatCannotBeParsedNameTheFileAndLine) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"track 1:00:00\ntrak 2:00:00\n", 2},
        {"track 1:60:00\n", 1},
        {"track 1:00:75\n", 1},
        {"track 0:00:00\n", 1},
        {"track 1:00\n", 1},
        {"# fine\n\ntrack 1:00:00\nfail play 0\n", 4},
        {"fail play x\n", 1},
        {"fail status volume\n", 1},
        {"fail eject\n", 1},
        {"playing now\n", 1},
        // Lengths are digits only, one or two a field, frames to 74.
        {"track +1:00:00\n", 1},
        {"track 1:-0:00\n", 1},
        {"track 4294967297:00:00\n", 1},
        {"track 100:00:00\n", 1},
        {"track 1:00:074\n", 1},
        {"track 1:0x:00\n", 1},
        // No disc ends past 99:59:74 (its first track starts at 0:02:00).
        {"track 99:58:00\n", 1},
        {"track 50:00:00\ntrack 49:57:75\n", 2},
        {"track 50:00:00\ntrack 49:58:00\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path = Disc(c.text, "bad.txt");
        std::string error;
        EXPECT_FALSE(plat::drives::Insert(path, &error));
        // rfind with position 0 matches at the start only, so the message must begin with the
        // path, the line and a colon.
        EXPECT_EQ(error.rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u) << error;
    }
    std::string error;
    // A file that does not exist has no line to report, so just its name is looked for.
    EXPECT_FALSE(plat::drives::Insert(root.File("missing.txt"), &error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos);
}

TEST_F(MciTest, TheLongestDiscEndsAt99_59_74) {
    UseDrive("sim:" + Disc("track 50:00:00\ntrack 49:57:74\n"));
    device = Open();
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 2);
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 2), MCI_MAKE_MSF(49, 57, 74));
    // Lengths leave out the two seconds before track 1: the disc ends at 99:59:74 but is 99:57:74
    // long.
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), MCI_MAKE_MSF(99, 57, 74));
}

TEST_F(MciTest, ABadDiscFileInTheDriveSettingStopsTheProgram) {
    std::string path = Disc("track 1:00:00\ntrack one\n");
    UseDrive("sim:" + path);
    // UseDrive() merely sets the environment variable. The file is read inside Open(), which runs
    // in the child process that is expected to exit.
    EXPECT_EXIT(Open(), ::testing::ExitedWithCode(2), path + ":2: ");
}

}  // namespace
}  // namespace mm_test
