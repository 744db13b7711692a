// Program Manager through DDE, as a client program sees it: a hidden client
// window in the test process, the broadcast initiation, execute blocks and
// their acknowledgements; and the desktop's menu files the server writes.
#include <gtest/gtest.h>

#include <dde.h>
#include <windows.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "kernel/kernel.h"
#include "shell/desktop_entries.h"
#include "test_support.h"

using testing_support::ReadFile;
using testing_support::TempRoot;

namespace {

// What the server has told the test client: ClientProc fills it in as messages arrive, and the
// fixture and the tests read it. The two counters only grow, so a test that wants the answers of
// one call sets them to 0 first.
struct Client {
    HWND window;
    HWND server;           // the last server that answered the initiation
    int initiateAnswers = 0;
    bool gotAck = false;
    WORD ackStatus = 0;
    HGLOBAL ackBlock;
    int terminates = 0;
    std::string ackApp, ackTopic;
};

// One static object, because a window procedure is a plain function and is not handed the fixture.
// It outlives a single test, so SetUp has to reset it.
Client& TheClient() {
    static Client c;
    return c;
}

// The returned length sets the length of the string, so an atom that is not known gives an empty
// string. Names are cut at 63 characters.
std::string AtomText(ATOM a) {
    char b[64];
    return std::string(b, GlobalGetAtomName(a, b, sizeof b));
}

// True only while the initiation broadcast is being sent. WM_DDE_ACK has two meanings: in answer
// to an initiation lParam holds two atoms, in answer to a command a status word and a memory
// block. The message itself does not say which, so ClientProc goes by this flag.
bool initiating = false;

LRESULT CALLBACK ClientProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Client& c = TheClient();
    switch (m) {
        case WM_DDE_ACK:
            if (initiating) {
                // With several servers the last to answer wins; initiateAnswers shows whether
                // there was more than one.
                c.server = HWND((uint16_t)w);
                ++c.initiateAnswers;
                c.ackApp = AtomText(LOWORD(l));
                c.ackTopic = AtomText(HIWORD(l));
                // The receiver of the answer owns these two atoms. The texts are copied out first,
                // since a name may vanish with its last reference.
                GlobalDeleteAtom(LOWORD(l));
                GlobalDeleteAtom(HIWORD(l));
            } else {
                c.gotAck = true;
                // DDE_FACK (0x8000) is set in the low word when the command was carried out; a
                // plain refusal gives 0.
                c.ackStatus = LOWORD(l);
                c.ackBlock = HGLOBAL((uint16_t)HIWORD(l));
            }
            return 0;
        case WM_DDE_TERMINATE:
            // Counted but not answered: the client ends the conversation itself, so this message
            // is already the reply to its own.
            ++c.terminates;
            return 0;
        default:
            return DefWindowProc(h, m, w, l);
    }
}

