// The desktop's media controls: the built player on a private session bus,
// in real time on the simulated drive, driven by playerctl (a media client
// that is not ours), against the device log and what playerctl reads back.
// And without a session bus the player runs exactly as before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <thread>

#include "private_bus.h"
#include "test_support.h"

namespace {

bool Have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// A shell command's output (stderr dropped).
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return Trim(out);
}

// Waits (at most `seconds`) until `done` holds.
bool Eventually(const std::function<bool()>& done, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

using testing_support::PrivateBus;

const std::string kPlayer = std::string(TAMBORO_BUILD_DIR) + "/player/tamboro";
const char* const kDisc = "track 02:00:00\ntrack 03:00:00\ntrack 02:00:00\n";

// The player on its own, in real time with no script, until it ends.
class RunningPlayer {
public:
    // On the simulated disc kDisc, or on the drive `cdrom`.
    RunningPlayer(const testing_support::TempRoot& root, const std::string& bus, std::string cdrom = "")
        : root_(root) {
        if (cdrom.empty()) {
            testing_support::WriteFile(root.File("disc.txt"), kDisc);
            cdrom = "sim:" + root.File("disc.txt");
        }
        const std::string command = "cd '" + root.path() + "' && exec env -u DISPLAY -u TAMBORO_SCRIPT TAMBORO_HOST=headless TAMBORO_ROOT='" +
                                    root.path() + "' TAMBORO_CDROM='" + cdrom + "' TAMBORO_DEVLOG='" +
                                    root.File("devlog.txt") + "' DBUS_SESSION_BUS_ADDRESS='" + bus + "' '" + kPlayer +
                                    "' 2>'" + root.File("stderr.txt") + "'";
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
            _exit(127);
        }
    }
    ~RunningPlayer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string Log() const { return testing_support::ReadFile(root_.File("devlog.txt")); }
    // Waits for the player to end; its exit status, or -1 when it does not end.
    int Ended(double seconds) {
        int status = 0;
        bool ended = Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }

private:
    const testing_support::TempRoot& root_;
    pid_t pid_ = -1;
};

// A property of the player's interface as busctl shows it.
std::string Property(const std::string& env, const std::string& name,
                     const std::string& interface = "org.mpris.MediaPlayer2.Player") {
    return Output(env + "timeout 5 busctl --user get-property org.mpris.MediaPlayer2.tamboro /org/mpris/MediaPlayer2 " +
                  interface + " " + name);
}

bool HasWord(const std::vector<std::string>& words, const std::string& word) {
    for (const auto& w : words)
        if (w == word) return true;
    return false;
}

size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

