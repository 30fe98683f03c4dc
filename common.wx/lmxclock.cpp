#include "common.wx/lmxclock.h"

#include <wx/thread.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <utility>

#include <unistd.h>

namespace lmx {

namespace {

std::atomic<int64_t> g_advancedUs {0};

// Threads waiting on the clock: each one's deadline and the condition it
// waits on (sleeping for SleepMs), so that one whose time came is woken alone.
struct Waiters {
    std::mutex mutex;
    std::condition_variable sleeping;
    std::multimap<int64_t, std::condition_variable*> entries;
    // The system ids of the threads in SleepMs.
    std::multiset<uint32_t> sleepers;
};

uint32_t ThisThreadId()
{
    return static_cast<uint32_t>(gettid());
}

Waiters& TheWaiters()
{
    static auto* waiters = new Waiters; // never destroyed: threads may wait while the program ends
    return *waiters;
}

// Running ClockTimers, main thread only.
std::set<ClockTimer*>& RunningTimers()
{
    static auto* timers = new std::set<ClockTimer*>;
    return *timers;
}

int64_t SteadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long a waiting thread sleeps before it looks at the clock again: all
// the way to its deadline until a test moved the clock, then in slices, so
// that a wake-up that came between its look and its wait is not lost for
// long. A test that moves the clock wakes a thread whose deadline passed
// again when it finds it still waiting (FireDue), so the slices can be long:
// an idle thread that woke every few milliseconds cost a tenth of the
// processor time of a test that moves the clock all along.
std::chrono::microseconds RealSlice(int64_t remainingUs)
{
    constexpr int64_t kSliceOnceMovedUs = 50000;
    const int64_t slice = g_advancedUs.load() > 0 ? std::min(remainingUs, kSliceOnceMovedUs) : remainingUs;
    return std::chrono::microseconds(std::max<int64_t>(slice, 1));
}

std::function<void()>& MainThreadWaitHook()
{
    static auto* hook = new std::function<void()>;
    return *hook;
}

// How long a wait of the thread sleeps before it looks at the clock again.
// The main thread, while a test moves the clock from its waits, looks again
// every millisecond: what kept the test from moving the clock at the last look
// (a thread at work, a reply on its way) ends within about that time, and the
// clock then moves on at the next look, not once a longer slice of real time
// ran out.
std::chrono::microseconds SliceOfThisThread(int64_t remainingUs)
{
    constexpr int64_t kMainThreadLookUs = 1000;
    if (wxThread::IsMain() && MainThreadWaitHook())
        return std::chrono::microseconds(std::clamp<int64_t>(remainingUs, 1, kMainThreadLookUs));
    return RealSlice(remainingUs);
}

// The main thread, held in a wait, lets a test move the clock on; the lock
// it holds is let go meanwhile, as the wait itself would.
void LetTheMainThreadMoveTheClock(std::unique_lock<std::mutex>& lock)
{
    if (!wxThread::IsMain() || !MainThreadWaitHook())
        return;
    lock.unlock();
    MainThreadWaitHook()();
    lock.lock();
}

// An entry in one of the waiters' lists for as long as it lives, added and
// taken out under the waiters' lock. Two threads may wait on one condition:
// each keeps its own entry, so the first to leave does not take the other's
// wake-up away.
template <typename List>
class ListedWhileAlive {
public:
    template <typename... Entry>
    ListedWhileAlive(Waiters& waiters, List& list, Entry&&... entry) : m_waiters(waiters), m_list(list)
    {
        const std::lock_guard<std::mutex> lock(waiters.mutex);
        m_entry = list.emplace(std::forward<Entry>(entry)...);
    }
    ~ListedWhileAlive()
    {
        const std::lock_guard<std::mutex> lock(m_waiters.mutex);
        m_list.erase(m_entry);
    }
    ListedWhileAlive(const ListedWhileAlive&) = delete;
    ListedWhileAlive& operator=(const ListedWhileAlive&) = delete;

private:
    Waiters& m_waiters;
    List& m_list;
    typename List::iterator m_entry;
};

using WaiterEntry = ListedWhileAlive<std::multimap<int64_t, std::condition_variable*>>;
using SleeperMark = ListedWhileAlive<std::multiset<uint32_t>>;

// Wakes the waiting threads whose deadline is no later than untilUs; the
// waiters' lock is held.
void WakeWaitersDueBy(Waiters& waiters, int64_t untilUs)
{
    for (auto entry = waiters.entries.begin(); entry != waiters.entries.end() && entry->first <= untilUs; ++entry)
        entry->second->notify_all();
}

// Fires every running ClockTimer that is due now, earliest first; a timer
// fired may start or stop others. Main thread only.
void FireDueTimers()
{
    for (;;) {
        const int64_t now = ClockNowUs();
        ClockTimer* due = nullptr;
        for (ClockTimer* timer : RunningTimers())
            if (timer->DueUs() <= now && (due == nullptr || timer->DueUs() < due->DueUs()))
                due = timer;
        if (due == nullptr)
            return;
        due->Fire();
    }
}

} // namespace

int64_t ClockNowUs()
{
    return SteadyUs() + g_advancedUs.load();
}

void SleepMs(int64_t ms)
{
    Waiters& waiters = TheWaiters();
    const int64_t deadline = ClockNowUs() + ms * 1000;
    // Marked sleeping before it counts as waiting and until it no longer
    // does, so that whoever sees it wait also sees it sleep.
    const SleeperMark mark(waiters, waiters.sleepers, ThisThreadId());
    const WaiterEntry entry(waiters, waiters.entries, deadline, &waiters.sleeping);
    std::unique_lock<std::mutex> lock(waiters.mutex);
    for (int64_t now = ClockNowUs(); now < deadline; now = ClockNowUs()) {
        LetTheMainThreadMoveTheClock(lock);
        if ((now = ClockNowUs()) >= deadline)
            break;
        waiters.sleeping.wait_for(lock, SliceOfThisThread(deadline - now));
    }
}

bool WaitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, int64_t ms,
             const std::function<bool()>& done)
{
    Waiters& waiters = TheWaiters();
    const int64_t deadline = ClockNowUs() + ms * 1000;
    const WaiterEntry entry(waiters, waiters.entries, deadline, &condition);
    bool result = done();
    for (int64_t now = ClockNowUs(); !result && now < deadline; now = ClockNowUs()) {
        LetTheMainThreadMoveTheClock(lock);
        if ((result = done()) || (now = ClockNowUs()) >= deadline)
            break;
        condition.wait_for(lock, SliceOfThisThread(deadline - now));
        result = done();
    }
    return result;
}

