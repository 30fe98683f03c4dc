/*
 * Exercises threads that run until told to stop, the event they wait on, guarded values, a scoped
 * lock with a time limit, and two queues, one of commands and one of unique keys. A started thread
 * has to be told to stop and waited for before its object goes away, unless DeleteWhenStopped
 * takes that over. Queued commands are heap objects that belong to the queue once placed and stay
 * with the caller when refused; counters in a shared log show when they run and are deleted.
 */
#include "common.wx/lmxthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

// Records the hooks of one run in the order they were called.
class RecordingThread : public lmx::Thread {
public:
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

protected:
    void OnStart() override { Record("start"); }
    void Entry() override
    {
        Record("entry");
        lmx::Thread::Entry();
    }
    void OnExit() override { Record("exit"); }

private:
    void Record(const char* call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Waits on its event without a limit: only the stop request's signal wakes it.
class EndlessWaiter : public lmx::SignalableThread {
protected:
    void Entry() override
    {
        // A plain Signal() just sends the body round the loop; it ends once the stop flag is set.
        // A stop request therefore has to do both, set the flag and signal the event, or this
        // thread would never end.
        while (!IsStopRequested())
            WaitForSignal();
    }
};

// Keeps busy (never waits on its event) until told to stop.
class BusyThread : public lmx::SignalableThread {
protected:
    void Entry() override
    {
        while (!IsStopRequested())
            Sleep(5);
    }
};

// Has to succeed before a thread object on the stack goes out of scope. ASSERT_TRUE returns from
// this helper alone, so the calling test goes on after a failure.
void StopAndWait(lmx::Thread& thread)
{
    thread.RequestStop();
    ASSERT_TRUE(thread.WaitUntilStopped(200, 50));
}

} // namespace

TEST(Thread, RunsItsHooksInOrderOnItsOwnThread)
{
    RecordingThread thread;
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(thread.WaitUntilRunning(200, 10));
    StopAndWait(thread);
    EXPECT_EQ(thread.Calls(), (std::vector<std::string>{"start", "entry", "exit"}));
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_NE(thread.GetThreadId(), static_cast<uint32_t>(gettid()));
}

TEST(Thread, StartsOnlyOnceEvenAfterItsBodyEnded)
{
    RecordingThread thread;
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    // Refused because the thread was started before; the call after the stop gets the same code
    // although the body has ended. Three recorded calls show that no refused Start() ran the hooks
    // again.
    EXPECT_EQ(thread.Start(), wxTHREAD_RUNNING);
    StopAndWait(thread);
    EXPECT_EQ(thread.Start(), wxTHREAD_RUNNING);
    EXPECT_EQ(thread.Calls().size(), 3u);
}

TEST(Thread, WaitUntilStoppedOnAThreadNeverStarted)
{
    lmx::Thread thread;
    // A thread never started counts as stopped, so one check is enough. With 0 as the first
    // argument the answer is false all the same, so a caller needs at least 1.
    EXPECT_TRUE(thread.WaitUntilStopped(1, 1000));
    EXPECT_FALSE(thread.WaitUntilStopped(0, 1000));
    EXPECT_FALSE(thread.WaitUntilRunning(2, 1));
}

TEST(Thread, StopRightAfterStartNeverReportsTheEndBeforeTheBodyRan)
{
    // The owner deletes the object as soon as the wait reports the end; the
    // new thread must not reach the object after that (ASan/TSan watch this).
    for (int i = 0; i < 50; ++i) {
        auto* thread = new RecordingThread;
        ASSERT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
        // Nothing waits for the thread to run first, so the request can arrive before the new
        // thread has executed anything. All three hooks must still be recorded, in each of the 50
        // rounds.
        thread->RequestStop();
        ASSERT_TRUE(thread->WaitUntilStopped(200, 5));
        EXPECT_EQ(thread->Calls().size(), 3u);
        delete thread;
    }
}

namespace {

// Ignores stop requests until released, and reports its destruction.
class StubbornThread : public lmx::Thread {
public:
    StubbornThread(std::atomic<bool>& release, std::atomic<bool>& destroyed) : m_release(release), m_destroyed(destroyed) {}
    ~StubbornThread() override { m_destroyed = true; }

protected:
    void Entry() override
    {
        while (!m_release)
            Sleep(1);
    }

private:
    std::atomic<bool>& m_release;
    std::atomic<bool>& m_destroyed;
};

} // namespace

TEST(Thread, DeleteWhenStoppedDeletesAThreadThatEnded)
{
    std::atomic<bool> release{true};
    std::atomic<bool> destroyed{false};
    auto* thread = new StubbornThread(release, destroyed);
    ASSERT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
    // release is true from the start, so the body ends at once. A result of true means that the
    // object is already deleted: destroyed is read without a wait, and the pointer must not be
    // used again.
    EXPECT_TRUE(lmx::Thread::DeleteWhenStopped(thread, 200, 10));
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(lmx::Thread::DeleteWhenStopped(new lmx::Thread, 1, 1)) << "never started";
}

TEST(Thread, AThreadThatDoesNotEndInTimeDeletesItselfWhenItEnds)
{
    // The flags outlive the test: the thread may be the last to touch them.
    static std::atomic<bool> release;
    static std::atomic<bool> destroyed;
    release = false;
    destroyed = false;
    auto* thread = new StubbornThread(release, destroyed);
    ASSERT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
    // The body still runs after this short wait, so the call gives up and leaves the deletion to
    // the thread itself. From here on the test must not touch the pointer; it follows the outcome
    // through destroyed alone.
    EXPECT_FALSE(lmx::Thread::DeleteWhenStopped(thread, 2, 5));
    EXPECT_FALSE(destroyed) << "given up, not deleted under the running body";
    release = true;
    for (int i = 0; i < 500 && !destroyed; ++i)
        lmx::Thread::Sleep(10);
    EXPECT_TRUE(destroyed);
}

TEST(SignalableThread, StopRequestWakesABodyWaitingOnItsEvent)
{
    EndlessWaiter thread;
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(thread.WaitUntilIdle());
    StopAndWait(thread);
}

TEST(SignalableThread, WaitUntilIdleGivesUpWhileTheBodyIsBusy)
{
    BusyThread thread;
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    EXPECT_FALSE(thread.WaitUntilIdle());
    StopAndWait(thread);
}

TEST(SignalableThread, SignalBeforeTheWaitLetsTheNextWaitReturnAtOnce)
{
    lmx::SignalableThread thread;
    EXPECT_FALSE(thread.IsWaiting());
    // The thread is never started; the test uses its event directly. The signal is remembered
    // until one wait takes it, so the second wait finds nothing, and ResetSignal() drops a signal
    // not yet taken.
    thread.Signal();
    EXPECT_TRUE(thread.WaitForSignal(0));
    EXPECT_FALSE(thread.WaitForSignal(0));
    thread.Signal();
    thread.ResetSignal();
    EXPECT_FALSE(thread.WaitForSignal(0));
}

TEST(Event, AutoResetWakesOneWaitAndManualResetStaysSet)
{
    lmx::Event autoReset;
    EXPECT_FALSE(autoReset.TryWait());
    EXPECT_TRUE(autoReset.Set());
    EXPECT_TRUE(autoReset.Wait(0));
    EXPECT_FALSE(autoReset.Wait(1));

    lmx::Event manual(true);
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait());
    EXPECT_TRUE(manual.Reset());
    EXPECT_FALSE(manual.TryWait());
}

