/*
 * Checks the queueing calls that accept any InverterComThread, and one full run of a second-family
 * thread. The first test holds the mutex of the queue a call needs and expects false, then repeats
 * the call once the lock is gone and expects true. The second starts a SolmaraComThread, queues a
 * connect, a disconnect and a marker, and asks the thread to stop once the marker has run. The
 * connection is read only after the thread has stopped.
 */
#include "src/family2/comthreadfactory.h"

#include "tests/src/comm/comthreadprobe_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace zsptest;

// Tells that the commands queued before it have run.
class MarkerCommand : public lmx::ThreadCommandProcessor {
public:
    // Keeps a reference, so the flag must live until the command has run.
    explicit MarkerCommand(std::atomic<bool>& reached) : m_reached(reached) {}
    void Execute(lmx::DeviceComThread*) override { m_reached = true; }

private:
    std::atomic<bool>& m_reached;
};

TEST(ComThreadFactoryThreads, EveryOperationGivesUpWhenItsQueueStaysLocked)
{
    using Queueing = std::function<bool(InverterComThread*)>;
    using QueueLock = std::function<std::mutex&(ProbedThread&)>;
    struct Case {
        const char* name;
        Queueing call;
        QueueLock lock;
    };
    const QueueLock commands = [](ProbedThread& p) -> std::mutex& { return LockOf(*p.commands); };
    const Case cases[] = {
        {"connect", [](InverterComThread* t) { return SendConnect(t, L"serial.zsp:COM3"); }, commands},
        {"disconnect", [](InverterComThread* t) { return SendDisconnect(t); }, commands},
        {"value", [](InverterComThread* t) { return RequestParameterValue(t, 0x20001); },
         [](ProbedThread& p) -> std::mutex& { return LockOf(*p.normalRequests); }},
        {"high value", [](InverterComThread* t) { return RequestParameterValueHigh(t, 0x20001); },
         [](ProbedThread& p) -> std::mutex& { return LockOf(*p.highRequests); }},
    };
    // Both factories fit one function pointer type, so the same table runs against a probe of each
    // family.
    for (ProbedThread (*make)() : {MakeProbed<DravonProbe>, MakeProbed<SolmaraProbe>}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ProbedThread probed = make();
            {
                // The holder lives only in this block, so the lock is the one thing that differs
                // between the refused call and the accepted one.
                LockHolder holder(c.lock(probed));
                EXPECT_FALSE(c.call(probed.thread.get()));
            }
            EXPECT_TRUE(c.call(probed.thread.get()));
        }
    }
}

TEST(ComThreadFactoryThreads, ASecondFamilyThreadRunsItsConnectAndClosesWhenStopped)
{
    SolmaraComThread thread;
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(SendConnect(&thread, L"serial.axleassist:COM5[3]"));
    ASSERT_TRUE(SendDisconnect(&thread));
    std::atomic<bool> reached{false};
    ASSERT_TRUE(thread.AddCommand(new MarkerCommand(reached), 50));
    for (int i = 0; i < 500 && !reached; ++i)
        lmx::Thread::Sleep(10);
    ASSERT_TRUE(reached);
    thread.RequestStop();
    ASSERT_TRUE(thread.WaitUntilStopped(100, 10));
    // The port text ends in [3], and that address can still be read after the disconnect.
    EXPECT_EQ(thread.GetConnection().GetPort().GetAddress(), 3);
    EXPECT_FALSE(thread.GetConnection().IsConnected());
}

} // namespace