TEST(MediaControls, PlayerctlDrivesThePlayerAndReadsTheDrive) {
    if (!Have("dbus-daemon") || !Have("playerctl") || !Have("dbus-send"))
        GTEST_SKIP() << "dbus-daemon, dbus-send or playerctl is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "the private session bus did not start";
    testing_support::TempRoot root;
    RunningPlayer player(root, bus.address());
    const std::string env = "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "' ";
    auto ctl = [&](const std::string& args) { return Output(env + "playerctl -p tamboro " + args); };

    ASSERT_TRUE(Eventually([&] { return ctl("status") == "Stopped"; }))
        << "the player's service did not appear: " << testing_support::ReadFile(root.File("stderr.txt"));
    // Stopped, the face shows no track in play: neither do the controls.
    // (playerctl shows an object path in quotes.)
    EXPECT_EQ(Property(env, "Metadata"),
              "a{sv} 2 \"mpris:trackid\" o \"/org/mpris/MediaPlayer2/TrackList/NoTrack\" \"xesam:album\" s \"Untitled\"");
    EXPECT_EQ(Property(env, "CanPlay"), "b true");

    // A follower sees the changes only through the service's change signals.
    std::system((env + "timeout 20 playerctl -p tamboro --follow status >'" + root.File("follow.txt") +
                 "' 2>/dev/null &").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Play from stopped plays the first track.
    ctl("play");
    ASSERT_TRUE(Eventually([&] { return ctl("status") == "Playing"; })) << player.Log();
    EXPECT_EQ(Count(player.Log(), "PLAY FROM"), 1u) << player.Log();
    EXPECT_EQ(ctl("metadata xesam:trackNumber"), "1");
    EXPECT_EQ(ctl("metadata mpris:length"), "120000000");
    // A disc without names is named as the face names it.
    EXPECT_EQ(ctl("metadata xesam:title"), "Track 1");
    EXPECT_EQ(ctl("metadata xesam:album"), "Untitled");
    EXPECT_EQ(ctl("metadata xesam:artist"), "");
    // Play while playing changes nothing.
    ctl("play");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ctl("status"), "Playing");
    EXPECT_EQ(Count(player.Log(), "PLAY FROM"), 1u) << player.Log();

    // Next plays the second track; what playerctl reads follows the drive.
    ctl("next");
    ASSERT_TRUE(Eventually([&] { return ctl("metadata xesam:trackNumber") == "2"; })) << player.Log();
    EXPECT_EQ(ctl("metadata mpris:length"), "180000000");
    EXPECT_EQ(ctl("status"), "Playing");
    EXPECT_EQ(Count(player.Log(), "PLAY FROM"), 2u) << player.Log();
    const long position = std::atol(ctl("position").c_str());  // seconds into the track
    EXPECT_GE(position, 0);
    EXPECT_LT(position, 60);

    // Pause pauses the drive; a second pause (not playing) sends nothing.
    ctl("pause");
    ASSERT_TRUE(Eventually([&] { return ctl("status") == "Paused"; })) << player.Log();
    EXPECT_EQ(Count(player.Log(), "PAUSE"), 1u) << player.Log();
    ctl("pause");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ctl("status"), "Paused");
    EXPECT_EQ(Count(player.Log(), "PAUSE"), 1u) << player.Log();
    EXPECT_EQ(ctl("metadata xesam:trackNumber"), "2");

    // Play resumes where it paused, in the same track.
    ctl("play");
    ASSERT_TRUE(Eventually([&] { return ctl("status") == "Playing"; })) << player.Log();
    EXPECT_EQ(ctl("metadata xesam:trackNumber"), "2");

    // Stop stops the drive.
    ctl("stop");
    ASSERT_TRUE(Eventually([&] { return ctl("status") == "Stopped"; })) << player.Log();
    EXPECT_NE(player.Log().find("STOP"), std::string::npos) << player.Log();

    EXPECT_TRUE(Eventually([&] {
        return testing_support::ReadFile(root.File("follow.txt")).find("Playing\nPaused\nPlaying\nStopped") !=
               std::string::npos;
    }, 5)) << testing_support::ReadFile(root.File("follow.txt"));

    // Quit closes the player as its close command does.
    Output(env + "dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.tamboro "
                 "/org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit");
    EXPECT_EQ(player.Ended(10), 0) << testing_support::ReadFile(root.File("stderr.txt"));
}

// A disc image of three 30 s tracks (silent, the data file sparse) whose
// sheet names the disc and two of its tracks.
std::string NamedImage(const testing_support::TempRoot& root) {
    const std::string bin = root.File("disc.bin");
    testing_support::WriteFile(bin, "");
    if (truncate(bin.c_str(), 3 * 30 * 75 * 2352) != 0) return "";
    testing_support::WriteFile(root.File("disc.cue"),
                               "PERFORMER \"Miles Davis\"\nTITLE \"Kind of Blue\"\nFILE \"disc.bin\" BINARY\n"
                               "  TRACK 01 AUDIO\n    TITLE \"So What\"\n    INDEX 01 00:00:00\n"
                               "  TRACK 02 AUDIO\n    INDEX 01 00:30:00\n"
                               "  TRACK 03 AUDIO\n    TITLE \"Caf\xC3\xA9\"\n    INDEX 01 01:00:00\n");
    return "image:" + root.File("disc.cue");
}

