/*
 * Tests the device communication thread's command, high-priority and normal queues, along with its
 * stopping, idle state and clearing for a lend. A recording subclass notes what is served as
 * strings under a mutex, so a test can compare one ordered list. Tests of the serving order leave
 * the thread unstarted and call the Process functions themselves, which keeps the order fixed.
 * Others start the thread and park it in a gate command, so that the queues can be inspected while
 * the body takes nothing from them. Logs and flags used by commands are referenced, not copied,
 * and have to outlive their use.
 */
#include "common.wx/lmxdevicecomthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A communication thread that records what its body served, in order.
class RecordingComThread : public lmx::DeviceComThread {
public:
    // Stops the body while this class is still whole: the body calls the ReadValueNow override and
    // Note, which need m_mutex and m_served.
    ~RecordingComThread() override
    {
        RequestStop();
        WaitUntilStopped(200, 50);
    }

    // Returns a copy taken under the lock, so a test can poll and compare while the body still
    // appends.
    std::vector<std::string> Served()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_served;
    }
    void Note(const std::string& item)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_served.push_back(item);
    }
    uint32_t CommandCount() { return Commands().Count(50); }
    uint32_t HighCount() { return HighRequests().Count(50); }
    uint32_t NormalCount() { return NormalRequests().Count(50); }
    bool HighHolds(uint32_t key) { return HighRequests().Contains(key, 50); }
    bool NormalHolds(uint32_t key) { return NormalRequests().Contains(key, 50); }

protected:
    // Takes the place of a device read. Key 0 reports failure and any other key success, so a test
    // chooses the outcome by the key it requests.
    bool ReadValueNow(uint32_t key) override
    {
        Note("read " + std::to_string(key));
        return key != 0;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_served;
};

// Counts destroyed commands. It is atomic because a command may end on the communication thread
// while the test reads the count on its own. Tests declare the log before the thread, since
// commands still queued at the thread's destruction count themselves here.
struct CommandLog {
    std::atomic<int> deleted{0};
};

// Leaves its name in the thread's record when executed and counts its own destruction, which lets
// a test tell a served command from one that was dropped.
class NamedCommand : public lmx::ThreadCommandProcessor {
public:
    NamedCommand(CommandLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~NamedCommand() override { ++m_log.deleted; }
    void Execute(lmx::DeviceComThread* thread) override
    {
        // The cast is unchecked, so this command may only be queued on a RecordingComThread.
        static_cast<RecordingComThread*>(thread)->Note(m_name);
    }

private:
    CommandLog& m_log;
    std::string m_name;
};

// Behaves like its base but has a different dynamic type, which gives the replacement test a
// command that a new NamedCommand must leave in place.
class OtherNamedCommand : public NamedCommand {
public:
    using NamedCommand::NamedCommand;
};

// Blocks the body inside Execute until released.
class GateCommand : public lmx::ThreadCommandProcessor {
public:
    GateCommand(std::atomic<bool>& inside, std::atomic<bool>& release) : m_inside(inside), m_release(release) {}
    void Execute(lmx::DeviceComThread* thread) override
    {
        // Set before the wait, so whoever queued the gate knows that it has left the queue and is
        // now the item in hand.
        m_inside = true;
        while (!m_release)
            lmx::Thread::Sleep(1);
        // Noted only after the release: while the gate holds, the record does not show it yet.
        static_cast<RecordingComThread*>(thread)->Note("gate");
    }

private:
    std::atomic<bool>& m_inside;
    std::atomic<bool>& m_release;
};


// Queues a gate on the running thread and waits until the thread holds it.
void HoldTheThreadAtAGate(RecordingComThread& thread, std::atomic<bool>& inside, std::atomic<bool>& release)
{
    // The thread must already be running, because the loop below has no limit and only the body
    // executing the gate ends it.
    thread.AddCommand(new GateCommand(inside, release), 50);
    while (!inside)
        lmx::Thread::Sleep(1);
}

// Asks its own thread to stop and queues more work behind itself.
class StopCommand : public lmx::ThreadCommandProcessor {
public:
    explicit StopCommand(CommandLog& log) : m_log(log) {}
    // Runs on the communication thread. The stop is requested first, so both later items are
    // queued on a thread already asked to stop and must remain unserved.
    void Execute(lmx::DeviceComThread* thread) override
    {
        static_cast<RecordingComThread*>(thread)->Note("stop");
        thread->RequestStop();
        thread->AddCommand(new NamedCommand(m_log, "after stop"), 50);
        thread->RequestValue(7, 1, 50);
    }

private:
    CommandLog& m_log;
};

// A thread asked to stop is on its way out until its body ends: a wait for
// that end must not see it idle and let the program's clock run past it.
class SlowExitComThread : public RecordingComThread {
public:
    // The body sets exiting on reaching its end, and the test sets release to let it finish.
    std::atomic<bool> exiting {false};
    std::atomic<bool> release {false};

protected:
    // Holds the body between leaving its loop and really ending, a span otherwise too short for a
    // test to observe.
    void OnExit() override
    {
        exiting = true;
        while (!release)
            lmx::Thread::Sleep(1);
    }
};

TEST(DeviceComThread, AThreadAskedToStopIsBusyUntilItsBodyEnds)
{
    SlowExitComThread thread;
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    // Polls for up to about a second (500 times 2 ms), as a thread just started need not be idle
    // at once.
    for (int i = 0; i < 500 && !thread.IsIdle(); ++i)
        lmx::Thread::Sleep(2);
    EXPECT_TRUE(thread.IsIdle()) << "running with nothing to do";
    thread.RequestStop();
    while (!thread.exiting)
        lmx::Thread::Sleep(1);
    EXPECT_FALSE(thread.IsIdle()) << "asked to stop, its body still running";
    EXPECT_FALSE(lmx::DeviceComThread::AllIdle());
    // The two looks differ here: IsIdle counts a thread on its way out as busy, while
    // AnyWorkUnderWay asks only about items of work.
    EXPECT_FALSE(lmx::DeviceComThread::AnyWorkUnderWay()) << "no item of work is under way";
    thread.release = true;
    // The body has to end here, inside the test: SlowExitComThread's flags are destroyed before
    // the base destructor gets to stop the thread.
    EXPECT_TRUE(thread.WaitUntilStopped(500, 10));
    EXPECT_TRUE(thread.IsIdle());
}

} // namespace