TEST(Event, ClosedEventReportsFalseEverywhere)
{
    lmx::Event event;
    event.Set();
    // The event is set when it is closed, yet the waits report false. Wait() without a limit has
    // to return as well, since nothing could wake it any more.
    event.Close();
    EXPECT_FALSE(event.Set());
    EXPECT_FALSE(event.Reset());
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait());
}

TEST(Event, SetFromAnotherThreadWakesAWaiter)
{
    lmx::Event event;
    std::thread setter([&event] {
        // The delay makes it likely that the other thread is already waiting. Should Set() come
        // first, the event keeps the signal and the result is the same.
        lmx::Thread::Sleep(20);
        event.Set();
    });
    EXPECT_TRUE(event.Wait());
    setter.join();
    EXPECT_FALSE(event.TryWait());
}

namespace {
class NoCommand : public lmx::ThreadCommandProcessor {
public:
    void Execute(lmx::DeviceComThread*) override {}
};
} // namespace

TEST(ThreadCommandProcessor, IdsSkipZeroWhenTheCounterWrapsAround)
{
    // From -1 the next id would be 0, which is skipped in favour of 1. From INT32_MAX the count
    // goes on at INT32_MIN, so ids can be negative. The counter is shared by the whole process,
    // hence the old value is put back at the end.
    const int32_t saved = lmx::ProcessorIdCounter().Exchange(-1);
    NoCommand afterWrap;
    EXPECT_EQ(afterWrap.GetId(), 1);
    lmx::ProcessorIdCounter().Exchange(INT32_MAX);
    NoCommand atTop;
    EXPECT_EQ(atTop.GetId(), INT32_MIN);
    lmx::ProcessorIdCounter().Exchange(saved);
}

