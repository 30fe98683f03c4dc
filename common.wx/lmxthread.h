// Worker threads, auto-reset events, timed locks and the queues that feed
// device communication threads.
//
// Queue operations never wait for their lock without limit: they wait a given
// number of milliseconds and report failure when the wait runs out. Threads end
// when their body sees the stop flag; owners wait for that through counted sleeps.
#pragma once

#include <wx/thread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace lmx {

class DeviceComThread;

// A body that runs once on its own detached thread. The object is not owned by
// that thread: its owner deletes it after WaitUntilStopped reported the end, or
// gives it up (DeleteWhenStopped) when the body does not end in time.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Asks the body to stop and waits up to 5 x 100 ms; an owner must only
    // delete a thread whose body has ended.
    virtual ~Thread();

    // 0 on success; wxTHREAD_RUNNING (2) when the object was started before,
    // wxTHREAD_NO_RESOURCE (1) when no thread could be created. A failed start
    // still counts as started.
    wxThreadError Start();

    void RequestStop();
    bool IsStopRequested() const { return m_stopRequested.load(); }
    bool IsRunning() const { return m_running.load(); }
    uint32_t GetThreadId() const { return m_threadId.load(); }
    void SetStackSize(uint32_t size) { m_stackSize = size; }

    // Tests IsRunning up to count times, sleeping ms of the program's clock
    // after each test that finds it running; true as soon as it is not running.
    bool WaitUntilStopped(int count, int ms) const;
    // The mirror: true as soon as the body runs.
    bool WaitUntilRunning(int count, int ms) const;

    static void Sleep(unsigned ms);
    static void Yield();

    // How owners end a thread: asks it to stop and waits up to count x ms.
    // A thread that ended is deleted at once (true). One that did not is given
    // up (false): its body keeps the object alive and deletes it when it ends,
    // so neither side ever uses a deleted object.
    static bool DeleteWhenStopped(Thread* thread, int count, int ms);

protected:
    virtual void OnStopRequested() {}
    virtual void Entry();
    virtual void OnStart() {}
    virtual void OnExit() {}
    // The body's frame, called once on the new thread.
    virtual void Run();

private:
    friend class lmxLonelyThread;

    // Who deletes the object: its owner, or the body's end once the owner gave it up.
    enum class Fate : uint8_t { Owned, Abandoned, Ended };

    std::atomic<Fate> m_fate{Fate::Owned};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_running{false};
    std::atomic<uint32_t> m_threadId{0};
    uint32_t m_stackSize = 0;
    wxCriticalSection m_startLock;
};

// The detached system thread that runs one lmx::Thread once and then deletes
// itself. It is a plain POSIX thread rather than a toolkit thread: the
// toolkit's own bookkeeping at the end of a detached thread runs after anything
// the owner can wait for and may meet the program's exit; this thread touches
// nothing after the body's end.
class lmxLonelyThread {
public:
    // Starts a detached thread that runs the object's body; the toolkit's
    // thread codes: no error, or no resource when no thread could be created.
    static wxThreadError Launch(Thread* thread, uint32_t stackSize);

private:
    explicit lmxLonelyThread(Thread* thread) : m_thread(thread) {}
    static void* Main(void* self);
    void Entry();

    Thread* m_thread;
};

// An auto-reset (or manual-reset) event. Once closed, every operation does
// nothing and reports false.
class Event {
public:
    explicit Event(bool manualReset = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    bool Set();
    bool Reset();
    // True when the event was signalled within ms milliseconds; a successful
    // wait of an auto-reset event consumes the signal.
    bool Wait(unsigned ms);
    bool Wait();
    bool TryWait() { return Wait(0); }
    void Close();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable signalled;
        bool set = false;
        bool manualReset = false;
    };
    bool WaitLocked(State& state, std::unique_lock<std::mutex>& lock, unsigned ms, bool limited);

    std::unique_ptr<State> m_state;
};

// An auto-reset event that counts the threads waiting on it.
class SignalEvent {
public:
    SignalEvent() : m_event(std::make_unique<Event>()) {}

    void Signal() { m_event->Set(); }
    void Reset() { m_event->Reset(); }
    bool Wait(unsigned ms);
    bool Wait();
    bool IsWaiting() const { return m_waiters.load() != 0; }

private:
    std::unique_ptr<Event> m_event;
    std::atomic<int32_t> m_waiters{0};
};

// A thread whose body sleeps on an event that a stop request (or the owner) signals.
class SignalableThread : public Thread {
public:
    void Signal() { m_signal.Signal(); }
    bool WaitForSignal(unsigned ms) { return m_signal.Wait(ms); }
    bool WaitForSignal() { return m_signal.Wait(); }
    void ResetSignal() { m_signal.Reset(); }
    bool IsWaiting() const { return m_signal.IsWaiting(); }
    // Tests IsWaiting every millisecond for up to a second: true as soon as
    // the body sits in its idle wait.
    bool WaitUntilIdle() const;

protected:
    void OnStopRequested() override { Signal(); }
    void Entry() override;

private:
    SignalEvent m_signal;
};

// A 32-bit integer guarded by a critical section.
template <typename T>
class GuardedValue {
public:
    explicit GuardedValue(T value = T()) : m_value(value) {}
    GuardedValue(const GuardedValue& other) : m_value(other.Get()) {}
    GuardedValue& operator=(const GuardedValue& other)
    {
        if (this != &other)
            Exchange(other.Get());
        return *this;
    }

