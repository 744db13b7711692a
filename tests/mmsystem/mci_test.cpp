// The cdaudio device over the simulated drive: opening, status, time
// formats, plays and their notifications, all on the virtual clock, and
// the device log they leave.
#include "mm_fixture.h"
#include "mmsystem/mm.h"

namespace mm_test {
namespace {

// Sends requests to the cdaudio device and checks answers, window messages and log lines against
// exact times on the virtual clock. Each test picks a disc with UseDrive() before opening the
// device, and AdvanceTo() then plays out the time between requests. A newly opened device speaks
// MSF, so a test that passes TMSF values sets that format first. Expected times follow from 75
// frames a second, rounded up to the next whole millisecond where a frame does not fall on one.
constexpr DWORD TMSF(int t, int m, int s, int f = 0) { return MCI_MAKE_TMSF(t, m, s, f); }

TEST_F(MciTest, PlayToTheEndOfATrackLogsAndNotifiesAsTheDesignShows) {
    UseDrive(std::string("sim:") + TAMBORO_TEST_DATA + "/sim_two_tracks.txt");
    device = Open();
    ASSERT_EQ(device, 1);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    AdvanceTo(3000);
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 1), MCI_MAKE_MSF(3, 25, 12));
    EXPECT_EQ(SetFormat(MCI_FORMAT_TMSF), 0u);
    // The whole track, to its true end (3:25 and 12 frames: 205.16 s).
    EXPECT_EQ(Play(MCI_FROM | MCI_TO | MCI_NOTIFY, TMSF(1, 0, 0), TMSF(1, 3, 25, 12)), 0u);

    // The play started at 3000 and lasts 205160 ms, so it ends at 208160. One millisecond earlier
    // nothing may have arrived.
    AdvanceTo(208159);
    EXPECT_TRUE(Received().empty());
    AdvanceTo(208160);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].time, 208160u);
    EXPECT_EQ(Received()[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Received()[0].device, 1);
    // Track 1's true end is where track 2 starts.
    EXPECT_EQ(Status(MCI_STATUS_POSITION), TMSF(2, 0, 0));
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    AdvanceTo(300000);
    // An aux request goes into the same log, which the comparison below shows in its place after
    // the MCI lines.
    EXPECT_EQ(auxSetVolume(0, 0xfff5fff5), 0u);

    // Times of the log are those of the virtual clock, and lengths and positions are written in
    // the form the device answers in.
    EXPECT_EQ(Log(),
              "0 OPEN TYPE=cdaudio SHAREABLE -> 1\n"
              "0 STATUS MODE -> 525\n"
              "3000 STATUS LENGTH TRACK=1 -> 03:25:12\n"
              "3000 SET TIME_FORMAT=TMSF -> 0\n"
              "3000 PLAY FROM=01:00:00:00 TO=01:03:25:12 NOTIFY -> 0\n"
              "208160 NOTIFY SUCCESSFUL\n"
              "208160 STATUS POSITION -> 02:00:00:00\n"
              "208160 STATUS MODE -> 525\n"
              "300000 AUX SETVOLUME DEV=0 0xfff5fff5 -> 0\n");
}

