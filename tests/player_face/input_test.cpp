// The mouse on the face's buttons and the grid's cells, refused commands
// giving the focus back, the command letters holding their buttons down,
// Enter, and the keys that are not command letters.
#include "face_fixture.h"

namespace face_test {
namespace {

// ---- Press, drag off, drag back, release -----------------------------------

struct PressCase {
    const char* name;
    POINT press;      // client point of the press
    POINT pressed;    // a pixel that is black while drawn pressed
    uint32_t raised;  // that pixel's colour while raised
    bool releaseOn;   // released over the pressed control (else off it)
    const char* play; // the device request the release makes, or ""
};

std::ostream& operator<<(std::ostream& o, const PressCase& c) { return o << c.name; }

const std::vector<PressCase> kPresses = {
    // Play (5, 206)-(71, 232): pressed, the second outline is black.
    {"ButtonReleasedOnItself", {38, 219}, {6, 219}, SHADOW, true,
     "PLAY FROM=01:00:00:00 TO=01:00:20:00 NOTIFY -> 0"},
    {"ButtonReleasedAway", {38, 219}, {6, 219}, SHADOW, false, ""},
    // Cell 3 (60, 70)-(85, 90).
    {"CellReleasedOnItself", {72, 80}, {61, 80}, SHADOW, true,
     "PLAY FROM=03:00:00:00 TO=03:00:20:00 NOTIFY -> 0"},
    {"CellReleasedAway", {72, 80}, {61, 80}, SHADOW, false, ""},
};

class PressTest : public FaceTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, ThePressedLookFollowsThePointerAndOnlyAReleaseOnItSends) {
    const PressCase& c = GetParam();
    Start(Tracks(12));
    const size_t log = LogSize();
    const POINT away{250, 150};  // the status panel: no control, no cell

    EXPECT_EQ(Pixel(c.pressed.x, c.pressed.y), c.raised);
    Down(c.press.x, c.press.y);
    EXPECT_EQ(Pixel(c.pressed.x, c.pressed.y), BLACK);
    Move(away.x, away.y);
    EXPECT_EQ(Pixel(c.pressed.x, c.pressed.y), c.raised);
    Move(c.press.x + 1, c.press.y + 1);
    EXPECT_EQ(Pixel(c.pressed.x, c.pressed.y), BLACK);
    if (!c.releaseOn) Move(away.x, away.y);
    const POINT at = c.releaseOn ? c.press : away;
    Up(at.x, at.y);
    EXPECT_EQ(GetCapture(), HWND());

    EXPECT_EQ(Pixel(c.pressed.x, c.pressed.y), c.raised);
    if (*c.play) {
        EXPECT_EQ(Plays(log), std::vector<std::string>{c.play});
        EXPECT_EQ(S().isPlaying, 1);
        EXPECT_EQ(S().statusStringId, 12);
    } else {
        EXPECT_TRUE(Plays(log).empty());
        EXPECT_EQ(S().isPlaying, 0);
    }
    EXPECT_EQ(pressedControl, 0);
    EXPECT_EQ(pressedCellNumber, 0);
}

INSTANTIATE_TEST_SUITE_P(Face, PressTest, ::testing::ValuesIn(kPresses),
                         [](const auto& info) { return std::string(info.param.name); });

class InputTest : public FaceTest {};

TEST_F(InputTest, ReleasingOnACellWhilePlayingStartsThatEntry) {
    Start(Tracks(12));
    Key("P");
    Do("wait 2500\n");
    const size_t log = LogSize();
    Click(22, 100);  // the second row is empty with 12 tracks: no cell
    EXPECT_TRUE(LogLines({"PLAY", "STOP"}, log).empty());
    Click(297, 80);  // cell 12 (285, 70)-(310, 90)
    EXPECT_EQ(LogLines({"PLAY", "STOP"}, log),
              (std::vector<std::string>{"STOP -> 0",
                                        "PLAY FROM=12:00:00:00 TO=12:00:20:00 NOTIFY -> 0"}));
    EXPECT_EQ(S().currentTrack, 12);
    EXPECT_EQ(S().playIndex, 11);
    EXPECT_EQ(S().statusStringId, 12);
    // Cell 12 is marked as the entry in play, cell 1 no longer.
    EXPECT_GT(Count({288, 72, 307, 87}, CELL_BLUE_PIXEL), 0);
    EXPECT_EQ(Count({13, 72, 32, 87}, CELL_BLUE_PIXEL), 0);
}

TEST_F(InputTest, OnlyTheLeftButtonActs) {
    Start(Tracks(12));
    const size_t log = LogSize();
    Do("rclick " + At(38, 219) + "\n");
    Do("rclick " + At(72, 80) + "\n");
    EXPECT_TRUE(Plays(log).empty());
    EXPECT_EQ(focusedControl, 11);
}

// ---- Refused commands give the focus back ------------------------------------

struct RefusalCase {
    const char* name;
    bool disc;
    int button;
    int focusAfter;
};

std::ostream& operator<<(std::ostream& o, const RefusalCase& c) { return o << c.name; }

const std::vector<RefusalCase> kRefusals = {
    {"NoDiscStop", false, 13, 11},
    {"NoDiscNext", false, 16, 11},
    {"NoDiscTitle", false, 0, 11},
    {"NoDiscMini", false, 23, 11},
    {"NoDiscAboutKeepsTheFocus", false, 19, 19},
    {"StoppedPause", true, 12, 11},
    {"StoppedStop", true, 13, 11},
    {"StoppedFastForward", true, 14, 11},
    {"StoppedPlayTakesTheFocus", true, 11, 11},
    {"StoppedScanTakesTheFocus", true, 24, 24},
};

class RefusalTest : public FaceTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, TheFocusReturnsWhenTheCommandIsRefused) {
    const RefusalCase& c = GetParam();
    if (c.disc)
        Start(Tracks(12));
    else
        Start("", 1);  // warning 3: no disc
    Key("TAB");
    Key("shift+TAB");
    ASSERT_EQ(focusedControl, 11);
    // Whatever window the command may have opened is closed again.
    POINT centre = Centre(c.button);
    Do("click " + At(centre.x, centre.y) + "\nkey ESCAPE\n");
    EXPECT_EQ(focusedControl, c.focusAfter);
    EXPECT_EQ(FocusPixel(c.focusAfter), BLACK);
    if (c.focusAfter != c.button) {
        EXPECT_EQ(FocusPixel(c.button), GREY);
    }
}

