// The program's one clock for waits and time-outs.
//
// It runs with the steady clock. A test may move it ahead at once while the
// program has nothing to do (Advance), so that a wait of seconds passes in no
// time: every timer made as a ClockTimer and every thread sleeping through
// SleepMs or WaitFor then wakes as if that time had passed, in the order of
// their deadlines. Without such a test the clock is the steady clock.
#pragma once

#include <wx/timer.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>

namespace lmx {

// Microseconds and milliseconds on the program's clock (any origin).
int64_t ClockNowUs();
inline int64_t ClockNowMs() { return ClockNowUs() / 1000; }

// Sleeps the calling thread for this many milliseconds of the program's clock.
void SleepMs(int64_t ms);

// Waits on the condition until done() holds or ms of the program's clock passed;
// the lock is held when done() is asked. Answers done().
bool WaitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, int64_t ms,
             const std::function<bool()>& done);

// A stopwatch on the program's clock.
class ClockStopWatch {
public:
    ClockStopWatch() : m_startUs(ClockNowUs()) {}
    void Start() { m_startUs = ClockNowUs(); }
    long Time() const { return static_cast<long>((ClockNowUs() - m_startUs) / 1000); }

private:
    int64_t m_startUs;
};

// A wxTimer whose interval runs on the program's clock. It is used as a wxTimer
// is (an owner and id, or Bind on the timer itself, Start, StartOnce, Stop,
// IsRunning); it must be started and stopped on the main thread.
class ClockTimer : public wxTimer {
public:
    ClockTimer() = default;
    explicit ClockTimer(wxEvtHandler* owner, int timerId = wxID_ANY) : wxTimer(owner, timerId) {}
    ~ClockTimer() override;

    bool Start(int milliseconds = -1, bool oneShot = false) override;
    void Stop() override;
    // Interval and kind as last started (the real timer below always runs once).
    int GetInterval() const { return m_intervalMs; }
    bool IsOneShot() const { return m_oneShot; }
    // The moment it fires next on the program's clock; only while it runs.
    int64_t DueUs() const { return m_dueUs; }

    // The real timer ran out: fires when the program's clock says it is due.
    // Called directly, it notifies the owner at once, as a wxTimer's does.
    void Notify() override;
    // Fires now: notifies the owner and, for a repeating timer, starts the next interval.
    void Fire();

private:
    void ArmRealTimer();

    int m_intervalMs = 0;
    bool m_oneShot = false;
    bool m_armed = false;
    int64_t m_dueUs = 0;
};

// What a test uses to move the clock.
namespace clockwarp {

constexpr int64_t kNothingDue = std::numeric_limits<int64_t>::max();

// The earliest deadline of a running ClockTimer or a thread waiting on the
// clock; kNothingDue when there is none.
int64_t NextDueUs();
// How many threads wait on the clock now (SleepMs, WaitFor).
int Waiting();
// Whether the thread (its system id) is in SleepMs now: it does nothing
// until the clock says so.
bool Sleeping(uint32_t threadId);
// The earliest deadline of a thread waiting on the clock (timers left out);
// kNothingDue when there is none.
int64_t NextThreadDueUs();
// Moves the clock ahead by this many microseconds (never back) and, on the main
// thread, fires every ClockTimer that is due by then, earliest first; threads
// waiting on the clock wake. With fireTimers false the timers wait for the
// main loop: the main thread is itself held in a wait.
void Advance(int64_t us, bool fireTimers = true);
// Wakes only the threads whose deadline passed and, on the main thread, fires
// the ClockTimers that are due, without moving the clock: what a wait of the
// main thread held back runs now, and nothing else is disturbed.
void FireDue();
// Called on the main thread each time it is about to wait on the clock
// (SleepMs, WaitFor) outside its loop: a test may move the clock on there,
// since the main loop cannot while it waits. While one is set, the main
// thread's waits look again every millisecond of real time, so that the hook
// is called again soon after what kept it from moving the clock ended.
// Empty: nothing is called.
void SetMainThreadWaitHook(std::function<void()> hook);
// How far the clock has been moved ahead of the steady clock in all.
int64_t AdvancedUs();

} // namespace clockwarp

} // namespace lmx
