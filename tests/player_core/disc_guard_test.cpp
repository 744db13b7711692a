// The rule for dialogs open while the disc poll runs: a dialog notes its
// disc and keeps its section whatever happens in the drive; the disc counts
// as loaded while a disc with that identifier is in, also after it was
// loaded again (put back, reloaded, a failed play), and never after the
// player closed.
#include "player_fixture.h"

#include "playback/disc_guard.h"
#include "playback/transport.h"

namespace player_test {
namespace {

const std::string kDisc = Disc({"0:20:00", "0:20:00"});
const std::string kOther = Disc({"0:30:00", "0:30:00", "0:30:00"});

class DiscGuardTest : public PlayerTest {};

enum class Happening { Polls, PlaysAndPauses, TakenOut, PutBack, AnotherDisc, Reloaded };

struct GuardCase {
    const char* name;
    Happening happening;
    bool loaded;  // the noted disc is the one loaded afterwards
};

std::ostream& operator<<(std::ostream& o, const GuardCase& c) { return o << c.name; }

class DiscGuardCaseTest : public PlayerTest, public ::testing::WithParamInterface<GuardCase> {
protected:
    void Happen(Happening h) {
        switch (h) {
            case Happening::Polls: Wait(9000); break;
            case Happening::PlaysAndPauses:
                Send(CMD_PLAY);
                Wait(2000);
                Send(CMD_PAUSE);
                Send(CMD_STOP);
                break;
            case Happening::TakenOut:
                Eject();
                Wait(3000);
                break;
            case Happening::PutBack: Reinsert(kDisc, "again.txt"); break;
            case Happening::AnotherDisc: Reinsert(kOther); break;
            case Happening::Reloaded: ReloadDisc(mainWindow); break;
        }
    }
};

TEST_P(DiscGuardCaseTest, TheNotedDiscKeepsItsSectionAndIsLoadedWhileItIsIn) {
    const GuardCase& c = GetParam();
    Start(kDisc);
    DiscGuard guard;
    EXPECT_FALSE(guard.Loaded()) << "nothing noted yet";
    EXPECT_STREQ(guard.Section(), "");
    guard.Note();
    const std::string noted = discState.discId;
    EXPECT_TRUE(guard.Loaded());
    Happen(c.happening);
    EXPECT_EQ(guard.Loaded(), c.loaded);
    EXPECT_EQ(guard.Section(), noted) << "the section stays the noted disc's";
    // Noting again takes the disc loaded now.
    guard.Note();
    EXPECT_EQ(guard.Loaded(), discState.discLoaded != 0);
    EXPECT_EQ(guard.Section(), std::string(discState.discId));
    guard.Forget();
    EXPECT_FALSE(guard.Loaded());
    EXPECT_STREQ(guard.Section(), "");
}

const GuardCase kGuardCases[] = {
    {"PollsWithTheDiscIn", Happening::Polls, true},
    {"PlayingAndPausing", Happening::PlaysAndPauses, true},
    {"TakenOut", Happening::TakenOut, false},
    {"TakenOutAndPutBack", Happening::PutBack, true},
    {"AnotherDisc", Happening::AnotherDisc, false},
    {"Reloaded", Happening::Reloaded, true},
};

INSTANTIATE_TEST_SUITE_P(DiscGuard, DiscGuardCaseTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscGuardTest, NoDiscIsNeverNotedNorLoaded) {
    Start("", 1);
    DiscGuard guard;
    guard.Note();
    EXPECT_FALSE(guard.Noted());
    Insert(kDisc);
    Wait(3000);
    ASSERT_EQ(discState.discLoaded, 1);
    EXPECT_FALSE(guard.Loaded()) << "a disc that came later is not the one noted";
    EXPECT_STREQ(guard.Section(), "");
}

TEST_F(DiscGuardTest, AFailedPlayReloadsTheSameDiscButTheClosingEndsItForGood) {
    Start(Disc({"0:20:00", "0:20:00"}, {"fail play 1", "fail play 2"}));
    DiscGuard guard;
    guard.Note();
    Send(CMD_PLAY, 1);  // warning 4, the disc is reset
    EXPECT_FALSE(guard.Loaded());
    Wait(3000);  // loaded again
    EXPECT_TRUE(guard.Loaded());
    SendMessage(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(guard.Loaded()) << "the closing freed the records";
}

}  // namespace
}  // namespace player_test
