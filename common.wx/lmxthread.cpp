/*
 * Runs worker threads that are detached and tracked by flags instead of being joined, and gives
 * them events, timed locks and queues to work with. Start passes the object to Launch, whose new
 * thread goes through Main into Run. Run calls the hooks around the body and then settles with
 * DeleteWhenStopped, by one exchange of m_fate each, which side deletes the object. Events keep a
 * flag under a mutex with a condition variable. Command queues own their pointers between a
 * successful push and a pop, request queues skip keys already queued, and both give up when their
 * lock is not free in time.
 */
#include "common.wx/lmxthread.h"

#include "common.wx/lmxclock.h"

#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <typeinfo>

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace lmx {

// ---------------------------------------------------------------- Thread

Thread::~Thread()
{
    // Only the empty hook of this class is left to call here.
    RequestStop();
    WaitUntilStopped(5, 100);
}

wxThreadError Thread::Start()
{
    {
        wxCriticalSectionLocker locker(m_startLock);
        // The exchange lets just the first call through. Start does not set the flag back, so a
        // later call gets wxTHREAD_RUNNING even after a failed launch.
        if (m_started.exchange(true))
            return wxTHREAD_RUNNING;
    }
    // Marked running before the new thread exists: an owner that stops and
    // waits right after Start must not see "ended" and delete the object while
    // the new thread is still about to call Run.
    m_running = true;
    // After a successful launch the worker may already be finished, so m_running is written again
    // only on failure, when no worker exists.
    const wxThreadError result = lmxLonelyThread::Launch(this, m_stackSize);
    if (result != wxTHREAD_NO_ERROR)
        m_running = false;
    return result;
}

void Thread::Run()
{
    m_running = true;
    m_threadId = static_cast<uint32_t>(gettid());
    OnStart();
    Entry();
    OnExit();
    // Each side leaves its mark and reads the other's, so whichever comes second knows the
    // outcome. Finding Abandoned means the owner has given up waiting and the worker must delete
    // the object; otherwise the owner does.
    if (m_fate.exchange(Fate::Ended) == Fate::Abandoned) {
        m_running = false;
        delete this;
        return;
    }
    // The last access to this object on the worker: the owner may delete it now.
    m_running = false;
}

void Thread::Entry()
{
    while (!IsStopRequested())
        Sleep(100);
}

void Thread::RequestStop()
{
    // The flag is set before the hook runs, so a body that the hook wakes already sees the
    // request.
    m_stopRequested = true;
    OnStopRequested();
}

// Looks before each sleep but not after the last: with 5 and 100 it looks at about 0, 100, 200,
// 300 and 400 ms and returns false at 500. A count of 0 returns false without a look.
bool Thread::WaitUntilStopped(int count, int ms) const
{
    // Sleeps on the program's clock, as every time-out of the program does.
    for (int i = 0; i < count; ++i) {
        if (!IsRunning())
            return true;
        lmx::SleepMs(ms);
    }
    return false;
}

bool Thread::WaitUntilRunning(int count, int ms) const
{
    for (int i = 0; i < count; ++i) {
        if (IsRunning())
            return true;
        Sleep(ms);
    }
    return false;
}

// True means the object is gone or was null. False means the worker will delete it when its body
// ends, so the caller must not use the pointer again in either case.
bool Thread::DeleteWhenStopped(Thread* thread, int count, int ms)
{
    if (!thread)
        return true;
    thread->RequestStop();
    if (!thread->WaitUntilStopped(count, ms)) {
        if (thread->m_fate.exchange(Fate::Abandoned) != Fate::Ended)
            return false;
        // The body ended right now; only its last store of the running flag is left.
        while (thread->IsRunning())
            Yield();
    }
    delete thread;
    return true;
}

void Thread::Sleep(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Thread::Yield()
{
    std::this_thread::yield();
}

wxThreadError lmxLonelyThread::Launch(Thread* thread, uint32_t stackSize)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return wxTHREAD_NO_RESOURCE;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // A size of 0 keeps the system's default; smaller sizes are raised to the minimum, below which
    // the call would refuse them.
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));
    // The new thread owns this wrapper once pthread_create succeeds, and Main frees it; on failure
    // it is still ours to delete.
    auto* lonely = new lmxLonelyThread(thread);
    pthread_t id;
    const int error = pthread_create(&id, &attributes, &lmxLonelyThread::Main, lonely);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete lonely;
        return wxTHREAD_NO_RESOURCE;
    }
    return wxTHREAD_NO_ERROR;
}

void* lmxLonelyThread::Main(void* self)
{
    std::unique_ptr<lmxLonelyThread> lonely(static_cast<lmxLonelyThread*>(self));
    lonely->Entry();
    return nullptr;
}