TEST(DeviceComThread, OnlyQueueOneSelectsTheHighPriorityQueue)
{
    struct Case {
        int queue;
        bool high;
    };
    // The values 2 and -1 show that the queue number is compared with 1 exactly; a test for
    // nonzero would send them to the high queue.
    const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        // A new thread for each case, so no key or signal carries over from the one before.
        RecordingComThread thread;
        EXPECT_TRUE(thread.RequestValue(0x20005, c.queue, 50));
        EXPECT_EQ(thread.HighHolds(0x20005), c.high);
        EXPECT_EQ(thread.NormalHolds(0x20005), !c.high);
        EXPECT_TRUE(thread.WaitForSignal(0)) << "every request signals the thread";
    }
}

TEST(DeviceComThread, AKeyWaitsOncePerQueueButMayWaitInBoth)
{
    RecordingComThread thread;
    EXPECT_TRUE(thread.RequestValue(5, 0, 50));
    // A duplicate still reports success, although the count below stays at 1.
    EXPECT_TRUE(thread.RequestValue(5, 0, 50));
    EXPECT_TRUE(thread.RequestValue(5, 1, 50));
    EXPECT_EQ(thread.NormalCount(), 1u);
    EXPECT_EQ(thread.HighCount(), 1u);

    // Key 5 already waits and 6 is listed twice, so only one entry is added and the count goes
    // from 1 to 2.
    EXPECT_TRUE(thread.RequestValues({6, 5, 6}, 0, 50));
    EXPECT_EQ(thread.NormalCount(), 2u);
}

TEST(DeviceComThread, RequestValuesWithNoKeysSucceedsAndSignals)
{
    RecordingComThread thread;
    EXPECT_TRUE(thread.RequestValues({}, 0, 50));
    EXPECT_TRUE(thread.WaitForSignal(0));
}

TEST(DeviceComThread, ServesCommandsThenHighThenNormalOneItemPerCall)
{
    CommandLog log;
    RecordingComThread thread;
    // Queued in the reverse of the expected order, so arrival order can't produce the right result
    // by chance.
    thread.RequestValue(3, 0, 50);
    thread.RequestValue(2, 1, 50);
    thread.AddCommand(new NamedCommand(log, "command"), 50);
    // The thread is not started, so each call serves one item right here on the test's own thread.
    EXPECT_TRUE(thread.ProcessNextItem());
    EXPECT_TRUE(thread.ProcessNextItem());
    EXPECT_TRUE(thread.ProcessNextItem());
    EXPECT_FALSE(thread.ProcessNextItem());
    EXPECT_EQ(thread.Served(), (std::vector<std::string>{"command", "read 2", "read 3"}));
    EXPECT_EQ(log.deleted, 1);
}