TEST(ThreadCommandProcessor, IdsAreUniqueAcrossThreads)
{
    constexpr int kPerThread = 2000;
    // One list per thread, so the lists need no lock and the threads compete for the id counter
    // alone. The set at the end drops duplicates: it holds 4 times 2000, or 8000, entries if no id
    // was given twice.
    std::vector<int32_t> ids[4];
    std::vector<std::thread> makers;
    for (auto& list : ids) {
        makers.emplace_back([&list] {
            for (int i = 0; i < kPerThread; ++i)
                list.push_back(NoCommand().GetId());
        });
    }
    for (auto& maker : makers)
        maker.join();
    std::set<int32_t> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), 4u * kPerThread);
    EXPECT_EQ(all.count(0), 0u);
}

TEST(GuardedValue, ChangesReturnTheNewValueAndExchangeTheOld)
{
    lmx::GuardedValue<int32_t> value(5);
    EXPECT_EQ(value.Increment(), 6);
    EXPECT_EQ(value.Decrement(), 5);
    EXPECT_EQ(value.Exchange(9), 5);
    lmx::GuardedValue<int32_t> copy(value);
    EXPECT_EQ(copy.Get(), 9);
    lmx::GuardedValue<uint32_t> wraps(0);
    EXPECT_EQ(wraps.Decrement(), UINT32_MAX);
    lmx::GuardedValue<int32_t>& same = copy;
    copy = same;
    EXPECT_EQ(copy.Get(), 9);
}

TEST(TimedLock, WithoutALockEveryOperationFails)
{
    lmx::TimedLock lock(nullptr, 10);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_FALSE(lock.Lock(10));
    EXPECT_FALSE(lock.Lock());
    EXPECT_FALSE(lock.Unlock());
}

TEST(TimedLock, HoldsTheLockUntilUnlockedOrDestroyed)
{
    std::mutex mutex;
    // Another thread tries the lock while this one holds it or not.
    auto triedElsewhere = [&mutex] {
        // A second thread is needed because a thread must not try to lock a std::mutex it already
        // holds. The flag needs no protection, as join() comes before it is read.
        bool locked = false;
        std::thread other([&] {
            lmx::TimedLock second(&mutex, 10);
            locked = second.IsLocked();
            if (locked) {
                EXPECT_TRUE(second.Unlock());
            } else {
                EXPECT_FALSE(second.Unlock());
            }
        });
        other.join();
        return locked;
    };
    {
        lmx::TimedLock first(&mutex, 10);
        ASSERT_TRUE(first.IsLocked());
        EXPECT_TRUE(first.Lock(10)); // already held: no second wait
        EXPECT_FALSE(triedElsewhere());
        EXPECT_TRUE(first.Unlock());
        EXPECT_FALSE(first.Unlock());
        EXPECT_TRUE(triedElsewhere());
        // Locked again and left so: the destructor has to release it, or the lock with time limit
        // 0 below would fail.
        EXPECT_TRUE(first.Lock(10));
    }
    lmx::TimedLock after(&mutex, 0);
    EXPECT_TRUE(after.IsLocked());
}

