// The built test program driven by automation scripts, as a separate
// process: what its screenshots, dumps and exit codes show.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "app_runner.h"
#include "gdi/gdi.h"
#include "host/host.h"

using host_tests::FindWindow;
using host_tests::Name;
using host_tests::ReadDump;
using host_tests::RunApp;
using json_lite::Value;
using testing_support::ReadFile;
using testing_support::TempRoot;

namespace {

// Colours are 0xRRGGBB and are compared for exact equality with what Surface::At returns, so each
// probe must hit the flat inside of a shape; a blended or scaled pixel would fail.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kGreen = 0x00A000;
// Passed to FindWindow, which takes the first window of this class in a dump.
const char kMainClass[] = "TestAppWindow";

// Edges in screen coordinates, for the client area as well as the outer frame: client edges are
// added straight to pixel positions in a screenshot. Width is r - l, so 20 to 420 is a window 400
// wide.
struct Rect {
    int l = 0, t = 0, r = 0, b = 0;
};
// Needs a JSON array holding left, top, right and bottom in that order, as the dump's "rect" and
// "client" fields do.
Rect ToRect(const Value& v) { return Rect{v[0].Int(), v[1].Int(), v[2].Int(), v[3].Int()}; }

// The cast to unsigned char matters because std::tolower is undefined for negative values other
// than EOF, and bytes above 0x7F are negative where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Compares class names without regard to case and returns the first match in dump order, or
// nullptr. The pointer leads into `dump`, so the caller must keep that vector alive and unchanged
// while using it.
const Value* FindClass(const std::vector<Value>& dump, const std::string& cls) {
    for (const auto& w : dump)
        if (Lower(w["class"].s) == Lower(cls)) return &w;
    return nullptr;
}

// Throws instead of returning null, so a dump without the window ends the test with a reason. The
// reference points into `dump`: with a temporary vector it must be used up within the same
// expression, while tests that hold on to it keep the vector in a variable.
const Value& MainWindow(const std::vector<Value>& dump) {
    const Value* w = FindWindow(dump, kMainClass);
    if (!w) throw std::runtime_error("no main window in the dump");
    return *w;
}

// The test program reports the last thing it received in its main window's text ("click 80 75",
// "char 13"), so this is how most input tests see a result. The string is copied out before the
// temporary dump is destroyed.
std::string MainText(const std::string& dumpPath) { return MainWindow(ReadDump(dumpPath))["text"].s; }

// The layout of the program's window, from a first run's dump.
std::vector<Value> Layout(const TempRoot& root) {
    // A complete run of its own, ended before the caller starts the next one. Tests use its
    // positions, and in the scroll bar test even a window handle, against later runs, so the
    // program must come up identically each time.
    auto run = RunApp(root, "dump layout.json\n");
    if (run.exitCode != 0) throw std::runtime_error("layout run failed: " + run.stderrText);
    return ReadDump(root.File("layout.json"));
}

// Throws with the reader's own message on failure, so callers can probe pixels without checking
// for a missing picture first.
plat::gdi::Surface Png(const std::string& path) {
    plat::gdi::Surface s;
    std::string error;
    if (!plat::host::ReadPng(path, &s, &error)) throw std::runtime_error(error);
    return s;
}

// Keeps a copy of a screenshot where people can look at it.
void Keep(const std::string& from, const std::string& name) {
    // Taking an error_code keeps a failed copy from throwing: the picture is for people to look
    // at, and its absence does not fail the test. An existing copy from an earlier run is
    // replaced.
    std::error_code ec;
    std::filesystem::copy_file(from, testing_support::ScreenshotPath(name),
                               std::filesystem::copy_options::overwrite_existing, ec);
}

// Reduces a menu label to its visible words: every "&" is dropped and the text ends at the first
// tab, so "&Second\tS" becomes "Second". Without a tab, find gives npos and substr keeps the whole
// string; an item without "text" gives an empty one.
std::string Item(const Value& item) {
    std::string t = item.Has("text") ? item["text"].s : "";
    std::string out;
    for (char c : t)
        if (c != '&') out += c;
    return out.substr(0, out.find('\t'));
}

// The Has test comes first so that an item without the field counts as an ordinary one.
bool IsSeparator(const Value& item) { return item.Has("separator") && item["separator"].b; }

// Top-level windows of a dump that were not there in `before` (a menu or a
// message box that opened).
std::vector<const Value*> NewWindows(const std::vector<Value>& before,
                                     const std::vector<Value>& after) {
    // Windows are matched by handle, so both dumps must come from the same run. The pointers lead
    // into `after`, which has to outlive the result.
    std::vector<const Value*> out;
    for (const auto& w : after) {
        // Child windows are left out, so the controls inside a new message box do not count and
        // one box gives one entry.
        if (w["parent"].Int() != 0) continue;
        bool old = false;
        for (const auto& b : before)
            if (b["hwnd"].Int() == w["hwnd"].Int()) old = true;
        if (!old) out.push_back(&w);
    }
    return out;
}

}  // namespace

// ---- Screenshots and dumps -------------------------------------------------

struct ScreenCase {
    // An empty string means the variable is not passed at all; that case expects the default size
    // of 640 by 480.
    const char* setting;
    int width, height;
};
class ShotTest : public ::testing::TestWithParam<ScreenCase> {};