TEST(DeviceComThread, AFailedReadIsServedOnceAndNotRetried)
{
    RecordingComThread thread;
    thread.RequestValue(0, 0, 50);
    // True means that an item was taken, not that the read succeeded: key 0 makes ReadValueNow
    // return false. The calls below show that the failed key went back to no queue.
    EXPECT_TRUE(thread.ProcessNextRequest());
    EXPECT_FALSE(thread.ProcessNextRequest());
    EXPECT_FALSE(thread.ProcessNextHighPriorityRequest());
    EXPECT_FALSE(thread.ProcessNextCommand());
}

TEST(DeviceComThread, AddOrReplaceCommandTakesTheOlderCommandsPlace)
{
    CommandLog log;
    RecordingComThread thread;
    thread.AddCommand(new NamedCommand(log, "old set point"), 50);
    thread.AddCommand(new OtherNamedCommand(log, "other"), 50);
    // Uses up the signal left by the two additions. One wait is enough for both, so the later
    // check sees only what the replacement does.
    EXPECT_TRUE(thread.WaitForSignal(0));

    EXPECT_TRUE(thread.AddOrReplaceCommand(new NamedCommand(log, "new set point")));
    EXPECT_EQ(thread.CommandCount(), 2u);
    EXPECT_EQ(log.deleted, 1);
    EXPECT_FALSE(thread.WaitForSignal(0)) << "a replacement does not signal again";

    while (thread.ProcessNextCommand()) {
    }
    EXPECT_EQ(thread.Served(), (std::vector<std::string>{"new set point", "other"}));

    // The queue has been drained, so there is no older command to replace and the new one is
    // appended.
    EXPECT_TRUE(thread.AddOrReplaceCommand(new NamedCommand(log, "appended")));
    EXPECT_EQ(thread.CommandCount(), 1u);
    EXPECT_TRUE(thread.WaitForSignal(0)) << "an appended command signals";
}

TEST(DeviceComThread, BodyServesQueuedWorkAndGoesIdle)
{
    CommandLog log;
    RecordingComThread thread;
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    thread.RequestValues({1, 2}, 0, 50);
    thread.RequestValue(9, 1, 50);
    thread.AddCommand(new NamedCommand(log, "command"), 50);
    // Four items are expected: two normal keys, one high key and one command. Their order is not
    // checked, because the body may start serving between the calls above.
    for (int i = 0; i < 200 && thread.Served().size() < 4; ++i)
        lmx::Thread::Sleep(10);
    // The record is written inside Execute, before the command is deleted, so four entries alone
    // don't prove the deletion counted below.
    EXPECT_TRUE(thread.WaitUntilIdle());
    const auto served = thread.Served();
    ASSERT_EQ(served.size(), 4u);
    EXPECT_EQ(log.deleted, 1);
    thread.RequestStop();
    EXPECT_TRUE(thread.WaitUntilStopped(200, 50));
}

// A running thread held in a gate command until release is set: what is
// queued meanwhile waits behind the command in hand.
class ThreadHeldAtAGate : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
        HoldTheThreadAtAGate(thread, inside, release);
    }

    // Members are destroyed in reverse order, so the thread stops first, while the log and flags
    // its commands refer to still exist.
    CommandLog log;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    RecordingComThread thread;
};

TEST_F(ThreadHeldAtAGate, ClearQueuesLeavesTheExecutingCommandAlone)
{
    thread.AddCommand(new NamedCommand(log, "queued 1"), 50);
    thread.AddCommand(new NamedCommand(log, "queued 2"), 50);
    thread.RequestValue(4, 1, 50);
    thread.RequestValue(5, 0, 50);

    thread.ClearQueues();
    // Only the two queued commands count; the gate has no log, and its entry in the record below
    // shows that it ran to its end.
    EXPECT_EQ(log.deleted, 2);
    EXPECT_EQ(thread.CommandCount() + thread.HighCount() + thread.NormalCount(), 0u);
    release = true;
    EXPECT_TRUE(thread.WaitUntilIdle());
    EXPECT_EQ(thread.Served(), std::vector<std::string>{"gate"});
}