TEST_F(MciTest, LengthsComeFromTheTableOfContentsInEveryFormat) {
    UseDrive("sim:" + Disc("track 3:25:12\ntrack 0:02:70\ntrack 4:00:00\n"));
    device = Open();
    // After opening the device answers in MSF; lengths stay MSF in TMSF.
    EXPECT_EQ(Status(MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MSF);
    // The frames 12 + 70 make 82, which is one second and 7 frames; that carry turns 27 seconds
    // into 28.
    const DWORD disc = MCI_MAKE_MSF(7, 28, 7);  // 3:25:12 + 0:02:70 + 4:00:00
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), disc);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 3);
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 2), MCI_MAKE_MSF(0, 2, 70));
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 3), MCI_MAKE_MSF(4, 0, 0));
    // Track starts: absolute in MSF, the first at 00:02:00.
    EXPECT_EQ(Status(MCI_STATUS_POSITION, 1), MCI_MAKE_MSF(0, 2, 0));
    // 0:02:00 before the first track, then 3:25:12 and 0:02:70, give 3:30:07.
    EXPECT_EQ(Status(MCI_STATUS_POSITION, 3), MCI_MAKE_MSF(3, 30, 7));
    SetFormat(MCI_FORMAT_TMSF);
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), disc);
    EXPECT_EQ(Status(MCI_STATUS_POSITION, 3), TMSF(3, 0, 0));
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 4), -MCIERR_OUTOFRANGE);
    // Status() sends MCI_TRACK for track 0 too, so this asks for a track that does not exist and
    // not for the whole disc.
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 0), -MCIERR_OUTOFRANGE);
    SetFormat(MCI_FORMAT_MILLISECONDS);
    // 205 s and 12 frames are 15387 frames, or 205160 ms.
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 1), (205 * 75 + 12) * 1000 / 75);
    // A refused format leaves the one set before in force, as the next query shows.
    EXPECT_EQ(SetFormat(MCI_FORMAT_HMS), static_cast<DWORD>(MCIERR_BAD_TIME_FORMAT));
    EXPECT_EQ(Status(MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS);
    EXPECT_EQ(LogLines()[1], "0 STATUS TIME_FORMAT -> 2");
    EXPECT_EQ(LogLines()[2], "0 STATUS LENGTH -> 07:28:07");
}

TEST_F(MciTest, PositionsAdvanceAtSeventyFiveFramesASecond) {
    // Track 1 is 2 * 75 + 10 = 160 frames long, which take 2133.3 ms. Track 2 therefore begins
    // between two milliseconds of the clock.
    UseDrive("sim:" + Disc("track 0:02:10\ntrack 1:00:00\n"));
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    AdvanceTo(1000);
    ASSERT_EQ(Play(MCI_FROM, TMSF(1, 0, 0), 0), 0u);
    // `at` is the time on the clock, 1000 ms ahead of the time played. At 3133 the play has run
    // for 2133 ms, which is 159 whole frames; at 3134 it has reached 160. The MSF values run two
    // seconds ahead, as the first track starts at 0:02:00. The rows must stay in rising order,
    // since the clock is moved on from one to the next.
    struct Case {
        uint32_t at;
        DWORD tmsf;
        DWORD msf;
    } cases[] = {
        {1000, TMSF(1, 0, 0, 0), MCI_MAKE_MSF(0, 2, 0)},
        {1013, TMSF(1, 0, 0, 0), MCI_MAKE_MSF(0, 2, 0)},   // a frame is 13.3 ms
        {1014, TMSF(1, 0, 0, 1), MCI_MAKE_MSF(0, 2, 1)},
        {2000, TMSF(1, 0, 1, 0), MCI_MAKE_MSF(0, 3, 0)},
        {3133, TMSF(1, 0, 2, 9), MCI_MAKE_MSF(0, 4, 9)},
        {3134, TMSF(2, 0, 0, 0), MCI_MAKE_MSF(0, 4, 10)},  // 160 frames: track 2 begins
        {63134, TMSF(2, 1, 0, 0), MCI_MAKE_MSF(1, 4, 10)},
    };
    for (const Case& c : cases) {
        AdvanceTo(c.at);
        // A position is answered in the format now set, so the format is switched twice a round to
        // read the same moment both ways.
        SetFormat(MCI_FORMAT_TMSF);
        EXPECT_EQ(Status(MCI_STATUS_POSITION), c.tmsf) << "at " << c.at;
        EXPECT_EQ(Status(MCI_STATUS_CURRENT_TRACK), MCI_TMSF_TRACK(c.tmsf)) << "at " << c.at;
        SetFormat(MCI_FORMAT_MSF);
        EXPECT_EQ(Status(MCI_STATUS_POSITION), c.msf) << "at " << c.at;
    }
    // The end of the disc: the play without an end position stops there.
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    // The play was sent without MCI_NOTIFY, so reaching the end sends no message.
    EXPECT_TRUE(Received().empty());
}