TEST(MediaControls, ShowTheNamesAndSeekSetTheVolumeAndFollowThePlayOrder) {
    if (!Have("dbus-daemon") || !Have("playerctl") || !Have("busctl") || !Have("dbus-monitor"))
        GTEST_SKIP() << "dbus-daemon, busctl, dbus-monitor or playerctl is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "the private session bus did not start";
    testing_support::TempRoot root;
    RunningPlayer player(root, bus.address(), NamedImage(root));
    const std::string env = "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "' ";
    auto ctl = [&](const std::string& args) { return Output(env + "playerctl -p tamboro " + args); };
    ASSERT_TRUE(Eventually([&] { return ctl("status") == "Stopped"; }))
        << testing_support::ReadFile(root.File("stderr.txt"));
    EXPECT_EQ(Property(env, "LoopStatus"), "s \"None\"");
    EXPECT_EQ(Property(env, "CanSeek"), "b false");
    std::system((env + "timeout 20 dbus-monitor --session \"type='signal',member='Seeked'\" >'" +
                 root.File("seeked.txt") + "' 2>/dev/null &").c_str());

    ctl("play");
    ASSERT_TRUE(Eventually([&] { return ctl("status") == "Playing"; })) << player.Log();
    EXPECT_EQ(ctl("metadata xesam:title"), "So What");
    EXPECT_EQ(ctl("metadata xesam:album"), "Kind of Blue");
    EXPECT_EQ(ctl("metadata xesam:artist"), "Miles Davis");
    EXPECT_EQ(Property(env, "CanSeek"), "b true");

    // To a place in the track, and on from it, as the position bar moves it.
    ctl("position 20");
    EXPECT_TRUE(Eventually([&] { return std::atol(ctl("position").c_str()) >= 20; }, 5)) << player.Log();
    ctl("position 10-");
    EXPECT_TRUE(Eventually([&] {
        const long at = std::atol(ctl("position").c_str());
        return at >= 10 && at < 14;
    }, 5)) << player.Log();
    EXPECT_TRUE(Eventually([&] { return testing_support::ReadFile(root.File("seeked.txt")).find("Seeked") !=
                                        std::string::npos; }, 5));
    // A place past the end of the track is no place in it.
    ctl("position 100");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ctl("metadata xesam:trackNumber"), "1");

    // The volume is the player's level, set as its bars set it.
    EXPECT_GT(std::atof(ctl("volume").c_str()), 0.95);
    ctl("volume 0.5");
    EXPECT_TRUE(Eventually([&] {
        const double v = std::atof(ctl("volume").c_str());
        return v > 0.4 && v < 0.6;
    }, 5)) << player.Log();
    EXPECT_NE(player.Log().find("AUX SETVOLUME"), std::string::npos);

    // Next twice: the last track of the order, named in the code page's
    // letters, and nothing after it without repeat.
    EXPECT_EQ(Property(env, "CanGoNext"), "b true");
    ctl("next");
    ASSERT_TRUE(Eventually([&] { return ctl("metadata xesam:trackNumber") == "2"; })) << player.Log();
    EXPECT_EQ(ctl("metadata xesam:title"), "Track 2");
    ctl("next");
    ASSERT_TRUE(Eventually([&] { return ctl("metadata xesam:trackNumber") == "3"; })) << player.Log();
    EXPECT_EQ(ctl("metadata xesam:title"), "Caf\xC3\xA9");
    EXPECT_TRUE(Eventually([&] { return Property(env, "CanGoNext") == "b false"; }, 3));

    // No address to open: refused, and nothing changes.
    EXPECT_NE(Output(env + "busctl --user call org.mpris.MediaPlayer2.tamboro /org/mpris/MediaPlayer2 "
                           "org.mpris.MediaPlayer2.Player OpenUri s file:///nowhere.cue 2>&1; echo"),
              "");
    EXPECT_EQ(ctl("status"), "Playing");
    ctl("stop");
    ASSERT_TRUE(Eventually([&] { return ctl("status") == "Stopped"; })) << player.Log();
    EXPECT_EQ(Property(env, "CanSeek"), "b false");
}

