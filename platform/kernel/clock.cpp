// The one clock and the device events that run on it.
//
// Real time counts milliseconds since the process started. Virtual time
// starts at 0 the first time it is switched on and moves only through
// AdvanceClock, so every run of a script or a test sees the same times.
//
// Device events are kept ordered by (due time, id): events due at the same
// millisecond run in the order they were scheduled.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "host/host.h"
#include "kernel/kernel.h"

namespace plat {
namespace {

const auto processStart = std::chrono::steady_clock::now();
// The thread that runs static initialisers is the program's thread: the
// programs run their code on the main thread.
const std::thread::id programThread = std::this_thread::get_id();

std::atomic<bool> virtualOn{false};
std::atomic<uint32_t> virtualNow{0};

struct EventQueue {
    std::mutex mutex;
    EventId nextId = 1;
    std::map<std::pair<uint32_t, EventId>, std::function<void()>> byTime;
    std::unordered_map<EventId, uint32_t> dueOf;
};

EventQueue& Queue() {
    static EventQueue q;
    return q;
}

}  // namespace

uint32_t Now() {
    if (virtualOn.load(std::memory_order_acquire)) return virtualNow.load(std::memory_order_acquire);
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool IsVirtualTime() { return virtualOn.load(std::memory_order_acquire); }

void SetVirtualTime(bool on) { virtualOn.store(on, std::memory_order_release); }

void AdvanceClock(uint32_t to) {
    if (!IsVirtualTime()) return;
    uint32_t current = virtualNow.load(std::memory_order_acquire);
    while (to > current && !virtualNow.compare_exchange_weak(current, to, std::memory_order_acq_rel)) {
    }
}

EventId ScheduleAt(uint32_t when, std::function<void()> callback) {
    EventId id;
    {
        EventQueue& q = Queue();
        std::lock_guard<std::mutex> lock(q.mutex);
        id = q.nextId++;
        if (q.nextId == 0) q.nextId = 1;  // 0 is never an event
        q.byTime.emplace(std::make_pair(when, id), std::move(callback));
        q.dueOf.emplace(id, when);
    }
    // A drive or audio thread scheduling an event must end the program
    // thread's wait, which may be sleeping until a later deadline.
    if (std::this_thread::get_id() != programThread) host::Wake();
    return id;
}

void CancelEvent(EventId id) {
    EventQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    auto it = q.dueOf.find(id);
    if (it == q.dueOf.end()) return;
    q.byTime.erase(std::make_pair(it->second, id));
    q.dueOf.erase(it);
}

uint32_t NextEventDue() {
    EventQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.byTime.empty() ? UINT32_MAX : q.byTime.begin()->first.first;
}

bool RunDueEvents() {
    EventQueue& q = Queue();
    EventId limit;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        limit = q.nextId;
    }
    bool ran = false;
    for (;;) {
        std::function<void()> callback;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            uint32_t now = Now();
            // Only events that existed when this call began: an event that
            // schedules itself again for "now" runs at the next call, not
            // in an endless loop here.
            auto it = q.byTime.begin();
            while (it != q.byTime.end() && it->first.first <= now && it->first.second >= limit) ++it;
            if (it == q.byTime.end() || it->first.first > now) break;
            callback = std::move(it->second);
            q.dueOf.erase(it->first.second);
            q.byTime.erase(it);
        }
        ran = true;
        if (callback) callback();
    }
    return ran;
}

}  // namespace plat
