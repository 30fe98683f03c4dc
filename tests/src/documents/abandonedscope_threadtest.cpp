// A communication thread that does not stop in time is abandoned and may go
// on writing samples and reporting while its document is closed. The thread
// holds its own shares of the sample store and notifier, so both live as long
// as it does and go with it.
#include "common.wx/lmxthread.h"
#include "core/lmscoperawdata.h"
#include "src/comm/connection.h"
#include "src/comm/invertercomthread.h"
#include "src/comm/inverterscopeeventnotifier.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

class NoConnection : public Connection {
public:
    int Open() override { return 0; }
    int Connect() override { return 0; }
    int Close() override { return 0; }
    int GetProgress() override { return 0; }
};

// What the test sees of the thread after it deleted itself.
struct ThreadTrace {
    std::atomic<bool> deleted{false};
    std::mutex lock;
    std::weak_ptr<lm::ScopeRawData> store;
    std::weak_ptr<InverterScopeEventNotifier> notifier;
};

// Writes into the store and reports until released, like a thread stuck in a
// long transfer. It reaches the store and notifier only through what the
// document handed it, as the family threads do.
class StuckScopeThread : public InverterComThread {
public:
    explicit StuckScopeThread(std::shared_ptr<ThreadTrace> trace) : m_trace(std::move(trace)) {}
    ~StuckScopeThread() override { m_trace->deleted.store(true); }

    std::atomic<bool> release{false};
    std::atomic<int> rounds{0};

    Connection& GetConnection() override { return m_connection; }
    const Connection& GetConnection() const override { return m_connection; }
    void GetDeviceIdentification(wxString& text) const override { text.clear(); }
    int StartInternalScope(uint32_t, uint32_t, bool, bool, bool) override { return 0; }
    int StopInternalScope() override { return 0; }

protected:
    void Entry() override
    {
        while (!release.load()) {
            const std::shared_ptr<lm::ScopeRawData> data = ScopeData();
            const std::shared_ptr<InverterScopeEventNotifier> notifier = ScopeNotifier();
            if (data && notifier) {
                {
                    std::lock_guard<std::mutex> lock(m_trace->lock);
                    m_trace->store = data;
                    m_trace->notifier = notifier;
                }
                std::vector<double> sample{1.0, 2.0};
                data->AddSample(sample);
                notifier->OnScopeStarted(0);
                ++rounds;
            }
            lmx::Thread::Sleep(1);
        }
    }

private:
    std::shared_ptr<ThreadTrace> m_trace;
    NoConnection m_connection;
};

// Whether store and notifier are freed; the thread's base lets go of them just
// after the derived part reported its deletion.
bool SharesReleased(ThreadTrace& trace)
{
    for (int tries = 0; tries < 1000; ++tries) {
        {
            std::lock_guard<std::mutex> lock(trace.lock);
            if (trace.store.expired() && trace.notifier.expired())
                return true;
        }
        lmx::Thread::Sleep(1);
    }
    return false;
}

TEST(AbandonedScopeThread, StoreAndNotifierOutliveTheDocument)
{
    auto trace = std::make_shared<ThreadTrace>();
    auto* thread = new StuckScopeThread(trace);
    auto doc = std::make_unique<lmtest::TestFamilyDocument>();
    doc->SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
    doc->answers.thread = thread;
    // Making the store hands it and the notifier to the document's thread.
    doc->CreateScopeData(64, 2);
    ASSERT_EQ(wxTHREAD_NO_ERROR, thread->Start());
    while (thread->rounds.load() < 3)
        lmx::Thread::Sleep(1);

    // The thread does not stop in time: it is given up, and the document closes.
    EXPECT_FALSE(lmx::Thread::DeleteWhenStopped(thread, 1, 1));
    doc->answers.thread = nullptr;
    doc.reset();

    const int roundsAtClose = thread->rounds.load();
    while (thread->rounds.load() < roundsAtClose + 5)
        lmx::Thread::Sleep(1);
    {
        std::lock_guard<std::mutex> lock(trace->lock);
        EXPECT_FALSE(trace->store.expired());
        EXPECT_FALSE(trace->notifier.expired());
    }
    // Nothing was posted to the closed document; the loop has nothing to deliver.
    lmtest::DeliverPostedEvents();
    thread->release = true;
    // The given-up thread deletes itself once its body ends, and its shares go with it.
    while (!trace->deleted.load())
        lmx::Thread::Sleep(1);
    lmx::Thread::Sleep(20);
    EXPECT_TRUE(SharesReleased(*trace));
}

} // namespace
