// The headless host: the screen stays in memory. With a script, time is
// virtual and the script's lines are the only input; without one, time is
// real and waiting sleeps until the next due time or a wake-up.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "host/hosts.h"
#include "kernel/kernel.h"
#include "user/user.h"

namespace plat::host {

namespace {

struct Headless {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;

    std::unique_ptr<script::Run> mainScript;   // TAMBORO_SCRIPT
    std::vector<script::Run*> testScripts;     // RunScript, innermost last
    // Virtual time: when the program began waiting with no script line
    // left to give it (unset while lines keep coming).
    std::optional<uint32_t> idleSince;
    bool ended = false;
    int exitCode = 0;
};

Headless& H() {
    static Headless h;
    return h;
}

bool TakeWake() {
    std::lock_guard<std::mutex> lock(H().mutex);
    bool w = H().woken;
    H().woken = false;
    return w;
}

[[noreturn]] void ScriptFailed(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), message.c_str());
    std::exit(3);
}

void RealTimeWait(uint32_t deadline) {
    Headless& h = H();
    std::unique_lock<std::mutex> lock(h.mutex);
    if (deadline == UINT32_MAX) {
        h.cv.wait(lock, [&] { return h.woken; });
    } else {
        uint32_t now = Now();
        if (deadline > now)
            h.cv.wait_for(lock, std::chrono::milliseconds(deadline - now), [&] { return h.woken; });
    }
    h.woken = false;
}

void VirtualTimeWait(uint32_t deadline) {
    Headless& h = H();
    if (TakeWake()) return;  // another thread posted something: handle it first
    script::Run* run = !h.testScripts.empty() ? h.testScripts.back() : h.mainScript.get();
    if (run) {
        std::string error;
        switch (run->Next(deadline, &error)) {
            case script::Step::Done:
                h.idleSince.reset();
                return;
            case script::Step::Failed:
                ScriptFailed(error);
            case script::Step::Finished:
                // The script is over before the program: the process ends
                // here, as a finished run should (std::exit flushes files).
                if (run == h.mainScript.get()) std::exit(0);
                break;
        }
    }
    // No line left to feed the program (a test whose lines are used up
    // inside a modal loop): time moves to the next thing due. With nothing
    // due, or after ten virtual minutes of this (a dialog left open, its
    // timers still running), the program would wait for ever: say so.
    constexpr uint32_t kIdleLimit = 10 * 60 * 1000;
    uint32_t now = Now();
    if (!h.idleSince) h.idleSince = now;
    if (deadline == UINT32_MAX || now - *h.idleSince >= kIdleLimit)
        ScriptFailed("the program waits for input, but the script has no line left to give it");
    AdvanceClock(deadline > now ? deadline : now + 1);
}

}  // namespace

namespace headless {

void SetScript(std::vector<script::Action> actions) {
    H().mainScript = std::make_unique<script::Run>(std::move(actions));
}

void WaitForWork(uint32_t deadline) {
    if (IsVirtualTime()) VirtualTimeWait(deadline);
    else RealTimeWait(deadline);
}

void Wake() {
    Headless& h = H();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.woken = true;
    }
    h.cv.notify_all();
}

}  // namespace headless

// ---- Tests ----------------------------------------------------------------

void RunUntilIdle() {
    Headless& h = H();
    if (h.ended) return;
    // Work that USER reports but no PeekMessage hands out (a filter in an
    // outer modal loop) must not hang the caller.
    int fruitless = 0;
    for (;;) {
        MSG msg;
        bool any = false;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            any = true;
            if (msg.message == WM_QUIT) {
                h.ended = true;
                h.exitCode = int(msg.wParam);
                return;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (RunDueEvents()) any = true;
        if (!user::HasWork()) return;
        fruitless = any ? 0 : fruitless + 1;
        if (fruitless > 100) return;
    }
}

int RunScript(const std::string& text, std::string* error) {
    Headless& h = H();
    std::vector<script::Action> actions;
    std::string message;
    if (!script::Parse(text, &actions, &message)) {
        if (error) *error = message;
        return 3;
    }
    if (!IsVirtualTime()) StartHeadless(ScreenWidth(), ScreenHeight());
    script::Run run(std::move(actions));
    h.testScripts.push_back(&run);
    int result = 0;
    RunUntilIdle();
    while (!h.ended) {
        script::Step step = run.Next(user::NextDue(), &message);
        if (step == script::Step::Finished) break;
        if (step == script::Step::Failed) {
            if (error) *error = message;
            result = 3;
            break;
        }
        RunUntilIdle();
    }
    h.testScripts.pop_back();
    return result;
}

bool ProgramEnded(int* exitCode) {
    if (exitCode) *exitCode = H().exitCode;
    return H().ended;
}

}  // namespace plat::host