TEST_F(MciTest, ALaterRequestSupersedesOrAbortsThePlayWaitingForItsEnd) {
    // `code` is the notification that the first play must get, and `line` is the log line of the
    // interrupting request without its time.
    struct Case {
        const char* name;
        std::function<DWORD(MciTest&)> request;
        WPARAM code;
        const char* line;
    } cases[] = {
        {"play", [](MciTest& t) { return t.Play(MCI_FROM | MCI_TO, TMSF(2, 0, 0), TMSF(2, 0, 1)); },
         MCI_NOTIFY_SUPERSEDED, "PLAY FROM=02:00:00:00 TO=02:00:01:00 -> 0"},
        {"pause", [](MciTest& t) { return t.Simple(MCI_PAUSE); }, MCI_NOTIFY_ABORTED, "PAUSE -> 0"},
        {"stop", [](MciTest& t) { return t.Simple(MCI_STOP); }, MCI_NOTIFY_ABORTED, "STOP -> 0"},
    };
    UseDrive("sim:" + Disc("track 1:00:00\ntrack 1:00:00\n"));
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    uint32_t now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared and keeps what earlier rounds received, while each round expects
        // exactly one entry.
        Received().clear();
        // MCI_FROM gives a fixed start, so it does not matter whether the round before left the
        // drive paused or stopped.
        ASSERT_EQ(Play(MCI_FROM | MCI_TO | MCI_NOTIFY, TMSF(1, 0, 0), TMSF(1, 0, 30)), 0u);
        AdvanceTo(now += 5000);
        ASSERT_EQ(c.request(*this), 0u);
        AdvanceTo(now += 60000);  // well past where the first play would have ended
        // One message in all: the first play does not also report its end, and the play that
        // superseded it asked for no notification.
        ASSERT_EQ(Received().size(), 1u);
        EXPECT_EQ(Received()[0].code, c.code);
        // AdvanceTo() pumps before it moves the clock, so the message carries the time of the
        // request and not of the end of the wait.
        EXPECT_EQ(Received()[0].time, now - 60000);
        auto lines = LogLines();
        // The checks below index the last two lines, so stop here if there are fewer.
        ASSERT_GE(lines.size(), 2u);
        // The request's own line comes first, then the notification it caused.
        EXPECT_EQ(lines[lines.size() - 2], std::to_string(now - 60000) + " " + c.line);
        EXPECT_EQ(lines.back(), std::to_string(now - 60000) + " NOTIFY " +
                                    (c.code == MCI_NOTIFY_SUPERSEDED ? "SUPERSEDED" : "ABORTED"));
    }
}

TEST_F(MciTest, PauseHoldsThePositionAndAPlayWithoutStartResumesThere) {
    UseDrive("sim:" + Disc("track 1:00:00\n"));
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    Play(MCI_FROM | MCI_TO | MCI_NOTIFY, TMSF(1, 0, 10), TMSF(1, 0, 20));
    // Four seconds from 0:10 put the pause at 0:14.
    AdvanceTo(4000);
    EXPECT_EQ(Simple(MCI_PAUSE), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PAUSE);
    AdvanceTo(50000);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), TMSF(1, 0, 14));
    // The pause aborted the first play and so sent a notification; it is dropped here to leave the
    // count below to the resumed play.
    Received().clear();
    // Without MCI_FROM the start argument is not used. From 0:14 to 0:20 is 6 s, so a play resumed
    // at 50000 ends at 56000.
    EXPECT_EQ(Play(MCI_TO | MCI_NOTIFY, 0, TMSF(1, 0, 20)), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
    AdvanceTo(56000);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Received()[0].time, 56000u);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), TMSF(1, 0, 20));
}

