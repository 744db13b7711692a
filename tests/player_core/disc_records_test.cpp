// The disc's records from its section of the settings file: texts, track
// names, the program; hand-edited files; memory that cannot be had.
#include "player_fixture.h"

#include <cstring>

#include "library/disc_records.h"

namespace player_test {
namespace {

// Twelve tracks give numbers of one and of two digits, and make 13 the first number that names no
// track.
const std::string kTwelve = Disc(std::vector<std::string>(12, "0:05:00"));

// The buffer is not cleared beforehand, so TrackRecordText must write a string even when there is
// no record. 64 bytes are ample: the longest text expected here is 7 characters of number and dash
// plus a name of 35.
std::string Record(int track) {
    char text[64];
    TrackRecordText(track, text, sizeof text);
    return text;
}

// Entries are read through ProgramEntry up to programCount, so a comparison checks the count and
// the values together.
std::vector<int> Program() {
    std::vector<int> entries;
    for (int i = 0; i < discState.programCount; ++i) entries.push_back(ProgramEntry(i));
    return entries;
}

// The text is what the settings file holds after "program="; the entries are what the player must
// make of it.
struct ProgramCase {
    const char* name;
    std::string text;
    std::vector<int> entries;
};

std::ostream& operator<<(std::ostream& o, const ProgramCase& c) { return o << c.name; }

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The text is read in pairs of characters, and the first pair that gives no usable number ends the
// program. "021303" gives 2, then 13 is beyond the twelve tracks, so the valid 03 after it is
// dropped too. "051" gives 05 and then the lone 1. The 150 pairs of the long text are cut at 99.
const std::vector<ProgramCase> kProgramCases = {
    {"TwoEntries", "0512", {5, 12}},
    {"ZeroPairEnds", "0500", {5}},
    {"PairWithoutDigitsEnds", "05x3", {5}},
    {"LoneLastCharacter", "051", {5, 1}},
    {"SpaceAndDigit", "05 7", {5, 7}},
    {"TabAndDigit", "\t3", {3}},
    {"PlusSign", "+4", {4}},
    {"LongerThanTheLimit", Repeat("01", 150), std::vector<int>(99, 1)},
    // Entries that name no track of the disc end the program before them.
    {"TrackBeyondTheDisc", "021303", {2}},
    {"NegativeTrack", "04-1", {4}},
    {"FirstEntryBeyondTheDisc", "9901", {}},
    {"LastTrackOfTheDisc", "1211", {12, 11}},
};

class ProgramTextTest : public PlayerTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramTextTest, ReadsAsStored) {
    const ProgramCase& c = GetParam();
    Start(kTwelve);
    Configure(kTwelve, "startup=1\r\nprogram=" + c.text + "\r\n");
    EXPECT_EQ(Program(), c.entries);
    // The entry after the last used one is 0.
    EXPECT_EQ(ProgramEntry(discState.programCount), 0);
}

INSTANTIATE_TEST_SUITE_P(DiscRecords, ProgramTextTest, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DiscRecordsTest : public PlayerTest {};

TEST_F(DiscRecordsTest, TrackNamesAreKeyedByTheNumberInTwoColumns) {
    Start(kTwelve);
    // Numbers below 10 are stored with a leading space. The last line, 1= without the space, is a
    // different key and must not replace "First". The key "catogory" is spelled the way the player
    // looks it up.
    Configure(kTwelve,
              "name=Twelve\r\nauthor=Someone\r\ncatogory=Jazz\r\nlocation=Shelf 2\r\n"
              " 1=First\r\n 9=Ninth\r\n12=Twelfth\r\n1=Wrong key\r\n");
    EXPECT_STREQ(S().discName, "Twelve");
    EXPECT_STREQ(S().discAuthor, "Someone");
    EXPECT_STREQ(S().discCategory, "Jazz");
    EXPECT_STREQ(S().discLocation, "Shelf 2");
    EXPECT_EQ(Record(1), "( 1) - First");
    EXPECT_EQ(Record(9), "( 9) - Ninth");
    EXPECT_EQ(Record(12), "(12) - Twelfth");
    EXPECT_EQ(Record(2), "( 2) - ");
    EXPECT_EQ(Record(10), "(10) - ");
}

TEST_F(DiscRecordsTest, AnEmptyNameLeavesTheTrackNamesUnread) {
    Start(kTwelve);
    // An empty name is not a missing one: the key is there, so "Untitled" is not used, and the
    // stored name of track 1 is passed over although its record exists.
    Configure(kTwelve, "name=\r\n 1=First\r\n");
    EXPECT_STREQ(S().discName, "");
    EXPECT_EQ(Record(1), "( 1) - ");
}

TEST_F(DiscRecordsTest, TextsAreCutToTheirLimits) {
    Start(kTwelve);
    const std::string long60(60, 'n');
    Configure(kTwelve, "name=" + long60 + "\r\nauthor=" + long60 + "\r\ncatogory=" + long60 +
                           "\r\nlocation=" + long60 + "\r\n 3=" + long60 + "\r\n");
    EXPECT_EQ(std::string(S().discName), std::string(35, 'n'));
    EXPECT_EQ(std::string(S().discAuthor), std::string(35, 'n'));
    EXPECT_EQ(std::string(S().discCategory), std::string(12, 'n'));
    EXPECT_EQ(std::string(S().discLocation), std::string(12, 'n'));
    // The limit of 35 counts the name alone, not the number and dash before it.
    EXPECT_EQ(Record(3), "( 3) - " + std::string(35, 'n'));
}

TEST_F(DiscRecordsTest, AHandEditedSettingsFileIsReadWithoutHarm) {
    Start(kTwelve);
    const std::string id = S().discId;
    std::string text = "garbage without an equals sign\r\n";
    text += "[OPTIONS]\r\n";
    text += "direction=70000\r\n";  // beyond 16 bits
    text += "exclude\r\n";          // no "="
    text += "notracks=" + std::string(5000, '9') + "\r\n";
    text += "[" + id + "]\r\n";
    text += "repeat=7\r\n";
    text += "scantime=-4\r\n";
    // The explicit lengths here and for the line with zero bytes below make the string take the
    // bytes as counted; without one, a zero byte would end the text early.
    text += std::string("author=\x01\x02\xff\xfe", 11) + "\r\n";
    text += "name=" + std::string(4000, 'x') + "\r\n";
    text += std::string("\x00\x00\x1a", 3) + "\r\n";
    // The literal is split after \x80 because a hex escape takes in all hex digits that follow,
    // and the 05 would become part of it.
    text += " 2=Two\nprogram=02\x80" "05\r";  // no final line end
    WriteIni(text);
    Reinsert(kTwelve);
    ASSERT_EQ(S().discLoaded, 1);
    EXPECT_EQ(S().repeatAtEnd, 7);
    EXPECT_EQ(S().scanTime, 1) << "brought into 1..30";
    EXPECT_EQ(std::string(S().discName), std::string(35, 'x'));
    EXPECT_EQ(S().excludeVolumeControl, 0);
    EXPECT_LE(std::strlen(S().discAuthor), 35u);
    // At most the leading 02 can count, as the byte after it spoils the next pair.
    EXPECT_LE(S().programCount, 1);

    // The player still plays, and with repeat set it wraps.
    ASSERT_EQ(Send(CMD_PLAY), COMMAND_DONE);
    // Play starts at track 1, eleven steps reach track 12 and the twelfth wraps to 1. The stored 7
    // thus works as "repeat on", though it is kept as it was read.
    for (int i = 0; i < 12; ++i) Send(CMD_NEXTTRACK);
    EXPECT_EQ(S().isPlaying, 1);
    EXPECT_EQ(S().currentTrack, 1);
}

TEST_F(DiscRecordsTest, WithoutMemoryForTheTrackTableNeitherBlockIsBuilt) {
    // The hook refuses only a request of exactly the size of a twelve-track table, and it must be
    // set before Start, which does the load.
    plat::SetAllocFailHook([](DWORD bytes, UINT) { return bytes == 12 * sizeof(TrackRecord); });
    Start(kTwelve, 1);
    EXPECT_TRUE(BoxSaid(0, "Can't Allocate Needed Memory For Track Data"));
    EXPECT_EQ(S().discLoaded, 1);
    EXPECT_STREQ(S().discName, "");
    // With no table the text is wholly empty, unlike the "( 1) - " of a track that merely has no
    // name.
    EXPECT_EQ(Record(1), "");
    EXPECT_EQ(S().programCount, 0);
    EXPECT_EQ(plat::LiveGlobalBlocks(), 0u);
    // The disc still plays in track order.
    EXPECT_EQ(Send(CMD_PLAY), COMMAND_DONE);
    EXPECT_EQ(S().currentTrack, 1);
    plat::SetAllocFailHook(nullptr);
}

TEST_F(DiscRecordsTest, WithoutMemoryForTheProgramThereIsNoProgram) {
    Start(kTwelve);
    const std::string id = S().discId;
    // The first load serves only to learn the identifier; the section is written under it and read
    // when the disc goes in again.
    WriteIni("[" + id + "]\r\nname=Named\r\nstartup=1\r\nprogram=0302\r\n");
    // Only the program's block has this size, so the track table is still built and the name is
    // still read.
    plat::SetAllocFailHook([](DWORD bytes, UINT) { return bytes == 200; });
    Reinsert(kTwelve, "other.txt", 1);
    EXPECT_TRUE(BoxSaid(0, "Can't Allocate Needed Memory For Program Data"));
    plat::SetAllocFailHook(nullptr);
    ASSERT_EQ(S().discLoaded, 1);
    EXPECT_STREQ(S().discName, "Named");
    EXPECT_EQ(S().programCount, 0);
    EXPECT_EQ(ProgramEntry(0), 0);
    // In program order there is nothing to play: refused, the device is
    // not asked for a track the program does not have.
    const size_t mark = LogSize();
    EXPECT_EQ(Send(CMD_PLAY), COMMAND_REFUSED);
    EXPECT_TRUE(Plays(mark).empty());
}

}  // namespace
}  // namespace player_test