// Next and Previous are offered exactly where the player takes them: while
// it plays (not stopped, paused or fast forwarding), and not past the ends
// of the play order unless it starts again (Previous on the first entry
// without repeat stops, as Next on the last one does).
TEST(MediaControls, NextAndPreviousAreOfferedWhereThePlayerTakesThem) {
    if (!Have("dbus-daemon") || !Have("playerctl") || !Have("busctl") || !Have("dbus-monitor"))
        GTEST_SKIP() << "dbus-daemon, busctl, dbus-monitor or playerctl is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "the private session bus did not start";
    const std::string env = "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "' ";
    struct Step {
        const char* request;  // playerctl's command, "" for the start
        const char* track;    // the track shown after it, "" for none
        bool next, previous, nextWithRepeat, previousWithRepeat;
    };
    const Step kSteps[] = {
        {"", "", false, false, false, false},
        {"play", "1", true, false, true, true},
        {"next", "2", true, true, true, true},
        {"next", "3", false, true, true, true},
        {"pause", "3", false, false, false, false},
        {"play", "3", false, true, true, true},
        {"stop", "", false, false, false, false},
    };
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "with repeat" : "without repeat");
        testing_support::TempRoot root;
        const std::string cdrom = NamedImage(root);
        if (repeat) {
            // The image's disc (three 30 s tracks) has the identifier
            // 1:30 packed, plus its three tracks.
            std::system(("mkdir -p '" + root.File("drive_c/WINDOWS") + "'").c_str());
            testing_support::WriteFile(root.File("drive_c/WINDOWS/tamboro.ini"), "[7684]\nrepeat=1\n");
        }
        RunningPlayer player(root, bus.address(), cdrom);
        auto ctl = [&](const std::string& args) { return Output(env + "playerctl -p tamboro " + args); };
        ASSERT_TRUE(Eventually([&] { return ctl("status") == "Stopped"; }))
            << testing_support::ReadFile(root.File("stderr.txt"));
        ASSERT_EQ(Property(env, "LoopStatus"), repeat ? "s \"Playlist\"" : "s \"None\"");
        std::system((env + "timeout 20 dbus-monitor --session \"type='signal',member='PropertiesChanged'\" >'" +
                     root.File("changes.txt") + "' 2>/dev/null &").c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto flag = [](bool b) { return std::string(b ? "b true" : "b false"); };
        for (const Step& step : kSteps) {
            SCOPED_TRACE(std::string("after '") + step.request + "'");
            if (*step.request) ctl(step.request);
            EXPECT_TRUE(Eventually([&] { return ctl("metadata xesam:trackNumber") == step.track; }, 5))
                << player.Log();
            const bool next = repeat ? step.nextWithRepeat : step.next;
            const bool previous = repeat ? step.previousWithRepeat : step.previous;
            EXPECT_TRUE(Eventually([&] {
                return Property(env, "CanGoNext") == flag(next) && Property(env, "CanGoPrevious") == flag(previous);
            }, 3)) << Property(env, "CanGoNext") << " " << Property(env, "CanGoPrevious");
        }
        // The desktop learns each change from the service's signal.
        EXPECT_NE(testing_support::ReadFile(root.File("changes.txt")).find("CanGoPrevious"), std::string::npos);
    }
}