// Shot and dump are taken back to back in one run, so the client rectangle read from the dump
// locates the shapes in the picture. The script also carries a comment line, a blank line and a
// trailing comment, all of which must be skipped for the run to exit with 0.
TEST_P(ShotTest, ShotIsAScreenSizedPngWithTheWindowsPixels) {
    TempRoot root;
    host_tests::Env env;
    if (*GetParam().setting) env.emplace_back("TAMBORO_SCREEN", GetParam().setting);
    auto run = RunApp(root, "# a comment, then a blank line\n\nshot out/face.png  # trailing comment\ndump face.json\n",
                      {}, env);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // Relative names are taken against the directory the program started
    // in, and a missing folder is made.
    auto shot = Png(root.File("out/face.png"));
    // The width in the name keeps the two cases from overwriting each other's picture.
    Keep(root.File("out/face.png"), std::string("host_face_") + std::to_string(GetParam().width) + ".png");
    EXPECT_EQ(shot.width, GetParam().width);
    EXPECT_EQ(shot.height, GetParam().height);

    Rect c = ToRect(MainWindow(ReadDump(root.File("face.json")))["client"]);
    EXPECT_EQ(shot.At(c.l + 20, c.t + 20), kRed);     // the filled rectangle
    EXPECT_EQ(shot.At(c.l + 120, c.t + 30), kBlue);   // the framed one's left edge
    EXPECT_EQ(shot.At(c.l + 170, c.t + 10), kBlue);   // and its top
    EXPECT_EQ(shot.At(c.l + 170, c.t + 35), kWhite);  // its inside is the background
    int dark = 0;  // "Hello" in the bold font
    // Looks at a box of 50 by 20 pixels, 1000 in all, and counts those whose lowest byte (blue) is
    // under 0x40: black text counts and the white background does not. Asking for more than 40
    // instead of exact pixels leaves the glyph shapes free to differ.
    for (int y = c.t + 70; y < c.t + 90; ++y)
        for (int x = c.l + 10; x < c.l + 60; ++x)
            if ((shot.At(x, y) & 0xFF) < 0x40) ++dark;
    EXPECT_GT(dark, 40);
}

// The generator names the cases "640x480" and "800x600"; GoogleTest needs such names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screens, ShotTest,
                         ::testing::Values(ScreenCase{"", 640, 480}, ScreenCase{"800x600", 800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Checks the fields other tests build on, against the fixed window from (20,20) to (420,320),
// which is 400 by 300. `dump` stays in a variable because `main` and `bar` point into it.
TEST(Dump, ListsWindowsWithTheirFields) {
    TempRoot root;
    auto dump = Layout(root);
    const Value& main = MainWindow(dump);
    for (const char* field : {"hwnd", "parent", "owner", "class", "id", "text", "rect", "client",
                              "visible", "enabled", "focus", "minimized", "menu"})
        EXPECT_TRUE(main.Has(field)) << field;
    EXPECT_NE(main["hwnd"].Int(), 0);
    EXPECT_EQ(main["parent"].Int(), 0);
    EXPECT_EQ(main["text"].s, "TestApp ready");
    Rect r = ToRect(main["rect"]), c = ToRect(main["client"]);
    EXPECT_EQ(r.l, 20);
    EXPECT_EQ(r.t, 20);
    EXPECT_EQ(r.r, 420);
    EXPECT_EQ(r.b, 320);
    // The top must be more than 10 pixels in, where the other sides need just one, because the
    // title bar lies above the client area.
    EXPECT_TRUE(c.l > r.l && c.t > r.t + 10 && c.r < r.r && c.b < r.b) << "client inside the frame";
    EXPECT_TRUE(main["visible"].b);
    EXPECT_FALSE(main["minimized"].b);

    // Children follow their parent, with the parent's handle.
    const Value* bar = FindClass(dump, "scrollbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ((*bar)["parent"].Int(), main["hwnd"].Int());
    EXPECT_EQ((*bar)["id"].Int(), 100);
    Rect br = ToRect((*bar)["rect"]);
    EXPECT_EQ(br.l, c.l + 10);
    EXPECT_EQ(br.t, c.t + 200);
    EXPECT_EQ(br.r - br.l, 200);
    // Both pointers lead into the same vector, so subtracting its start gives their indexes; the
    // lower index was listed first.
    size_t mainAt = size_t(&main - dump.data()), barAt = size_t(bar - dump.data());
    EXPECT_LT(mainAt, barAt);
}

// ---- Errors and endings ----------------------------------------------------

struct BadLine {
    // A script whose failing line is number `line`, counted from 1 with blank lines included: in
    // "dump before.json\n\nwait soon\n" the bad line is 3.
    const char* script;
    int line;
    const char* text;       // what the message quotes
    bool earlierLinesRan;   // a line that fails when carried out, not when read
};
class BadLineTest : public ::testing::TestWithParam<BadLine> {};

// The leading "dump before.json" shows when the failure came. A line that cannot be understood
// stops the program before any line is carried out, so the file is missing; a well-formed line
// that fails in action, such as inserting a disc file that does not exist, comes after the dump
// was written.
TEST_P(BadLineTest, StopsWithExitCode3NamingTheLine) {
    TempRoot root;
    auto run = RunApp(root, GetParam().script);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.stderrText.find("line " + std::to_string(GetParam().line)), std::string::npos)
        << run.stderrText;
    EXPECT_NE(run.stderrText.find(GetParam().text), std::string::npos) << run.stderrText;
    EXPECT_EQ(std::filesystem::exists(root.File("before.json")), GetParam().earlierLinesRan);
}

// Name turns the quoted text into the case's name ("alt+NOSUCHKEY" gives alt_NOSUCHKEY), so two
// cases must not differ in punctuation alone. The last one writes below /proc because no folder
// can be made there, even by root, which makes the shot fail for whoever runs the tests.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadLineTest,
    ::testing::Values(BadLine{"dump before.json\nfrobnicate 1 2\n", 2, "frobnicate 1 2", false},
                      BadLine{"dump before.json\n\nwait soon\n", 3, "wait soon", false},
                      BadLine{"dump before.json\nclick 10\n", 2, "click 10", false},
                      BadLine{"dump before.json\nmove 1 2 3\n", 2, "move 1 2 3", false},
                      BadLine{"dump before.json\nkey alt+NOSUCHKEY\n", 2, "alt+NOSUCHKEY", false},
                      BadLine{"dump before.json\nkey hyper+A\n", 2, "hyper+A", false},
                      BadLine{"dump before.json\nshot\n", 2, "shot", false},
                      BadLine{"dump before.json\ninsert no-such-disc.txt\n", 2,
                              "insert no-such-disc.txt", true},
                      BadLine{"dump before.json\nshot /proc/no/such/dir/x.png\n", 2,
                              "shot /proc/no/such/dir/x.png", true}),
    [](const auto& info) { return Name(info.param.text); });

// Both runs pass "/exit 5", so the exit code tells who ended the run: 5 when alt+F4 closes the
// program, 0 when the script runs out first.
TEST(Ending, TheScriptsEndExitsWith0AndTheProgramsEndSkipsTheRest) {
    TempRoot root;
    auto run = RunApp(root, "dump before.json\nkey alt+F4\ndump after.json\n", {"/exit", "5"});
    EXPECT_EQ(run.exitCode, 5) << run.stderrText;
    EXPECT_TRUE(std::filesystem::exists(root.File("before.json")));
    EXPECT_FALSE(std::filesystem::exists(root.File("after.json")));

    // Shares the first run's directory, so the check that after.json is absent has to stay above
    // this line.
    auto ended = RunApp(root, "dump after.json\n", {"/exit", "5"});
    EXPECT_EQ(ended.exitCode, 0) << ended.stderrText;
    EXPECT_TRUE(std::filesystem::exists(root.File("after.json")));
}

// With an empty script RunApp supplies none, and the variable is set here to a path that does not
// exist. The message must name that path.
TEST(Ending, AnUnreadableScriptExitsWith3) {
    TempRoot root;
    auto run = RunApp(root, "", {}, {{"TAMBORO_SCRIPT", root.File("missing.txt")}});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.stderrText.find("missing.txt"), std::string::npos) << run.stderrText;
}

