// The desktop's media controls' requests that have no key (a place in the
// track, the volume, the repeat option), sent in every state the user can
// reach: afterwards the face, DiscState, the device log and the settings
// file agree, and a request the state does not allow changes nothing.
#include "face_fixture.h"

#include <algorithm>

#include "playback/time_counter.h"

namespace face_test {
namespace {

struct RequestCase {
    const char* name;
    const char* options;  // OPTIONS lines at start
    const char* keys;     // script lines after the start
    bool seeks;           // a place in the track is taken
};
std::ostream& operator<<(std::ostream& o, const RequestCase& c) { return o << c.name; }

constexpr const char* MINI = "miniwindow=1\r\n";

// Three tracks of 0:30.
const RequestCase kRequests[] = {
    {"Stopped", "", "", false},
    {"Playing", "", "key P\nwait 2000\n", true},
    {"Paused", "", "key P\nwait 2000\nkey U\n", false},
    {"FastForward", "", "key P\nwait 2000\nkey F\nwait 100\n", false},
    {"Rewinding", "", "key P\nwait 9000\nkey R\nwait 50\n", false},
    {"Scanning", "", "key C\nwait 2000\n", false},
    {"MiniPlaying", MINI, "key P\nwait 2000\n", true},
    {"MiniStopped", MINI, "", false},
    {"NoDisc", "", "key P\nwait 2000\neject\nwait 3000\n", false},
};

class MediaRequestTest : public FaceTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(MediaRequestTest, TheFaceTheStateTheDriveAndTheFileAgree) {
    const RequestCase& c = GetParam();
    WriteIni(std::string("[OPTIONS]\r\n") + c.options);
    Start(Tracks(3, "0:30:00"));
    Do(c.keys);
    const bool disc = S().discLoaded != 0;
    const std::string id = S().discId;
    const DiscState before = S();
    // The face's bars agree with DiscState while a disc is loaded; without
    // one they show the face's empty state, which no request changes.
    const bool full = !S().miniLayout && disc;
    auto bars = [] {
        std::vector<int> out;
        for (int record : {FACE_POSITIONBAR, FACE_VOLLEFTBAR, FACE_VOLRIGHTBAR})
            out.push_back(GetScrollPos(FaceChildWindow(record), SB_CTL));
        return out;
    };
    const std::vector<int> barsBefore = bars();

    // To 0:20 of the track.
    size_t log = LogSize();
    SendMessage(mainWindow, WM_MEDIASEEK, 0, 20);
    Do("wait 1\n");
    const auto plays = Plays(log);
    if (c.seeks) {
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].rfind("PLAY FROM=01:00:20:00", 0), 0u) << plays[0];
        EXPECT_EQ(S().positionSeconds, 20);
    } else {
        EXPECT_TRUE(plays.empty()) << plays[0];
        EXPECT_EQ(S().positionSeconds, before.positionSeconds);
        EXPECT_EQ(S().isPlaying, before.isPlaying);
        EXPECT_EQ(S().transportMode, before.transportMode);
    }
    if (full) EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_POSITIONBAR), SB_CTL), S().positionSeconds);

    // The volume to half of its range.
    log = LogSize();
    SendMessage(mainWindow, WM_MEDIAVOLUME, 0x8000, 0);
    const auto aux = LogLines({"AUX SETVOLUME"}, log);
    if (disc && S().volumeSupported) {
        EXPECT_EQ(std::max((int16_t)S().volLeft, (int16_t)S().volRight), 13);
        ASSERT_FALSE(aux.empty());
    } else {
        EXPECT_TRUE(aux.empty());
    }
    if (full) {
        EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_VOLLEFTBAR), SB_CTL), (int16_t)S().volLeft);
        EXPECT_EQ(GetScrollPos(FaceChildWindow(FACE_VOLRIGHTBAR), SB_CTL), (int16_t)S().volRight);
    }

    // Repeat on: in force and stored for the disc, or nothing without one.
    SendMessage(mainWindow, WM_MEDIALOOP, 1, 0);
    if (disc) {
        EXPECT_EQ(S().repeatAtEnd, 1);
        EXPECT_EQ(GetPrivateProfileInt(id.c_str(), "repeat", 99, "tamboro.ini"), 1u);
    } else {
        EXPECT_EQ(Ini().find("repeat"), std::string::npos) << Ini();
        EXPECT_EQ(bars(), barsBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(States, MediaRequestTest, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace face_test