// LoopStatus set from the desktop is the disc's repeat option, stored as
// the Options dialog stores it; a loop of one track is not offered.
TEST(MediaControls, LoopStatusSetsTheDiscsRepeat) {
    if (!Have("dbus-daemon") || !Have("playerctl") || !Have("busctl") || !Have("dbus-monitor"))
        GTEST_SKIP() << "dbus-daemon, busctl, dbus-monitor or playerctl is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "the private session bus did not start";
    const std::string env = "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "' ";
    testing_support::TempRoot root;
    RunningPlayer player(root, bus.address(), NamedImage(root));
    auto ctl = [&](const std::string& args) { return Output(env + "playerctl -p tamboro " + args); };
    ASSERT_TRUE(Eventually([&] { return ctl("status") == "Stopped"; }))
        << testing_support::ReadFile(root.File("stderr.txt"));
    const std::string settings = root.File("drive_c/WINDOWS/tamboro.ini");
    std::system((env + "timeout 20 dbus-monitor --session \"type='signal',member='PropertiesChanged'\" >'" +
                 root.File("changes.txt") + "' 2>/dev/null &").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    struct Case {
        const char* asked;
        const char* shown;  // LoopStatus afterwards
        const char* stored; // the disc's section afterwards ("" for none)
    };
    const Case kCases[] = {
        {"Playlist", "Playlist", "[7684]\r\nrepeat=1\r\n"},
        {"Track", "Playlist", "[7684]\r\nrepeat=1\r\n"},  // refused
        {"None", "None", "[7684]\r\nrepeat=0\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.asked);
        ctl(std::string("loop ") + c.asked);
        EXPECT_TRUE(Eventually([&] { return ctl("loop") == c.shown; }, 5)) << ctl("loop");
        EXPECT_TRUE(Eventually([&] { return testing_support::ReadFile(settings).find(c.stored) != std::string::npos; },
                               3))
            << testing_support::ReadFile(settings);
    }
    // The desktop is told of the change, and of nothing else: the
    // program's name on the bus stayed as it was.
    const std::string changes = testing_support::ReadFile(root.File("changes.txt"));
    EXPECT_NE(changes.find("LoopStatus"), std::string::npos) << changes;
    EXPECT_EQ(changes.find("Identity"), std::string::npos) << changes;
    // The refusal is an error the client sees.
    EXPECT_NE(std::system((env + "busctl --user set-property org.mpris.MediaPlayer2.tamboro /org/mpris/MediaPlayer2 "
                                 "org.mpris.MediaPlayer2.Player LoopStatus s Track >/dev/null 2>&1").c_str()),
              0);
    // With repeat the last entry has a next one: the first.
    ctl("loop Playlist");
    ctl("play");
    ASSERT_TRUE(Eventually([&] { return ctl("metadata xesam:trackNumber") == "1"; }, 5));
    for (const char* track : {"2", "3"}) {
        ctl("next");
        ASSERT_TRUE(Eventually([&] { return ctl("metadata xesam:trackNumber") == track; }, 5)) << player.Log();
    }
    ctl("next");
    EXPECT_TRUE(Eventually([&] { return ctl("metadata xesam:trackNumber") == "1"; }, 5)) << player.Log();
}

// Every member the interfaces require, with its type, as busctl reads the
// service's own description of itself.
TEST(MediaControls, TheServiceHasEveryMemberOfTheInterfaces) {
    if (!Have("dbus-daemon") || !Have("busctl")) GTEST_SKIP() << "dbus-daemon or busctl is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    testing_support::TempRoot root;
    RunningPlayer player(root, bus.address());
    const std::string env = "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "' ";
    std::string members;
    ASSERT_TRUE(Eventually([&] {
        members = Output(env + "timeout 5 busctl --user introspect --no-legend org.mpris.MediaPlayer2.tamboro "
                               "/org/mpris/MediaPlayer2");
        return !members.empty();
    }));
    struct Member {
        const char* name;
        const char* kind;
        const char* type;
        bool writable;
    };
    const Member kRequired[] = {
        {".Raise", "method", "-", false},          {".Quit", "method", "-", false},
        {".CanQuit", "property", "b", false},      {".CanRaise", "property", "b", false},
        {".HasTrackList", "property", "b", false}, {".Identity", "property", "s", false},
        {".SupportedUriSchemes", "property", "as", false}, {".SupportedMimeTypes", "property", "as", false},
        {".Next", "method", "-", false},           {".Previous", "method", "-", false},
        {".Pause", "method", "-", false},          {".PlayPause", "method", "-", false},
        {".Stop", "method", "-", false},           {".Play", "method", "-", false},
        {".Seek", "method", "x", false},           {".SetPosition", "method", "ox", false},
        {".OpenUri", "method", "s", false},        {".Seeked", "signal", "x", false},
        {".PlaybackStatus", "property", "s", false}, {".LoopStatus", "property", "s", true},
        {".Rate", "property", "d", false},         {".Metadata", "property", "a{sv}", false},
        {".Volume", "property", "d", true},        {".Position", "property", "x", false},
        {".MinimumRate", "property", "d", false},  {".MaximumRate", "property", "d", false},
        {".CanGoNext", "property", "b", false},    {".CanGoPrevious", "property", "b", false},
        {".CanPlay", "property", "b", false},      {".CanPause", "property", "b", false},
        {".CanSeek", "property", "b", false},      {".CanControl", "property", "b", false},
    };
    std::istringstream lines(members);
    std::map<std::string, std::vector<std::string>> seen;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.size() >= 3) seen[w[0]] = w;
    }
    for (const Member& m : kRequired) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(seen.count(m.name)) << members;
        const auto& w = seen[m.name];
        EXPECT_EQ(w[1], m.kind);
        EXPECT_EQ(w[2], m.type);
        EXPECT_EQ(HasWord(w, "writable"), m.writable);
    }
}