// The good run shows success through its exit code alone, which covers inserting, waiting and
// ejecting.
TEST(Ending, InsertAndEjectReachTheDrive) {
    TempRoot root;
    testing_support::WriteFile(root.File("disc.txt"), "track 3:00:00\ntrack 4:10:20\n");
    testing_support::WriteFile(root.File("bad.txt"), "not a disc\n");
    auto run = RunApp(root, "insert disc.txt\nwait 100\neject\n", {}, {{"TAMBORO_CDROM", "sim:"}});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    // The script line itself is well formed, so the failure comes from reading the disc file when
    // it is inserted. It still counts as a script error (3) and not as a bad setting (2), and the
    // reason follows the quoted line after a colon.
    auto bad = RunApp(root, "insert bad.txt\n", {}, {{"TAMBORO_CDROM", "sim:"}});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_NE(bad.stderrText.find("script line 1: insert bad.txt: "), std::string::npos)
        << bad.stderrText;
}

// The pictures the tests leave are kept apart from the headless
// demonstration's screenshots in build/screens/, which are what a user
// looks for.
TEST(Screenshots, TestPicturesHaveAFolderOfTheirOwn) {
    // weakly_canonical resolves links and dots without requiring the folders to exist, so the
    // comparison works in a fresh build tree where neither has been made yet.
    const std::filesystem::path demo = std::filesystem::path(TAMBORO_BUILD_DIR) / "screens";
    const std::filesystem::path ours = std::filesystem::path(testing_support::ScreenshotPath("x.png")).parent_path();
    EXPECT_NE(std::filesystem::weakly_canonical(ours), std::filesystem::weakly_canonical(demo));
    EXPECT_EQ(ours.parent_path(), std::filesystem::path(TAMBORO_BUILD_DIR)) << "inside the build tree";
}

// Settings the host cannot work with stop the program before it starts.
struct ConfigCase {
    // Cases list their members in order and leave out the trailing ones that keep their defaults.
    // `message` is a fragment to be found in standard error, not the whole text.
    const char* name;
    host_tests::Env env;
    const char* message;
    int exitCode = 2;  // a bad setting; 1 when no window can be had
    const char* script = "";  // a run that would go on without the check
    const char* settingsFile = nullptr;  // tamboro.conf in the prefix
};
class ConfigTest : public ::testing::TestWithParam<ConfigCase> {};

// The settings file has to be in place before the run, since it is read at start. A null
// `settingsFile` writes none, which differs from an empty file.
TEST_P(ConfigTest, FailsWithAClearMessage) {
    TempRoot root;
    if (GetParam().settingsFile) testing_support::WriteFile(root.File("tamboro.conf"), GetParam().settingsFile);
    auto run = RunApp(root, GetParam().script, {}, GetParam().env);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_NE(run.stderrText.find(GetParam().message), std::string::npos) << run.stderrText;
}