// A lend keeps the commands marked to outlive it, in their order, ahead of
// what the borrower queues next; everything else queued goes.
TEST_F(ThreadHeldAtAGate, ClearingForALendKeepsTheMarkedCommandsInTheirOrder)
{
    EXPECT_FALSE(thread.ClearQueuesLeavingKept()) << "nothing queued, nothing kept";
    // The mark is set before the command is handed over, as the running thread may execute and
    // delete a queued command.
    const auto kept = [&](const char* name) {
        auto* command = new NamedCommand(log, name);
        command->KeepWhenLent();
        return command;
    };
    thread.AddCommand(kept("typed 7"), 50);
    thread.AddCommand(new NamedCommand(log, "owner's poll"), 50);
    thread.AddCommand(kept("typed 8"), 50);
    thread.RequestValue(4, 1, 50);
    thread.RequestValue(5, 0, 50);

    EXPECT_TRUE(thread.ClearQueuesLeavingKept());
    // Only the owner's poll is deleted. The two value requests go as well, as the empty queues and
    // the final record show.
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(thread.CommandCount(), 2u);
    EXPECT_EQ(thread.HighCount() + thread.NormalCount(), 0u);
    thread.AddCommand(new NamedCommand(log, "borrower's"), 50);
    release = true;
    for (int i = 0; i < 200 && thread.Served().size() < 4; ++i)
        lmx::Thread::Sleep(10);
    EXPECT_TRUE(thread.WaitUntilIdle());
    EXPECT_EQ(thread.Served(), (std::vector<std::string>{"gate", "typed 7", "typed 8", "borrower's"}));
}

// The wait before a lend ends at once while the thread works only on a kept
// command, however long that takes; an item in hand that is not kept is
// waited for.
TEST(DeviceComThread, TheWaitForOnlyKeptWorkIgnoresAKeptCommandInHand)
{
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    RecordingComThread thread;
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    auto* gate = new GateCommand(inside, release);
    gate->KeepWhenLent();
    thread.AddCommand(gate, 50);
    while (!inside)
        lmx::Thread::Sleep(1);
    // The gate is still closed here, so a wait that counted the kept command could not succeed.
    EXPECT_TRUE(thread.WaitUntilOnlyKeptWork());
    release = true;
    EXPECT_TRUE(thread.WaitUntilIdle());

    std::atomic<bool> plainInside{false};
    std::atomic<bool> plainRelease{false};
    HoldTheThreadAtAGate(thread, plainInside, plainRelease);
    // This gate is not marked, so the wait gives up with false while the gate stays closed and
    // succeeds once it opens.
    EXPECT_FALSE(thread.WaitUntilOnlyKeptWork());
    plainRelease = true;
    EXPECT_TRUE(thread.WaitUntilOnlyKeptWork());
}

TEST(DeviceComThread, AStopRequestEndsTheLoopAfterTheItemInHand)
{
    CommandLog log;
    {
        // The inner block ends the thread's life before the last check, so the count can be
        // compared before and after destruction.
        RecordingComThread thread;
        // Queued before the start, so the stop is the first item the body meets.
        thread.AddCommand(new StopCommand(log), 50);
        ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
        EXPECT_TRUE(thread.WaitUntilStopped(200, 50));
        EXPECT_EQ(thread.Served(), std::vector<std::string>{"stop"});
        EXPECT_EQ(log.deleted, 0) << "the command queued after the stop still waits";
    }
    EXPECT_EQ(log.deleted, 1) << "the thread's destruction deletes it";
}

// A test's wait for the program to settle trusts these: the thread counts as
// busy while an item waits or is in hand, and the process-wide look sees it.
TEST(DeviceComThread, IsIdleOnlyWithNothingQueuedAndNothingInHand)
{
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    RecordingComThread thread;
    EXPECT_TRUE(thread.IsIdle()) << "a thread that does not run has nothing under way";
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    HoldTheThreadAtAGate(thread, inside, release);
    EXPECT_FALSE(thread.IsIdle()) << "a command in hand";
    EXPECT_FALSE(lmx::DeviceComThread::AllIdle());
    thread.RequestValue(5, 0, 50);
    release = true;
    for (int i = 0; i < 500 && thread.Served().size() < 2; ++i)
        lmx::Thread::Sleep(2);
    // A second wait is needed because "read 5" is noted inside ReadValueNow, while that item is
    // still in hand.
    for (int i = 0; i < 500 && !thread.IsIdle(); ++i)
        lmx::Thread::Sleep(2);
    EXPECT_EQ(thread.Served(), (std::vector<std::string>{"gate", "read 5"}));
    EXPECT_TRUE(thread.IsIdle());
    EXPECT_TRUE(lmx::DeviceComThread::AllIdle());
}

TEST_F(ThreadHeldAtAGate, AnItemInHandKeepsTheThreadBusyOnceItsQueuesAreEmpty)
{
    thread.AddCommand(new NamedCommand(log, "queued"), 50);
    thread.ClearQueues(); // nothing waits; only the gate in hand keeps it busy
    EXPECT_FALSE(thread.IsIdle());
    release = true;
    for (int i = 0; i < 500 && !thread.IsIdle(); ++i)
        lmx::Thread::Sleep(2);
    EXPECT_TRUE(thread.IsIdle());
}
