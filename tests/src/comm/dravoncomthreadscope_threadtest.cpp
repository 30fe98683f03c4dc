/*
 * Runs the communication thread against a test drive while the test's own thread plays the GUI.
 * The drive is given one fixed sample set, the scope store is shared between both threads, and the
 * notifier passes the stop across through a condition variable. The test's thread alternates
 * between waiting for that stop, updating the store and delivering replies, then ends the
 * communication thread and checks what arrived.
 */
#include "src/comm/dravoncomthread.h"

#include "core/lmscoperawdata.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/inverterscopeeventnotifier.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>

namespace {

using namespace zsptest;

// Counts the stops the communication thread reports; read on the test's thread.
class StopCountingNotifier : public InverterScopeEventNotifier {
public:
    void OnScopeStarted(int) override {}
    void OnScopeStopped(int) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_stops;
        m_changed.notify_all();
    }
    void OnScopeError(int) override {}
    void OnScopeUpdate(int) override {}
    void OnScopeStatusRead() override {}
    void OnScopeInfoRead() override {}

    bool WaitForStop(int ms)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate also catches a stop reported before the wait began, and as m_stops is
        // never reset, later calls return true at once.
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stops > 0; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_stops = 0;
};

class ScopeBesideTheGuiThread : public DriveTest {};

TEST_F(ScopeBesideTheGuiThread, SamplesArriveWhileTheGuiThreadMovesThemIntoTheStore)
{
    StartDrive(1, 0x0390);
    Bytes set = LE32(0);
    // 1.25 is exact in binary, so the sample can be compared for equality at the end.
    const Bytes value = LE32(ZSP::FloatToBits(1.25f));
    set.insert(set.end(), value.begin(), value.end());
    m_drive.SetTableReads(1, {set});
    auto connection = std::make_unique<TestConnection>();
    Connect(*connection);

    auto store = std::make_shared<lm::ScopeRawData>(10000, 2, true);
    lm::ScopeRawData& data = *store;
    data.SetInvalidId(0);
    data.SetChannelId(0, 0x7006C);
    auto sharedNotifier = std::make_shared<StopCountingNotifier>();
    StopCountingNotifier& notifier = *sharedNotifier;
    ReplyRecorder document;
    // Declared after the store, notifier and recorder, so it is destroyed before them, even when
    // an ASSERT leaves the test early.
    DravonComThread thread(std::move(connection));
    thread.SetReplyHandler(&document);
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);
    // As the document does: the store and notifier come after the thread started.
    thread.SetScope(store, sharedNotifier);
    ASSERT_TRUE(DravonSendScopeStart(&thread, 300, 2, false, false, false));

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!notifier.WaitForStop(5) && std::chrono::steady_clock::now() < end) {
        data.Update(false);
        document.Deliver();
    }
    thread.RequestStop();
    // The thread must have ended before the last Update and Deliver, or samples and replies could
    // still arrive after them.
    EXPECT_TRUE(thread.WaitUntilStopped(100, 50));
    data.Update(false);
    document.Deliver();

    EXPECT_TRUE(notifier.WaitForStop(0)) << "the recording ended by itself";
    ASSERT_GT(data.GetNoOfSamples(), 0u);
    EXPECT_EQ(data.GetSampleValue(0, data.GetLastSampleIndex(), 0.0), 1.25);
    ASSERT_GE(document.Count(), 1u);
    EXPECT_EQ(document.As<DravonOscilloscopeWxEvent>(0).GetKind(), DravonOscilloscopeWxEvent::kStarted);
}

} // namespace