// The exit code of the validator, 0 for a valid file and -1 if it did not end normally. If the
// tool is not installed the shell gives 127, so the tests fail instead of passing unchecked. The
// single quotes keep the shell from expanding a path such as "odd $dir 100%".
int Validate(const std::string& file) {
    std::string cmd = "desktop-file-validate '" + file + "' >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Runs the validator again to get its words for a failure message. Google Test evaluates what is
// streamed into an expectation only when that expectation fails, so passing tests do not pay for
// the second run.
std::string ValidateOutput(const std::string& file) {
    std::string out;
    FILE* p = popen(("desktop-file-validate '" + file + "' 2>&1").c_str(), "r");
    char b[512];
    while (p && fgets(b, sizeof b, p)) out += b;
    if (p) pclose(p);
    return out;
}

class ProgmanTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::host::StartHeadless();
        data = root.File("xdg-data");
        config = root.File("xdg-config");
        // Both variables point into the temporary root, so the entries and menus written here stay
        // out of the real menus of whoever runs the tests.
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        WNDCLASS wc{};
        wc.lpfnWndProc = ClientProc;
        wc.lpszClassName = "TESTCLIENT";
        RegisterClass(&wc);
        // Reset before the window is made: the other order would wipe the window handle that was
        // just stored.
        TheClient() = Client{};
        TheClient().window =
            CreateWindow("TESTCLIENT", "", 0, 0, 0, 0, 0, HWND(), HMENU(), HINSTANCE(1), nullptr);
    }

    // One initiation broadcast; the server that answered, or null.
    HWND Initiate(const char* app = "PROGMAN", const char* topic = "PROGMAN") {
        // A null name becomes atom 0, which in DDE stands for any application or any topic.
        ATOM a = app ? GlobalAddAtom(app) : 0, t = topic ? GlobalAddAtom(topic) : 0;
        initiating = true;
        // SendMessage returns only when the windows have handled the broadcast, so answers sent
        // during it find the flag set, and the client can drop its own atoms right after.
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, (WPARAM)(uint16_t)TheClient().window, MAKELONG(a, t));
        initiating = false;
        if (a) GlobalDeleteAtom(a);
        if (t) GlobalDeleteAtom(t);
        // This is the remembered server, not necessarily one that answered this call. A test that
        // expects no answer after an earlier success must first set server to null.
        return TheClient().server;
    }

    HWND Connect() {
        // WinExec reports success with a value above 31. These checks are EXPECT and not ASSERT
        // because ASSERT works only in functions returning void; after a failure the caller goes
        // on with a null server.
        EXPECT_GE(WinExec("PROGMAN", SW_SHOWNORMAL), 32u);
        HWND server = Initiate();
        EXPECT_TRUE(server);
        return server;
    }

    // Posts one command string and lets the server answer; the status word
    // of the answer (-1 when none came).
    int Execute(HWND server, const std::string& text) {
        Client& c = TheClient();
        // Cleared first, so that the answer to an earlier command cannot be taken for this one.
        c.gotAck = false;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
        char* p = static_cast<char*>(GlobalLock(block));
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // The block travels as a 16-bit handle in the high word of lParam. From here the server
        // uses it, until its answer hands it back.
        PostMessage(server, WM_DDE_EXECUTE, (WPARAM)(uint16_t)c.window, MAKELONG(0, (uint16_t)block));
        plat::host::RunUntilIdle();
        // Without an answer the block is not freed, as the server may still hold it. The -1 stays
        // distinct from a refusal, which is 0, and from DDE_FACK, which is 32768.
        if (!c.gotAck) return -1;
        EXPECT_EQ(c.ackBlock, block) << "the answer carries the command block back";
        GlobalFree(block);
        return c.ackStatus;
    }

    std::string Entry(const std::string& item, const std::string& group = "Tamboro") {
        return ReadFile(plat::shell::ItemFile(group, item));
    }

    TempRoot root;
    // SetUp only names these folders. They need not exist until the server writes something, which
    // is why MenuFiles tests for them first.
    std::string data, config;
};

TEST_F(ProgmanTest, NoServerAnswersUntilProgramManagerIsStarted) {
    EXPECT_FALSE(Initiate());
    EXPECT_EQ(TheClient().initiateAnswers, 0);
    UINT started = WinExec("PROGMAN", SW_SHOWNORMAL);
    EXPECT_GE(started, 32u);
    ATOM before = GlobalFindAtom("PROGMAN");
    HWND server = Initiate();
    ASSERT_TRUE(server);
    // Compared without regard to case: atoms ignore case, and the name reads back as it was
    // spelled when first added.
    EXPECT_STRCASEEQ(TheClient().ackApp.c_str(), "PROGMAN");
    EXPECT_STRCASEEQ(TheClient().ackTopic.c_str(), "PROGMAN");
    char cls[32];
    GetClassName(server, cls, sizeof cls);
    EXPECT_STREQ(cls, "Progman");
    EXPECT_FALSE(IsWindowVisible(server));
    // Started again, it stays one server; other names get no answer.
    EXPECT_GE(WinExec("progman.exe", SW_SHOWNORMAL), 32u);
    TheClient().initiateAnswers = 0;
    Initiate();
    EXPECT_EQ(TheClient().initiateAnswers, 1);
    TheClient().initiateAnswers = 0;
    TheClient().server = HWND();
    EXPECT_FALSE(Initiate("WINWORD", "PROGMAN"));
    EXPECT_FALSE(Initiate("PROGMAN", "SYSTEM"));
    EXPECT_TRUE(Initiate(nullptr, nullptr)) << "an initiation naming nothing finds every server";
    // The atoms the server answered with were the client's to delete.
    EXPECT_EQ(GlobalFindAtom("PROGMAN"), before);
}