void lmxLonelyThread::Entry()
{
    if (Thread* thread = m_thread) {
        // Cleared first, because the Thread object may be deleted before Run returns here.
        m_thread = nullptr;
        thread->Run();
    }
}

// ---------------------------------------------------------------- events

Event::Event(bool manualReset) : m_state(std::make_unique<State>())
{
    m_state->manualReset = manualReset;
}

bool Event::Set()
{
    if (!m_state)
        return false;
    {
        // Setting the flag under the mutex keeps a waiter from missing it between its test and its
        // sleep. Without a waiter the flag stays set for the next Wait, and two calls before that
        // count as one.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->set = true;
    }
    if (m_state->manualReset)
        m_state->signalled.notify_all();
    else
        m_state->signalled.notify_one();
    return true;
}

bool Event::Reset()
{
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->set = false;
    return true;
}

bool Event::Wait(unsigned ms)
{
    if (!m_state)
        return false;
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return WaitLocked(*m_state, lock, ms, true);
}

bool Event::Wait()
{
    if (!m_state)
        return false;
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return WaitLocked(*m_state, lock, 0, false);
}

bool Event::WaitLocked(State& state, std::unique_lock<std::mutex>& lock, unsigned ms, bool limited)
{
    auto isSet = [&state] { return state.set; };
    if (limited) {
        if (!lmx::WaitFor(state.signalled, lock, ms, isSet))
            return false;
    } else {
        state.signalled.wait(lock, isSet);
    }
    // Still under the lock, so one Set of an automatic event releases a single waiter.
    if (!state.manualReset)
        state.set = false;
    return true;
}

void Event::Close()
{
    // Set, Reset and Wait return false from now on. No other thread may be inside them during this
    // call, as they test the pointer without a lock.
    m_state.reset();
}

bool SignalEvent::Wait(unsigned ms)
{
    ++m_waiters;
    const bool signalled = m_event->Wait(ms);
    --m_waiters;
    return signalled;
}

bool SignalEvent::Wait()
{
    ++m_waiters;
    const bool signalled = m_event->Wait();
    --m_waiters;
    return signalled;
}

bool SignalableThread::WaitUntilIdle() const
{
    // Looked at every millisecond of the program's clock, as every wait of
    // the program runs on it: the owner holds its main thread here, and a
    // body that sits down in its wait a moment after the first look is seen
    // then, not a twentieth of a second later.
    constexpr int64_t kGiveUpAfterMs = 1000;
    const int64_t giveUpMs = lmx::ClockNowMs() + kGiveUpAfterMs;
    for (;;) {
        if (IsWaiting())
            return true;
        if (lmx::ClockNowMs() >= giveUpMs)
            return false;
        lmx::SleepMs(1);
    }
}

void SignalableThread::Entry()
{
    while (!IsStopRequested())
        WaitForSignal(100);
}

// ---------------------------------------------------------------- commands

GuardedValue<int32_t>& ProcessorIdCounter()
{
    // Created on first use, so a command built by another module's static
    // initialiser still finds it.
    static GuardedValue<int32_t> counter(0);
    return counter;
}

int32_t NextProcessorId()
{
    return ProcessorIdCounter().Increment();
}

ThreadCommandProcessor::ThreadCommandProcessor() : m_id(NextProcessorId())
{
    if (m_id == 0)
        m_id = NextProcessorId();
}

bool ThreadCommandProcessor::Replaces(const ThreadCommandProcessor& queued) const
{
    // Compares exact dynamic types, so a derived command does not match one of its base class.
    return typeid(queued) == typeid(*this);
}

// ---------------------------------------------------------------- locks

TimedLock::TimedLock(std::mutex* mutex, unsigned ms) : m_mutex(mutex)
{
    Lock(ms);
}

TimedLock::~TimedLock()
{
    Unlock();
    m_mutex = nullptr;
}

