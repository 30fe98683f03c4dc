// The drive's internal oscilloscope reports from the communication thread
// while the document handles the reports on the GUI thread. (A thread that
// outlives its document is covered by the abandoned-thread test of the
// documents.)
#include "src/documents/oszilliscopeeventnotifier.h"

#include "common.wx/lmxscopedata.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int kRounds = 200;
constexpr int kStatusEventId = 6192;
constexpr int kScopeError = 4205;

class ScopeReportsAcrossThreads : public testing::Test {
protected:
    ScopeReportsAcrossThreads()
    {
        m_document.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
        m_document.CreateScopeData(64, 2);
        m_document.RegisterScopeListener(&m_scopeListener);
        m_document.RegisterListener(&m_statusListener, kStatusEventId, InverterDocument::kIdInternalScopeSettings);
    }
    ~ScopeReportsAcrossThreads() override
    {
        m_document.UnregisterListener(&m_scopeListener);
        m_document.UnregisterListener(&m_statusListener);
    }

    // What a communication thread reports in one round: a start, an error and a status read.
    void ReportRounds(int rounds)
    {
        OszilliscopeEventNotifier* notifier = m_document.GetScopeNotifier();
        for (int round = 0; round < rounds; ++round) {
            notifier->OnScopeStarted(0);
            notifier->OnScopeError(kScopeError);
            notifier->OnScopeStatusRead();
        }
    }

    size_t ScopeErrors() const
    {
        return static_cast<size_t>(std::count_if(m_scopeListener.received.begin(), m_scopeListener.received.end(),
                                                 [](const auto& n) { return n.eventId == 6191; }));
    }

    lmtest::TestFamilyDocument m_document;
    lmtest::NotificationRecorder m_scopeListener;
    lmtest::NotificationRecorder m_statusListener;
};

TEST_F(ScopeReportsAcrossThreads, EveryReportIsHandledOnTheGuiThreadWhileTheThreadPosts)
{
    std::atomic<bool> done{false};
    std::thread communication([&] {
        ReportRounds(kRounds);
        done = true;
    });
    while (!done)
        lmtest::DeliverPostedEvents();
    communication.join();
    lmtest::DeliverPostedEvents();

    EXPECT_EQ(ScopeErrors(), static_cast<size_t>(kRounds));
    EXPECT_EQ(m_statusListener.received.size(), static_cast<size_t>(kRounds));
    EXPECT_EQ(m_document.GetScopeData()->GetState(), lmx::ScopeData::StateRecording);
}

// The thread only queues: it finishes all its reports while the GUI thread
// handles none, and they are all there once the GUI thread looks.
TEST_F(ScopeReportsAcrossThreads, TheThreadNeverWaitsForTheGuiThread)
{
    std::thread communication([&] { ReportRounds(kRounds); });
    communication.join();
    EXPECT_TRUE(m_scopeListener.received.empty());
    EXPECT_EQ(m_document.GetScopeData()->GetState(), lmx::ScopeData::StateIdle);

    lmtest::DeliverPostedEvents();
    EXPECT_EQ(ScopeErrors(), static_cast<size_t>(kRounds));
    EXPECT_EQ(m_statusListener.received.size(), static_cast<size_t>(kRounds));
    EXPECT_EQ(m_document.GetScopeData()->GetState(), lmx::ScopeData::StateRecording);
}

} // namespace