INSTANTIATE_TEST_SUITE_P(Face, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Command letters -------------------------------------------------------

struct LetterCase {
    const char* name;
    const char* options;
    bool playFirst;
    const char* letter;
    int button;
    int focusAfter;
    int16_t playingAfter;
};

std::ostream& operator<<(std::ostream& o, const LetterCase& c) { return o << c.name; }

const std::vector<LetterCase> kLetters = {
    {"FullPlay", "", false, "P", 11, 11, 1},
    {"FullStop", "", true, "S", 13, 13, 0},
    {"FullScan", "", false, "C", 24, 24, 1},
    {"FullPauseRefused", "", false, "U", 12, 11, 0},
    {"MiniPlay", "miniwindow=1\r\n", false, "P", 28, 28, 1},
    {"MiniStop", "miniwindow=1\r\n", true, "S", 30, 30, 0},
    {"MiniScan", "miniwindow=1\r\n", false, "C", 35, 35, 1},
    {"ShiftedLetterIsTheSame", "", false, "shift+P", 11, 11, 1},
};

class LetterTest : public FaceTest, public ::testing::WithParamInterface<LetterCase> {};

TEST_P(LetterTest, HoldsItsButtonDownAndSendsOnRelease) {
    const LetterCase& c = GetParam();
    WriteIni(std::string("[OPTIONS]\r\n") + c.options);
    Start(Tracks(12));
    if (c.playFirst) {
        Key("P");
        Do("wait 1000\n");
    }
    const int16_t playingBefore = S().isPlaying;
    std::string letter = c.letter;
    const std::string mod = letter.find('+') != std::string::npos ? letter.substr(0, letter.find('+')) : "";
    const std::string key = letter.substr(letter.find('+') + 1);
    if (!mod.empty()) Do("keydown SHIFT\n");
    Do("keydown " + key + "\n");
    // Held: drawn pressed, nothing sent yet; key repeat changes nothing.
    EXPECT_EQ(PressPixel(c.button), BLACK);
    EXPECT_EQ(faceControls[c.button].kind, FACE_PANEL);
    EXPECT_EQ(faceControls[c.button].pressed, 1);
    Do("keydown " + key + "\n");
    EXPECT_EQ(S().isPlaying, playingBefore);
    EXPECT_EQ(PressPixel(c.button), BLACK);
    Do("keyup " + key + "\n");
    if (!mod.empty()) Do("keyup SHIFT\n");
    EXPECT_EQ(faceControls[c.button].kind, FACE_BUTTON);
    EXPECT_EQ(faceControls[c.button].pressed, 0);
    EXPECT_EQ(PressPixel(c.button), SHADOW);
    EXPECT_EQ(S().isPlaying, c.playingAfter);
    EXPECT_EQ(focusedControl, c.focusAfter);
    EXPECT_EQ(FocusPixel(c.focusAfter), BLACK);
}

INSTANTIATE_TEST_SUITE_P(Face, LetterTest, ::testing::ValuesIn(kLetters),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Letters held together ------------------------------------------------

struct ChordCase {
    const char* name;
    bool playFirst;
    const char* keys;                   // keydown and keyup lines
    std::vector<std::string> requests;  // PLAY, PAUSE and STOP requests made, in order
    int16_t playingAfter;
    int ring;                           // focusedControl afterwards
};

std::ostream& operator<<(std::ostream& o, const ChordCase& c) { return o << c.name; }

const std::vector<ChordCase> kChords = {
    // Each letter's release sends its command, in the order the keys come up.
    {"PlayThenStopReleasedInOrder", false, "keydown P\nkeydown S\nkeyup P\nkeyup S\n",
     {"PLAY", "STOP"}, 0, 13},
    {"StopFirstIsRefusedThenPlay", false, "keydown P\nkeydown S\nkeyup S\nkeyup P\n", {"PLAY"},
     1, 11},
    {"PauseThenPlayResumes", true, "keydown U\nkeydown P\nkeyup U\nkeyup P\n",
     {"PAUSE", "PLAY"}, 1, 11},
    {"FastForwardWhilePauseIsRefused", true, "keydown F\nkeydown U\nkeyup F\nkeyup U\n",
     {"PAUSE"}, 1, 14},
    // Stop refused, then Play, then Scan skips on to the next entry.
    {"ThreeLetters", false, "keydown P\nkeydown C\nkeydown S\nkeyup S\nkeyup P\nkeyup C\n",
     {"PLAY", "PLAY"}, 1, 24},
    // The layout changes under a held letter: the full layout's Play is let
    // go of, and the release plays from the mini layout's.
    {"HeldAcrossTheLayoutSwitch", false, "keydown P\nkeydown M\nkeyup M\nkeyup P\n", {"PLAY"},
     1, 28},
    // About opens on A's release and takes the keyboard: P comes up in
    // the dialog, so Play is let go of when About closes, and not sent.
    {"ReleasedWhileAboutIsOpen", false, "keydown P\nkeydown A\nkeyup A\nkeyup P\nkey ESCAPE\n",
     {}, 0, 19},
    {"ReleasedWhileAboutOpenedByAClickIsOpen", false,
     "keydown P\nCLICKABOUT\nkeyup P\nkey ESCAPE\n", {}, 0, 19},
    // A media key held while a click is sent: the key is still down, so
    // its letter stays held and its release plays.
    {"MediaKeyHeldOverAClick", false,
     "keydown MEDIA_PLAY_PAUSE\nCLICKSTOP\nkeyup MEDIA_PLAY_PAUSE\n", {"PLAY"}, 1, 11},
    {"HeldAcrossTheLayoutSwitchAndBack", false,
     "keydown P\nkey M\nkeydown S\nkey M\nkeyup P\nkeyup S\n", {"PLAY", "STOP"}, 0, 13},
};

class ChordTest : public FaceTest, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(ChordTest, EveryLetterReleasesItsButtonAndSendsItsCommand) {
    const ChordCase& c = GetParam();
    Start(Tracks(12));
    if (c.playFirst) {
        Key("P");
        Do("wait 1000\n");
    }
    const size_t log = LogSize();
    std::string keys = c.keys;
    for (const auto& [word, button] : {std::pair<std::string, int>{"CLICKABOUT", 19}, {"CLICKSTOP", 13}})
        if (const size_t at = keys.find(word); at != std::string::npos)
            keys.replace(at, word.size(), "click " + At(Centre(button).x, Centre(button).y));
    Do(keys);
    std::vector<std::string> requests;
    for (const std::string& l : LogLines({"PLAY", "PAUSE", "STOP"}, log))
        requests.push_back(l.substr(0, l.find(' ')));
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(S().isPlaying, c.playingAfter);
    EXPECT_EQ(focusedControl, c.ring);
    EXPECT_EQ(letterKeyDown, 0);
    // No button is left held, in either layout.
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        EXPECT_EQ(faceControls[i].pressed, 0) << "record " << i;
        if (faceControls[i].hitTestable) {
            EXPECT_EQ(faceControls[i].kind, FACE_BUTTON) << "record " << i;
        }
    }
    if (S().miniLayout) Key("M");
    // Every button of the full layout is drawn raised; the ring's has its mark.
    for (int b : {11, 12, 13, 14, 24}) EXPECT_EQ(PressPixel(b), SHADOW) << "button " << b;
    const int ring = focusedControl;
    if (ring >= 11) {
        EXPECT_EQ(FocusPixel(ring), BLACK);
    }
    // Tab goes round without skipping anything.
    Key("shift+TAB");
    Key("TAB");
    EXPECT_EQ(focusedControl, ring);
}

INSTANTIATE_TEST_SUITE_P(Face, ChordTest, ::testing::ValuesIn(kChords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, NextRefusedAtTheEndOfTheOrderShowsStopped) {
    Start(Tracks(2));
    Key("P");
    Key("N");
    ASSERT_EQ(S().currentTrack, 2);
    Key("N");
    EXPECT_EQ(S().isPlaying, 0);
    EXPECT_EQ(S().statusStringId, 11);
    // Next had the focus already; the refused command leaves it there.
    EXPECT_EQ(focusedControl, 16);
    EXPECT_EQ(FocusPixel(16), BLACK);
}

TEST_F(InputTest, KeysThatAreNotCommandLettersDoNothing) {
    WriteIni("[OPTIONS]\r\nexclude=1\r\n");
    Start(Tracks(12));
    const size_t log = LogSize();
    for (const char* k : {"B", "D", "I", "J", "Q", "W", "Y", "Z", "V", "F1", "F5", "F12", "1",
                          "SPACE", "ESCAPE", "RIGHT", "HOME"}) {
        Key(k);
        EXPECT_EQ(focusedControl, 11) << k;
        EXPECT_EQ(PressPixel(11), SHADOW) << k;
    }
    // Nothing but the disc poll has reached the device.
    for (const auto& l : LogLines({"PLAY", "STOP", "PAUSE"}, log)) ADD_FAILURE() << l;
    // The keypad's keys are not the letters either.
    for (WPARAM k = 0x60; k <= 0x6F; ++k)
        EXPECT_EQ(SendMessage(mainWindow, MSG_KEYCOMMAND, k, 0), 0) << k;
}

TEST_F(InputTest, EnterOnAButtonSendsItsCommandWithoutAPressedLook) {
    Start(Tracks(12));
    Key("ENTER");
    EXPECT_EQ(S().isPlaying, 1);
    EXPECT_EQ(PressPixel(11), SHADOW);
    // On a scroll bar Enter does nothing.
    Keys("shift+TAB", 4);  // 10, 8, 7, 3
    ASSERT_EQ(focusedControl, 3);
    const size_t log = LogSize();
    Key("ENTER");
    EXPECT_TRUE(Plays(log).empty());
}

TEST_F(InputTest, EnterOnTheGridPlaysTheCursorsCell) {
    Start(Tracks(12));
    Keys("shift+TAB", 5);
    ASSERT_EQ(focusedControl, FACE_GRID);
    Keys("RIGHT", 4);
    Key("LEFT");
    ASSERT_EQ(gridCursorIndex, 3);
    const size_t log = LogSize();
    Key("ENTER");
    EXPECT_EQ(Plays(log), std::vector<std::string>{"PLAY FROM=04:00:00:00 TO=04:00:20:00 NOTIFY -> 0"});
    EXPECT_EQ(S().currentTrack, 4);
    // Home and End, Down past the last row does nothing.
    Key("END");
    EXPECT_EQ(gridCursorIndex, 11);
    Key("DOWN");
    EXPECT_EQ(gridCursorIndex, 11);
    Key("HOME");
    EXPECT_EQ(gridCursorIndex, 0);
}

TEST_F(InputTest, ArrowKeysLeaveTheGridAloneUnlessItHasTheFocus) {
    Start(Tracks(12));
    Key("RIGHT");
    Key("END");
    EXPECT_EQ(gridCursorIndex, 0);
}

TEST_F(InputTest, TheExcludedVolumeButtonsPlaceTakesNoClick) {
    WriteIni("[OPTIONS]\r\nexclude=1\r\n");
    Start(Tracks(12));
    const std::vector<uint32_t> before = Block({162, 167, 233, 193});
    Down(197, 180);
    EXPECT_EQ(pressedControl, 0);
    EXPECT_EQ(Block({162, 167, 233, 193}), before);
    Up(197, 180);
    EXPECT_EQ(focusedControl, 11);
}

}  // namespace
}  // namespace face_test
