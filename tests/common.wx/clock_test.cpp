/*
 * Tests a program clock that can be moved ahead by hand, so that waits of a minute end in moments
 * of real time. Threads block in SleepMs or WaitFor, timers hold deadlines, and Advance moves the
 * clock so that what has come due wakes or fires. A test with a helper thread first waits until
 * the clock counts that thread as waiting; moved earlier, the clock would give the thread a
 * deadline reckoned from the new time. The clock, its count of waiters and its main-thread hook
 * outlive a single test, so threads are joined, repeating timers stopped and the hook cleared
 * before a test ends.
 */
#include "common.wx/lmxclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using lmx::clockwarp::Advance;
using lmx::clockwarp::NextDueUs;

// A thread that waits on the program's clock, and the real time it took.
struct TimedWait {
    // Atomic because the test reads it while the sleeper may still run; the plain duration below
    // is read only after the join.
    std::atomic<bool> done {false};
    std::chrono::steady_clock::duration took {};
};

// Polls in real time until at least count threads wait on the clock. It has no time limit, so a
// thread that never gets to its wait hangs the test.
void WaitUntilWaiting(int count)
{
    while (lmx::clockwarp::Waiting() < count)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(ProgramClock, ASleepingThreadWakesAtOnceWhenTheClockIsMovedPastItsDeadline)
{
    TimedWait wait;
    // Read before the thread starts, so the sleeper's deadline is this time plus 60 s or a little
    // later. The checks below are therefore lower bounds, not exact values.
    const int64_t before = lmx::ClockNowUs();
    std::atomic<uint32_t> sleeperId {0};
    std::thread sleeper([&] {
        // Stored before the sleep begins, so the id is in place once the clock counts a waiter.
        sleeperId = static_cast<uint32_t>(gettid());
        const auto began = std::chrono::steady_clock::now();
        lmx::SleepMs(60000);
        wait.took = std::chrono::steady_clock::now() - began;
        wait.done = true;
    });
    WaitUntilWaiting(1);
    EXPECT_GE(NextDueUs(), before + 60000 * 1000);
    EXPECT_TRUE(lmx::clockwarp::Sleeping(sleeperId)) << "it does nothing until the clock says so";
    EXPECT_FALSE(lmx::clockwarp::Sleeping(static_cast<uint32_t>(gettid())));
    Advance(30000 * 1000);
    // A sleeper woken too early needs real time to run and set its flag; without this pause the
    // check could pass before that happened.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(wait.done) << "half the time passed: it sleeps on";
    Advance(30000 * 1000);
    sleeper.join();
    EXPECT_FALSE(lmx::clockwarp::Sleeping(sleeperId));
    EXPECT_LT(wait.took, std::chrono::seconds(10));
    EXPECT_GE(lmx::ClockNowUs() - before, 60000 * 1000);
    EXPECT_EQ(lmx::clockwarp::Waiting(), 0);
}

TEST(ProgramClock, AWaitOnAConditionEndsOnItsConditionOrWhenTheClockPassesItsLimit)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool flag = false;
    std::atomic<int> results {-1};
    std::thread waiter([&] {
        std::unique_lock<std::mutex> lock(mutex);
        results = lmx::WaitFor(changed, lock, 60000, [&] { return flag; }) ? 1 : 0;
    });
    WaitUntilWaiting(1);
    {
        // The waiter tests the flag under this mutex, so the change cannot slip in between its
        // test and its going to sleep, where the notification would be lost.
        const std::lock_guard<std::mutex> lock(mutex);
        flag = true;
    }
    changed.notify_all();
    waiter.join();
    EXPECT_EQ(results, 1);

    flag = false;
    std::thread timesOut([&] {
        std::unique_lock<std::mutex> lock(mutex);
        results = lmx::WaitFor(changed, lock, 60000, [&] { return flag; }) ? 1 : 0;
    });
    WaitUntilWaiting(1);
    // One second past the 60 s limit; the flag stays false, so the wait can end only by time and
    // gives false.
    Advance(61000 * 1000);
    timesOut.join();
    EXPECT_EQ(results, 0);
}

