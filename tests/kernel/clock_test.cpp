// The clock in virtual time and the device events on it.
#include <thread>

#include "kernel_test.h"

namespace kernel_test {
namespace {

TEST_F(KernelTest, EventsRunInTimeOrderOnceTheClockReachesThem) {
    plat::SetVirtualTime(true);
    ASSERT_TRUE(plat::IsVirtualTime());
    plat::AdvanceClock(1000);
    ASSERT_EQ(plat::Now(), 1000u);
    std::vector<std::string> ran;
    plat::ScheduleAt(1300, [&] { ran.push_back("c"); });
    plat::ScheduleAt(1100, [&] { ran.push_back("a1"); });
    plat::EventId cancelled = plat::ScheduleAt(1200, [&] { ran.push_back("cancelled"); });
    plat::ScheduleAt(1100, [&] { ran.push_back("a2"); });  // same time: in scheduling order
    EXPECT_EQ(plat::NextEventDue(), 1100u);
    // The earliest event is due at 1100 and the clock stands at 1000, so false reports that
    // nothing ran.
    EXPECT_FALSE(plat::RunDueEvents());

    // 1150 lies between the pair at 1100 and the event at 1200, which is therefore still pending
    // when it is cancelled.
    plat::AdvanceClock(1150);
    EXPECT_TRUE(plat::RunDueEvents());
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "a2"}));
    plat::CancelEvent(cancelled);
    plat::CancelEvent(cancelled);  // twice: harmless
    EXPECT_EQ(plat::NextEventDue(), 1300u);

    plat::AdvanceClock(900);  // never backwards
    EXPECT_EQ(plat::Now(), 1150u);
    plat::AdvanceClock(5000);
    EXPECT_TRUE(plat::RunDueEvents());
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "a2", "c"}));
    EXPECT_EQ(plat::NextEventDue(), UINT32_MAX);
}

TEST_F(KernelTest, AnEventSchedulingItselfForNowRunsAtTheNextCall) {
    plat::SetVirtualTime(true);
    int runs = 0;
    // Holds the id of the newest queued run; the lambda overwrites it each time, so the cancel at
    // the end hits the one still waiting.
    plat::EventId pending = 0;
    std::function<void()> again = [&] {
        ++runs;
        // The new event is due at once. If RunDueEvents kept going until nothing was due it would
        // never return here, so it must leave this one for the next call.
        pending = plat::ScheduleAt(plat::Now(), again);
    };
    plat::ScheduleAt(0, again);
    EXPECT_TRUE(plat::RunDueEvents());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(plat::RunDueEvents());
    EXPECT_EQ(runs, 2);
    plat::CancelEvent(pending);  // it refers to this test's locals
}

TEST_F(KernelTest, EventsScheduledFromAnotherThreadRunOnTheCallersThread) {
    plat::SetVirtualTime(true);
    std::thread::id ranOn;
    std::thread drive([&] { plat::ScheduleAt(plat::Now(), [&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes sure the event is queued before RunDueEvents looks for it.
    drive.join();
    EXPECT_TRUE(plat::RunDueEvents());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace kernel_test