TEST_F(ProgmanTest, GroupAndItemBecomeValidDesktopEntries) {
    HWND server = Connect();
    EXPECT_EQ(Execute(server, "[CreateGroup(Tamboro)]"), DDE_FACK);
    EXPECT_EQ(Execute(server, "[AddItem(C:\\TAMBORO\\tamboro.exe,Tamboro,C:\\TAMBORO\\tamboro.exe,0)]"), DDE_FACK);

    std::string dir = data + "/desktop-directories/tamboro-tamboro.directory";
    std::string menu = config + "/menus/applications-merged/tamboro-tamboro.menu";
    std::string item = data + "/applications/tamboro-tamboro--tamboro.desktop";
    // The menu file is left out because it is XML, which desktop-file-validate does not check; its
    // text is searched below instead.
    for (const std::string& f : {dir, item}) {
        ASSERT_TRUE(std::filesystem::exists(f)) << f;
        EXPECT_EQ(Validate(f), 0) << ValidateOutput(f);
    }
    std::string m = ReadFile(menu);
    EXPECT_NE(m.find("<Name>Applications</Name>"), std::string::npos);
    EXPECT_NE(m.find("<Name>Tamboro</Name>"), std::string::npos);
    EXPECT_NE(m.find("<Directory>tamboro-tamboro.directory</Directory>"), std::string::npos);
    EXPECT_NE(m.find("<Filename>tamboro-tamboro--tamboro.desktop</Filename>"), std::string::npos);

    std::string e = ReadFile(item);
    std::string prefix = std::filesystem::absolute(root.path()).lexically_normal().string();
    EXPECT_NE(e.find("Name=Tamboro\n"), std::string::npos) << e;
    // C:\TAMBORO\tamboro.exe turns into a host path under drive_c, and `env` hands the program its
    // prefix.
    EXPECT_NE(e.find("Exec=env TAMBORO_ROOT=" + prefix + " " + prefix + "/drive_c/TAMBORO/tamboro.exe\n"),
              std::string::npos)
        << e;
    EXPECT_NE(e.find("Path=" + prefix + "/drive_c/TAMBORO\n"), std::string::npos) << e;
    EXPECT_NE(e.find("Type=Application\n"), std::string::npos);
}

// Names and paths that a desktop entry must escape: blanks and quotes in
// Exec, percent signs, backslashes, ANSI letters made UTF-8.
TEST_F(ProgmanTest, NamesAndPathsAreEscapedAsDesktopEntriesWantThem) {
    struct Case {
        std::string arg, exec;
    } exec[] = {
        {"/plain/path", "/plain/path"},
        {"/with blank/x", "\"/with blank/x\""},
        {"100%", "100%%"},
        {"a\"b$c`d\\e", "\"a\\\"b\\$c\\`d\\\\e\""},
        {"", "\"\""},
    };
    // This is the quoting of Exec alone. When the line is written to a file, the escaping of
    // string values comes on top of it and doubles each backslash.
    for (const Case& c : exec) EXPECT_EQ(plat::shell::ExecArgument(c.arg), c.exec) << c.arg;
    struct Value {
        std::string ansi, value;
    } values[] = {
        {"Tamboro", "Tamboro"},
        {"back\\slash", "back\\\\slash"},
        {" lead", "\\slead"},
        {"two\nlines", "two\\nlines"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"bell\x07 and\x1B[1m del\x7F", "bell and[1m del"},  // no escape exists for these
        {"\x01 lead", "\\slead"},
    };
    // Control characters go before the leading blank is looked at: "\x01 lead" first becomes "
    // lead", then "\slead".
    for (const Value& v : values) EXPECT_EQ(plat::shell::StringValue(v.ansi), v.value) << v.ansi;

    // Through the server: an odd prefix and names still validate, and the
    // quoted path reads back as the path.
    std::string odd = root.File("odd $dir 100%");
    std::filesystem::create_directories(odd);
    // Set before Program Manager is started, so that the prefix it works with has a blank, a
    // dollar sign and a percent sign.
    setenv("TAMBORO_ROOT", odd.c_str(), 1);
    HWND server = Connect();
    EXPECT_EQ(Execute(server, "[CreateGroup(\"Caf\xE9 & Co (Music)\")]"), DDE_FACK);
    EXPECT_EQ(Execute(server, "[AddItem(C:\\PLAY\\PLAYER.EXE,\"Player, 100%\")]"), DDE_FACK);
    std::string f = plat::shell::ItemFile("Caf\xE9 & Co (Music)", "Player, 100%");
    ASSERT_TRUE(std::filesystem::exists(f));
    EXPECT_EQ(Validate(f), 0) << ValidateOutput(f);
    std::string e = ReadFile(f);
    EXPECT_NE(e.find("Name=Player, 100%\n"), std::string::npos) << e;
    // Two layers show here: Exec quoting turns $ into \$, and string escaping turns that into \\$.
    // The percent sign is doubled in Exec but stays single in Name.
    EXPECT_NE(e.find("Exec=env \"TAMBORO_ROOT=" + odd.substr(0, odd.find(" $")) + " \\\\$dir 100%%\""),
              std::string::npos)
        << e;
    // In file names a run of other characters becomes one hyphen and none is left at the end,
    // hence "caf-co-music".
    std::string dirFile = data + "/desktop-directories/tamboro-caf-co-music.directory";
    EXPECT_EQ(Validate(dirFile), 0) << ValidateOutput(dirFile);
    EXPECT_NE(ReadFile(dirFile).find("Name=Caf\xC3\xA9 & Co (Music)\n"), std::string::npos);
    EXPECT_NE(ReadFile(config + "/menus/applications-merged/tamboro-caf-co-music.menu")
                  .find("<Name>Caf\xC3\xA9 &amp; Co (Music)</Name>"),
              std::string::npos);

    // Control characters: a name without them still validates; a program,
    // argument or directory holding one is refused, not changed.
    EXPECT_EQ(Execute(server, "[CreateGroup(\"Ring\x07\")][AddItem(C:\\PLAY\\PLAYER.EXE,\"Pl\x1B" "ayer\")]"),
              DDE_FACK);
    f = plat::shell::ItemFile("Ring\x07", "Pl\x1B" "ayer");
    ASSERT_TRUE(std::filesystem::exists(f));
    EXPECT_EQ(Validate(f), 0) << ValidateOutput(f);
    EXPECT_NE(ReadFile(f).find("Name=Player\n"), std::string::npos) << ReadFile(f);
    for (const char* item : {"[AddItem(C:\\PLAY\\PL\x01.EXE,Odd)]", "[AddItem(C:\\PLAY\\PLAYER.EXE /x\x1B,Odd)]",
                             "[AddItem(C:\\PLAY\\PLAYER.EXE,Odd,,,,,C:\\D\x7F)]"}) {
        EXPECT_EQ(Execute(server, item), 0) << item;
        EXPECT_FALSE(std::filesystem::exists(plat::shell::ItemFile("Ring", "Odd"))) << item;
    }
}

