/*
 * Runs the communication thread for real while a second thread uses the same queues, sample store
 * and notifier. The store and notifier are handed over before Start, then the connect and scope
 * start travel through the command queue. The main loop mixes requests, setpoints, sample updates
 * and event delivery until 50 samples have arrived. Stopping goes in the same order: first the
 * scope, then the thread, then the last replies.
 */
#include "src/family2/solmaracomthread.h"

#include "core/lmscoperawdata.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmarareplyevents.h"
#include "tests/src/comm/scopenotifier_support.h"
#include "tests/src/family2/solmarathread_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A notifier that may be called from the communication thread while the test reads it.
class LockedNotifier : public InverterScopeEventNotifier {
public:
    void OnScopeStarted(int result) override { Add("started", result); }
    void OnScopeStopped(int result) override { Add("stopped", result); }
    void OnScopeError(int code) override { Add("error", code); }
    void OnScopeUpdate(int connected) override { Add("connection", connected); }
    void OnScopeStatusRead() override {}
    void OnScopeInfoRead() override {}

    int Count(const std::string& name) const
    {
        // Add runs on the communication thread and may grow the vector, so counting takes the same
        // lock. The mutex is mutable because Count is const.
        std::lock_guard<std::mutex> lock(m_lock);
        int count = 0;
        for (const zsptest::ScopeCall& call : m_calls)
            count += call.first == name ? 1 : 0;
        return count;
    }

private:
    void Add(const char* name, int value)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.emplace_back(name, value);
    }

    mutable std::mutex m_lock;
    zsptest::ScopeCalls m_calls;
};

class SolmaraComThreadThreads : public soltest::SolmaraThreadTest {};

// The test's thread acts as the GUI: it queues commands and requests and moves
// samples out of the store while the running thread polls the drive.
TEST_F(SolmaraComThreadThreads, TheGuiQueuesAndTakesSamplesWhileTheThreadPolls)
{
    auto store = std::make_shared<lm::ScopeRawData>(10000, 4, true);
    store->SetInvalidId(0);
    store->SetChannelId(0, 0x70101);
    store->SetChannelId(1, 0x70102);
    store->SetChannelId(2, 0x6000D);
    auto notifier = std::make_shared<LockedNotifier>();
    m_thread->SetScope(store, notifier);
    ASSERT_EQ(m_thread->Start(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(SolmaraSendConnect(m_thread.get(), soltest::PortText(1).ToStdWstring()));
    ASSERT_TRUE(SolmaraSendScopeStart(m_thread.get(), 60000, 1, true, false, false));

    uint32_t taken = 0;
    // Ends at 50 samples or after 200 rounds. With 2 ms of sleep per round that is at least 400
    // ms, ample for a poll interval of 1 ms.
    for (int round = 0; round < 200 && taken < 50; ++round) {
        ASSERT_TRUE(SolmaraRequestParameterValue(m_thread.get(), 0x20001));
        ASSERT_TRUE(SolmaraSendSetpoint(m_thread.get(), nullptr, round));
        store->Update(true);
        taken = store->GetNoOfSamples();
        m_document.Deliver();
        lmx::Thread::Sleep(2);
    }
    EXPECT_GE(taken, 50u);
    ASSERT_TRUE(SolmaraSendScopeStop(m_thread.get()));
    // The stop is only queued above, so the test waits, for about 1 second at most, until the
    // thread has carried it out.
    for (int i = 0; i < 500 && notifier->Count("stopped") == 0; ++i)
        lmx::Thread::Sleep(2);
    EXPECT_EQ(notifier->Count("started"), 1);
    EXPECT_EQ(notifier->Count("stopped"), 1);
    EXPECT_EQ(notifier->Count("error"), 0);

    m_thread->RequestStop();
    ASSERT_TRUE(m_thread->WaitUntilStopped(200, 10));
    // Replies posted before the loop ended may still be waiting, so they are delivered once more
    // before the count.
    m_document.Deliver();
    EXPECT_GT(m_document.Count(), 1u);
    EXPECT_FALSE(m_thread->GetConnection().IsConnected());
}

} // namespace
