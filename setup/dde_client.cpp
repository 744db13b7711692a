// The installer as a DDE client of Program Manager: it finds the server
// for "PROGMAN" (starting Program Manager when none answers) and sends it
// the group and the player's item, waiting after each for the answer.
//
// Without a server nothing is sent and nothing waited for; every wait ends
// after DDE_WAIT_MS at the latest; a negative answer or none at all is
// reported by the caller instead of the success.
#include <dde.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "setup.h"

namespace {

const char kDdeClass[] = "ddeClass";
constexpr UINT kWaitTimer = 1;

HWND ddeWindow;
HWND ddeServer;
BOOL ddeInitiating;
WORD ddeAckStatus;

}  // namespace

HWND CreateDdeWindow(HINSTANCE instance, HINSTANCE previous) {
    if (!previous) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DdeClientWndProc;
        wc.hInstance = instance;
        wc.lpszClassName = kDdeClass;
        if (!RegisterClass(&wc)) return HWND();
    }
    ddeWindow = CreateWindow(kDdeClass, "", 0, 0, 0, 0, 0, HWND(), HMENU(), instance, nullptr);
    return ddeWindow;
}

HWND DdeInitiate(ATOM application, ATOM topic) {
    // The answers to this initiation decide: a server of an earlier one may
    // have gone without ending its conversation.
    ddeServer = HWND();
    ddeInitiating = 1;
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, (WPARAM)(uint16_t)ddeWindow, MAKELONG(application, topic));
    ddeInitiating = 0;
    return ddeServer;
}

HWND DdeConnect(LPCSTR application, LPCSTR topic) {
    ATOM a = GlobalAddAtom(application);
    ATOM t = GlobalAddAtom(topic);
    HWND server = DdeInitiate(a, t);
    // Results below 32 are WinExec's error numbers: nothing was started.
    if (!server && WinExec(application, SW_SHOWNORMAL) >= 32) server = DdeInitiate(a, t);
    GlobalDeleteAtom(a);
    GlobalDeleteAtom(t);
    return server;
}

WORD DdeExecute(HWND server, LPCSTR command) {
    if (!server) return 0;  // nobody could answer: nothing is posted
    size_t length = std::strlen(command);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(length + 1));
    if (!block) return 0;
    char* text = static_cast<char*>(GlobalLock(block));
    std::memcpy(text, command, length + 1);
    GlobalUnlock(block);
    WORD result = 0;
    if (PostMessage(server, WM_DDE_EXECUTE, (WPARAM)(uint16_t)ddeWindow, MAKELONG(0, (uint16_t)block)))
        result = DdeWaitReply(server);
    GlobalFree(block);
    return result;
}

// Handles the DDE messages until the server's answer, the time limit or the
// quit message. Paints and timers are handled too (the screen stays right);
// every other message is kept and queued again, in order, when the wait
// ends.
WORD DdeWaitReply(HWND server) {
    SetTimer(ddeWindow, kWaitTimer, DDE_WAIT_MS, nullptr);
    std::vector<MSG> kept;
    WORD result = 0;
    bool quit = false;
    int quitCode = 0;
    MSG msg;
    for (;;) {
        if (!GetMessage(&msg, HWND(), 0, 0)) {
            quit = true;
            quitCode = (int)msg.wParam;
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == ddeWindow && msg.wParam == kWaitTimer) break;
        if (msg.message >= WM_DDE_FIRST && msg.message <= WM_DDE_LAST) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (HWND((uint16_t)msg.wParam) == server) {
                if (msg.message == WM_DDE_ACK) {
                    result = ddeAckStatus;
                    break;
                }
                if (msg.message == WM_DDE_DATA) {
                    result = 1;
                    break;
                }
            }
            continue;
        }
        if (msg.message == WM_PAINT || msg.message == WM_TIMER) {
            DispatchMessage(&msg);
            continue;
        }
        kept.push_back(msg);
    }
    KillTimer(ddeWindow, kWaitTimer);
    for (const MSG& m : kept) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
    if (quit) PostQuitMessage(quitCode);  // for whoever waits next
    return result;
}

LRESULT CALLBACK DdeClientWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND sender((uint16_t)wParam);
    switch (message) {
        case WM_DDE_ACK:
            if (ddeInitiating) {
                ddeServer = sender;
                GlobalDeleteAtom(LOWORD(lParam));
                GlobalDeleteAtom(HIWORD(lParam));
            } else {
                ddeAckStatus = LOWORD(lParam) & DDE_FACK;
            }
            return 0;
        case WM_DDE_TERMINATE:
            PostMessage(sender, WM_DDE_TERMINATE, (WPARAM)(uint16_t)ddeWindow, 0);
            if (sender == ddeServer) ddeServer = HWND();
            return 0;
        case WM_DDE_DATA: {
            HGLOBAL data((uint16_t)LOWORD(lParam));
            const DDEDATA* d = static_cast<const DDEDATA*>(GlobalLock(data));
            if (d && d->fAckReq)
                PostMessage(sender, WM_DDE_ACK, (WPARAM)(uint16_t)ddeWindow, MAKELONG(DDE_FACK, HIWORD(lParam)));
            else
                GlobalDeleteAtom(HIWORD(lParam));
            if (d) GlobalUnlock(data);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

UINT CreateProgmanGroup() {
    char command[512];
    HWND server = DdeConnect("PROGMAN", "PROGMAN");
    if (!server) return STR_NO_PROGMAN;
    wsprintf(command, "[CreateGroup(%s)]", (LPCSTR) "Tamboro");
    if (DdeExecute(ddeServer, command) != DDE_FACK) return STR_GROUP_REFUSED;
    // The second command only after the first was carried out: an item
    // sent after a refused group would land in whatever group was current.
    char path[PATH_BUFFER];
    std::strcpy(path, destDir);
    std::strcat(path, "tamboro.exe");
    wsprintf(command, "[AddItem(%s,Tamboro,%s,0)]", (LPCSTR)path, (LPCSTR)path);
    if (DdeExecute(ddeServer, command) != DDE_FACK) return STR_GROUP_REFUSED;
    return 0;
}