// The bus is not there when the player starts; it comes up, goes away
// and another comes up at the same address: the service follows it.
TEST(MediaControls, TheServiceComesBackWithTheSessionBus) {
    if (!Have("dbus-daemon") || !Have("busctl")) GTEST_SKIP() << "dbus-daemon or busctl is not installed";
    testing_support::TempRoot root;
    const std::string address = "unix:path=" + root.File("bus");
    const std::string env = "DBUS_SESSION_BUS_ADDRESS='" + address + "' ";
    RunningPlayer player(root, address);
    auto served = [&] {
        return Eventually([&] { return Property(env, "Identity", "org.mpris.MediaPlayer2") == "s \"Tamboro\""; }, 8);
    };
    std::this_thread::sleep_for(std::chrono::seconds(1));
    {
        PrivateBus first(address);
        ASSERT_FALSE(first.address().empty());
        EXPECT_TRUE(served()) << Property(env, "Identity", "org.mpris.MediaPlayer2");
    }
    unlink(root.File("bus").c_str());
    PrivateBus second(address);
    ASSERT_FALSE(second.address().empty());
    EXPECT_TRUE(served());
}

// The same script on the simulated drive, once with a session bus (the
// service on it) and once with none: the device log and the window dump
// come out the same, so the service reads the drive without a call that
// shows, and a missing bus goes unnoticed.
TEST(MediaControls, WithOrWithoutABusThePlayerRunsTheSame) {
    testing_support::TempRoot root;
    PrivateBus bus;
    const bool haveBus = Have("dbus-daemon") && !bus.address().empty();
    testing_support::WriteFile(root.File("disc.txt"), kDisc);
    std::string logs[2], dumps[2];
    for (int withBus = 0; withBus < 2; ++withBus) {
        if (withBus && !haveBus) break;
        const std::string dir = root.File(withBus ? "bus" : "nobus");
        testing_support::WriteFile(root.File("script.txt"), "wait 500\nkey P\nwait 3000\nkey N\nwait 2000\nkey U\n"
                                                           "wait 500\nkey S\nwait 500\ndump " + dir + "/dump.json\n");
        // Without a bus: no address and no runtime directory to find one in.
        const std::string busEnv = withBus ? "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "'"
                                           : "-u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR='" + dir + "'";
        const std::string command = "mkdir -p '" + dir + "' && cd '" + dir + "' && env -u DISPLAY " + busEnv +
                                    " TAMBORO_ROOT='" + dir + "' TAMBORO_SCRIPT='" + root.File("script.txt") +
                                    "' TAMBORO_CDROM='sim:" + root.File("disc.txt") + "' TAMBORO_DEVLOG='" + dir +
                                    "/devlog.txt' '" + kPlayer + "' 2>'" + dir + "/stderr.txt'";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing_support::ReadFile(dir + "/stderr.txt");
        EXPECT_EQ(testing_support::ReadFile(dir + "/stderr.txt"), "");
        logs[withBus] = testing_support::ReadFile(dir + "/devlog.txt");
        dumps[withBus] = testing_support::ReadFile(dir + "/dump.json");
    }
    EXPECT_EQ(Count(logs[0], "PLAY FROM"), 2u) << logs[0];
    EXPECT_NE(logs[0].find("PAUSE"), std::string::npos) << logs[0];
    EXPECT_FALSE(dumps[0].empty());
    if (!haveBus) GTEST_SKIP() << "dbus-daemon is not installed: only the run without a bus was made";
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_EQ(dumps[1], dumps[0]);
}

}  // namespace