bool TimedLock::Lock(unsigned ms)
{
    if (!m_mutex)
        return false;
    // Polled with try_lock: timed waits on a mutex are not seen by the thread
    // sanitizer, and an uncontended lock is taken at once either way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Skipped when the lock is already held. Otherwise try_lock runs before the deadline test, so
    // even 0 ms gives one attempt.
    while (!m_locked) {
        m_locked = m_mutex->try_lock();
        if (m_locked || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return m_locked;
}

bool TimedLock::Lock()
{
    if (!m_mutex)
        return false;
    if (!m_locked) {
        m_mutex->lock();
        m_locked = true;
    }
    return m_locked;
}

bool TimedLock::Unlock()
{
    if (!m_mutex || !m_locked)
        return false;
    m_locked = false;
    m_mutex->unlock();
    return true;
}

// ---------------------------------------------------------------- queues

CommandQueue::~CommandQueue()
{
    Clear(25);
    // Without the lock the commands cannot be deleted safely; they are leaked
    // rather than freed under a worker's hands.
}

bool CommandQueue::Clear(unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    if (!lock.IsLocked())
        return false;
    // Runs with the queue locked, so a command's destructor must not use this queue.
    for (ThreadCommandProcessor* command : m_items)
        delete command;
    m_items.clear();
    return true;
}

// Returns how many commands remain, or SIZE_MAX when the lock was not obtained, which keeps
// failure apart from an empty queue.
size_t CommandQueue::ClearLeavingKept(unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    if (!lock.IsLocked())
        return SIZE_MAX;
    // A partition keeps the unwanted pointers intact at the end for deletion, which remove_if
    // would not. With A and C kept, A B C becomes A C B; B is deleted and 2 returned.
    const auto kept = std::stable_partition(m_items.begin(), m_items.end(), [](const ThreadCommandProcessor* command) {
        return command->IsKeptWhenLent();
    });
    for (auto it = kept; it != m_items.end(); ++it)
        delete *it;
    m_items.erase(kept, m_items.end());
    return m_items.size();
}

// On false the command still belongs to the caller.
bool CommandQueue::PushBack(ThreadCommandProcessor* command, unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    if (!lock.IsLocked())
        return false;
    m_items.push_back(command);
    return true;
}

bool CommandQueue::PushFront(ThreadCommandProcessor* command, unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    if (!lock.IsLocked())
        return false;
    m_items.push_front(command);
    return true;
}

// The caller owns the result. Null means either an empty queue or a lock not obtained in time.
ThreadCommandProcessor* CommandQueue::Pop(unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    if (!lock.IsLocked() || m_items.empty())
        return nullptr;
    ThreadCommandProcessor* command = m_items.front();
    m_items.pop_front();
    return command;
}

bool CommandQueue::PopAndExecute(DeviceComThread* thread, unsigned ms)
{
    std::unique_ptr<ThreadCommandProcessor> command(Pop(ms));
    if (!command)
        return false;
    // Pop has released the lock by now, so the command may push to this queue while it executes.
    // It is deleted afterwards.
    command->Execute(thread);
    return true;
}

bool CommandQueue::ReplaceSameType(ThreadCommandProcessor* command)
{
    TimedLock lock(&m_lock, kQueueWaitMs);
    if (!lock.IsLocked())
        return false;
    for (ThreadCommandProcessor*& queued : m_items) {
        // The new command takes the place of the first match, not the end of the queue. Without a
        // match the caller keeps it.
        if (command->Replaces(*queued)) {
            delete queued;
            queued = command;
            return true;
        }
    }
    return false;
}

// Takes no lock itself; callers must hold m_lock.
bool RequestQueue::Holds(uint32_t key) const
{
    for (uint32_t queued : m_items) {
        if (queued == key)
            return true;
    }
    return false;
}

bool RequestQueue::Clear()
{
    TimedLock lock(&m_lock, 100);
    if (!lock.IsLocked())
        return false;
    m_items.clear();
    return true;
}

bool RequestQueue::PushBack(uint32_t key, unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    if (!lock.IsLocked())
        return false;
    if (!Holds(key))
        m_items.push_back(key);
    return true;
}

bool RequestQueue::PushFront(uint32_t key, unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    if (!lock.IsLocked())
        return false;
    // A key already queued keeps its place and is not moved forward, yet the result is true.
    if (!Holds(key))
        m_items.push_front(key);
    return true;
}

// The caller must hold m_lock. Repeats within the keys are dropped too: a queue of 1 given 1, 2,
// 2, 3 becomes 1, 2, 3 and the result is 2.
uint32_t RequestQueue::AppendNew(const std::vector<uint32_t>& keys)
{
    uint32_t appended = 0;
    for (uint32_t key : keys) {
        if (!Holds(key)) {
            m_items.push_back(key);
            ++appended;
        }
    }
    return appended;
}

uint32_t RequestQueue::PushBackAll(const std::vector<uint32_t>& keys, unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    // Zero stands for no new keys as well as for a lock not obtained; PushBackEach tells the two
    // apart.
    return lock.IsLocked() ? AppendNew(keys) : 0;
}

bool RequestQueue::PushBackEach(const std::vector<uint32_t>& keys, unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    if (!lock.IsLocked())
        return false;
    AppendNew(keys);
    return true;
}

bool RequestQueue::Pop(uint32_t& key)
{
    TimedLock lock(&m_lock, kQueueWaitMs);
    if (!lock.IsLocked() || m_items.empty())
        return false;
    key = m_items.front();
    m_items.pop_front();
    return true;
}

// False can also mean that the lock was not obtained in time.
bool RequestQueue::Contains(uint32_t key, unsigned ms)
{
    TimedLock lock(&m_lock, ms);
    return lock.IsLocked() && Holds(key);
}

} // namespace lmx