INSTANTIATE_TEST_SUITE_P(
    Host, ConfigTest,
    ::testing::Values(
        ConfigCase{"SdlWithoutDisplay",
                   {{"TAMBORO_HOST", "sdl"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
                   "set TAMBORO_HOST=headless", 1},
        ConfigCase{"NoDisplayAndNoHostSaid",
                   {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                   "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); to run without a "
                   "window, set TAMBORO_HOST=headless", 1},
        ConfigCase{"UnknownHost", {{"TAMBORO_HOST", "window"}}, "TAMBORO_HOST must be sdl or headless"},
        ConfigCase{"UnknownDesktop", {{"TAMBORO_HOST", "headless"}, {"TAMBORO_DESKTOP", "tiled"}},
                   "TAMBORO_DESKTOP must be native or virtual (not 'tiled')"},
        ConfigCase{"BadScreen", {{"TAMBORO_HOST", "headless"}, {"TAMBORO_SCREEN", "640by480"}},
                   "TAMBORO_SCREEN must be WIDTHxHEIGHT"},
        // Each setting is checked at start, even one the run would come to
        // late or never, and the message quotes its value harmlessly.
        ConfigCase{"ScreenInTheSettingsFile", {}, "TAMBORO_SCREEN must be WIDTHxHEIGHT, for example 640x480 "
                   "(not '64\\x1b[2J0x480')", 2, "wait 100\n", "# mine\nTAMBORO_SCREEN = 64\x1b[2J0x480\n"},
        ConfigCase{"ZeroScale", {{"TAMBORO_SCALE", "0"}}, "TAMBORO_SCALE must be a whole number from 1 to 99 (not '0')",
                   2, "wait 100\n"},
        ConfigCase{"WordScale", {{"TAMBORO_SCALE", "x2"}}, "(not 'x2')", 2, "wait 100\n"},
        ConfigCase{"UnknownDrive", {{"TAMBORO_CDROM", "cdrom"}}, "TAMBORO_CDROM: unknown drive 'cdrom'", 2,
                   "wait 100\n"},
        ConfigCase{"ImageWithoutAFile", {{"TAMBORO_CDROM", "image:"}}, "TAMBORO_CDROM: unknown drive 'image:'", 2,
                   "wait 100\n"},
        ConfigCase{"BadDiscFile", {{"TAMBORO_CDROM", "sim:" TAMBORO_TEST_DATA "/missing-disc.txt"}},
                   "missing-disc.txt: No such file or directory", 2, "wait 100\n"},
        ConfigCase{"AuxThatDoesNotParse", {{"TAMBORO_AUX", "cdaudio:loud"}},
                   "TAMBORO_AUX: 'cdaudio:loud': the control is lr, mono or none", 2, "wait 100\n"},
        ConfigCase{"AuxInTheSettingsFile", {}, "TAMBORO_AUX: 'cdaudio:lr:0x1ffffffff'", 2, "wait 100\n",
                   "TAMBORO_AUX=cdaudio:lr:0x1ffffffff\n"},
        // A value from the settings file is said to come from there.
        ConfigCase{"ValueInTheSettingsFileNamesIt", {}, "TAMBORO_HOST must be sdl or headless (not 'window') (set in /",
                   2, "wait 100\n", "# mine\n\nTAMBORO_HOST=window # a note\n"},
        ConfigCase{"ValueInTheSettingsFileNamesItsLine", {}, "/tamboro.conf, line 3)", 2, "wait 100\n",
                   "# mine\n\nTAMBORO_HOST=window # a note\n"},
        // The settings file holds settings, comments and blank lines only.
        ConfigCase{"MisspeltKeyInTheSettingsFile", {},
                   "/tamboro.conf, line 2: unknown setting 'TAMBORO_CDROMM' (the settings are TAMBORO_HOST, ", 2,
                   "wait 100\n", "# mine\nTAMBORO_CDROMM=demo\n"},
        ConfigCase{"GarbageInTheSettingsFile", {},
                   "/tamboro.conf, line 1: not KEY=VALUE, a # comment or blank: '\\x7fELF\\x02\\x01'", 2,
                   "wait 100\n", "\x7f" "ELF\x02\x01\n"},
        ConfigCase{"RootInTheSettingsFile", {},
                   "/tamboro.conf, line 1: TAMBORO_ROOT can only be set in the environment", 2, "wait 100\n",
                   "TAMBORO_ROOT=/elsewhere\n"},
        // Where the device log and the audio go is checked at start.
        ConfigCase{"DevlogIsAFullDevice", {{"TAMBORO_DEVLOG", "/dev/full"}},
                   "TAMBORO_DEVLOG: /dev/full is a device; it must be a regular file, or one that can be made", 2,
                   "wait 100\n"},
        // A drive path that is no CD drive is refused; an image file
        // through the drive's path is fine.
        ConfigCase{"DeviceThatIsNoCdDrive", {{"TAMBORO_CDROM", "device:/dev/null"}},
                   "TAMBORO_CDROM: /dev/null is not a CD drive", 2, "wait 100\n"},
        ConfigCase{"AnalogDeviceThatIsNoCdDrive", {{"TAMBORO_CDROM", "device-analog:/dev/zero"}},
                   "TAMBORO_CDROM: /dev/zero is not a CD drive", 2, "wait 100\n"},
        ConfigCase{"DeviceThatIsMissing", {{"TAMBORO_CDROM", "device:/dev/no-such-drive"}},
                   "TAMBORO_CDROM: /dev/no-such-drive cannot be opened (No such file or directory)", 2,
                   "wait 100\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings that are checked at start still take every form they may.
TEST(Settings, EveryGoodFormStarts) {
    // Each entry is the environment of one run. "800X600" and "SDL" are there to show that letter
    // case does not matter in these values.
    const host_tests::Env goods[] = {
        {{"TAMBORO_AUX", "-"}},
        {{"TAMBORO_AUX", "cdaudio:lr:0x80008000,auxin:mono:0xffff"}},
        {{"TAMBORO_SCALE", "3"}, {"TAMBORO_SCREEN", "800X600"}, {"TAMBORO_HOST", "SDL"}},
        {{"TAMBORO_CDROM", "sim:"}},
        {{"TAMBORO_CDROM", "demo"}},
        {{"TAMBORO_CDROM", "image:no-such.cue"}},  // looked at only when the drive is used
    };
    for (const auto& env : goods) {
        // Names the failing entry by its first pair, so no entry may be empty.
        SCOPED_TRACE(env[0].first + "=" + env[0].second);
        TempRoot root;
        auto run = RunApp(root, "wait 100\n", {}, env);
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    }
}

// The settings file's comments: whole lines, and notes after a blank; a
// "#" within a word is part of the value.
TEST(Settings, TheSettingsFileTakesCommentsAndNotes) {
    // The first file mixes what editors leave behind: a UTF-8 byte order mark, CRLF line ends, an
    // indented comment, and notes set off by a space or by a tab. An unknown line would stop the
    // program with exit code 2, so 0 shows that each was understood.
    TempRoot root;
    testing_support::WriteFile(root.File("tamboro.conf"),
                               "\xEF\xBB\xBF# the player's settings\r\n   # indented\n\n"
                               "TAMBORO_SCREEN = 800x600 # wide\r\nTAMBORO_AUX=-\t# none\n");
    auto good = RunApp(root, "wait 100\n");
    EXPECT_EQ(good.exitCode, 0) << good.stderrText;
    // The disc file is missing on purpose, so that the error repeats the value as it was read.
    // Ending in "/disc#2.txt" proves that the "#" inside the word was kept and the note " # mine"
    // dropped; cutting at the first "#" would have named "/disc".
    testing_support::WriteFile(root.File("tamboro.conf"), "TAMBORO_CDROM=sim:" + root.File("disc#2.txt") + " # mine\n");
    auto named = RunApp(root, "wait 100\n");
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_NE(named.stderrText.find("/disc#2.txt: No such file or directory (the disc file) (set in "), std::string::npos)
        << named.stderrText;
}

// Every file read whole is bounded, and a directory or a device where a
// file belongs is named as such.
struct WholeFileCase {
    // `make` prepares the directory before the run and may be null when nothing is needed. Where
    // `script` is empty, `env` has to point TAMBORO_SCRIPT at the file under test.
    const char* name;
    std::function<void(const TempRoot&)> make;
    host_tests::Env env;  // ROOT/ stands for the prefix
    const char* script;   // with the script file written to script.txt
    int exitCode;
    const char* message;
};
class WholeFileTest : public ::testing::TestWithParam<WholeFileCase> {};

// The directory's path is known only once the test runs, so the cases write ROOT/ and it is filled
// in here.
TEST_P(WholeFileTest, IsRefusedWithAMessageNamingIt) {
    TempRoot root;
    if (GetParam().make) GetParam().make(root);
    host_tests::Env env;
    // Takes copies of each pair, because the parameter is const and `v` is rewritten below.
    for (auto [k, v] : GetParam().env) {
        // In "sim:ROOT/dir" the marker is found at 4: "sim:" is kept, the 5 characters of "ROOT/"
        // are skipped, and root.File("dir") supplies the full path. Just the first marker in a
        // value is replaced.
        if (size_t at = v.find("ROOT/"); at != std::string::npos) v = v.substr(0, at) + root.File(v.substr(at + 5));
        env.emplace_back(k, v);
    }
    auto run = RunApp(root, GetParam().script, {}, env);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.stderrText;
    EXPECT_NE(run.stderrText.find(GetParam().message), std::string::npos) << run.stderrText;
}

void MakeDir(const TempRoot& root) { std::filesystem::create_directories(root.File("dir")); }
// ASSERT_EQ is allowed here because the function returns void. A failure leaves this function
// only; the caller carries on, with the failure recorded.
void MakeFifo(const TempRoot& root) { ASSERT_EQ(mkfifo(root.File("fifo").c_str(), 0644), 0); }
// A file of comment lines one byte past `limit`.
void Comments(const std::string& path, size_t limit) {
    // limit - 1 marks plus a newline and one more mark make limit + 1 bytes: called with 65537, it
    // writes 65538. Holding nothing but comments, the file gives its reader no cause to object
    // except its size. `limit` must be at least 1, or the subtraction wraps around.
    testing_support::WriteFile(path, std::string(limit - 1, '#') + "\n#");
}

// The odd file kinds are chosen for what reading or opening them would do: /dev/zero has no end,
// and a plain open of a pipe for writing waits for a reader that never comes here. The program
// therefore has to look at the kind of file first, or the run would hang instead of failing.
// Directories and oversized files cover the remaining refusals.
INSTANTIATE_TEST_SUITE_P(
    Files, WholeFileTest,
    ::testing::Values(
        WholeFileCase{"ScriptIsADirectory", MakeDir, {{"TAMBORO_SCRIPT", "ROOT/dir"}}, "", 3,
                      "cannot read the script /"},
        WholeFileCase{"ScriptIsADevice", nullptr, {{"TAMBORO_SCRIPT", "/dev/null"}}, "", 3,
                      "cannot read the script /dev/null: is not a regular file"},
        WholeFileCase{"ScriptTooLarge",
                      [](const TempRoot& r) { Comments(r.File("big.txt"), 4 * 1024 * 1024 + 1); },
                      {{"TAMBORO_SCRIPT", "ROOT/big.txt"}}, "", 3, "big.txt: larger than 4 MB"},
        WholeFileCase{"DiscFileIsADirectory", MakeDir, {{"TAMBORO_CDROM", "sim:ROOT/dir"}}, "wait 100\n", 2,
                      "dir: is a directory, not a file"},
        WholeFileCase{"DiscFileIsADevice", nullptr, {{"TAMBORO_CDROM", "sim:"}}, "insert /dev/zero\n", 3,
                      "script line 1: insert /dev/zero: /dev/zero: is not a regular file"},
        WholeFileCase{"DiscFileTooLarge", [](const TempRoot& r) { Comments(r.File("disc.txt"), 64 * 1024 + 1); },
                      {{"TAMBORO_CDROM", "sim:"}}, "insert disc.txt\n", 3, "disc.txt: larger than 64 KB"},
        WholeFileCase{"SettingsFileIsADirectory",
                      [](const TempRoot& r) { std::filesystem::create_directories(r.File("tamboro.conf")); },
                      {}, "wait 100\n", 2, "the platform settings file /"},
        WholeFileCase{"DevlogIsAPipe", MakeFifo, {{"TAMBORO_DEVLOG", "ROOT/fifo"}}, "wait 100\n", 2,
                      "fifo is a pipe; it must be a regular file, or one that can be made"},
        WholeFileCase{"DevlogPipeInTheSettingsFile",
                      [](const TempRoot& r) {
                          MakeFifo(r);
                          // The full path is put together here, since ROOT/ is replaced in
                          // environment values but not in the contents of files.
                          testing_support::WriteFile(r.File("tamboro.conf"), "TAMBORO_DEVLOG=" + r.File("fifo") + "\n");
                      },
                      {}, "wait 100\n", 2, "fifo is a pipe; it must be a regular file, or one that can be made (set in"},
        WholeFileCase{"AudioIsADirectory", MakeDir, {{"TAMBORO_AUDIO", "ROOT/dir"}}, "wait 100\n", 2,
                      "/dir is a directory; it must be"},
        WholeFileCase{"AudioInADirectoryThatIsMissing", nullptr, {{"TAMBORO_AUDIO", "ROOT/none/played.wav"}},
                      "wait 100\n", 2, "/none/played.wav cannot be made (No such file or directory)"},
        WholeFileCase{"SettingsFileTooLarge",
                      [](const TempRoot& r) { Comments(r.File("tamboro.conf"), 64 * 1024 + 1); }, {},
                      "wait 100\n", 2, "tamboro.conf: larger than 64 KB"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text from outside (a script line, a disc file's line) is quoted in
// messages without its control bytes, and whole past a NUL.
TEST(Messages, QuoteOutsideTextSafely) {
    using namespace std::string_literals;
    TempRoot root;
    // The s suffix keeps the length of the literal; as a plain C string the script would end at
    // the NUL and the rest of the line would never reach the program.
    auto bad = RunApp(root, "dump before.json\nfrob\x1b[2J\0nicate 1 2\n"s);
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_NE(bad.stderrText.find("script line 2: frob\\x1b[2J\\x00nicate 1 2: "), std::string::npos)
        << bad.stderrText;
    // The second line holds a NUL and a bell character inside its first word. The expected message
    // shows both as visible escapes and stands "..." for what follows the word.
    testing_support::WriteFile(root.File("disc.txt"), "track 1:00:00\nbad\0line\x07 2\n"s);
    auto disc = RunApp(root, "insert disc.txt\n", {}, {{"TAMBORO_CDROM", "sim:"}});
    EXPECT_EQ(disc.exitCode, 3);
    EXPECT_NE(disc.stderrText.find("disc.txt:2: unknown line 'bad\\x00line\\x07 ...'"), std::string::npos)
        << disc.stderrText;
    // Apart from newlines no byte below 0x20 may appear in either output. The cast keeps bytes
    // above 0x7F, as in UTF-8 text, from looking negative and failing the check.
    for (const std::string& text : {bad.stderrText, disc.stderrText})
        for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << text;
}

// ---- Input -----------------------------------------------------------------

TEST(Input, ClicksAndTypingReachTheProgram) {
    // All steps share one run, and each dump catches the window text before the next step changes
    // it. Typed characters add up, so shift+A and 7 extend "typed Hi, World! #1" to "...#1A7",
    // until ENTER replaces the text with "char 13". The "#1" also shows that a "type" line keeps a
    // mark that would start a comment after "shot".
    TempRoot root;
    auto run = RunApp(root,
                      "click 100 120\ndump click.json\n"
                      "type Hi, World! #1\ndump typed.json\n"
                      "key shift+A\nkey 7\ndump keys.json\n"
                      "key ENTER\ndump enter.json\nshot typed.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    Keep(root.File("typed.png"), "host_typed.png");
    // Scripts click in screen coordinates and the program reports client ones, so the client
    // area's corner is subtracted from (100,120).
    Rect c = ToRect(MainWindow(ReadDump(root.File("click.json")))["client"]);
    EXPECT_EQ(MainText(root.File("click.json")),
              "click " + std::to_string(100 - c.l) + " " + std::to_string(120 - c.t));
    EXPECT_EQ(MainText(root.File("typed.json")), "typed Hi, World! #1");
    EXPECT_EQ(MainText(root.File("keys.json")), "typed Hi, World! #1A7");
    EXPECT_EQ(MainText(root.File("enter.json")), "char 13");
}

TEST(Timers, FollowVirtualTimeSoRunsAreIdentical) {
    // Two separate directories keep the runs from sharing files. The pictures are compared byte
    // for byte, which works only if timers follow the script's waits and not the real clock.
    TempRoot a, b;
    const char* script = "wait 1000\nshot t1.png\nwait 500\nshot t2.png\n";
    ASSERT_EQ(RunApp(a, script).exitCode, 0);
    ASSERT_EQ(RunApp(b, script).exitCode, 0);
    EXPECT_EQ(ReadFile(a.File("t1.png")), ReadFile(b.File("t1.png")));
    EXPECT_EQ(ReadFile(a.File("t2.png")), ReadFile(b.File("t2.png")));
    // Without this, a timer that never fired would also give identical runs and pass the checks
    // above.
    EXPECT_NE(ReadFile(a.File("t1.png")), ReadFile(a.File("t2.png")));
    Keep(a.File("t2.png"), "host_timer.png");

    // A tick every 100 ms grows the strip by 2 pixels: 10 ticks, then 15.
    Rect c = ToRect(MainWindow(Layout(a))["client"]);
    auto t1 = Png(a.File("t1.png")), t2 = Png(a.File("t2.png"));
    // The strip starts 10 pixels into the client area. After 1000 ms it is 10 * 2 = 20 wide, so
    // offset 19 is its last green column and 20 is background; after 1500 ms it is 30 wide, with
    // the edge between 29 and 30.
    EXPECT_EQ(t1.At(c.l + 10 + 19, c.t + 135), kGreen);
    EXPECT_EQ(t1.At(c.l + 10 + 20, c.t + 135), kWhite);
    EXPECT_EQ(t2.At(c.l + 10 + 29, c.t + 135), kGreen);
    EXPECT_EQ(t2.At(c.l + 10 + 30, c.t + 135), kWhite);
}

// ---- The window menu -------------------------------------------------------

TEST(SystemMenu, HoldsTheStandardItemsAndTheInsertedPopup) {
    TempRoot root;
    auto layout = Layout(root);
    const Value& items = MainWindow(layout)["menu"];
    // Labels as Item returns them, without "&" or shortcut text; an empty string stands for a
    // separator.
    std::vector<std::string> want = {"Restore", "Move",  "Size", "Minimize", "Maximize", "",
                                     "Extra",   "Close", "",     "Switch To..."};
    // Has to stop the test on a mismatch, because the loop and the fixed indexes 6 (Extra) and 7
    // (Close) below rely on the size.
    ASSERT_EQ(items.a.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i].empty()) EXPECT_TRUE(IsSeparator(items[i])) << i;
        else EXPECT_EQ(Item(items[i]), want[i]) << i;
    }
    const Value& extra = items[6]["popup"];
    ASSERT_EQ(extra.a.size(), 2u);
    EXPECT_EQ(extra[0]["id"].Int(), 201);
    EXPECT_EQ(extra[0]["text"].s, "&First");
    EXPECT_EQ(extra[1]["id"].Int(), 202);
    EXPECT_EQ(extra[1]["text"].s, "&Second\tS");
    EXPECT_EQ(items[7]["id"].Int(), 0xF060);  // SC_CLOSE
}

class SystemMenuOpen : public ::testing::TestWithParam<const char*> {};

// A first run finds where the window is; the second opens the menu, dumps it, and presses ESCAPE.
// The three dumps compared come from that second run, so their handles can be matched.
TEST_P(SystemMenuOpen, OpensAMenuWindowThatEscapeCloses) {
    TempRoot root;
    Rect r = ToRect(MainWindow(Layout(root))["rect"]);
    std::string opening = GetParam();
    // "box" is a placeholder, as the click position depends on the window: with its corner at
    // (20,20) the line becomes "click 30 30". The other parameter is already a script line.
    if (opening == "box") opening = "click " + std::to_string(r.l + 10) + " " + std::to_string(r.t + 10);
    auto run = RunApp(root, "dump before.json\n" + opening +
                                "\ndump open.json\nshot menu.png\nkey ESCAPE\ndump closed.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // By now `opening` starts with "click" or "key", so its first letter tells the two cases'
    // pictures apart.
    Keep(root.File("menu.png"), std::string("host_sysmenu_") + (opening[0] == 'c' ? "box" : "key") + ".png");
    auto before = ReadDump(root.File("before.json"));
    auto open = ReadDump(root.File("open.json"));
    auto opened = NewWindows(before, open);
    ASSERT_EQ(opened.size(), 1u) << "one popup menu window";
    // "#32768" is the class name Windows gives to menu windows.
    EXPECT_EQ((*opened[0])["class"].s, "#32768");
    Rect m = ToRect((*opened[0])["rect"]);
    EXPECT_NEAR(m.l, r.l, 30) << "the menu opens under the box";
    EXPECT_NEAR(m.t, r.t + 20, 10);
    auto closed = ReadDump(root.File("closed.json"));
    EXPECT_TRUE(NewWindows(before, closed).empty());
}

INSTANTIATE_TEST_SUITE_P(From, SystemMenuOpen, ::testing::Values("box", "key alt+SPACE"),
                         [](const auto& info) { return Name(info.param); });

// The first pass uses letters: E opens Extra and F picks First, id 201. The second opens Extra
// again and reaches Second, id 202, with one DOWN, so First must already be highlighted when the
// submenu opens by key.
TEST(SystemMenu, ChoosingTheInsertedItemSendsItsId) {
    TempRoot root;
    auto run = RunApp(root, "key alt+SPACE\nkey E\nshot extra.png\nkey F\ndump chosen.json\n"
                            "key alt+SPACE\nkey E\nkey DOWN\nkey ENTER\ndump second.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    Keep(root.File("extra.png"), "host_sysmenu_extra.png");
    EXPECT_EQ(MainText(root.File("chosen.json")), "syscommand 201");
    EXPECT_EQ(MainText(root.File("second.json")), "syscommand 202");
}

// ---- The scroll bar --------------------------------------------------------

namespace {

// One scroll message: the SB_ code, the thumb position, and the scroll bar's window handle.
struct Hscroll {
    unsigned code, pos, bar;
};

// "hscroll 1 0 7; 8 0 7" as the program records them.
std::vector<Hscroll> ParseHscroll(const std::string& text) {
    // Text with another prefix gives an empty list, so the callers' size checks fail and print it.
    // A piece without three numbers is skipped.
    std::vector<Hscroll> out;
    if (text.rfind("hscroll ", 0) != 0) return out;
    std::string rest = text.substr(8);
    size_t at = 0;
    while (at < rest.size()) {
        // For "1 0 7; 8 0 7" the ";" is at 5, the first piece is "1 0 7", and the search resumes
        // at 7, past the ";" and its space. The last piece has no ";" after it and ends the loop.
        size_t end = rest.find(';', at);
        std::string one = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        Hscroll h{};
        if (sscanf(one.c_str(), "%u %u %u", &h.code, &h.pos, &h.bar) == 3) out.push_back(h);
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return out;
}

}  // namespace

// Three gestures in one run: drag the thumb, click the right arrow, click the track left of the
// thumb. Each dump must begin with its own gesture's codes, so the program's record has to start
// afresh with each press. The order matters, because the arrow check builds on where the drag
// ended.
TEST(ScrollBar, SendsHscrollWithCodePositionAndBar) {
    TempRoot root;
    auto layout = Layout(root);
    const Value* barWindow = FindClass(layout, "scrollbar");
    ASSERT_NE(barWindow, nullptr);
    // The handle comes from the layout run but is compared with messages of the next one, so
    // handles must be the same from run to run.
    unsigned bar = unsigned((*barWindow)["hwnd"].Int());
    Rect b = ToRect((*barWindow)["rect"]);
    int y = (b.t + b.b) / 2, mid = (b.l + b.r) / 2;
    auto at = [&](int x) { return std::to_string(x) + " " + std::to_string(y); };
    // The thumb starts in the middle (50 of 0..100).
    auto run = RunApp(root, "down " + at(mid) + "\nmove " + at(mid + 20) + "\nmove " + at(mid + 40) +
                                "\nup " + at(mid + 40) + "\ndump thumb.json\nshot bar.png\n" +
                                "click " + at(b.r - 4) + "\ndump arrow.json\n" +
                                "click " + at(b.l + 20) + "\ndump page.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    Keep(root.File("bar.png"), "host_scrollbar.png");

    auto arrow = ParseHscroll(MainText(root.File("arrow.json")));
    // Guards front() and back(); the number of messages in between is left open.
    ASSERT_GE(arrow.size(), 2u) << MainText(root.File("arrow.json"));
    EXPECT_EQ(arrow.front().code, unsigned(SB_LINERIGHT));
    EXPECT_EQ(arrow.back().code, unsigned(SB_ENDSCROLL));
    for (auto& h : arrow) EXPECT_EQ(h.bar, bar);

    auto page = ParseHscroll(MainText(root.File("page.json")));
    ASSERT_GE(page.size(), 2u) << MainText(root.File("page.json"));
    EXPECT_EQ(page.front().code, unsigned(SB_PAGELEFT));
    EXPECT_EQ(page.back().code, unsigned(SB_ENDSCROLL));

    // Dragging the thumb: positions while tracking, the final one, the end.
    auto thumb = ParseHscroll(MainText(root.File("thumb.json")));
    // The thumb checks read from the end, because the number of tracking messages is not fixed. At
    // least three are needed for the size() - 3 index.
    ASSERT_GE(thumb.size(), 3u) << MainText(root.File("thumb.json"));
    EXPECT_EQ(thumb[thumb.size() - 3].code, unsigned(SB_THUMBTRACK));
    const Hscroll& done = thumb[thumb.size() - 2];
    EXPECT_EQ(done.code, unsigned(SB_THUMBPOSITION));
    EXPECT_GT(done.pos, 60u) << "dragged to the right of where it was";
    EXPECT_LE(done.pos, 100u);
    EXPECT_EQ(done.bar, bar);
    EXPECT_EQ(thumb.back().code, unsigned(SB_ENDSCROLL));
    auto thumbDump = ReadDump(root.File("thumb.json"));
    // The bar itself must stand where the final message said, which shows that the program moved
    // the thumb there.
    EXPECT_EQ(unsigned((*FindClass(thumbDump, "scrollbar"))["pos"].Int()), done.pos);
    auto arrowDump = ReadDump(root.File("arrow.json"));
    // One click on the arrow adds 1 to where the drag ended. The drag must stop short of 100 for
    // this, since at the end of the range there would be no room for the step.
    EXPECT_EQ(unsigned((*FindClass(arrowDump, "scrollbar"))["pos"].Int()), done.pos + 1);
}

// ---- Message boxes ---------------------------------------------------------

TEST(MessageBox, AppearsAndClosesWithEnter) {
    // The script keeps running while the box is open, which is what lets it dump, photograph and
    // close the box.
    TempRoot root;
    auto run = RunApp(root, "dump before.json\nrclick 200 150\ndump box.json\nshot box.png\n"
                            "key ENTER\ndump after.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    Keep(root.File("box.png"), "host_messagebox.png");
    auto before = ReadDump(root.File("before.json"));
    auto box = ReadDump(root.File("box.json"));
    auto opened = NewWindows(before, box);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ((*opened[0])["text"].s, "TestApp box");
    // A message box is tied to the main window as its owner; its parent is 0, which is why
    // NewWindows reports it.
    EXPECT_EQ((*opened[0])["owner"].Int(), MainWindow(before)["hwnd"].Int());
    EXPECT_EQ(MainText(root.File("after.json")), "messagebox 1");  // IDOK
    auto after = ReadDump(root.File("after.json"));
    EXPECT_TRUE(NewWindows(before, after).empty());
}

// ---- Instances -------------------------------------------------------------

namespace {

// Whether process `pid` holds a file lock (the instance lock), from the
// system's table of locks: "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF".
bool HoldsALock(int pid) {
    // The fifth field of a line is the process id. A process still waiting for a lock has an extra
    // "->" after the number, which shifts the fields, so it does not count as a holder. The kind
    // of lock is not looked at; any lock held by the process will do.
    std::istringstream locks(ReadFile("/proc/locks"));
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream f(line);
        std::string n, kind, mode, access, owner;
        if ((f >> n >> kind >> mode >> access >> owner) && owner == std::to_string(pid)) return true;
    }
    return false;
}

}  // namespace

TEST(Instances, ASecondCopyGetsAPreviousInstance) {
    TempRoot root;
    // The first copy runs in real time with nothing to do until it is told
    // to stop. The second starts only once the first holds its lock (were
    // it first, the roles would swap).
    int first = host_tests::StartApp(root, {}, {{"TAMBORO_HOST", "headless"}}, "", "first.txt");
    // Polls for at most 1000 * 10 ms, about 10 seconds, and goes on as soon as the lock shows up.
    for (int i = 0; i < 1000 && !HoldsALock(first); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(HoldsALock(first)) << ReadFile(root.File("first.txt"));
    auto run = RunApp(root, "dump second.json\n");
    // The first copy is stopped and waited for before the result is checked, since a failing
    // ASSERT leaves the test at once and would leave the process running. The wait also ensures
    // that it is gone, and its lock with it, before the last run.
    kill(first, SIGTERM);
    host_tests::WaitApp(first);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(MainText(root.File("second.json")), "TestApp ready (second copy)");

    // The same directory with no other copy running must give the plain text again, so the earlier
    // "(second copy)" came from the live process and not from a file left behind.
    auto alone = RunApp(root, "dump alone.json\n");
    EXPECT_EQ(MainText(root.File("alone.json")), "TestApp ready");
}
