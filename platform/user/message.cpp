// The message queue: sending, posting, retrieving and dispatching messages,
// timers, and the modal loops of message boxes, menus and dialogs.
//
// Retrieval order, as in the 16-bit interface: posted messages and input
// (in the order they arrived), then the quit message, then paints, then
// timers. Device events scheduled on the clock run first, since they post.
#include <algorithm>
#include <thread>

#include "host/host.h"
#include "user/core.h"

using namespace plat;
using namespace plat::user;

static std::thread::id mainThread = std::this_thread::get_id();

bool plat::user::IsMainThread() { return std::this_thread::get_id() == mainThread; }

static bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter && m.hwnd != filter) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// The top-level windows a broadcast reaches, hidden ones too (a DDE
// server's window is never shown), top of the z-order first.
static std::vector<HWND> BroadcastTargets() {
    std::vector<HWND> tops = TopLevelWindows();
    std::reverse(tops.begin(), tops.end());
    return tops;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // Each window in turn; a window made or destroyed by an earlier
        // one's answer is not visited (or not any more).
        for (HWND top : BroadcastTargets())
            if (Window* t = Get(top); t && !t->destroyed && t->proc) t->proc(top, message, wParam, lParam);
        return 0;
    }
    Window* w = Get(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

void plat::user::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Core& c = C();
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = Now();
    m.pt = c.cursor;
    {
        std::lock_guard<std::mutex> lock(c.queueMutex);
        c.queue.push_back(m);
    }
    if (!IsMainThread()) host::Wake();
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Another thread (the audio thread) may post: only the queue is touched.
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : BroadcastTargets()) Post(top, message, wParam, lParam);
        return TRUE;
    }
    if (IsMainThread() && hwnd && !Get(hwnd)) return FALSE;
    Post(hwnd, message, wParam, lParam);
    return TRUE;
}

BOOL PostAppMessage(HTASK, UINT message, WPARAM wParam, LPARAM lParam) {
    Post(HWND(), message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Core& c = C();
    c.quitPosted = true;
    c.quitCode = exitCode;
}

void plat::user::RemoveMessagesFor(HWND hwnd) {
    Core& c = C();
    std::lock_guard<std::mutex> lock(c.queueMutex);
    c.queue.erase(std::remove_if(c.queue.begin(), c.queue.end(),
                                 [&](const MSG& m) { return m.hwnd == hwnd; }),
                  c.queue.end());
}

// ---- Timers --------------------------------------------------------------------

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    Core& c = C();
    if (hwnd && !Get(hwnd)) return 0;
    if (!hwnd) id = c.nextTimerId++;
    if (elapse == 0) elapse = 1;
    for (auto& t : c.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.due = Now() + elapse;
            t.proc = proc;
            return hwnd ? id : id;
        }
    }
    Timer t;
    t.hwnd = hwnd;
    t.id = id;
    t.elapse = elapse;
    t.due = Now() + elapse;
    t.proc = proc;
    c.timers.push_back(t);
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    Core& c = C();
    auto it = std::find_if(c.timers.begin(), c.timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == c.timers.end()) return FALSE;
    c.timers.erase(it);
    return TRUE;
}

void plat::user::RemoveTimersFor(HWND hwnd) {
    Core& c = C();
    c.timers.erase(std::remove_if(c.timers.begin(), c.timers.end(),
                                  [&](const Timer& t) { return t.hwnd == hwnd; }),
                   c.timers.end());
}

DWORD GetTickCount() { return Now(); }
DWORD GetCurrentTime() { return Now(); }

// The earliest due timer matching the filter, or null.
static Timer* DueTimer(HWND filter, UINT first, UINT last) {
    Core& c = C();
    uint32_t now = Now();
    Timer* best = nullptr;
    for (auto& t : c.timers) {
        if (int32_t(now - t.due) < 0) continue;
        MSG probe{};
        probe.hwnd = t.hwnd;
        probe.message = WM_TIMER;
        if (!Matches(probe, filter, first, last)) continue;
        if (!best || int32_t(t.due - best->due) < 0) best = &t;
    }
    return best;
}

// ---- Retrieval ---------------------------------------------------------------------