TEST_F(MciTest, PlayRequestsOutsideTheDiscAreRefused) {
    UseDrive("sim:" + Disc("track 1:00:00\ntrack 0:30:00\n"));
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    EXPECT_EQ(Play(MCI_FROM, TMSF(3, 0, 0), 0), static_cast<DWORD>(MCIERR_OUTOFRANGE));
    EXPECT_EQ(Play(MCI_FROM, TMSF(0, 0, 0), 0), static_cast<DWORD>(MCIERR_OUTOFRANGE));
    // Both points are on the disc, but the end lies before the start.
    EXPECT_EQ(Play(MCI_FROM | MCI_TO, TMSF(2, 0, 10), TMSF(2, 0, 5)), static_cast<DWORD>(MCIERR_OUTOFRANGE));
    // An end past the last track (a scan of a short last track) stops at
    // the end of the disc and still succeeds there.
    ASSERT_EQ(Play(MCI_FROM | MCI_TO | MCI_NOTIFY, TMSF(2, 0, 28), TMSF(2, 0, 40)), 0u);
    AdvanceTo(2000);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Received()[0].time, 2000u);
    // No track follows, so the end of the disc is given as the full length of the last track.
    EXPECT_EQ(Status(MCI_STATUS_POSITION), TMSF(2, 0, 30));
    // An end in the next track plays on into it.
    ASSERT_EQ(Play(MCI_FROM | MCI_TO, TMSF(1, 0, 59), TMSF(1, 1, 2)), 0u);
    AdvanceTo(5000);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), TMSF(2, 0, 2));
}

TEST_F(MciTest, DeviceIdentifiersAndSharing) {
    UseDrive("sim:" + Disc("track 1:00:00\n"));
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(Open(), 2);
    DWORD result = 0;
    // The device is already open, so an open without MCI_OPEN_SHAREABLE is refused.
    EXPECT_EQ(Open(MCI_OPEN_TYPE, &result), 0);
    EXPECT_EQ(result, static_cast<DWORD>(MCIERR_MUST_USE_SHAREABLE));
    // The identifiers returned above were compared and not kept, so the helpers need the device
    // set by hand.
    device = 1;
    EXPECT_EQ(Simple(MCI_CLOSE), 0u);
    // The identifier is gone after the first close, so closing it again is an error.
    EXPECT_EQ(Simple(MCI_CLOSE), static_cast<DWORD>(MCIERR_INVALID_DEVICE_ID));
    EXPECT_EQ(Open(), 1);  // the lowest free identifier again

    MCI_OPEN_PARMS other{};
    other.lpstrDeviceType = "waveaudio";
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, &other), static_cast<DWORD>(MCIERR_INVALID_DEVICE_NAME));
    MCI_OPEN_PARMS byId{};
    // With MCI_OPEN_TYPE_ID the field holds the number of the device type in place of a pointer to
    // its name.
    byId.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE_ID | MCI_OPEN_SHAREABLE, &byId), 0u);
    // Identifiers 1 and 2 are both in use again, so this open gets 3.
    EXPECT_EQ(byId.wDeviceID, 3);
    // Device 1 is open, so the error can come from the missing block alone.
    EXPECT_EQ(mciSendCommand(1, MCI_STATUS, MCI_STATUS_ITEM, DWORD_PTR(0)),
              static_cast<DWORD>(MCIERR_NULL_PARAMETER_BLOCK));
    // This request has no parameter block either, but the unknown command is what gets reported.
    EXPECT_EQ(mciSendCommand(1, 0x0812, 0, DWORD_PTR(0)), static_cast<DWORD>(MCIERR_UNRECOGNIZED_COMMAND));
    char text[128];
    EXPECT_TRUE(mciGetErrorString(MCIERR_OUTOFRANGE, text, sizeof text));
    EXPECT_NE(std::string(text), "");
}