namespace {

// A command that notes its runs and its deletion in shared counters.
struct CommandLog {
    // Atomic, so that the counts hold whichever thread runs or deletes a command. Tests declare
    // the log before the queue, so that it outlives the commands the queue deletes in its
    // destructor.
    std::atomic<int> executed{0};
    std::atomic<int> deleted{0};
};

class LoggedCommand : public lmx::ThreadCommandProcessor {
public:
    LoggedCommand(CommandLog& log, int tag = 0) : m_log(log), m_tag(tag) {}
    ~LoggedCommand() override { ++m_log.deleted; }
    void Execute(lmx::DeviceComThread*) override { ++m_log.executed; }
    int Tag() const { return m_tag; }

private:
    CommandLog& m_log;
    int m_tag;
};

// Differs from its base in its class alone. The queue has to compare exact classes, since a
// dynamic_cast to LoggedCommand would match this one too.
class OtherCommand : public LoggedCommand {
public:
    using LoggedCommand::LoggedCommand;
};

// Holds the queue's lock from another thread: Clear deletes this command under
// the lock, and its destructor blocks until released.
class LockHolder : public lmx::ThreadCommandProcessor {
public:
    LockHolder(std::atomic<bool>& inside, std::atomic<bool>& release) : m_inside(inside), m_release(release) {}
    ~LockHolder() override
    {
        // Tells the test that the lock is now held; from here on Clear() is stuck until release is
        // set.
        m_inside = true;
        while (!m_release)
            lmx::Thread::Sleep(1);
    }
    void Execute(lmx::DeviceComThread*) override {}

private:
    std::atomic<bool>& m_inside;
    std::atomic<bool>& m_release;
};

// Takes ownership: the command is deleted after its tag was read. A null pointer or a command of
// another class gives -1.
int TagOf(lmx::ThreadCommandProcessor* command)
{
    auto* logged = dynamic_cast<LoggedCommand*>(command);
    int tag = logged ? logged->Tag() : -1;
    delete command;
    return tag;
}

} // namespace

TEST(CommandQueue, PopsInOrderOfArrivalWithPushFrontFirst)
{
    CommandLog log;
    lmx::CommandQueue queue;
    EXPECT_TRUE(queue.IsEmpty(50));
    EXPECT_EQ(queue.Pop(50), nullptr);
    ASSERT_TRUE(queue.PushBack(new LoggedCommand(log, 1), 50));
    ASSERT_TRUE(queue.PushBack(new LoggedCommand(log, 2), 50));
    ASSERT_TRUE(queue.PushFront(new LoggedCommand(log, 0), 50));
    EXPECT_EQ(queue.Count(50), 3u);
    EXPECT_FALSE(queue.IsEmpty(50));
    EXPECT_EQ(TagOf(queue.Pop(50)), 0);
    EXPECT_EQ(TagOf(queue.Pop(50)), 1);
    // Runs and deletes the last command, tag 2. Of the three deletions, two come from TagOf() and
    // one from this call.
    EXPECT_TRUE(queue.PopAndExecute(nullptr, 50));
    EXPECT_EQ(log.executed, 1);
    EXPECT_EQ(log.deleted, 3);
    EXPECT_FALSE(queue.PopAndExecute(nullptr, 50));
}