TEST_F(ProgmanTest, WhatCannotBeCarriedOutIsAcknowledgedNegatively) {
    HWND server = Connect();
    const char* refused[] = {
        "[AddItem(C:\\X\\A.EXE)]",  // no group yet
        "[DeleteItem(A)]",
        "[NoSuchCommand(1)]",
        "CreateGroup(Tamboro)",      // not in brackets
        "[CreateGroup(Tamboro)",     // not closed
        "[CreateGroup(\"Tamboro)]",  // quote not closed
        "[CreateGroup()]",
        "[ShowGroup(Nowhere,1)]",
        "[DeleteGroup(Nowhere)]",
        "",
    };
    // Expecting 0 and not -1 means that even the empty string must get an answer.
    for (const char* text : refused) EXPECT_EQ(Execute(server, text), 0) << text;
    EXPECT_FALSE(std::filesystem::exists(data + "/applications"));
    // A string of several commands: carried out in order, refused at the
    // first that fails.
    EXPECT_EQ(Execute(server, "[CreateGroup(One)][AddItem(C:\\A.EXE,A)] [ShowGroup(One,1)]"), DDE_FACK);
    // The group One is still current from the previous command string. B stays although the string
    // as a whole is refused: nothing is rolled back, and C is never reached.
    EXPECT_EQ(Execute(server, "[AddItem(C:\\B.EXE,B)][Bogus][AddItem(C:\\C.EXE,C)]"), 0);
    EXPECT_TRUE(std::filesystem::exists(plat::shell::ItemFile("One", "B")));
    EXPECT_FALSE(std::filesystem::exists(plat::shell::ItemFile("One", "C")));
}

// Every file of the desktop's menus under the test's folders.
std::vector<std::string> MenuFiles(const std::string& data, const std::string& config) {
    std::vector<std::string> out;
    for (const std::string& d : {data, config})
        if (std::filesystem::exists(d))
            for (auto& e : std::filesystem::recursive_directory_iterator(d))
                if (e.is_regular_file()) out.push_back(e.path().string());
    // Sorted because directory iteration has no fixed order, and the lists are compared as a
    // whole.
    std::sort(out.begin(), out.end());
    return out;
}