TEST_F(MciTest, ClosingTheDeviceLeavesTheDiscPlaying) {
    UseDrive("sim:" + Disc("track 1:00:00\n"));
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    Play(MCI_FROM, TMSF(1, 0, 0), 0);
    AdvanceTo(1000);
    EXPECT_EQ(Simple(MCI_CLOSE), 0u);
    AdvanceTo(20000);
    // Closing took the identifier away but not the play: 20 s after its start it is 20 s into the
    // track. The new open starts in MSF again, hence the second SetFormat().
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), TMSF(1, 0, 20));
}

TEST_F(MciTest, NotifyOnOtherRequestsAndWaitOnAPlay) {
    UseDrive("sim:" + Disc("track 1:00:00\n"));
    device = Open();
    // Nothing is playing, yet the stop succeeds and sends its own notification.
    EXPECT_EQ(Simple(MCI_STOP, MCI_NOTIFY), 0u);
    Pump();
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].code, MCI_NOTIFY_SUCCESSFUL);
    // A play with MCI_WAIT returns once its end is reached; on virtual time
    // the clock has moved there.
    SetFormat(MCI_FORMAT_TMSF);
    EXPECT_EQ(Play(MCI_FROM | MCI_TO | MCI_WAIT, TMSF(1, 0, 0), TMSF(1, 0, 3, 10)), 0u);
    // 3 s and 10 frames are 3133.3 ms, so the end is reached on the next whole millisecond.
    EXPECT_EQ(plat::Now(), 3134u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    // The fifth line, after the open, the stop, its notification and the format change. It carries
    // 0, the time the request was made, although the clock stood at 3134 when it returned.
    EXPECT_EQ(LogLines()[4], "0 PLAY FROM=01:00:00:00 TO=01:00:03:10 WAIT -> 0");
}