TEST(ProgramClock, TimersFireInTheOrderOfTheirDeadlinesWhenTheClockMoves)
{
    std::vector<int> fired;
    lmx::ClockTimer late;
    lmx::ClockTimer early;
    lmx::ClockTimer repeating;
    late.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired.push_back(3); });
    early.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired.push_back(1); });
    repeating.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired.push_back(2); });
    // Started out of the order of their deadlines, so the order of firing cannot come from the
    // order of starting.
    late.StartOnce(20000);
    early.StartOnce(10000);
    repeating.Start(15000);
    EXPECT_LE(NextDueUs(), early.DueUs());

    Advance(12000 * 1000);
    EXPECT_EQ(fired, (std::vector<int> {1}));
    EXPECT_FALSE(early.IsRunning());

    // The clock now stands at about 112 s. The repeating timer has passed 15, 30 and so on up to
    // 105 s, yet fires once, in the place of its first missed deadline, and so ahead of the timer
    // due at 20 s.
    Advance(100000 * 1000);
    EXPECT_EQ(fired, (std::vector<int> {1, 2, 3})) << "a repeating timer that fell behind fires once";
    EXPECT_TRUE(repeating.IsRunning());
    EXPECT_FALSE(late.IsRunning());
    EXPECT_EQ(repeating.GetInterval(), 15000);
    EXPECT_FALSE(repeating.IsOneShot());

    repeating.Stop();
    EXPECT_EQ(NextDueUs(), lmx::clockwarp::kNothingDue);
}

TEST(ProgramClock, ATimerTickedDirectlyNotifiesAtOnceAndKeepsItsSchedule)
{
    int fired = 0;
    lmx::ClockTimer stopped;
    stopped.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++fired; });
    stopped.Notify();
    EXPECT_EQ(fired, 1) << "a stopped timer ticked by hand notifies, as a wxTimer does";

    lmx::ClockTimer running;
    running.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++fired; });
    running.Start(60000);
    const int64_t due = running.DueUs();
    running.Notify();
    EXPECT_EQ(fired, 2) << "a running timer ticked by hand notifies before its deadline";
    EXPECT_TRUE(running.IsRunning());
    EXPECT_EQ(running.DueUs(), due);
    running.Stop();
}

// The main thread held in a wait of the program cannot run the loop that
// moves the clock: the hook lets a test move it from the wait itself.
TEST(ProgramClock, TheMainThreadsWaitCallsTheHookThatMayMoveTheClockOn)
{
    int calls = 0;
    lmx::clockwarp::SetMainThreadWaitHook([&calls] {
        ++calls;
        // Moves the clock exactly to the next thread's deadline. The comparison keeps a deadline
        // already reached from asking for a move of zero or less.
        const int64_t now = lmx::ClockNowUs();
        if (lmx::clockwarp::NextThreadDueUs() > now)
            Advance(lmx::clockwarp::NextThreadDueUs() - now, false);
    });
    const auto began = std::chrono::steady_clock::now();
    lmx::SleepMs(60000);
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_FALSE(lmx::WaitFor(never, lock, 60000, [] { return false; }));
    // The hook holds a reference to the local counter, so it must be gone before this function
    // returns.
    lmx::clockwarp::SetMainThreadWaitHook({});
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
    EXPECT_GE(calls, 2);
    EXPECT_EQ(lmx::clockwarp::Waiting(), 0);
}

// What a wait of the main thread held back runs once the loop runs again,
// without moving the clock: a due timer fires, a thread whose time has not
// come is not woken, a timer not due does not fire.
TEST(ProgramClock, FiringWhatIsDueMovesNothingAndWakesOnlyWhatIsDue)
{
    std::vector<int> fired;
    lmx::ClockTimer due;
    lmx::ClockTimer later;
    due.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired.push_back(1); });
    later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired.push_back(2); });
    // A delay of zero makes this timer due without any move of the clock.
    due.StartOnce(0);
    later.StartOnce(60000);

    std::mutex mutex;
    std::condition_variable never;
    std::atomic<int> looks {0};
    std::atomic<bool> stop {false};
    std::thread waiter([&] {
        std::unique_lock<std::mutex> lock(mutex);
        lmx::WaitFor(never, lock, 600000, [&] {
            ++looks;
            return stop.load();
        });
    });
    WaitUntilWaiting(1);
    const int64_t advancedBefore = lmx::clockwarp::AdvancedUs();
    const int looksBefore = looks.load();
    const auto began = std::chrono::steady_clock::now();
    // If every call woke the waiter, its looks could grow by some 200. The allowance is 3 plus the
    // real milliseconds spent: a loop of 20 ms allows 23.
    for (int i = 0; i < 200; ++i)
        lmx::clockwarp::FireDue();
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    // The waiter looks on its own only once per real slice of a few milliseconds.
    EXPECT_LE(looks.load() - looksBefore, 3 + tookMs.count()) << "a waiter whose time has not come was woken";
    EXPECT_EQ(fired, (std::vector<int> {1}));
    EXPECT_TRUE(later.IsRunning());
    EXPECT_EQ(lmx::clockwarp::AdvancedUs(), advancedBefore);

    {
        const std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    // Nobody notifies the condition, so the wait is ended by moving the clock the full 600 s. This
    // also passes the 60 s timer, which no longer matters as the fired list has been checked.
    Advance(600000 * 1000);
    waiter.join();
    later.Stop();
}

} // namespace