TEST(CommandQueue, ClearAndDestructionDeleteWhatIsQueued)
{
    CommandLog log;
    {
        lmx::CommandQueue queue;
        queue.PushBack(new LoggedCommand(log), 50);
        queue.PushBack(new LoggedCommand(log), 50);
        EXPECT_TRUE(queue.Clear(50));
        EXPECT_EQ(log.deleted, 2);
        EXPECT_TRUE(queue.IsEmpty(50));
        queue.PushBack(new LoggedCommand(log), 50);
    }
    EXPECT_EQ(log.deleted, 3);
    EXPECT_EQ(log.executed, 0);
}

TEST(CommandQueue, ReplaceSameTypeReplacesOnlyTheFirstOfThatClass)
{
    CommandLog log;
    lmx::CommandQueue queue;
    auto* unplaced = new LoggedCommand(log, 9);
    EXPECT_FALSE(queue.ReplaceSameType(unplaced)) << "empty queue";
    EXPECT_EQ(log.deleted, 0) << "the caller keeps a command that was not placed";
    delete unplaced;
    log.deleted = 0;

    queue.PushBack(new OtherCommand(log, 1), 50);
    queue.PushBack(new LoggedCommand(log, 2), 50);
    queue.PushBack(new LoggedCommand(log, 3), 50);
    // The queue holds 1, 2, 3, where 1 is an OtherCommand. Tag 4 takes the place of 2 and does not
    // go to the end, so the order becomes 1, 4, 3 and just one command is deleted.
    EXPECT_TRUE(queue.ReplaceSameType(new LoggedCommand(log, 4)));
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(queue.Count(50), 3u);
    EXPECT_EQ(TagOf(queue.Pop(50)), 1);
    EXPECT_EQ(TagOf(queue.Pop(50)), 4);
    EXPECT_EQ(TagOf(queue.Pop(50)), 3);

    queue.PushBack(new LoggedCommand(log, 5), 50);
    auto* stranger = new OtherCommand(log, 6);
    EXPECT_FALSE(queue.ReplaceSameType(stranger)) << "no queued command of that class";
    delete stranger;
}

namespace {

// A command that names its target replaces only a waiting one for the same target.
class TargetedCommand : public LoggedCommand {
public:
    TargetedCommand(CommandLog& log, int tag, int target) : LoggedCommand(log, tag), m_target(target) {}
    bool Replaces(const lmx::ThreadCommandProcessor& queued) const override
    {
        const auto* other = dynamic_cast<const TargetedCommand*>(&queued);
        return other != nullptr && other->m_target == m_target;
    }

private:
    int m_target;
};

} // namespace

TEST(CommandQueue, ACommandForAnotherTargetIsNeverReplaced)
{
    CommandLog log;
    lmx::CommandQueue queue;
    queue.PushBack(new TargetedCommand(log, 1, 100), 50);
    auto* other = new TargetedCommand(log, 2, 200);
    EXPECT_FALSE(queue.ReplaceSameType(other));
    delete other;
    // Target 100 is waiting, so tag 3 takes over from tag 1 and the count stays at 1.
    EXPECT_TRUE(queue.ReplaceSameType(new TargetedCommand(log, 3, 100)));
    EXPECT_EQ(queue.Count(50), 1u);
    EXPECT_EQ(TagOf(queue.Pop(50)), 3);
}

TEST(CommandQueue, ALockHeldElsewhereMakesEveryOperationFailWithoutChange)
{
    CommandLog log;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    lmx::CommandQueue queue;
    queue.PushBack(new LockHolder(inside, release), 50);
    std::thread clearer([&queue] { queue.Clear(1000); });
    while (!inside)
        lmx::Thread::Sleep(1);

    auto* refused = new LoggedCommand(log);
    EXPECT_FALSE(queue.PushBack(refused, 10));
    EXPECT_FALSE(queue.PushFront(refused, 10));
    EXPECT_FALSE(queue.ReplaceSameType(refused));
    EXPECT_EQ(queue.Pop(10), nullptr);
    EXPECT_FALSE(queue.Clear(10));
    // Without the lock the queue answers as if empty, so true or 0 here does not prove that
    // nothing is queued.
    EXPECT_TRUE(queue.IsEmpty(10));
    EXPECT_EQ(queue.Count(10), 0u);
    EXPECT_EQ(log.deleted, 0);
    delete refused;

    release = true;
    clearer.join();
    EXPECT_TRUE(queue.PushBack(new LoggedCommand(log), 10));
    EXPECT_EQ(queue.Count(10), 1u);
}