    T Get() const
    {
        wxCriticalSectionLocker locker(m_lock);
        return m_value;
    }
    T Increment() { return Add(1); }
    T Decrement() { return Add(-1); }
    T Exchange(T value)
    {
        wxCriticalSectionLocker locker(m_lock);
        T old = m_value;
        m_value = value;
        return old;
    }

private:
    // Wraps around like the unsigned type of the same width, without signed overflow.
    T Add(int delta)
    {
        using Unsigned = std::make_unsigned_t<T>;
        wxCriticalSectionLocker locker(m_lock);
        m_value = static_cast<T>(static_cast<Unsigned>(m_value) + static_cast<Unsigned>(delta));
        return m_value;
    }

    T m_value;
    mutable wxCriticalSection m_lock;
};

// The process-wide counter that numbers command objects (0 at start-up).
GuardedValue<int32_t>& ProcessorIdCounter();
// The counter's next value (the first is 1).
int32_t NextProcessorId();

// The root of every command queued on a communication thread.
class ThreadCommandProcessor {
public:
    ThreadCommandProcessor();
    virtual ~ThreadCommandProcessor() = default;
    ThreadCommandProcessor(const ThreadCommandProcessor&) = delete;
    ThreadCommandProcessor& operator=(const ThreadCommandProcessor&) = delete;

    // Runs the command on the worker thread that took it from its queue.
    virtual void Execute(DeviceComThread* thread) = 0;

    // Non-zero and unique in the process.
    int32_t GetId() const { return m_id; }

    // Whether this command, queued in place of queued, makes it needless: here
    // any command of the same class. A command whose target differs (another
    // value, another parameter) says no, so that neither is lost.
    virtual bool Replaces(const ThreadCommandProcessor& queued) const;

    // A command whose asker awaits its answer on its own, whoever uses the
    // thread meanwhile: it stays queued, in its place, when the thread's
    // owner lends the thread (DeviceComThread::ClearQueuesLeavingKept). Set
    // before the command is queued.
    void KeepWhenLent() { m_keptWhenLent = true; }
    bool IsKeptWhenLent() const { return m_keptWhenLent; }

private:
    int32_t m_id;
    bool m_keptWhenLent = false;
};

// A scoped hold of a lock, taken with a time-out.
class TimedLock {
public:
    TimedLock(std::mutex* mutex, unsigned ms);
    ~TimedLock();
    TimedLock(const TimedLock&) = delete;
    TimedLock& operator=(const TimedLock&) = delete;

    bool Lock(unsigned ms);
    bool Lock();
    bool IsLocked() const { return m_locked; }
    bool Unlock();

private:
    bool m_locked = false;
    std::mutex* m_mutex;
};

// A list guarded by its own timed lock; the two queues below share it.
template <typename T>
class LockedList {
public:
    LockedList() = default;
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;

    // True when the list is empty or the lock was not obtained.
    bool IsEmpty(unsigned ms)
    {
        TimedLock lock(&m_lock, ms);
        return !lock.IsLocked() || m_items.empty();
    }
    // 0 when the lock was not obtained.
    uint32_t Count(unsigned ms)
    {
        TimedLock lock(&m_lock, ms);
        return lock.IsLocked() ? static_cast<uint32_t>(m_items.size()) : 0;
    }

protected:
    std::mutex m_lock;
    std::list<T> m_items;
};

// How long the GUI thread waits for a communication thread's queue lock when
// it queues, and the thread when it takes: one wait for every queue.
constexpr unsigned kQueueWaitMs = 50;

// Owned command objects in order of arrival.
class CommandQueue : public LockedList<ThreadCommandProcessor*> {
public:
    CommandQueue() = default;
    // Deletes what is still queued, waiting 25 ms for the lock.
    ~CommandQueue();

    // Deletes every queued command; false (nothing changed) without the lock.
    bool Clear(unsigned ms);
    // Deletes every queued command but the ones kept when the thread is lent,
    // which keep their order; how many were kept. Without the lock nothing
    // changes, and the count is SIZE_MAX: whatever was queued still is.
    size_t ClearLeavingKept(unsigned ms);
    // The queue owns the command only when these return true.
    bool PushBack(ThreadCommandProcessor* command, unsigned ms);
    bool PushFront(ThreadCommandProcessor* command, unsigned ms);
    // The first command, now owned by the caller; none when the queue is empty
    // or the lock was not obtained.
    ThreadCommandProcessor* Pop(unsigned ms);
    // Pops one command, executes it on the thread without holding the lock and
    // deletes it; false when none came.
    bool PopAndExecute(DeviceComThread* thread, unsigned ms);
    // Replaces the first queued command that command replaces (deleting it);
    // true when the command took its place. Waits kQueueWaitMs for the lock.
    bool ReplaceSameType(ThreadCommandProcessor* command);
};

// Value-request keys, each held at most once.
class RequestQueue : public LockedList<uint32_t> {
public:
    // Empties the list, waiting 100 ms for the lock; whether it was obtained.
    bool Clear();
    // A key already queued counts as success; false only without the lock.
    bool PushBack(uint32_t key, unsigned ms);
    bool PushFront(uint32_t key, unsigned ms);
    // The number of keys appended (repeated keys once); 0 without the lock.
    uint32_t PushBackAll(const std::vector<uint32_t>& keys, unsigned ms);
    // Appends every key not queued yet under one hold of the lock, so a long
    // list costs one lock wait; false only without the lock.
    bool PushBackEach(const std::vector<uint32_t>& keys, unsigned ms);
    // Takes the first key, waiting kQueueWaitMs for the lock.
    bool Pop(uint32_t& key);
    bool Contains(uint32_t key, unsigned ms);

private:
    bool Holds(uint32_t key) const;
    // The number of keys appended; runs with the lock held.
    uint32_t AppendNew(const std::vector<uint32_t>& keys);
};

} // namespace lmx
