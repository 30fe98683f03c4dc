// A communication thread that does not stop in time is abandoned and may go
// on writing samples and reporting while its document is closed.
#include "common.wx/lmxthread.h"
#include "core/lmscoperawdata.h"
#include "src/scope/oszilliscopeeventnotifier.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Writes into the store and reports until released, like a thread stuck in a
// long transfer that still holds the document's scope objects.
class StuckScopeThread : public lmx::Thread {
public:
    StuckScopeThread(lm::ScopeRawData* data, InverterScopeEventNotifier* notifier,
                     std::shared_ptr<std::atomic<bool>> deleted)
        : m_data(data), m_notifier(notifier), m_deleted(std::move(deleted))
    {
    }
    ~StuckScopeThread() override { m_deleted->store(true); }

    std::atomic<bool> release{false};
    std::atomic<int> rounds{0};

protected:
    void Entry() override
    {
        while (!release.load()) {
            std::vector<double> sample{1.0, 2.0};
            m_data->AddSample(sample);
            m_notifier->OnScopeStarted(0);
            ++rounds;
            lmx::Thread::Sleep(1);
        }
    }

private:
    lm::ScopeRawData* m_data;
    InverterScopeEventNotifier* m_notifier;
    std::shared_ptr<std::atomic<bool>> m_deleted;
};

TEST(AbandonedScopeThread, StoreAndNotifierOutliveTheDocument)
{
    auto doc = std::make_unique<lmtest::TestFamilyDocument>();
    doc->SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
    doc->CreateScopeData(64, 2);
    auto deleted = std::make_shared<std::atomic<bool>>(false);
    auto* thread = new StuckScopeThread(doc->GetScopeRawData(), doc->GetScopeNotifier(), deleted);
    ASSERT_EQ(wxTHREAD_NO_ERROR, thread->Start());
    while (thread->rounds.load() < 3)
        lmx::Thread::Sleep(1);

    // The thread does not stop in time: it is given up, and the document closes.
    EXPECT_FALSE(lmx::Thread::DeleteWhenStopped(thread, 1, 1));
    doc->KeepScopeForAbandonedThread();
    doc.reset();

    const int roundsAtClose = thread->rounds.load();
    while (thread->rounds.load() < roundsAtClose + 5)
        lmx::Thread::Sleep(1);
    // Nothing was posted to the closed document; the loop has nothing to deliver.
    lmtest::DeliverPostedEvents();
    thread->release = true;
    // The given-up thread deletes itself once its body ends.
    while (!deleted->load())
        lmx::Thread::Sleep(1);
    lmx::Thread::Sleep(20);
}

} // namespace
