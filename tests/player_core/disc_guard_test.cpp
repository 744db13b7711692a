// The rule for dialogs open while the disc poll runs: a dialog notes its
// disc, and after any reset of the disc (taken out, another disc, a reload,
// a failed play, the player closing) it is told the disc is no longer its
// own, also when the same disc comes back.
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
    bool same;  // the noted disc is still the dialog's own afterwards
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

TEST_P(DiscGuardCaseTest, OnlyTheUntouchedNotedDiscIsTheSame) {
    const GuardCase& c = GetParam();
    Start(kDisc);
    DiscGuard guard;
    EXPECT_FALSE(guard.SameDisc()) << "nothing noted yet";
    guard.Note();
    EXPECT_TRUE(guard.SameDisc());
    Happen(c.happening);
    EXPECT_EQ(guard.SameDisc(), c.same);
    // Noting again takes the disc loaded now.
    guard.Note();
    EXPECT_EQ(guard.SameDisc(), discState.discLoaded != 0);
    guard.Forget();
    EXPECT_FALSE(guard.SameDisc());
}

const GuardCase kGuardCases[] = {
    {"PollsWithTheDiscIn", Happening::Polls, true},
    {"PlayingAndPausing", Happening::PlaysAndPauses, true},
    {"TakenOut", Happening::TakenOut, false},
    {"TakenOutAndPutBack", Happening::PutBack, false},
    {"AnotherDisc", Happening::AnotherDisc, false},
    {"Reloaded", Happening::Reloaded, false},
};

INSTANTIATE_TEST_SUITE_P(DiscGuard, DiscGuardCaseTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscGuardTest, NoDiscIsNeverTheSame) {
    Start("", 1);
    DiscGuard guard;
    guard.Note();
    EXPECT_FALSE(guard.SameDisc());
    Insert(kDisc);
    Wait(3000);
    ASSERT_EQ(discState.discLoaded, 1);
    EXPECT_FALSE(guard.SameDisc()) << "a disc that came later is not the one noted";
}

TEST_F(DiscGuardTest, AFailedPlayAndTheClosingResetTheDisc) {
    Start(Disc({"0:20:00", "0:20:00"}, {"fail play 1", "fail play 2"}));
    DiscGuard guard;
    guard.Note();
    Send(CMD_PLAY, 1);  // warning 4, the disc is reset
    EXPECT_FALSE(guard.SameDisc());

    Wait(3000);  // loaded again
    guard.Note();
    ASSERT_TRUE(guard.SameDisc());
    SendMessage(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(guard.SameDisc()) << "the closing freed the records";
}

}  // namespace
}  // namespace player_test