// `anyQuit`: the quit message passes whatever the filter says (GetMessage:
// a loop waiting for some messages only must still learn that the program
// is to end).
static bool TakeMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool anyQuit = false) {
    Core& c = C();
    {
        std::lock_guard<std::mutex> lock(c.queueMutex);
        for (auto it = c.queue.begin(); it != c.queue.end(); ++it) {
            if (it->hwnd && !Get(it->hwnd)) continue;  // its window has gone
            if (!Matches(*it, filter, first, last)) continue;
            *msg = *it;
            if (remove) c.queue.erase(it);
            return true;
        }
        // Messages for windows that no longer exist are dropped.
        c.queue.erase(std::remove_if(c.queue.begin(), c.queue.end(),
                                     [](const MSG& m) { return m.hwnd && !Get(m.hwnd); }),
                      c.queue.end());
    }
    if (c.quitPosted && (anyQuit || (first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last))) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = (WPARAM)c.quitCode;
        msg->time = Now();
        if (remove) c.quitPosted = false;
        return true;
    }
    DoFrames();
    if ((first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last)) {
        if (FindPaintWork(msg, filter)) return true;  // paints stay until validated
    }
    if (Timer* t = DueTimer(filter, first, last)) {
        *msg = MSG{};
        msg->hwnd = t->hwnd;
        msg->message = WM_TIMER;
        msg->wParam = t->id;
        msg->lParam = t->proc ? 1 : 0;  // DispatchMessage calls the procedure
        msg->time = Now();
        msg->pt = c.cursor;
        if (remove) t->due = Now() + t->elapse;
        return true;
    }
    return false;
}

static void NoteMessage(const MSG* msg) {
    C().lastMessageTime = msg->time;
    C().lastMessagePos = msg->pt;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    EnsureInit();
    RunDueEvents();
    MSG m;
    if (!TakeMessage(&m, hwnd, first, last, (remove & PM_REMOVE) != 0)) return FALSE;
    if (msg) *msg = m;
    NoteMessage(&m);
    return TRUE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    EnsureInit();
    for (;;) {
        RunDueEvents();
        MSG m;
        if (TakeMessage(&m, hwnd, first, last, true, true)) {
            if (msg) *msg = m;
            NoteMessage(&m);
            return m.message != WM_QUIT;
        }
        host::WaitForWork(NextDue());
    }
}

BOOL WaitMessage() {
    EnsureInit();
    if (!HasWork()) host::WaitForWork(NextDue());
    return TRUE;
}

bool plat::user::HasWork() {
    EnsureInit();
    Core& c = C();
    {
        std::lock_guard<std::mutex> lock(c.queueMutex);
        for (const MSG& m : c.queue)
            if (!m.hwnd || Get(m.hwnd)) return true;
    }
    if (c.quitPosted) return true;
    if (int32_t(NextEventDue() - Now()) <= 0 && NextEventDue() != UINT32_MAX) return true;
    bool paint = false;
    c.windows.ForEach([&](uint16_t, Window* w) {
        if (!w->destroyed && IsReallyVisible(w) && (!w->update.Empty() || w->frameDirty)) paint = true;
    });
    if (paint) return true;
    return DueTimer(HWND(), 0, 0) != nullptr;
}

uint32_t plat::user::NextDue() {
    Core& c = C();
    uint32_t due = NextEventDue();
    for (const auto& t : c.timers)
        if (due == UINT32_MAX || int32_t(t.due - due) < 0) due = t.due;
    return due;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    // The key's character rides in the scan-code byte of lParam.
    char ch = (char)((msg->lParam >> 16) & 0xFF);
    if (!ch) return FALSE;
    Post(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, (BYTE)ch, msg->lParam);
    // The character comes before anything posted later, as if translated
    // at once: move it in front of messages that arrived meanwhile.
    Core& c = C();
    std::lock_guard<std::mutex> lock(c.queueMutex);
    MSG m = c.queue.back();
    c.queue.pop_back();
    c.queue.push_front(m);
    return TRUE;
}

LONG DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        for (auto& t : C().timers) {
            if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc) {
                TIMERPROC p = t.proc;
                p(msg->hwnd, WM_TIMER, msg->wParam, Now());
                return 0;
            }
        }
        return 0;
    }
    Window* w = Get(msg->hwnd);
    if (!w) return 0;
    return w->proc ? w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL InSendMessage() { return FALSE; }
DWORD GetMessagePos() { return MAKELONG(C().lastMessagePos.x, C().lastMessagePos.y); }
LONG GetMessageTime() { return (LONG)C().lastMessageTime; }

void plat::user::ModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& filter) {
    MSG m;
    while (!done()) {
        if (!GetMessage(&m, HWND(), 0, 0)) {
            PostQuitMessage((int)m.wParam);  // for the outer loop
            return;
        }
        if (filter && filter(m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