// The drive, the copy other threads read and what MCI answers tell one
// story after every request: playing, paused, stopped, a play that ends,
// a refused request, the disc taken out and a request with no disc.
TEST_F(MciTest, TheDriveItsCopyAndTheAnswersAgreeAfterEveryRequest) {
    using Snap = plat::mm::CdAudioSnapshot;
    UseDrive("sim:" + Disc("track 0:10:00\ntrack 0:20:00\ntrack 0:05:00\nfail play 3\n"));
    device = Open();
    plat::mm::WatchCdAudio();
    // Opening the door is the MCI request that takes the disc out.
    auto setDoorOpen = [this] {
        MCI_SET_PARMS p{};
        return mciSendCommand(device, MCI_SET, MCI_SET_DOOR_OPEN, &p);
    };
    // The format is never changed in this test, so targets are absolute MSF times.
    auto seek = [this](DWORD to) {
        MCI_SEEK_PARMS p{};
        p.dwTo = to;
        return mciSendCommand(device, MCI_SEEK, MCI_TO, &p);
    };
    // Absolute frames: the first track starts at 0:02:00, which is 150, and the second 10 s later
    // at 0:12:00, which is 900.
    const uint32_t track1 = 150, track2 = 150 + 10 * 75;
    // One request and the state that must hold right after it. A step that merely moves the clock
    // returns 0 as its result.
    struct Step {
        const char* what;
        std::function<DWORD()> request;  // returns the request's result
        DWORD result;
        plat::drives::Mode mode;
        uint32_t position;  // absolute frame; unused with no disc
    };
    using plat::drives::Mode;
    // The steps build on each other and cannot be reordered. The play resumed at 3000 has 8 s
    // left, so it is over well before 20000 and rests at 0:12:00, the start of track 2. The next
    // play starts at 20000 and is stopped a second later, at frame 150 + 75 = 225. The play from
    // 0:32:00 begins exactly at track 3, which the disc file makes fail, so the position stays at
    // 225.
    const std::vector<Step> steps = {
        {"opened", [] { return 0u; }, 0, Mode::Stopped, track1},
        {"a play of track 1",
         [&] { return Play(MCI_FROM | MCI_TO, MCI_MAKE_MSF(0, 2, 0), MCI_MAKE_MSF(0, 12, 0)); }, 0, Mode::Playing,
         track1},
        {"two seconds on", [&] { AdvanceTo(2000); return 0u; }, 0, Mode::Playing, track1 + 150},
        {"paused", [&] { return Simple(MCI_PAUSE); }, 0, Mode::Paused, track1 + 150},
        {"a second later", [&] { AdvanceTo(3000); return 0u; }, 0, Mode::Paused, track1 + 150},
        {"resumed", [&] { return Play(MCI_TO, 0, MCI_MAKE_MSF(0, 12, 0)); }, 0, Mode::Playing, track1 + 150},
        {"the play ends", [&] { AdvanceTo(20000); return 0u; }, 0, Mode::Stopped, track2},
        {"a seek", [&] { return seek(MCI_MAKE_MSF(0, 5, 0)); }, 0, Mode::Stopped, 5 * 75},
        {"a play that ends before it starts",
         [&] { return Play(MCI_FROM | MCI_TO, MCI_MAKE_MSF(0, 6, 0), MCI_MAKE_MSF(0, 3, 0)); },
         MCIERR_OUTOFRANGE, Mode::Stopped, 5 * 75},
        {"a play", [&] { return Play(MCI_FROM, MCI_MAKE_MSF(0, 2, 0), 0); }, 0, Mode::Playing, track1},
        {"stopped", [&] { AdvanceTo(21000); return Simple(MCI_STOP); }, 0, Mode::Stopped, track1 + 75},
        {"a play the drive fails", [&] { return Play(MCI_FROM, MCI_MAKE_MSF(0, 32, 0), 0); }, MCIERR_HARDWARE,
         Mode::Stopped, track1 + 75},
        {"a play taken out", [&] {
             // A play is running when the door opens, so the disc is taken out in the middle of
             // it.
             Play(MCI_FROM, MCI_MAKE_MSF(0, 2, 0), 0);
             AdvanceTo(22000);
             return setDoorOpen();
         }, 0, Mode::NoDisc, 0},
        {"a play with no disc", [&] { return Play(MCI_FROM, MCI_MAKE_MSF(0, 2, 0), 0); }, MCIERR_DEVICE_NOT_READY,
         Mode::NoDisc, 0},
    };
    // Fetched once before the loop, and still used for the mode after the disc is out.
    plat::drives::Drive* drive = plat::drives::Current();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.request(), step.result);
        // Read straight after the request, with no Pump() between, so the copy must already be up
        // to date when the request returns.
        const Snap copy = plat::mm::CdAudioState();
        const uint32_t now = plat::Now();
        EXPECT_EQ(drive->CurrentMode(), step.mode);
        // Both tables are indexed by the drive's Mode and must follow its order: no disc, stopped,
        // playing, paused. A change to that enumeration has to be made here as well.
        const Snap::Mode copyMode[] = {Snap::Mode::NoDisc, Snap::Mode::Stopped, Snap::Mode::Playing, Snap::Mode::Paused};
        const long long mciMode[] = {MCI_MODE_OPEN, MCI_MODE_STOP, MCI_MODE_PLAY, MCI_MODE_PAUSE};
        EXPECT_EQ(copy.mode, copyMode[static_cast<int>(step.mode)]);
        // Without a disc there is no position to compare, so the rest of the round is skipped.
        if (step.mode == Mode::NoDisc) {
            EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), FALSE);
            EXPECT_EQ(Status(MCI_STATUS_MODE), mciMode[0]);
            continue;
        }
        EXPECT_EQ(drive->Position(), step.position);
        EXPECT_EQ(copy.PositionNow(now), step.position);
        const long long at = Status(MCI_STATUS_POSITION);
        // A minute has 60 * 75 = 4500 frames. Frame 375 gives 0 minutes, 375 / 75 = 5 seconds and
        // 0 frames.
        EXPECT_EQ(at, MCI_MAKE_MSF(step.position / 4500, step.position / 75 % 60, step.position % 75));
        EXPECT_EQ(Status(MCI_STATUS_MODE), mciMode[static_cast<int>(step.mode)]);
    }
}

}  // namespace
}  // namespace mm_test