// A group is written with its first item: a group whose item is refused,
// or one that cannot be written at all, leaves no file behind; a group
// shown or deleted before it has an item is known all the same.
TEST_F(ProgmanTest, ARefusalLeavesNothingBehind) {
    HWND server = Connect();
    const char* refused[] = {
        "[CreateGroup(Empty)][AddItem(C:\\PLAY\\PL\x01.EXE,Odd)]",      // a program no entry can carry
        "[CreateGroup(Empty)][AddItem(Q:\\NO\\DRIVE.EXE,Odd)]",        // no such drive
        "[CreateGroup(Empty)][AddItem(C:\\PLAY\\PLAYER.EXE,A,,,,,C:\\D\x7F)]",
        "[CreateGroup(Empty)][AddItem(C:\\A=B\\X=Y.EXE,Odd)]",         // `env` would take it for a setting
    };
    for (const char* text : refused) {
        EXPECT_EQ(Execute(server, text), 0) << text;
        EXPECT_TRUE(MenuFiles(data, config).empty()) << text;
    }
    EXPECT_EQ(Execute(server, "[CreateGroup(Later)][ShowGroup(Later,1)][DeleteGroup(Later)]"), DDE_FACK);
    EXPECT_EQ(Execute(server, "[ShowGroup(Later,1)]"), 0) << "deleted";
    EXPECT_TRUE(MenuFiles(data, config).empty());

    // An item refused in a group that has one keeps the group as it was.
    EXPECT_EQ(Execute(server, "[CreateGroup(Kept)][AddItem(C:\\PLAY\\PLAYER.EXE,Player)]"), DDE_FACK);
    std::vector<std::string> before = MenuFiles(data, config);
    std::string menu = ReadFile(config + "/menus/applications-merged/tamboro-kept.menu");
    // One .directory, one .menu and one .desktop file.
    EXPECT_EQ(before.size(), 3u);
    EXPECT_EQ(Execute(server, "[AddItem(C:\\PLAY\\PL\x01.EXE,Odd)]"), 0);
    EXPECT_EQ(MenuFiles(data, config), before);
    // The list compares names only, so the menu's text is checked separately.
    EXPECT_EQ(ReadFile(config + "/menus/applications-merged/tamboro-kept.menu"), menu);

    // The menus' folder cannot be made: the group itself is refused.
    std::filesystem::remove_all(data);
    // A plain file now stands where the data folder should be, so no folder can be made below it.
    testing_support::WriteFile(data, "not a folder");
    EXPECT_EQ(Execute(server, "[CreateGroup(Nowhere)]"), 0);
    EXPECT_EQ(ReadFile(data), "not a folder");
}

TEST_F(ProgmanTest, ItemsAndGroupsAreDeleted) {
    HWND server = Connect();
    EXPECT_EQ(Execute(server, "[CreateGroup(Tamboro)][AddItem(C:\\T\\TAMBORO.EXE,Tamboro)][AddItem(C:\\T\\README.EXE,Read Me)]"),
              DDE_FACK);
    EXPECT_EQ(Execute(server, "[DeleteItem(Read Me)]"), DDE_FACK);
    EXPECT_FALSE(std::filesystem::exists(plat::shell::ItemFile("Tamboro", "Read Me")));
    std::string menu = ReadFile(config + "/menus/applications-merged/tamboro-tamboro.menu");
    EXPECT_EQ(menu.find("read-me"), std::string::npos) << menu;
    EXPECT_NE(menu.find("tamboro-tamboro--tamboro.desktop"), std::string::npos);

    EXPECT_EQ(Execute(server, "[DeleteGroup(Tamboro)]"), DDE_FACK);
    // is_empty throws on a path that does not exist, so the folders themselves must outlive their
    // last file.
    EXPECT_TRUE(std::filesystem::is_empty(data + "/applications"));
    EXPECT_TRUE(std::filesystem::is_empty(data + "/desktop-directories"));
    EXPECT_TRUE(std::filesystem::is_empty(config + "/menus/applications-merged"));
    EXPECT_EQ(Execute(server, "[AddItem(C:\\T\\TAMBORO.EXE)]"), 0) << "the group has gone";
}

TEST_F(ProgmanTest, ConversationEndsWithTerminateAnsweredAndExitCloses) {
    HWND server = Connect();
    PostMessage(server, WM_DDE_TERMINATE, (WPARAM)(uint16_t)TheClient().window, 0);
    plat::host::RunUntilIdle();
    EXPECT_EQ(TheClient().terminates, 1);
    // The positive answer must arrive before the server's window goes away, otherwise Execute
    // would give -1.
    EXPECT_EQ(Execute(server, "[ExitProgman(0)]"), DDE_FACK);
    plat::host::RunUntilIdle();
    EXPECT_FALSE(IsWindow(server));
    TheClient().server = HWND();
    EXPECT_FALSE(Initiate());
    // Every command block has been freed by now, by Execute once it was acknowledged, so a count
    // above 0 points to a leak.
    EXPECT_EQ(plat::LiveGlobalBlocks(), 0u);
}

}  // namespace
