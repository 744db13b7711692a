// The end of the session: SIGTERM (the session manager, a shutdown), SIGHUP
// (the terminal went away), SIGINT (Ctrl+C), a lost display, or the main
// window destroyed from outside. The program ends as a close of its main
// window would end it, after the open dialogs and message boxes are ended
// as Cancel: it writes its settings and stops the drive as its options say.
//
// The signals are taken by a thread of their own (blocked everywhere else),
// which only raises a flag and wakes the program's thread; the program's
// thread carries the end out step by step between messages. Whatever keeps
// it from ending (a question asked again and again, a wait that never
// returns) is cut short: the process ends a while after the request anyway,
// so the session manager's one signal is always enough.
#include <windows.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "host/hosts.h"
#include "kernel/kernel.h"
#include "user/user.h"

namespace plat::host::session {

namespace {

// Long enough for any close (settings written, the drive stopped), short
// enough for a session manager that waits before it kills.
constexpr auto kLimit = std::chrono::seconds(15);
// How long a dialog has to end by its own Cancel before it is ended.
constexpr uint32_t kCancelMs = 300;

std::atomic<bool> ending{false};
std::atomic<bool> watchdog{false};

struct Progress {
    std::map<uint16_t, uint32_t> asked;  // dialogs told to cancel, and when
    bool closed = false;                 // the main windows were told to close
};

Progress& P() {
    static Progress p;
    return p;
}

sigset_t Signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    return set;
}

bool IsDialogBox(const user::Window* w) {
    return w->cls && w->cls->name.compare(0, 6, "#32770") == 0;  // dialogs and message boxes
}

}  // namespace

void Watch() {
    static bool started = false;
    if (started) return;
    started = true;
    // Blocked before any other thread exists, so that every thread made
    // later inherits it and only the watcher takes them.
    sigset_t set = Signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A program started from here gets the signals as usual.
    pthread_atfork(nullptr, nullptr, [] {
        sigset_t all = Signals();
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
    });
    std::thread([set] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) != 0) continue;
            End(sig == SIGHUP ? "SIGHUP" : sig == SIGINT ? "SIGINT" : "SIGTERM");
        }
    }).detach();
}

void End(const char* why) {
    ending = true;
    if (!watchdog.exchange(true)) {
        std::string reason = why;
        std::thread([reason] {
            std::this_thread::sleep_for(kLimit);
            std::fprintf(stderr, "%s: did not end within %d seconds of %s; ending now\n",
                         ProgramName().c_str(), int(kLimit.count()), reason.c_str());
            _exit(1);
        }).detach();
    }
    Wake();
}

bool Ending() { return ending; }

uint32_t Step() {
    if (!ending) return UINT32_MAX;
    Progress& p = P();
    const uint32_t now = Now();
    std::vector<HWND> tops;
    for (HWND h : user::TopLevelWindows()) {
        user::Window* w = user::Get(h);
        if (w && !w->destroyed && (w->style & WS_VISIBLE)) tops.push_back(h);
    }
    // The dialog on top first: a message box over a dialog ends before it.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        user::Window* w = user::Get(*it);
        if (!IsDialogBox(w) || (w->style & WS_DISABLED)) continue;
        auto asked = p.asked.find(it->v);
        if (asked == p.asked.end()) {
            // Its own Cancel (Close in its window menu is Cancel).
            p.asked[it->v] = now;
            PostMessage(*it, WM_CLOSE, 0, 0);
            return now;
        }
        if (now - asked->second < kCancelMs) return asked->second + kCancelMs;
        // It would not go (no Cancel, or Cancel refused): ended as Cancel.
        p.asked.erase(asked);
        EndDialog(*it, IDCANCEL);
        DestroyWindow(*it);
        return now;
    }
    if (p.closed) return UINT32_MAX;
    p.closed = true;
    bool any = false;
    for (HWND h : tops) {
        user::Window* w = user::Get(h);
        if (w->owner || IsDialogBox(w)) continue;
        PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        any = true;
    }
    if (!any) std::exit(0);  // no window to close: nothing to lose
    return now;
}

}  // namespace plat::host::session