TEST(RequestQueue, HoldsEachKeyOnce)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> back;
        std::vector<uint32_t> front;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"distinct keys in order", {1, 2, 3}, {}, {1, 2, 3}},
        {"a repeated key stays where it was", {1, 2, 1}, {}, {1, 2}},
        {"front insert", {1, 2}, {9}, {9, 1, 2}},
        {"front insert of a queued key changes nothing", {1, 2}, {2}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lmx::RequestQueue queue;
        // Pushing a key that is already queued also returns true; it just adds nothing. In the
        // second case 1, 2, 1 gives three successes and the queue 1, 2.
        for (uint32_t key : c.back)
            EXPECT_TRUE(queue.PushBack(key, 50));
        for (uint32_t key : c.front)
            EXPECT_TRUE(queue.PushFront(key, 50));
        EXPECT_EQ(queue.Count(50), c.expected.size());
        std::vector<uint32_t> popped;
        uint32_t key = 0;
        while (queue.Pop(key))
            popped.push_back(key);
        EXPECT_EQ(popped, c.expected);
    }
}

TEST(RequestQueue, PushBackAllCountsOnlyNewKeys)
{
    lmx::RequestQueue queue;
    // The second 5 is already queued by then, so 2 keys are new; in the next call 7 is still
    // waiting and only 8 counts.
    EXPECT_EQ(queue.PushBackAll({5, 5, 7}, 50), 2u);
    EXPECT_EQ(queue.PushBackAll({7, 8}, 50), 1u);
    EXPECT_EQ(queue.PushBackAll({}, 50), 0u);
    EXPECT_EQ(queue.Count(50), 3u);
    EXPECT_TRUE(queue.Contains(8, 50));
    EXPECT_FALSE(queue.Contains(6, 50));
}

TEST(RequestQueue, PopAndClearOnAnEmptyQueue)
{
    lmx::RequestQueue queue;
    uint32_t key = 42;
    EXPECT_FALSE(queue.Pop(key));
    EXPECT_EQ(key, 42u);
    EXPECT_TRUE(queue.IsEmpty(50));
    queue.PushBack(1, 50);
    EXPECT_TRUE(queue.Clear());
    EXPECT_TRUE(queue.IsEmpty(50));
}

TEST(RequestQueue, ProducerAndConsumerOnTwoThreadsLoseNothing)
{
    constexpr uint32_t kKeys = 5000;
    lmx::RequestQueue queue;
    std::atomic<bool> done{false};
    std::set<uint32_t> queued;
    std::thread producer([&] {
        for (uint32_t key = 1; key <= kKeys; ++key) {
            // A push can fail, so just the accepted keys are expected on the other side. The set
            // belongs to the producer until join().
            if (queue.PushBack(key, 50))
                queued.insert(key);
        }
        done = true;
    });
    std::vector<uint32_t> served;
    uint32_t key = 0;
    while (!done) {
        if (queue.Pop(key))
            served.push_back(key);
    }
    producer.join();
    // Keys may still be queued when done is seen, so the rest is fetched after the join.
    while (queue.Pop(key))
        served.push_back(key);
    EXPECT_EQ(std::set<uint32_t>(served.begin(), served.end()), queued);
    // Equal sizes rule out that a key was served twice, which the comparison of sets would hide.
    EXPECT_EQ(served.size(), queued.size());
}
