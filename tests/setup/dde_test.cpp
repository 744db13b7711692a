// The installer's DDE client in the test process: against the platform's
// Program Manager, with no server at all, and against servers of the
// test's own that answer negatively, never, or end the program; what the
// wait leaves in the queue.
#include <dde.h>

#include <filesystem>

#include "kernel/kernel.h"
#include "setup_fixture.h"

using namespace setup_test;

namespace {

// A server of the test's own, started as "PROGMAN": it answers the
// initiation, and each execute as `answers` says (-1: never, -2: ends the
// program), the commands it got in `got`.
struct TestServer {
    HWND window;
    std::vector<int> answers;
    std::vector<std::string> got;
};
TestServer& Server() {
    static TestServer s;
    return s;
}

LRESULT CALLBACK ServerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    HWND client((uint16_t)w);
    if (m == WM_DDE_INITIATE) {
        SendMessage(client, WM_DDE_ACK, (WPARAM)(uint16_t)h, MAKELONG(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
        return 0;
    }
    if (m == WM_DDE_EXECUTE) {
        HGLOBAL block((uint16_t)HIWORD(l));
        Server().got.push_back(static_cast<const char*>(GlobalLock(block)));
        GlobalUnlock(block);
        size_t i = Server().got.size() - 1;
        int answer = i < Server().answers.size() ? Server().answers[i] : DDE_FACK;
        if (answer == -2) PostQuitMessage(3);
        else if (answer >= 0) PostMessage(client, WM_DDE_ACK, (WPARAM)(uint16_t)h, MAKELONG(answer, HIWORD(l)));
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Messages of another window: what arrived, in order.
std::vector<UINT>& Seen() {
    static std::vector<UINT> seen;
    return seen;
}
LRESULT CALLBACK OtherProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= WM_USER) Seen().push_back(m);
    return DefWindowProc(h, m, w, l);
}

class DdeClient : public SetupTest {
protected:
    void SetUp() override {
        Open();
        setenv("XDG_DATA_HOME", root.File("xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", root.File("xdg-config").c_str(), 1);
        ASSERT_TRUE(CreateDdeWindow(appInstance, HINSTANCE()));
        std::strcpy(destDir, "C:\\TAMBORO\\");
        Server() = TestServer{};
        Seen().clear();
    }
    // Our own server stands in for Program Manager.
    void UseTestServer(std::vector<int> answers) {
        Server().answers = std::move(answers);
        plat::RegisterBuiltinProgram("PROGMAN", [](const char*) {
            WNDCLASS wc{};
            wc.lpfnWndProc = ServerProc;
            wc.lpszClassName = "TESTSERVER";
            RegisterClass(&wc);
            Server().window = CreateWindow("TESTSERVER", "", 0, 0, 0, 0, 0, HWND(), HMENU(), HINSTANCE(1), nullptr);
            return true;
        });
    }
};

TEST_F(DdeClient, ProgramManagerMakesTheGroupAndTheItem) {
    UINT result = 1;
    RunWith([&] { result = CreateProgmanGroup(); });
    EXPECT_EQ(result, 0u);
    std::string entry = root.File("xdg-data/applications/tamboro-tamboro--tamboro.desktop");
    ASSERT_TRUE(std::filesystem::exists(entry));
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
    EXPECT_NE(testing_support::ReadFile(entry).find("/drive_c/TAMBORO/tamboro.exe"), std::string::npos);
    EXPECT_EQ(plat::LiveGlobalBlocks(), 0u) << "every command block freed";
}

TEST_F(DdeClient, WithoutAServerNothingIsSentAndNothingWaited) {
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "started, makes no server" : "not started");
        plat::RegisterBuiltinProgram("PROGMAN", [started](const char*) { return started; });
        uint32_t before = GetTickCount();
        EXPECT_EQ(CreateProgmanGroup(), STR_NO_PROGMAN);
        EXPECT_EQ(GetTickCount(), before) << "no wait";
        MSG m;
        EXPECT_FALSE(PeekMessage(&m, HWND(), WM_DDE_FIRST, WM_DDE_LAST, PM_NOREMOVE));
        EXPECT_EQ(plat::LiveGlobalBlocks(), 0u);
    }
}

// Negative answers: reported, and after a refused group no item is sent.
TEST_F(DdeClient, ANegativeAnswerIsAFailureAndStopsTheExchange) {
    struct Case {
        std::vector<int> answers;
        size_t sent;
    } cases[] = {{{0}, 1}, {{DDE_FACK, 0}, 2}, {{DDE_FBUSY}, 1}};
    for (const Case& c : cases) {
        UseTestServer(c.answers);
        Server().got.clear();
        UINT result = 0;
        RunWith([&] { result = CreateProgmanGroup(); });
        EXPECT_EQ(result, STR_GROUP_REFUSED);
        EXPECT_EQ(Server().got.size(), c.sent);
        ASSERT_FALSE(Server().got.empty());
        EXPECT_EQ(Server().got[0], "[CreateGroup(Tamboro)]");
        DestroyWindow(Server().window);
    }
}

TEST_F(DdeClient, TheWaitEndsAtItsTimeLimit) {
    UseTestServer({-1});
    uint32_t before = GetTickCount();
    UINT result = 0;
    RunWith([&] { result = CreateProgmanGroup(); });
    EXPECT_EQ(result, STR_GROUP_REFUSED);
    EXPECT_GE(GetTickCount() - before, DDE_WAIT_MS);
    EXPECT_LT(GetTickCount() - before, DDE_WAIT_MS + 1000);
    EXPECT_EQ(Server().got.size(), 1u) << "the item was not sent";
}

TEST_F(DdeClient, TheWaitEndsWhenTheProgramIsToQuitAndPassesTheQuitOn) {
    UseTestServer({-2});
    UINT result = 0;
    uint32_t before = GetTickCount();
    bool quitPassedOn = false;
    RunWith([&] {
        result = CreateProgmanGroup();
        MSG m;
        quitPassedOn = PeekMessage(&m, HWND(), WM_QUIT, WM_QUIT, PM_REMOVE) && m.wParam == 3;
    });
    EXPECT_EQ(result, STR_GROUP_REFUSED);
    EXPECT_TRUE(quitPassedOn);
    EXPECT_LT(GetTickCount() - before, DDE_WAIT_MS);
}

// Messages for other windows wait until the exchange is over, in order.
TEST_F(DdeClient, OtherMessagesWaitForTheEndOfTheExchange) {
    UseTestServer({DDE_FACK, DDE_FACK});
    WNDCLASS wc{};
    wc.lpfnWndProc = OtherProc;
    wc.lpszClassName = "OTHER";
    RegisterClass(&wc);
    HWND other = CreateWindow("OTHER", "", 0, 0, 0, 0, 0, HWND(), HMENU(), HINSTANCE(1), nullptr);
    UINT result = 1;
    std::vector<UINT> during;
    RunWith([&] {
        PostMessage(other, WM_USER + 1, 0, 0);
        PostMessage(other, WM_USER + 2, 0, 0);
        result = CreateProgmanGroup();
        during = Seen();
    });
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(during.empty());
    EXPECT_EQ(Seen(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    ASSERT_EQ(Server().got.size(), 2u);
    EXPECT_EQ(Server().got[1], "[AddItem(C:\\TAMBORO\\tamboro.exe,Tamboro,C:\\TAMBORO\\tamboro.exe,0)]");
}

// The server ending the conversation, and data it sends.
TEST_F(DdeClient, TerminateIsAnsweredAndDataAcknowledgedWhenAsked) {
    UseTestServer({});
    HWND server = DdeConnect("PROGMAN", "PROGMAN");
    ASSERT_TRUE(server);
    HWND client = FindWindow("ddeClass", nullptr);
    ASSERT_TRUE(client);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(DDEDATA));
    auto* d = static_cast<DDEDATA*>(GlobalLock(data));
    d->fAckReq = 1;
    GlobalUnlock(data);
    ATOM item = GlobalAddAtom("ITEM");
    SendMessage(client, WM_DDE_DATA, (WPARAM)(uint16_t)server, MAKELONG((uint16_t)data, item));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, server, WM_DDE_ACK, WM_DDE_ACK, PM_REMOVE));
    EXPECT_EQ(LOWORD(m.lParam), DDE_FACK);
    EXPECT_EQ(HIWORD(m.lParam), item);
    GlobalFree(data);
    GlobalDeleteAtom(item);
    SendMessage(client, WM_DDE_TERMINATE, (WPARAM)(uint16_t)server, 0);
    ASSERT_TRUE(PeekMessage(&m, server, WM_DDE_TERMINATE, WM_DDE_TERMINATE, PM_REMOVE));
    EXPECT_EQ(HWND((uint16_t)m.wParam), client);
}

}  // namespace