ClockTimer::~ClockTimer()
{
    RunningTimers().erase(this);
}

bool ClockTimer::Start(int milliseconds, bool oneShot)
{
    if (milliseconds >= 0)
        m_intervalMs = milliseconds;
    m_oneShot = oneShot;
    m_dueUs = ClockNowUs() + static_cast<int64_t>(m_intervalMs) * 1000;
    m_armed = true;
    RunningTimers().insert(this);
    ArmRealTimer();
    return true;
}

void ClockTimer::Stop()
{
    m_armed = false;
    RunningTimers().erase(this);
    wxTimer::Stop();
}

void ClockTimer::ArmRealTimer()
{
    const int64_t remainingMs = std::max<int64_t>((m_dueUs - ClockNowUs() + 999) / 1000, 1);
    wxTimer::Start(static_cast<int>(std::min<int64_t>(remainingMs, std::numeric_limits<int>::max())), true);
}

void ClockTimer::Notify()
{
    // The real timer below runs once and is no longer running when it ran
    // out; any other call (a test's tick) notifies at once, as a wxTimer's does.
    if (!m_armed || wxTimer::IsRunning()) {
        wxTimer::Notify();
        return;
    }
    if (ClockNowUs() < m_dueUs)
        ArmRealTimer();
    else
        Fire();
}

void ClockTimer::Fire()
{
    if (m_oneShot) {
        Stop();
    } else {
        // The next interval counts from this one's deadline, as a repeating
        // timer keeps its rhythm; one that fell behind fires once, not once
        // for every interval it missed.
        const int64_t intervalUs = static_cast<int64_t>(std::max(m_intervalMs, 1)) * 1000;
        const int64_t now = ClockNowUs();
        m_dueUs += intervalUs;
        if (m_dueUs <= now)
            m_dueUs = now + intervalUs;
        ArmRealTimer();
    }
    wxTimer::Notify();
}

namespace clockwarp {

int64_t NextDueUs()
{
    int64_t next = NextThreadDueUs();
    for (const ClockTimer* timer : RunningTimers())
        next = std::min(next, timer->DueUs());
    return next;
}

int64_t NextThreadDueUs()
{
    Waiters& waiters = TheWaiters();
    const std::lock_guard<std::mutex> lock(waiters.mutex);
    return waiters.entries.empty() ? kNothingDue : waiters.entries.begin()->first;
}

void SetMainThreadWaitHook(std::function<void()> hook)
{
    MainThreadWaitHook() = std::move(hook);
}

bool Sleeping(uint32_t threadId)
{
    Waiters& waiters = TheWaiters();
    const std::lock_guard<std::mutex> lock(waiters.mutex);
    return threadId != 0 && waiters.sleepers.count(threadId) != 0;
}

int Waiting()
{
    Waiters& waiters = TheWaiters();
    const std::lock_guard<std::mutex> lock(waiters.mutex);
    return static_cast<int>(waiters.entries.size());
}

void Advance(int64_t us, bool fireTimers)
{
    Waiters& waiters = TheWaiters();
    {
        const std::lock_guard<std::mutex> lock(waiters.mutex);
        g_advancedUs += std::max<int64_t>(us, 0);
        WakeWaitersDueBy(waiters, kNothingDue);
    }
    if (fireTimers && wxThread::IsMain())
        FireDueTimers();
}

void FireDue()
{
    Waiters& waiters = TheWaiters();
    {
        const std::lock_guard<std::mutex> lock(waiters.mutex);
        WakeWaitersDueBy(waiters, ClockNowUs());
    }
    if (wxThread::IsMain())
        FireDueTimers();
}

int64_t AdvancedUs()
{
    return g_advancedUs.load();
}

} // namespace clockwarp

} // namespace lmx
